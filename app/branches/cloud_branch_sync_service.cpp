#include "cloud_branch_sync_service.h"

#include "branches/branch_copies.h"
#include "branches/branch_upload.h"
#include "branches/gzip_codec.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "database/sqlite_database.h"
#include "database/work_folder.h"
#include "export/export_job.h"
#include "formats/shown_date.h"
#include "helpers/branch_db_helper.h"
#include "repositories/base/base_cabang_repository.h"
#include "services/maker_services.h"
#include "settings/store_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString kPathPrefix = QStringLiteral("/api/sync/");

QString text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return value.toString();
}

// A token of the secret store; one an older build kept in the preferences
// moves there first. Throws DbError.
std::optional<QString> readToken(const QString &key)
{
    QSettings settings;
    if (settings.contains(key)) {
        SecretStore::instance().write(key, settings.value(key).toString());
        settings.remove(key);
        settings.sync();
    }
    return SecretStore::instance().read(key);
}

QString pref(const QString &key)
{
    return QSettings().value(key).toString();
}

bool bothHeld(const QString &idKey, const QString &tokenKey)
{
    if (pref(idKey).isEmpty())
        return false;
    try {
        const std::optional<QString> token = readToken(tokenKey);
        return token && !token->isEmpty();
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("CloudBranchSync: token tidak terbaca: ") + e.message();
        return false;
    }
}

QByteArray jsonText(const QString &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Members in the documented order (QJsonObject would sort them); all text.
QByteArray jsonBody(const QList<QPair<QString, QString>> &members)
{
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonText(members.at(i).first) + ':' + jsonText(members.at(i).second);
    }
    return out + '}';
}

// The common reading of every JSON reply.
SyncResult decodeJsonResponse(int status, const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return SyncResult::refused(QStringLiteral("Server mengembalikan respons tidak dikenal (%1)").arg(status));
    if (!doc.isObject())
        return SyncResult::refused(QStringLiteral("Format respons server tidak valid"));
    const QJsonObject object = doc.object();
    if (status >= 200 && status <= 299 && object.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("ok")))
        return SyncResult::success(object.toVariantMap());
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        return SyncResult::refused(QStringLiteral("Permintaan gagal (%1)").arg(status));
    return SyncResult::refused(text(message.toVariant()));
}

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool gotHttpReply(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw DbError(QStringLiteral("Folder Dokumen tidak ditemukan"));
    QDir().mkpath(docs);
    return docs;
}

// Only [A-Za-z0-9_-] of an id the web service gave reach a file name.
QString fileSafe(const QString &id)
{
    QString out;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        out += ok ? c : QChar(u'_');
    }
    return out.left(64);
}

const QString kNotSqlite = QStringLiteral("File snapshot yang diunduh bukan database SQLite valid");

} // namespace

CloudBranchSyncService::CloudBranchSyncService(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{
}

CloudBranchSyncService::~CloudBranchSyncService() = default;

CloudBranchSyncService &CloudBranchSyncService::instance()
{
    static CloudBranchSyncService *service = new CloudBranchSyncService;
    return *service;
}

bool CloudBranchSyncService::isSetUp()
{
    return MakerServices::isSetUp(MakerServices::Service::CloudSync);
}

QUrl CloudBranchSyncService::origin()
{
    return MakerServices::origin(MakerServices::Service::CloudSync);
}

QString CloudBranchSyncService::originRefusal()
{
    return isSetUp() ? QStringLiteral("Alamat layanan Cloud Sync tidak sah")
                     : MakerServices::notSetUpText(MakerServices::Service::CloudSync);
}

bool CloudBranchSyncService::isHeadOffice()
{
    return bothHeld(kHqId, kHqToken);
}

bool CloudBranchSyncService::isBranch()
{
    return bothHeld(kBranchId, kBranchToken);
}

QString CloudBranchSyncService::dateText(const QDateTime &local)
{
    return ShownDate::locale().toString(local, QStringLiteral("dd MMM yyyy, HH:mm"));
}

QString CloudBranchSyncService::pairPayload(const QString &code)
{
    return QString::fromUtf8(jsonBody(
        { { QStringLiteral("type"), QStringLiteral("zorvooffline_sync_pair") }, { QStringLiteral("code"), code } }));
}

QStringList CloudBranchSyncService::tablesLeftOut()
{
    return { QStringLiteral("users"), QStringLiteral("user_sessions"), QStringLiteral("user_activities") };
}

// ---- transport -------------------------------------------------------------

QTimer *CloudBranchSyncService::watch(
    QNetworkReply *reply, int timeoutMs, std::function<void(QNetworkReply *, const QString &)> finished)
{
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [reply, timedOut, timeoutMs, finished] {
        reply->deleteLater();
        QString clientError;
        if (*timedOut)
            clientError = QStringLiteral("Waktu tunggu koneksi habis (%1 detik)").arg(timeoutMs / 1000);
        else if (!gotHttpReply(reply))
            clientError = reply->errorString();
        finished(reply, clientError);
    });
    return timer;
}

