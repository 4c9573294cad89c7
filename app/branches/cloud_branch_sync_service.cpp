/*
 * Runs the shared transport and the head office's calls of a JSON web service over HTTP. A call
 * wraps its callback with `guarded`, reads ids from the preferences and tokens from the secret
 * store, then goes through `postJson` or `getJson`. There `watch` puts a deadline on the reply and
 * `decodeJsonResponse` turns the answer into a `SyncResult`. Failures found before anything is
 * sent are delivered through `later`, so callers never see their callback run inside the call.
 * Creating a slot or a pairing code first passes through `ensureHqRegistered`, because those
 * requests carry the id and token it stores.
 */
#include "cloud_branch_sync_service.h"

#include "branches/cloud_sync_parts.h"
#include "database/db_error.h"
#include "database/secret_store.h"
#include "formats/shown_date.h"
#include "services/maker_services.h"
#include "settings/store_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>

namespace cbs = cloud_sync_parts;

namespace cloud_sync_parts {

// Null and invalid values both become an empty string, so callers can test for a missing field
// with isEmpty() alone.
QString text(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // The round trip through qint64 finds whole numbers: 42.0 compares equal and reads "42",
        // while 42.5 would come back as 42 and so falls through to toString().
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return value.toString();
}

std::optional<QString> readToken(const QString &key)
{
    QSettings settings;
    // The write comes before the remove: if the secret store throws, the preference copy is still
    // there for the next attempt. While such a copy exists it is written to the store before the
    // read below.
    if (settings.contains(key)) {
        SecretStore::instance().write(key, settings.value(key).toString());
        settings.remove(key);
        settings.sync();
    }
    return SecretStore::instance().read(key);
}

// A key that was never set gives an empty string, which callers take to mean that no id is held.
QString pref(const QString &key)
{
    return QSettings().value(key).toString();
}

QString storeName()
{
    return StoreProfile::read().nama.value_or(QString()).trimmed();
}

// Success needs both a 2xx status and "status":"ok" in the body. A 200 carrying
// {"status":"error","message":"x"} is therefore refused with "Exception: x", and the value of a
// success is the whole object, not a part of it.
SyncResult decodeJsonResponse(int status, const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A body that does not parse, such as an HTML error page sent with 502, is reported by its
    // HTTP status, since there is no message to quote.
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

// Gives 0 when no status line arrived. The callers here reach it only after `watch` reported no
// client error, which means that a status is present.
int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    // The tokens go only where they were meant to; TLS checks stay as Qt sets them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// `hadContext` is kept beside the pointer because a null QPointer alone cannot tell "no context
// was given" from "the context has been destroyed". Only the second case drops the callback.
Guarded guarded(QObject *context, CloudBranchSyncService::Done done)
{
    return Guarded { QPointer<QObject>(context), context != nullptr, std::move(done) };
}

// The lambda holds copies, as the caller's locals are gone when the timer fires. The timer is
// bound to `owner`, so nothing is delivered if that object is destroyed first.
void later(QObject *owner, const Guarded &done, const SyncResult &result)
{
    QTimer::singleShot(0, owner, [done, result] { done(result); });
}

} // namespace cloud_sync_parts

namespace {

// The id is checked first, so a device without one never touches the secret store. An unreadable
// store is logged and counts as not holding the role, which lets callers use this as a plain yes
// or no.
bool bothHeld(const QString &idKey, const QString &tokenKey)
{
    if (cbs::pref(idKey).isEmpty())
        return false;
    try {
        const std::optional<QString> token = cbs::readToken(tokenKey);
        return token && !token->isEmpty();
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("CloudBranchSync: token tidak terbaca: ") + e.message();
        return false;
    }
}

QByteArray jsonText(const QString &value)
{
    // QJsonDocument takes only an array or object at the top, so the string is wrapped in an array
    // to get its escaping and the two brackets are cut off: a"b becomes ["a\"b"] and then "a\"b".
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Members in the documented order (QJsonObject would sort them); all text.
QByteArray jsonBody(const QList<QPair<QString, QString>> &members)
{
    // Members are joined in list order, so registration sends
    // {"store_name":"...","device_id":"windows"}, where a sorted object would put device_id first.
    // Names and values are both escaped by `jsonText`, and an empty list gives {}.
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonText(members.at(i).first) + ':' + jsonText(members.at(i).second);
    }
    return out + '}';
}

// Tells a server that answered, even with 404 or 500, from a connection that failed. Qt flags both
// as errors, but only an answer has a body whose message is worth decoding.
bool gotHttpReply(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

CloudBranchSyncService::CloudBranchSyncService(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{
}

CloudBranchSyncService::~CloudBranchSyncService() = default;

CloudBranchSyncService &CloudBranchSyncService::instance()
{
    // The object is allocated and never deleted here, so its destructor does not run during static
    // destruction, when the Qt application object may already be gone.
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

// Meaningful only after `origin()` came back invalid: it explains that result and does not check
// the address itself, so it returns a refusal text for a good address too.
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
    // The value is formatted as it stands, with no time zone conversion, so a UTC time has to be
    // converted by the caller.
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
    // The flag is shared because both lambdas outlive this call. It has to be set before abort(),
    // which itself makes the reply emit finished; otherwise the handler below would not know that
    // the deadline was the cause.
    auto timedOut = std::make_shared<bool>(false);
    // As a child of the reply, the timer goes away with it. It is started once and not restarted
    // by progress, so it limits the whole exchange.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [reply, timedOut, timeoutMs, finished] {
        // Deletion is deferred to the event loop, so the reply can still be read inside
        // `finished`. Scheduling it first covers every path below.
        reply->deleteLater();
        QString clientError;
        // The timeout is tested first because an aborted reply carries Qt's own cancellation text
        // and may already have a status. A limit of 20000 ms is shown as 20 seconds.
        if (*timedOut)
            clientError = QStringLiteral("Waktu tunggu koneksi habis (%1 detik)").arg(timeoutMs / 1000);
        else if (!gotHttpReply(reply))
            clientError = reply->errorString();
        finished(reply, clientError);
    });
    return timer;
}

// Every path ends in exactly one call of `finish`: through `later` when nothing was sent, or from
// the reply handler. `asHq` is false for registration, which runs before there are credentials to
// send.
void CloudBranchSyncService::postJson(const QString &path, const QList<QPair<QString, QString>> &members, bool asHq,
    QObject *context, std::function<void(const SyncResult &)> decoded)
{
    const cbs::Guarded finish = cbs::guarded(context, std::move(decoded));
    QUrl url = origin();
    if (!url.isValid()) {
        cbs::later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(cbs::kPathPrefix + path);
    QNetworkRequest request = cbs::requestFor(url);
    request.setRawHeader("Content-Type", "application/json");
    if (asHq) {
        std::optional<QString> token;
        try {
            token = cbs::readToken(kHqToken);
        } catch (const DbError &e) {
            // A store that cannot be read stops the request here, so it is not sent without its
            // credentials.
            cbs::later(this, finish, SyncResult::failed(e.message()));
            return;
        }
        request.setRawHeader("X-HQ-Id", cbs::pref(kHqId).toUtf8());
        // A missing token goes out as an empty header and is not caught here; callers passing
        // `asHq` run `ensureHqRegistered` first.
        request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    }
    QNetworkReply *reply = m_nam->post(request, jsonBody(members));
    watch(reply, m_limits.jsonMs, [finish](QNetworkReply *r, const QString &clientError) {
        if (!clientError.isEmpty()) {
            finish(SyncResult::failed(clientError));
            return;
        }
        // Error statuses also come this way, so the service's own message reaches the user instead
        // of Qt's generic error text.
        finish(cbs::decodeJsonResponse(cbs::httpStatus(r), r->readAll()));
    });
}

// The GET counterpart of `postJson`. It has no `asHq` switch: the head office headers are always
// sent, so it suits only calls made in that role.
void CloudBranchSyncService::getJson(const QString &path, const QString &queryName, const QString &queryValue,
    QObject *context, std::function<void(const SyncResult &)> decoded)
{
    const cbs::Guarded finish = cbs::guarded(context, std::move(decoded));
    QUrl url = origin();
    if (!url.isValid()) {
        cbs::later(this, finish, SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(cbs::kPathPrefix + path);
    QUrlQuery query;
    query.addQueryItem(queryName, queryValue);
    url.setQuery(query);
    std::optional<QString> token;
    try {
        token = cbs::readToken(kHqToken);
    } catch (const DbError &e) {
        cbs::later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    QNetworkRequest request = cbs::requestFor(url);
    request.setRawHeader("X-HQ-Id", cbs::pref(kHqId).toUtf8());
    request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    QNetworkReply *reply = m_nam->get(request);
    watch(reply, m_limits.jsonMs, [finish](QNetworkReply *r, const QString &clientError) {
        if (!clientError.isEmpty()) {
            finish(SyncResult::failed(clientError));
            return;
        }
        finish(cbs::decodeJsonResponse(cbs::httpStatus(r), r->readAll()));
    });
}

// ---- head office -----------------------------------------------------------

void CloudBranchSyncService::ensureHqRegistered(QObject *context, Done done)
{
    // Can be called before every head office operation: with a stored id and token it answers from
    // storage without network traffic, and otherwise it registers and stores the new pair.
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    std::optional<QString> token;
    try {
        token = cbs::readToken(kHqToken);
    } catch (const DbError &e) {
        cbs::later(this, finish, SyncResult::failed(e.message()));
        return;
    }
    const QString id = cbs::pref(kHqId);
    // Both halves must be present. An id without a token, or the reverse, leads to a fresh
    // registration whose values replace what was left.
    if (!id.isEmpty() && token && !token->isEmpty()) {
        const QSettings settings;
        const QVariantMap result { { QStringLiteral("hq_id"), id }, { QStringLiteral("hq_token"), *token },
            { QStringLiteral("store_name"), settings.value(kHqStoreName, QStringLiteral("Toko Pusat")).toString() } };
        cbs::later(this, finish, SyncResult::success(result));
        return;
    }
    QString storeName = cbs::storeName();
    if (storeName.isEmpty())
        storeName = QStringLiteral("Toko Pusat");
    // No context is passed, although the caller's may be gone by the time the reply comes. With
    // it, the guard would drop the reply before the new id and token were stored; `finish` still
    // applies the caller's guard to the final result.
    postJson(QStringLiteral("register_hq.php"),
        { { QStringLiteral("store_name"), storeName }, { QStringLiteral("device_id"), QStringLiteral("windows") } },
        false, nullptr, [finish, storeName](const SyncResult &reply) {
            if (!reply.ok) {
                finish(reply);
                return;
            }
            const QVariantMap map = reply.value.toMap();
            const QString hqId = cbs::text(map.value(QStringLiteral("hq_id")));
            const QString hqToken = cbs::text(map.value(QStringLiteral("hq_token")));
            // A reply marked ok can still lack a field. Nothing is stored in that case, so the
            // next call registers again.
            if (hqId.isEmpty() || hqToken.isEmpty()) {
                finish(SyncResult::refused(QStringLiteral("Respons registrasi Pusat tidak lengkap")));
                return;
            }
            try {
                // The token first: an id without its token is no registration.
                SecretStore::instance().write(kHqToken, hqToken);
                // Reached only if the token was stored. The name saved is the one sent to the
                // service, so later answers from storage repeat it even if the profile has changed
                // since.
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
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    const QString name = branchName.trimmed();
    // `finish` already carries the caller's guard, so both inner calls take a null context.
    // Closing the page drops only the notification; registration and the slot request still run to
    // their end.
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
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    // Follows the same two steps as `createBranchSlot`: a failed registration is handed on
    // unchanged, and the pairing request is sent only after a successful one.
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
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    // Not being a head office is no error here but an empty result. An unreadable secret store
    // ends the same way, because `isHeadOffice` answers false for it.
    if (!isHeadOffice()) {
        cbs::later(this, finish, SyncResult::success(QVariantMap {}));
        return;
    }
    getJson(QStringLiteral("list_snapshots.php"), QStringLiteral("hq_id"), cbs::pref(kHqId), nullptr,
        [finish](const SyncResult &reply) {
            if (!reply.ok) {
                finish(reply);
                return;
            }
            const QVariant branches = reply.value.toMap().value(QStringLiteral("branches"));
            QVariantMap out;
            // A missing or null list means that there are no branches and succeeds with an empty
            // map, while a value of another type is refused below as a malformed reply.
            if (branches.isNull() || !branches.isValid()) {
                finish(SyncResult::success(out));
                return;
            }
            if (branches.typeId() != QMetaType::QVariantList) {
                finish(SyncResult::refused(QStringLiteral("Format respons server tidak valid")));
                return;
            }
            for (const QVariant &element : branches.toList()) {
                // One malformed entry is skipped and does not fail the whole list. Ids go through
                // `text`, so a numeric 7 is keyed as "7"; if an id occurs twice, the later entry
                // replaces the earlier.
                if (element.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap status = element.toMap();
                const QString id = cbs::text(status.value(QStringLiteral("branch_id")));
                if (!id.isEmpty())
                    out.insert(id, status);
            }
            finish(SyncResult::success(out));
        });
}
