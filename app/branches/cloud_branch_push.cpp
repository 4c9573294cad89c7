// The branch's side: pairing with a head office and sending it a snapshot.
#include "cloud_branch_sync_service.h"

#include "branches/branch_upload.h"
#include "branches/cloud_sync_parts.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "database/work_folder.h"
#include "export/export_job.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>

namespace cbs = cloud_sync_parts;

namespace {

// Only [A-Za-z0-9_-] of an id the web service gave reach a file name.
QString fileSafe(const QString &id)
{
    // Each UTF-16 unit outside the allowed set becomes one underscore, so "ab/c.1" gives "ab_c_1".
    // An underscore is replaced by itself, and the result is cut to 64 characters.
    QString out;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        out += ok ? c : QChar(u'_');
    }
    return out.left(64);
}

} // namespace

// Turns the typed or scanned text into a code, exchanges it at the server for a branch id and
// token, and stores these for pushCurrentDatabase. Nothing is stored unless the reply holds both.
void CloudBranchSyncService::pairBranchWithInput(const QString &input, QObject *context, Done done)
{
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    QString code = input.trimmed();
    // Accepts a bare code or a JSON object holding one: {"code":" ab12 "} becomes AB12. Text that
    // starts with a brace but does not parse, or has no "code", stays as typed and is left to the
    // server to judge.
    if (code.startsWith(QLatin1Char('{'))) {
        const QJsonDocument doc = QJsonDocument::fromJson(code.toUtf8());
        if (doc.isObject()) {
            const QJsonValue inner = doc.object().value(QStringLiteral("code"));
            if (!inner.isUndefined() && !inner.isNull())
                code = cbs::text(inner.toVariant()).trimmed();
        }
    }
    code = code.toUpper();
    if (code.isEmpty()) {
        cbs::later(this, finish, SyncResult::refused(QStringLiteral("Kode pairing tidak boleh kosong")));
        return;
    }
    const QString storeName = cbs::storeName();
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
            const QString branchId = cbs::text(map.value(QStringLiteral("branch_id")));
            const QString branchToken = cbs::text(map.value(QStringLiteral("branch_token")));
            // Tested before anything is written, so a bad reply leaves an earlier pairing as it
            // was.
            if (branchId.isEmpty() || branchToken.isEmpty()) {
                finish(SyncResult::refused(QStringLiteral("Respons pairing tidak valid dari server")));
                return;
            }
            QString branchName = cbs::text(map.value(QStringLiteral("branch_name")));
            QString hqName = cbs::text(map.value(QStringLiteral("store_name")));
            try {
                // The token is written first because this is the step that can throw: if it does,
                // no new branch id is left in the settings without its token.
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

// A stored id alone does not count as paired; a non-empty token must be there too, the same
// condition pushCurrentDatabase sets. A DbError from reading the token passes on to the caller.
QVariantMap CloudBranchSyncService::getBranchPairingInfo()
{
    const std::optional<QString> token = cbs::readToken(kBranchToken);
    const QSettings settings;
    const QString id = settings.value(kBranchId).toString();
    return { { QStringLiteral("is_paired"), !id.isEmpty() && token && !token->isEmpty() },
        { QStringLiteral("branch_id"), id }, { QStringLiteral("branch_name"), settings.value(kBranchName).toString() },
        { QStringLiteral("hq_name"), settings.value(kBranchHqName).toString() },
        { QStringLiteral("last_push_at"), settings.value(kBranchLastPush).toString() },
        { QStringLiteral("auto_push"), settings.value(kBranchAutoPush, false).toBool() } };
}

// Forgets the pairing on this device only; no request goes to the server. The auto-push choice is
// not in the list and so outlives the pairing.
void CloudBranchSyncService::unpairBranchLocal()
{
    SecretStore::instance().remove(kBranchToken);
    QSettings settings;
    for (const QString &key : { kBranchId, kBranchToken, kBranchName, kBranchHqName, kBranchLastPush })
        settings.remove(key);
    settings.sync();
}

// Only stores the choice, which getBranchPairingInfo reports (false until it is first set); it
// starts no push itself.
void CloudBranchSyncService::setAutoPush(bool on)
{
    QSettings settings;
    settings.setValue(kBranchAutoPush, on);
    settings.sync();
}

// Checks what can be checked cheaply, has a job make the compressed snapshot on a worker thread,
// and passes the file to send() when the job ends. `uploadPath` must be removed on each way out
// after the job: here if it failed, in send() otherwise.
void CloudBranchSyncService::pushCurrentDatabase(QObject *context, Done done, Progress progress)
{
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    const QString branchId = cbs::pref(kBranchId);
    std::optional<QString> token;
    try {
        token = cbs::readToken(kBranchToken);
    } catch (const DbError &e) {
        cbs::later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    if (branchId.isEmpty() || !token || token->isEmpty()) {
        cbs::later(this, finish, SyncResult::refused(QStringLiteral("Perangkat cabang belum ditautkan ke Pusat")));
        return;
    }
    // Tested before the job starts, so a bad server address does not cost a long copy first.
    QUrl url = origin();
    if (!url.isValid()) {
        cbs::later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(cbs::kPathPrefix + QStringLiteral("push_snapshot.php"));

    // Only the name told to the server; the local file is `uploadPath`. send() puts it between
    // quotes in a header, where a quote or line break from the id would end the value early, hence
    // fileSafe.
    const QString uploadName
        = QStringLiteral("push_%1_%2.db.gz").arg(fileSafe(branchId)).arg(QDateTime::currentMSecsSinceEpoch());
    if (!QFileInfo::exists(DBHelper::databasePath())) {
        cbs::later(this, finish, SyncResult::refused(QStringLiteral("File database lokal tidak ditemukan")));
        return;
    }
    // The compressed copy of the shop's data goes with the job (and a killed
    // job's at the next start).
    QString uploadPath;
    try {
        uploadPath = WorkFolder::newFile(QStringLiteral("kirim-cabang"), QStringLiteral(".db.gz"));
    } catch (const DbError &e) {
        cbs::later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    OwnConnection::Connect connectLocal;
    try {
        // Prepared here from the open database, but called by BranchUpload::write on the worker
        // thread, so the connection is opened, used and closed there.
        connectLocal = OwnConnection::like(DBHelper::database());
    } catch (const std::exception &e) {
        cbs::later(this, finish, SyncResult::failed(errorText(e)));
        return;
    }
    // Copying and compressing a file of hundreds of megabytes takes seconds:
    // off the window's thread, as a backup is made; sending starts from here
    // once the file is there.
    auto sizes = std::make_shared<BranchUpload::Sizes>();
    // `sizes` is shared with the job: the worker fills it, and it is read only in the finished
    // handler, when the worker is done with it.
    ExportJob *job = ExportJob::start(
        [connectLocal = std::move(connectLocal), uploadPath, sizes](
            ExportProgress &progress) { *sizes = BranchUpload::write(connectLocal, uploadPath, progress); },
        // Quitting stops the work at its next step and waits for it, so no
        // half-made file is left behind.
        QCoreApplication::instance());
    if (progress)
        connect(job, &ExportJob::progressed, context ? context : this, progress);
    // With `this` as the receiver the handler is dropped if the service is gone. The token is
    // copied out of the optional, which ends with this call.
    connect(job, &ExportJob::finished, this,
        [this, finish, url, branchId, token = *token, uploadName, uploadPath, sizes](
            const QString &error, bool cancelled) {
            if (cancelled || !error.isEmpty()) {
                // BranchUpload::write has already removed the file if it threw; removing a missing
                // file merely returns false, so this covers a job that ended in another way.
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
    // Copied because the reply's handler runs after this call, when the reference may no longer
    // hold.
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
    // A child of `multi`, which becomes a child of the reply further down, so the file lives as
    // long as the upload reads from it and is freed with the reply.
    auto *file = new QFile(uploadPath, multi);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString reason = file->errorString();
        // This deletes `file` as well, which is why the reason is read first. The handle must also
        // be gone before the remove, as Windows does not delete an open file.
        delete multi;
        QFile::remove(uploadPath);
        finish(SyncResult::failed(QStringLiteral("File unggahan tidak dapat dibaca: ") + reason));
        return;
    }
    // The part reads from the device while sending, so a large snapshot is not loaded into memory.
    // It does not take ownership of the file.
    filePart.setBodyDevice(file);
    multi->append(filePart);

    QNetworkRequest request = cbs::requestFor(url);
    request.setRawHeader("X-Branch-Id", branchId.toUtf8());
    request.setRawHeader("X-Branch-Token", token.toUtf8());
    QNetworkReply *reply = m_nam->post(request, multi);
    multi->setParent(reply);
    // The time-out covers the upload and the start of the reply.
    QTimer *timer = watch(reply, m_limits.pushMs,
        [finish, uploadPath, rawSize, compressedSize, file](QNetworkReply *r, const QString &clientError) {
            // Closed and removed before the outcome is looked at, so the copy of the shop's data
            // goes whether the upload succeeded or not.
            file->close();
            QFile::remove(uploadPath);
            if (!clientError.isEmpty()) {
                finish(SyncResult::failed(clientError));
                return;
            }
            const SyncResult decoded = cbs::decodeJsonResponse(cbs::httpStatus(r), r->readAll());
            if (!decoded.ok) {
                finish(decoded);
                return;
            }
            // The push is recorded only once the server has accepted it. This is the device's own
            // clock; the server's time is returned beside it as "server_time".
            const QString when = dateText(QDateTime::currentDateTime());
            QSettings settings;
            settings.setValue(kBranchLastPush, when);
            settings.sync();
            finish(SyncResult::success(QVariantMap { { QStringLiteral("size_bytes"), compressedSize },
                { QStringLiteral("raw_size_bytes"), rawSize }, { QStringLiteral("last_push_at"), when },
                { QStringLiteral("server_time"), decoded.value.toMap().value(QStringLiteral("last_push_at")) } }));
        });
    // The reply's headers mean the upload has arrived, so the limit ends there and a slow reply
    // body is not cut off. The download keeps its timer running, as there the body is the long
    // part.
    connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
}