namespace {

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    // The tokens go only where they were meant to; TLS checks stay as Qt sets them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// The origin and the head office's headers; nullopt (with `done` called)
// when they are missing.
struct Guarded {
    QPointer<QObject> guard;
    bool hadContext;
    CloudBranchSyncService::Done done;

    void operator()(const SyncResult &r) const
    {
        if (hadContext && !guard)
            return;
        done(r);
    }
};

Guarded guarded(QObject *context, CloudBranchSyncService::Done done)
{
    return Guarded { QPointer<QObject>(context), context != nullptr, std::move(done) };
}

void later(QObject *owner, const Guarded &done, const SyncResult &result)
{
    QTimer::singleShot(0, owner, [done, result] { done(result); });
}

} // namespace

void CloudBranchSyncService::postJson(const QString &path, const QList<QPair<QString, QString>> &members, bool asHq,
    QObject *context, std::function<void(const SyncResult &)> decoded)
{
    const Guarded finish = guarded(context, std::move(decoded));
    QUrl url = origin();
    if (!url.isValid()) {
        later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(kPathPrefix + path);
    QNetworkRequest request = requestFor(url);
    request.setRawHeader("Content-Type", "application/json");
    if (asHq) {
        std::optional<QString> token;
        try {
            token = readToken(kHqToken);
        } catch (const DbError &e) {
            later(this, finish, SyncResult::failed(e.message()));
            return;
        }
        request.setRawHeader("X-HQ-Id", pref(kHqId).toUtf8());
        request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    }
    QNetworkReply *reply = m_nam->post(request, jsonBody(members));
    watch(reply, m_limits.jsonMs, [finish](QNetworkReply *r, const QString &clientError) {
        if (!clientError.isEmpty()) {
            finish(SyncResult::failed(clientError));
            return;
        }
        finish(decodeJsonResponse(httpStatus(r), r->readAll()));
    });
}

void CloudBranchSyncService::getJson(const QString &path, const QString &queryName, const QString &queryValue,
    QObject *context, std::function<void(const SyncResult &)> decoded)
{
    const Guarded finish = guarded(context, std::move(decoded));
    QUrl url = origin();
    if (!url.isValid()) {
        later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(kPathPrefix + path);
    QUrlQuery query;
    query.addQueryItem(queryName, queryValue);
    url.setQuery(query);
    std::optional<QString> token;
    try {
        token = readToken(kHqToken);
    } catch (const DbError &e) {
        later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    QNetworkRequest request = requestFor(url);
    request.setRawHeader("X-HQ-Id", pref(kHqId).toUtf8());
    request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    QNetworkReply *reply = m_nam->get(request);
    watch(reply, m_limits.jsonMs, [finish](QNetworkReply *r, const QString &clientError) {
        if (!clientError.isEmpty()) {
            finish(SyncResult::failed(clientError));
            return;
        }
        finish(decodeJsonResponse(httpStatus(r), r->readAll()));
    });
}

// ---- head office -----------------------------------------------------------

void CloudBranchSyncService::ensureHqRegistered(QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    std::optional<QString> token;
    try {
        token = readToken(kHqToken);
    } catch (const DbError &e) {
        later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    const QString id = pref(kHqId);
    if (!id.isEmpty() && token && !token->isEmpty()) {
        const QSettings settings;
        const QVariantMap result { { QStringLiteral("hq_id"), id }, { QStringLiteral("hq_token"), *token },
            { QStringLiteral("store_name"), settings.value(kHqStoreName, QStringLiteral("Toko Pusat")).toString() } };
        later(this, finish, SyncResult::success(result));
        return;
    }
    QString storeName = StoreProfile::read().nama.value_or(QString()).trimmed();
    if (storeName.isEmpty())
        storeName = QStringLiteral("Toko Pusat");
    postJson(QStringLiteral("register_hq.php"),
        { { QStringLiteral("store_name"), storeName }, { QStringLiteral("device_id"), QStringLiteral("windows") } },
        false, nullptr, [finish, storeName](const SyncResult &reply) {
            if (!reply.ok) {
                finish(reply);
                return;
            }
            const QVariantMap map = reply.value.toMap();
            const QString hqId = text(map.value(QStringLiteral("hq_id")));
            const QString hqToken = text(map.value(QStringLiteral("hq_token")));
            if (hqId.isEmpty() || hqToken.isEmpty()) {
                finish(SyncResult::refused(QStringLiteral("Respons registrasi Pusat tidak lengkap")));
                return;
            }
            try {
                // The token first: an id without its token is no registration.
                SecretStore::instance().write(kHqToken, hqToken);
                QSettings settings;
                settings.setValue(kHqId, hqId);
                settings.setValue(kHqStoreName, storeName);
                settings.sync();
            } catch (const DbError &e) {
                finish(SyncResult::failed(e.message()));
                return;
            }
            finish(SyncResult::success(QVariantMap { { QStringLiteral("hq_id"), hqId },
                { QStringLiteral("hq_token"), hqToken }, { QStringLiteral("store_name"), storeName } }));
        });
}

void CloudBranchSyncService::createBranchSlot(const QString &branchName, QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    const QString name = branchName.trimmed();
    ensureHqRegistered(nullptr, [this, finish, name](const SyncResult &registered) {
        if (!registered.ok) {
            finish(registered);
            return;
        }
        postJson(QStringLiteral("create_branch_slot.php"), { { QStringLiteral("branch_name"), name } }, true, nullptr,
            finish);
    });
}

void CloudBranchSyncService::regeneratePairingCode(const QString &cloudBranchId, QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    ensureHqRegistered(nullptr, [this, finish, cloudBranchId](const SyncResult &registered) {
        if (!registered.ok) {
            finish(registered);
            return;
        }
        postJson(QStringLiteral("regenerate_pairing.php"), { { QStringLiteral("branch_id"), cloudBranchId } }, true,
            nullptr, finish);
    });
}

void CloudBranchSyncService::fetchBranchStatuses(QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    if (!isHeadOffice()) {
        later(this, finish, SyncResult::success(QVariantMap {}));
        return;
    }
    getJson(QStringLiteral("list_snapshots.php"), QStringLiteral("hq_id"), pref(kHqId), nullptr,
        [finish](const SyncResult &reply) {
            if (!reply.ok) {
                finish(reply);
                return;
            }
            const QVariant branches = reply.value.toMap().value(QStringLiteral("branches"));
            QVariantMap out;
            if (branches.isNull() || !branches.isValid()) {
                finish(SyncResult::success(out));
                return;
            }
            if (branches.typeId() != QMetaType::QVariantList) {
                finish(SyncResult::refused(QStringLiteral("Format respons server tidak valid")));
                return;
            }
            for (const QVariant &element : branches.toList()) {
                if (element.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap status = element.toMap();
                const QString id = text(status.value(QStringLiteral("branch_id")));
                if (!id.isEmpty())
                    out.insert(id, status);
            }
            finish(SyncResult::success(out));
        });
}

void CloudBranchSyncService::pullBranchSnapshot(
    std::shared_ptr<BaseCabangRepository> repo, const Row &cabang, QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    const QString cloudId = text(cabang.value(QStringLiteral("cloud_branch_id")));
    if (cloudId.isEmpty()) {
        later(this, finish, SyncResult::refused(QStringLiteral("Cabang ini belum tertaut ke Cloud Sync")));
        return;
    }
    ensureHqRegistered(nullptr, [this, finish, cloudId, repo, cabang](const SyncResult &registered) {
        if (!registered.ok) {
            finish(registered);
            return;
        }
        download(cloudId, repo, cabang, finish);
    });
}

namespace {

// A copy is accepted only when SQLite itself finds it sound.
SyncResult checkQuick(const QString &path)
{
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        const Rows rows = db->query(QStringLiteral("PRAGMA quick_check"));
        if (rows.size() != 1 || rows.first().first().toString() != QLatin1String("ok"))
            return SyncResult::refused(kNotSqlite);
    } catch (const std::exception &) {
        return SyncResult::refused(kNotSqlite);
    }
    return SyncResult::success();
}

} // namespace

void CloudBranchSyncService::download(const QString &cloudId, std::shared_ptr<BaseCabangRepository> repo,
    const Row &cabang, std::function<void(const SyncResult &)> done)
{
    QUrl url = origin();
    if (!url.isValid()) {
        done(SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(kPathPrefix + QStringLiteral("pull_snapshot.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("branch_id"), cloudId);
    url.setQuery(query);

    // The body goes straight to a file beside the copies (the final rename
    // stays on one disk); it is removed unless it becomes a copy.
    std::shared_ptr<QTemporaryFile> received;
    std::optional<QString> token;
    try {
        token = readToken(kHqToken);
        received = std::make_shared<QTemporaryFile>(
            QDir(documentsFolder()).filePath(QStringLiteral(".unduhan_cabang_XXXXXX.part")));
        if (!received->open())
            throw DbError(QStringLiteral("File sementara tidak dapat dibuat: ") + received->errorString());
    } catch (const DbError &e) {
        done(SyncResult::failed(e.message()));
        return;
    }
    QNetworkRequest request = requestFor(url);
    request.setRawHeader("X-HQ-Id", pref(kHqId).toUtf8());
    request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    QNetworkReply *reply = m_nam->get(request);
    const qint64 cap = m_limits.maxSnapshotBytes;
    auto overflow = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received, cap, overflow, writeFailed] {
        const QByteArray chunk = reply->readAll();
        if (*overflow || *writeFailed)
            return;
        if (received->size() + chunk.size() > cap) {
            *overflow = true;
            reply->abort();
            return;
        }
        if (received->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
        }
    });
    watch(reply, m_limits.pullMs,
        [received, overflow, writeFailed, cap, reserve = m_limits.freeSpaceReserve, repo, cabang, done](
            QNetworkReply *r, const QString &clientError) {
            const QByteArray rest = r->readAll();
            if (!*overflow && !*writeFailed && !rest.isEmpty()) {
                if (received->size() + rest.size() > cap)
                    *overflow = true;
                else if (received->write(rest) != rest.size())
                    *writeFailed = true;
            }
            const QString tooBig
                = QStringLiteral("Ukuran snapshot cabang melebihi batas (%1 MB)").arg(cap / (1024 * 1024));
            if (*overflow) {
                done(SyncResult::refused(tooBig));
                return;
            }
            if (*writeFailed) {
                done(SyncResult::failed(
                    QStringLiteral("File snapshot tidak dapat ditulis: ") + received->errorString()));
                return;
            }
            if (!clientError.isEmpty()) {
                done(SyncResult::failed(clientError));
                return;
            }
            const int status = httpStatus(r);
            if (status != 200) {
                received->seek(0);
                const QJsonDocument doc = QJsonDocument::fromJson(received->read(1024 * 1024));
                const QJsonValue message
                    = doc.isObject() ? doc.object().value(QStringLiteral("message")) : QJsonValue();
                if (!message.isUndefined() && !message.isNull())
                    done(SyncResult::refused(text(message.toVariant())));
                else
                    done(SyncResult::refused(QStringLiteral("Gagal mengunduh snapshot cabang (%1)").arg(status)));
                return;
            }
            const QString lastPushHeader = QString::fromUtf8(r->rawHeader("x-last-push-at"));

            // Inflate a gzip body into a second file, never beyond the cap.
            std::shared_ptr<QTemporaryFile> database = received;
            received->flush();
            received->seek(0);
            if (GzipCodec::looksGzip(received->peek(2))) {
                // First inflated without writing: only a database of the size
                // its own header states, and that fits the disk, is written.
                const GzipCodec::Measured measured = GzipCodec::measure(*received, cap, 100,
                    [cap](const QByteArray &head) { return BranchCopies::declaredSize(head, cap); });
                if (measured.result == GzipCodec::InflateResult::TooLarge) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(BranchCopies::declaredSize(measured.head, cap) >= cap
                            ? tooBig
                            : QStringLiteral("Isi snapshot cabang lebih besar dari ukuran database di dalamnya; "
                                             "snapshot ditolak.")));
                    return;
                }
                if (measured.result != GzipCodec::InflateResult::Ok) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(kNotSqlite));
                    return;
                }
                const QString folder = QFileInfo(received->fileName()).absolutePath();
                const qint64 free = QStorageInfo(folder).bytesAvailable();
                if (free >= 0 && measured.size + reserve > free) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(QStringLiteral(
                        "Ruang penyimpanan tidak cukup untuk salinan cabang (perlu %1 MB, tersedia %2 MB).")
                                                 .arg((measured.size + reserve) / (1024 * 1024))
                                                 .arg(free / (1024 * 1024))));
                    return;
                }
                received->seek(0);
                auto inflated = std::make_shared<QTemporaryFile>(
                    QDir(folder).filePath(QStringLiteral(".unduhan_cabang_XXXXXX.part")));
                if (!inflated->open()) {
                    done(SyncResult::failed(
                        QStringLiteral("File sementara tidak dapat dibuat: ") + inflated->errorString()));
                    return;
                }
                const GzipCodec::InflateResult result = GzipCodec::inflate(*received, *inflated, measured.size);
                received->close();
                received->remove();
                if (result == GzipCodec::InflateResult::TooLarge) {
                    done(SyncResult::refused(tooBig));
                    return;
                }
                if (result == GzipCodec::InflateResult::WriteFailed) {
                    done(SyncResult::failed(
                        QStringLiteral("File snapshot tidak dapat ditulis: ") + inflated->errorString()));
                    return;
                }
                if (result != GzipCodec::InflateResult::Ok) {
                    done(SyncResult::refused(kNotSqlite));
                    return;
                }
                database = inflated;
            }
            database->flush();
            database->seek(0);
            const QByteArray head = database->read(16);
            if (head.size() < 16 || !head.startsWith("SQLite format 3")) {
                done(SyncResult::refused(kNotSqlite));
                return;
            }
            database->close();
            const SyncResult checked = checkQuick(database->fileName());
            if (!checked.ok) {
                done(checked);
                return;
            }
            try {
                BranchCopies::checkPlainTables(database->fileName());
            } catch (const DbError &e) {
                done(SyncResult::refused(e.message()));
                return;
            }

            // Accepted: the open copy goes first, so nothing holds a file
            // that is about to be replaced.
            BranchDbHelper::closeDb();
            const qint64 id = cabang.value(QStringLiteral("id")).toLongLong();
            QString name;
            QString target;
            try {
                qint64 ms = QDateTime::currentMSecsSinceEpoch();
                do {
                    name = QStringLiteral("cabang_%1_%2.db").arg(id).arg(ms++);
                    target = BranchDbHelper::copyPath(name);
                } while (QFileInfo::exists(target));
            } catch (const DbError &e) {
                done(SyncResult::failed(e.message()));
                return;
            }
            if (!database->rename(target)) {
                done(SyncResult::failed(
                    QStringLiteral("File salinan cabang tidak dapat disimpan: ") + database->errorString()));
                return;
            }
            database->setAutoRemove(false);

            // The same checks as a copy imported from a file: a copy of a shop
            // another branch holds would count its sales twice, and one from a
            // newer version cannot be read wholly (there is nobody to ask here).
            {
                BranchCopies::ImportCheck check;
                try {
                    Rows others;
                    for (const Row &row : repo->getAllCabang()) {
                        if (row.value(QStringLiteral("id")).toLongLong() != id)
                            others.append(row);
                    }
                    check = BranchCopies::checkImport(cabang, others, name);
                } catch (const std::exception &e) {
                    check.refusal = BranchCopies::readFailureText(errorText(e));
                }
                if (check.refusal.isEmpty() && check.newerSchema)
                    check.refusal = check.warnings.first();
                if (!check.refusal.isEmpty()) {
                    QFile::remove(target);
                    done(SyncResult::refused(check.refusal));
                    return;
                }
            }

            const QString now = dateText(QDateTime::currentDateTime());
            try {
                repo->updateCabang(id,
                    { { QStringLiteral("db_filepath"), name }, { QStringLiteral("terakhir_import"), now },
                        { QStringLiteral("last_cloud_sync"), lastPushHeader.isEmpty() ? now : lastPushHeader } });
            } catch (const std::exception &e) {
                // The new file stays, named by no row; the old copy is kept.
                done(SyncResult::failed(errorText(e)));
                return;
            }
            const QString old = text(cabang.value(QStringLiteral("db_filepath")));
            // Only a name of the copies' own form is ever deleted.
            if (!old.isEmpty() && old != name && BranchDbHelper::isCopyFileName(old)) {
                try {
                    SqliteDatabase::removeFile(BranchDbHelper::copyPath(old));
                } catch (const DbError &) {
                }
            }
            done(SyncResult::success(name));
        });
}

