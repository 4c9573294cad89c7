/*
 * Talks to a remote bill-payment service over HTTP with JSON bodies, and keeps its bearer token in
 * the secret store. Each public operation fills in a Call and hands it to send(), which checks the
 * origin and token, issues a GET or a once-only POST, and turns whatever happens into one result
 * map. Failures take the same shape as the service's own answers, so callers test them with
 * isSuccess(). Beside the map, a Delivery value tells whether the request was not sent, got no
 * usable answer or was answered; purchases pass it on to their caller, while the other operations
 * drop it through plain().
 */
#include "ppob_api_service.h"

#include "database/db_error.h"
#include "database/secret_store.h"
#include "services/maker_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringDecoder>
#include <QTimer>
#include <cstring>
#include <memory>

namespace billpay {
namespace {

const QString kTokenKey = QStringLiteral("ppob_token");

// Picks the decoder from the Content-Type header. A named charset wins, with or without quotes;
// "application/json" without one is read as UTF-8; everything else, including a charset Qt does
// not know, falls back to Latin-1, where each byte maps to a character and decoding cannot fail.
// So "text/html" gives Latin-1 and "application/json; charset=utf-8" gives UTF-8.
QString decodeBody(QNetworkReply *reply, const QByteArray &body)
{
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    QString charset;
    const QStringList parts = type.split(QLatin1Char(';'));
    for (const QString &part : parts.mid(1)) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) && charset.endsWith(QLatin1Char('"')))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty()
        && parts.value(0).trimmed().compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0)
        charset = QStringLiteral("utf-8");
    QStringDecoder decoder(charset.toLatin1().constData());
    if (charset.isEmpty() || !decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

// A request body the HTTP layer can read only once. When a connection closes
// after the request went out but before its answer, the layer sends the
// request again from its buffer (for a POST too); a body it cannot rewind
// makes it give up instead (ContentReSendError), so a write to the service
// leaves this machine once and its lost answer stays a lost answer.
class OnceBody : public QIODevice {
public:
    OnceBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        // The network layer reads only from a device that is already open.
        open(QIODevice::ReadOnly);
    }
    // Being sequential tells the HTTP layer that it cannot seek in the body, nor learn its length
    // from size(); send() therefore sets the length itself.
    bool isSequential() const override { return true; }
    // Only a body none of which has been read can be sent again: then the
    // service cannot have received the request.
    bool reset() override { return m_pos == 0; }
    // The base count covers bytes QIODevice has already pulled through readData() into its own
    // buffer but not yet handed out; leaving it out would report the end too early. atEnd() checks
    // it for the same reason.
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        // The two empty cases differ: -1 means the body is used up, while 0 means nothing was
        // asked for and bytes remain.
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Bytes handed out so far, between 0 and the body's size. It only grows, so once a byte has
    // been read reset() refuses for good.
    qint64 m_pos = 0;
};