// ---- branch ----------------------------------------------------------------

void CloudBranchSyncService::pairBranchWithInput(const QString &input, QObject *context, Done done)
{
    const Guarded finish = guarded(context, std::move(done));
    QString code = input.trimmed();
    if (code.startsWith(QLatin1Char('{'))) {
        const QJsonDocument doc = QJsonDocument::fromJson(code.toUtf8());
        if (doc.isObject()) {
            const QJsonValue inner = doc.object().value(QStringLiteral("code"));
            if (!inner.isUndefined() && !inner.isNull())
                code = text(inner.toVariant()).trimmed();
        }
    }
    code = code.toUpper();
    if (code.isEmpty()) {
        later(this, finish, SyncResult::refused(QStringLiteral("Kode pairing tidak boleh kosong")));
        return;
    }
    const QString storeName = StoreProfile::read().nama.value_or(QString()).trimmed();
    const QString deviceName
        = storeName.isEmpty() ? QStringLiteral("windows") : storeName + QStringLiteral(" (windows)");
    postJson(QStringLiteral("pair_branch.php"),
        { { QStringLiteral("pairing_code"), code },
            { QStringLiteral("device_id"), QStringLiteral("windows_") + QSysInfo::machineHostName() },
            { QStringLiteral("device_name"), deviceName } },
        false, nullptr, [finish](const SyncResult &reply) {
            if (!reply.ok) {
                finish(reply);
                return;
            }
            const QVariantMap map = reply.value.toMap();
            const QString branchId = text(map.value(QStringLiteral("branch_id")));
            const QString branchToken = text(map.value(QStringLiteral("branch_token")));
            if (branchId.isEmpty() || branchToken.isEmpty()) {
                finish(SyncResult::refused(QStringLiteral("Respons pairing tidak valid dari server")));
                return;
            }
            QString branchName = text(map.value(QStringLiteral("branch_name")));
            QString hqName = text(map.value(QStringLiteral("store_name")));
            try {
                SecretStore::instance().write(kBranchToken, branchToken);
                QSettings settings;
                settings.setValue(kBranchId, branchId);
                settings.setValue(kBranchName, branchName.isEmpty() ? QStringLiteral("Cabang") : branchName);
                settings.setValue(kBranchHqName, hqName.isEmpty() ? QStringLiteral("Pusat") : hqName);
                settings.sync();
            } catch (const DbError &e) {
                finish(SyncResult::failed(e.message()));
                return;
            }
            finish(reply);
        });
}