// Gives one value as JSON text. QJsonDocument holds only an array or an object at its top, so the
// value goes into a one-element array and the brackets are cut off again: 5 becomes [5], then 5.
// Quotes and escapes of strings are left to Qt this way.
QString jsonValueText(const QVariant &value)
{
    const QJsonArray wrapper { QJsonValue::fromVariant(value) };
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace

PpobApiService::PpobApiService(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_writeNam(new QNetworkAccessManager(this))
{
}

PpobApiService::~PpobApiService() = default;

PpobApiService &PpobApiService::shared()
{
    // Created on the first call and not deleted here, so its network managers are not torn down by
    // static destructors at exit. It lives in the thread of that first caller, where its timers
    // and replies also run.
    static PpobApiService *api = new PpobApiService;
    return *api;
}

bool PpobApiService::isSetUp()
{
    return MakerServices::isSetUp(MakerServices::Service::BillPay);
}

QUrl PpobApiService::origin()
{
    return MakerServices::origin(MakerServices::Service::BillPay);
}

QUrl PpobApiService::pageUrl(const QString &path)
{
    // An invalid origin is returned unchanged, so callers can test the result with isValid(). The
    // slash is added here: pass "help", not "/help".
    QUrl url = origin();
    if (url.isValid())
        url.setPath(QLatin1Char('/') + path);
    return url;
}

std::optional<QString> PpobApiService::getToken()
{
    // A token still in the preferences is moved first and replaces the one in the secret store. It
    // is written before the old entry is removed, so a write that throws leaves the old entry for
    // the next call to try again.
    QSettings settings;
    if (settings.contains(kTokenKey)) {
        // An older build kept the token in clear among the preferences.
        SecretStore::instance().write(kTokenKey, settings.value(kTokenKey).toString());
        settings.remove(kTokenKey);
        settings.sync();
    }
    return SecretStore::instance().read(kTokenKey);
}

void PpobApiService::saveToken(const QString &token)
{
    // The preferences entry has to go too: getToken() would otherwise copy that older token over
    // the one just saved.
    SecretStore::instance().write(kTokenKey, token);
    QSettings settings;
    settings.remove(kTokenKey);
}

void PpobApiService::removeToken()
{
    // Both places are cleared, since an entry left in the preferences would be moved back into the
    // store by the next getToken().
    SecretStore::instance().remove(kTokenKey);
    QSettings settings;
    settings.remove(kTokenKey);
}

QVariantMap PpobApiService::errorMap(const QString &message)
{
    return { { QStringLiteral("status"), false }, { QStringLiteral("message"), message } };
}

bool PpobApiService::isSuccess(const QVariantMap &result)
{
    // Only a JSON true counts. A missing status, the number 1 or the text "true" is a failure.
    const QVariant status = result.value(QStringLiteral("status"));
    return status.typeId() == QMetaType::Bool && status.toBool();
}

// Joins the members by hand because QJsonObject sorts its keys, while here they go out in the
// order given: vo_id 5 then no_hp "08" gives {"vo_id":5,"no_hp":"08"}. A name listed twice is
// written twice.
QByteArray PpobApiService::jsonBody(const Members &members)
{
    QStringList parts;
    for (const auto &[name, value] : members)
        parts << jsonValueText(name) + QLatin1Char(':') + jsonValueText(value);
    return (QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
}

// Runs one call and reports through `done`, at most once and not before send() has returned. If a
// context was given and has since been destroyed, the result is dropped, but the request itself is
// not aborted.
void PpobApiService::send(const Call &call, QObject *context, DeliveryCallback done)
{
    // The guard is null both for a destroyed context and for one that was never given; hadContext
    // tells them apart, so a call without a context still gets its result.
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    auto finish = [guard, hadContext, done](const QVariantMap &result, Delivery delivery) {
        if (hadContext && !guard)
            return;
        done(result, delivery);
    };
    // Holds its own copy of the call, because the timer and the reply use it after send() has
    // returned and the caller's Call is gone.
    auto fail = [call](const QString &detail) {
        return errorMap(call.failureWithDetail ? call.failure + detail : call.failure);
    };
    // Completing later keeps every operation asynchronous for its caller.
    auto finishLater = [this, finish](const QVariantMap &result, Delivery delivery) {
        QTimer::singleShot(0, this, [finish, result, delivery] { finish(result, delivery); });
    };

    QUrl url = origin();
    if (!url.isValid()) {
        // A build without the service says so plainly, whatever the call was.
        finishLater(isSetUp() ? fail(QStringLiteral("alamat layanan PPOB tidak sah"))
                              : errorMap(MakerServices::notSetUpText(MakerServices::Service::BillPay)),
            Delivery::NotSent);
        return;
    }
    QString token;
    if (call.needsToken) {
        // Reading the secret store can throw. That is turned into an ordinary failure here, before
        // anything has left the machine, hence NotSent.
        std::optional<QString> stored;
        try {
            stored = getToken();
        } catch (const DbError &e) {
            finishLater(fail(e.message()), Delivery::NotSent);
            return;
        }
        if (!stored) {
            finishLater(errorMap(call.noTokenMessage), Delivery::NotSent);
            return;
        }
        token = *stored;
    }
    url.setPath(QStringLiteral("/ZorvoOffline_API/") + call.script);
    url.setQuery(call.query);

    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http, which would carry the request over
    // an unencrypted connection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (call.post)
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (call.needsToken) {
        const QByteArray bearer = "Bearer " + token.toUtf8();
        request.setRawHeader("Authorization", bearer);
        request.setRawHeader("X-Authorization", bearer);
    }
    QNetworkReply *reply = nullptr;
    if (call.post) {
        const QByteArray body = jsonBody(call.body);
        // Qt requires this length when a sequential body is sent unbuffered, since it has no other
        // way to know it. It counts UTF-8 bytes, not characters.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // Streamed from the once-only body rather than copied into a buffer
        // the HTTP layer could send again.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        // Each write on a connection of its own, closed after its answer, so
        // it never goes out on an idle connection the server already dropped
        // (which would leave it unknown though it never arrived).
        request.setRawHeader("Connection", "close");
        // The reply does not exist until post() returns, so the device starts without a parent and
        // is then given to the reply. It stays alive as long as the upload may read it and is
        // deleted along with the reply.
        auto *device = new OnceBody(body, nullptr);
        reply = m_writeNam->post(request, device);
        device->setParent(reply);
    } else {
        reply = m_nam->get(request);
    }

    // Shared by the timer and the reply; the first to arrive sets it and the other then does
    // nothing. Both run in this object's thread, so a plain bool is enough.
    auto settled = std::make_shared<bool>(false);
    if (call.timeoutMs > 0) {
        // The request runs on; its late answer finds the call settled.
        QTimer::singleShot(call.timeoutMs, this, [settled, finish, fail] {
            if (*settled)
                return;
            *settled = true;
            // NoAnswer rather than NotSent: by now the service may have received the request and
            // acted on it.
            finish(fail(QStringLiteral("waktu tunggu habis")), Delivery::NoAnswer);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [reply, settled, finish, fail] {
        // Comes before the settled check so that a reply arriving after the timeout is freed as
        // well.
        reply->deleteLater();
        if (*settled)
            return;
        *settled = true;
        const QByteArray body = reply->readAll();
        // An HTTP status, not the absence of a network error, decides whether a reply came. A 400
        // or 500 with a JSON object in its body therefore still reaches the caller as Answered,
        // with the service's own message.
        const bool gotReply = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!gotReply) {
            finish(fail(reply->errorString()), Delivery::NoAnswer);
            return;
        }
        // A reply that is not the service's JSON (a gateway's error page, a
        // cut body) says nothing about whether the request was carried out.
        QJsonParseError error {};
        // fromJson() expects UTF-8, so a body in another charset is decoded to text first and
        // encoded again.
        const QJsonDocument doc = QJsonDocument::fromJson(decodeBody(reply, body).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            finish(fail(error.errorString()), Delivery::NoAnswer);
            return;
        }
        if (!doc.isObject()) {
            finish(fail(QStringLiteral("jawaban bukan objek JSON")), Delivery::NoAnswer);
            return;
        }
        // Answered means only that a JSON object came back; whether the operation succeeded is for
        // isSuccess() to read from it.
        finish(doc.object().toVariantMap(), Delivery::Answered);
    });
}

namespace {
// Adapts a callback that takes only the map. Its caller sees a failure message but cannot tell a
// request that was not sent from one whose answer was lost.
PpobApiService::DeliveryCallback plain(PpobApiService::Callback done)
{
    return [done = std::move(done)](const QVariantMap &result, Delivery) { done(result); };
}
} // namespace

// Needs no stored token and saves none: the service's answer goes to the callback as it is, and
// keeping a token from it takes a separate saveToken().
void PpobApiService::login(const QString &username, const QString &password, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("auth.php");
    c.query = QStringLiteral("action=login");
    c.body = { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
    c.needsToken = false;
    c.failure = QStringLiteral("Gagal koneksi ke server: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

void PpobApiService::registerAgent(const QString &name, const QString &username, const QString &email,
    const QString &phone, const QString &password, const QString &location, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("auth.php");
    c.query = QStringLiteral("action=register");
    c.body = { { QStringLiteral("name"), name }, { QStringLiteral("username"), username },
        { QStringLiteral("email"), email }, { QStringLiteral("phone"), phone },
        { QStringLiteral("password"), password }, { QStringLiteral("location"), location } };
    c.needsToken = false;
    c.failure = QStringLiteral("Gagal koneksi ke server: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

void PpobApiService::verifyOtp(
    const QString &username, const QString &password, const QString &otp, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("auth.php");
    c.query = QStringLiteral("action=verify_otp");
    c.body = { { QStringLiteral("username"), username }, { QStringLiteral("password"), password },
        { QStringLiteral("otp"), otp } };
    c.needsToken = false;
    c.failure = QStringLiteral("Gagal koneksi ke server: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

// Without a stored token this ends with the noTokenMessage and makes no request.
void PpobApiService::verifyToken(QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("auth.php");
    c.query = QStringLiteral("action=verify_token");
    c.noTokenMessage = QStringLiteral("Tidak ada token");
    c.failure = QStringLiteral("Gagal koneksi: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

void PpobApiService::getProfile(QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("profile.php");
    c.query = QStringLiteral("action=get_profile");
    c.noTokenMessage = QStringLiteral("Tidak ada token");
    c.failure = QStringLiteral("Gagal mengambil data profil");
    send(c, context, plain(std::move(done)));
}

void PpobApiService::getKatalogLangsung(QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("katalog.php");
    c.query = QStringLiteral("action=katalog_langsung");
    c.needsToken = false;
    c.timeoutMs = m_timeouts.katalogMs;
    c.failure = QStringLiteral("Gagal mengambil katalog langsung");
    send(c, context, plain(std::move(done)));
}

// The id is text here, so it goes out quoted ("vo_id":"12"), whereas beliProduk() takes a number
// and sends "vo_id":12.
void PpobApiService::cekIdPln(const QString &voId, const QString &idPelanggan, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("transaksi.php");
    c.query = QStringLiteral("action=cek_id_pln");
    c.body = { { QStringLiteral("vo_id"), voId }, { QStringLiteral("id_plgn"), idPelanggan } };
    c.timeoutMs = m_timeouts.cekIdMs;
    c.failure = QStringLiteral("Gagal koneksi server saat cek ID");
    send(c, context, plain(std::move(done)));
}

// Places an order and hands the Delivery value to its caller unchanged. NotSent means that no
// order went out; NoAnswer leaves open whether the service carried it out, so it must not be
// treated as a refusal.
void PpobApiService::beliProduk(qint64 voId, const QString &noHp, const QString &idPelanggan,
    std::optional<double> nominal, double hargaJual, QObject *context, DeliveryCallback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("transaksi.php");
    c.query = QStringLiteral("action=order");
    // Whole rupiah: the fraction is dropped, not rounded.
    c.body = { { QStringLiteral("vo_id"), voId }, { QStringLiteral("no_hp"), noHp },
        { QStringLiteral("id_plgn"), idPelanggan }, { QStringLiteral("custom_harga"), qint64(hargaJual) } };
    // Without a nominal the member is left out altogether, not sent as null. When present it is
    // cut to whole units like the price: 10500.75 goes out as 10500.
    if (nominal)
        c.body.append({ QStringLiteral("nominal"), qint64(*nominal) });
    c.timeoutMs = m_timeouts.orderMs;
    c.failure = QStringLiteral("Gagal koneksi ke server saat transaksi");
    send(c, context, std::move(done));
}

void PpobApiService::getDetailTransaksi(qint64 trId, QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("transaksi.php");
    c.query = QStringLiteral("action=detail&tr_id=%1").arg(trId);
    c.timeoutMs = m_timeouts.detailMs;
    c.failure = QStringLiteral("Gagal mengecek status transaksi");
    send(c, context, plain(std::move(done)));
}

void PpobApiService::getRiwayatTransaksi(int page, int limit, QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("transaksi.php");
    c.query = QStringLiteral("action=riwayat&page=%1&limit=%2").arg(page).arg(limit);
    // The start-up look-up waits on it: an answer that never comes ends.
    c.timeoutMs = m_timeouts.historyMs;
    c.failure = QStringLiteral("Gagal mengambil riwayat transaksi");
    send(c, context, plain(std::move(done)));
}

void PpobApiService::getDepositMethods(QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("deposit.php");
    c.query = QStringLiteral("action=get_methods");
    c.failure = QStringLiteral("Gagal mengambil metode deposit: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

void PpobApiService::createDeposit(qint64 amount, const QString &paymentKey, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("deposit.php");
    c.query = QStringLiteral("action=create");
    c.body = { { QStringLiteral("amount"), amount }, { QStringLiteral("payment_key"), paymentKey } };
    c.failure = QStringLiteral("Gagal membuat deposit: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

// The page size is fixed at 20 here, unlike getRiwayatTransaksi(), where the caller chooses it.
void PpobApiService::getDepositHistory(int page, QObject *context, Callback done)
{
    Call c;
    c.script = QStringLiteral("deposit.php");
    c.query = QStringLiteral("action=riwayat&page=%1&limit=20").arg(page);
    c.failure = QStringLiteral("Gagal mengambil riwayat deposit: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

void PpobApiService::cancelDeposit(qint64 deId, QObject *context, Callback done)
{
    Call c;
    c.post = true;
    c.script = QStringLiteral("deposit.php");
    c.query = QStringLiteral("action=cancel");
    c.body = { { QStringLiteral("de_id"), deId } };
    c.failure = QStringLiteral("Gagal membatalkan deposit: ");
    c.failureWithDetail = true;
    send(c, context, plain(std::move(done)));
}

} // namespace billpay