QVariantMap CloudBranchSyncService::getBranchPairingInfo()
{
    const std::optional<QString> token = readToken(kBranchToken);
    const QSettings settings;
    const QString id = settings.value(kBranchId).toString();
    return { { QStringLiteral("is_paired"), !id.isEmpty() && token && !token->isEmpty() },
        { QStringLiteral("branch_id"), id }, { QStringLiteral("branch_name"), settings.value(kBranchName).toString() },
        { QStringLiteral("hq_name"), settings.value(kBranchHqName).toString() },
        { QStringLiteral("last_push_at"), settings.value(kBranchLastPush).toString() },
        { QStringLiteral("auto_push"), settings.value(kBranchAutoPush, false).toBool() } };
}

void CloudBranchSyncService::unpairBranchLocal()
{
    SecretStore::instance().remove(kBranchToken);
    QSettings settings;
    for (const QString &key : { kBranchId, kBranchToken, kBranchName, kBranchHqName, kBranchLastPush })
        settings.remove(key);
    settings.sync();
}

void CloudBranchSyncService::setAutoPush(bool on)
{
    QSettings settings;
    settings.setValue(kBranchAutoPush, on);
    settings.sync();
}

void CloudBranchSyncService::pushCurrentDatabase(QObject *context, Done done, Progress progress)
{
    const Guarded finish = guarded(context, std::move(done));
    const QString branchId = pref(kBranchId);
    std::optional<QString> token;
    try {
        token = readToken(kBranchToken);
    } catch (const DbError &e) {
        later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    if (branchId.isEmpty() || !token || token->isEmpty()) {
        later(this, finish, SyncResult::refused(QStringLiteral("Perangkat cabang belum ditautkan ke Pusat")));
        return;
    }
    QUrl url = origin();
    if (!url.isValid()) {
        later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(kPathPrefix + QStringLiteral("push_snapshot.php"));

    const QString uploadName
        = QStringLiteral("push_%1_%2.db.gz").arg(fileSafe(branchId)).arg(QDateTime::currentMSecsSinceEpoch());
    if (!QFileInfo::exists(DBHelper::databasePath())) {
        later(this, finish, SyncResult::refused(QStringLiteral("File database lokal tidak ditemukan")));
        return;
    }
    // The compressed copy of the shop's data goes with the job (and a killed
    // job's at the next start).
    QString uploadPath;
    try {
        uploadPath = WorkFolder::newFile(QStringLiteral("kirim-cabang"), QStringLiteral(".db.gz"));
    } catch (const DbError &e) {
        later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    OwnConnection::Connect connectLocal;
    try {
        connectLocal = OwnConnection::like(DBHelper::database());
    } catch (const std::exception &e) {
        later(this, finish, SyncResult::failed(errorText(e)));
        return;
    }
    // Copying and compressing a file of hundreds of megabytes takes seconds:
    // off the window's thread, as a backup is made; sending starts from here
    // once the file is there.
    auto sizes = std::make_shared<BranchUpload::Sizes>();
    ExportJob *job = ExportJob::start(
        [connectLocal = std::move(connectLocal), uploadPath, sizes](
            ExportProgress &progress) { *sizes = BranchUpload::write(connectLocal, uploadPath, progress); },
        // Quitting stops the work at its next step and waits for it, so no
        // half-made file is left behind.
        QCoreApplication::instance());
    if (progress)
        connect(job, &ExportJob::progressed, context ? context : this, progress);
    connect(job, &ExportJob::finished, this,
        [this, finish, url, branchId, token = *token, uploadName, uploadPath, sizes](
            const QString &error, bool cancelled) {
            if (cancelled || !error.isEmpty()) {
                QFile::remove(uploadPath);
                finish(SyncResult::failed(cancelled ? QString::fromUtf8(ExportCancelled().what()) : error));
                return;
            }
            send(url, branchId, token, uploadName, uploadPath, *sizes, finish);
        });
}

void CloudBranchSyncService::send(const QUrl &url, const QString &branchId, const QString &token,
    const QString &uploadName, const QString &uploadPath, const BranchUpload::Sizes &sizes, const Done &finish)
{
    const qint64 rawSize = sizes.raw;
    const qint64 compressedSize = sizes.compressed;
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart idPart;
    idPart.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"branch_id\""));
    idPart.setBody(branchId.toUtf8());
    multi->append(idPart);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"snapshot\"; filename=\"%1\"").arg(uploadName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    auto *file = new QFile(uploadPath, multi);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString reason = file->errorString();
        delete multi;
        QFile::remove(uploadPath);
        finish(SyncResult::failed(QStringLiteral("File unggahan tidak dapat dibaca: ") + reason));
        return;
    }
    filePart.setBodyDevice(file);
    multi->append(filePart);

    QNetworkRequest request = requestFor(url);
    request.setRawHeader("X-Branch-Id", branchId.toUtf8());
    request.setRawHeader("X-Branch-Token", token.toUtf8());
    QNetworkReply *reply = m_nam->post(request, multi);
    multi->setParent(reply);
    // The time-out covers the upload and the start of the reply.
    QTimer *timer = watch(reply, m_limits.pushMs,
        [finish, uploadPath, rawSize, compressedSize, file](QNetworkReply *r, const QString &clientError) {
            file->close();
            QFile::remove(uploadPath);
            if (!clientError.isEmpty()) {
                finish(SyncResult::failed(clientError));
                return;
            }
            const SyncResult decoded = decodeJsonResponse(httpStatus(r), r->readAll());
            if (!decoded.ok) {
                finish(decoded);
                return;
            }
            const QString when = dateText(QDateTime::currentDateTime());
            QSettings settings;
            settings.setValue(kBranchLastPush, when);
            settings.sync();
            finish(SyncResult::success(QVariantMap { { QStringLiteral("size_bytes"), compressedSize },
                { QStringLiteral("raw_size_bytes"), rawSize }, { QStringLiteral("last_push_at"), when },
                { QStringLiteral("server_time"), decoded.value.toMap().value(QStringLiteral("last_push_at")) } }));
        });
    connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
}
