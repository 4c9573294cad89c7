/*
 * Keeps the user's consent and an installation identifier in QSettings and turns each tracked
 * event into a JSON report that is sent at once. An event goes from trackEvent() into m_actions
 * and on to sendPending(), which takes the list, rereads the shop's details and passes the body to
 * the test sink or the network. init() loads the identifier, without which sendPending() leaves
 * the records queued. Settings failures in init() and setConsent() are thrown as AnalyticsError,
 * while network failures are only logged.
 */
#include "analytics_service.h"

#include "services/maker_services.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOperatingSystemVersion>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>

// The service's access key comes from the build (-DZORVO_ANALYTICS_KEY=...);
// a build without one sends no key.
#ifndef ZORVO_ANALYTICS_KEY
#define ZORVO_ANALYTICS_KEY ""
#endif

namespace {

// The static inside the function is built on first use. An empty function means that reports take
// the network route.
std::function<void(const QByteArray &)> &reportSink()
{
    static std::function<void(const QByteArray &)> sink;
    return sink;
}
const QString kTrackPath = QStringLiteral("/analitik/track_analytics.php");

const QString kConsent = QStringLiteral("analytics_consent");
const QString kHasPrompted = QStringLiteral("analytics_has_prompted");
const QString kUuid = QStringLiteral("analytics_uuid");

// QSettings does not throw; it reports failure only through status(). This has to be asked after
// opening, and again after a sync() that forces the write.
void checkStore(const QSettings &s)
{
    if (s.status() == QSettings::AccessError)
        throw AnalyticsError(QStringLiteral("Preferensi tidak dapat dibaca atau ditulis: ") + s.fileName());
    if (s.status() == QSettings::FormatError)
        throw AnalyticsError(QStringLiteral("Preferensi rusak: ") + s.fileName());
}

QString text(const QSettings &s, const QString &key)
{
    return s.value(key).toString();
}

// Puts `prefix` in front unless the text already starts with one of `starts`.
QString labelled(const QString &value, const QString &prefix, std::initializer_list<const char *> starts)
{
    // The match ignores case: with "kec" as a start, "Kecamatan Tebet" is returned as it is, while
    // "Tebet" becomes "Kec. Tebet".
    for (const char *s : starts) {
        if (value.startsWith(QLatin1String(s), Qt::CaseInsensitive))
            return value;
    }
    return prefix + value;
}

} // namespace

AnalyticsService &AnalyticsService::instance()
{
    static AnalyticsService service;
    return service;
}

void AnalyticsService::init()
{
    if (m_initialized)
        return;
    QSettings s;
    checkStore(s);
    m_consent = s.value(kConsent, false).toBool();
    m_hasPrompted = s.value(kHasPrompted, false).toBool();
    m_uuid = text(s, kUuid);
    // The identifier is made once and stored straight away, so that later starts report the same
    // one. Without sync() a failed write would not yet show in the status checked next.
    if (m_uuid.isEmpty()) {
        m_uuid = generateUuid();
        s.setValue(kUuid, m_uuid);
        s.sync();
        checkStore(s);
    }

    readDeviceInfo();

    // Reached only when nothing above threw, so init() can be called again after a failure.
    m_initialized = true;
    if (m_consent)
        trackEvent(QStringLiteral("app_opened"));
}

void AnalyticsService::readDeviceInfo()
{
    // Device details are optional: an exception here is logged and init() goes on, with the fields
    // not yet filled still reading "unknown".
    try {
        const QString version = QCoreApplication::applicationVersion();
        if (!version.isEmpty())
            m_appVersion = version;
        m_osVersion = systemVersionText();
        m_deviceBrand = QStringLiteral("PC");
        refreshStoreProfile();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error getting device info for analytics: ") + QString::fromUtf8(e.what());
    }
}

QString AnalyticsService::systemVersionText()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows ") + QString::number(QOperatingSystemVersion::current().majorVersion());
#else
    // Elsewhere the same form: the system's name and the major version of its kernel.
    QString kernel = QSysInfo::kernelType();
    // Indexing the first character needs a non-empty string.
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    // Only the part before the first dot is kept: type "linux" with version "6.8.0" gives "Linux
    // 6".
    return kernel + u' ' + QSysInfo::kernelVersion().section(u'.', 0, 0);
#endif
}

void AnalyticsService::refreshStoreProfile()
{
    QSettings s;
    // Unlike init(), this does not throw; when the store cannot be read, the values from the last
    // successful read stay in use.
    if (s.status() != QSettings::NoError)
        return;
    m_tokoNama = text(s, QStringLiteral("toko_nama"));

    // Empty parts are left out, so no stray commas appear: "Jl. Mawar 5", "Tebet", "Kota Bogor"
    // and no province give "Jl. Mawar 5, Kec. Tebet, Kota Bogor".
    QStringList parts;
    const QString alamat = text(s, QStringLiteral("toko_alamat")).trimmed();
    const QString kecamatan = text(s, QStringLiteral("toko_kecamatan")).trimmed();
    const QString kabupaten = text(s, QStringLiteral("toko_kabupaten")).trimmed();
    const QString provinsi = text(s, QStringLiteral("toko_provinsi")).trimmed();
    if (!alamat.isEmpty())
        parts << alamat;
    if (!kecamatan.isEmpty())
        parts << labelled(kecamatan, QStringLiteral("Kec. "), { "kec" });
    if (!kabupaten.isEmpty())
        parts << labelled(kabupaten, QStringLiteral("Kab/Kota "), { "kab", "kota" });
    if (!provinsi.isEmpty())
        parts << labelled(provinsi, QStringLiteral("Prov. "), { "prov" });
    m_tokoAlamat = parts.join(QStringLiteral(", "));

    // The test is for the key, not its text: a stored but empty toko_hp still wins over toko_telp.
    if (s.contains(QStringLiteral("toko_hp")))
        m_tokoHp = text(s, QStringLiteral("toko_hp"));
    else
        m_tokoHp = text(s, QStringLiteral("toko_telp"));
}

void AnalyticsService::setConsent(bool consent)
{
    QSettings s;
    s.setValue(kConsent, consent);
    s.setValue(kHasPrompted, true);
    s.sync();
    if (s.status() != QSettings::NoError)
        throw AnalyticsError(QStringLiteral("Preferensi tidak dapat ditulis: ") + s.fileName());
    // The members change only after the store has accepted the answer, so a failed write leaves
    // the running session with its earlier consent.
    m_consent = consent;
    m_hasPrompted = true;
    if (consent)
        trackEvent(QStringLiteral("opt_in_analytics"));
}

void AnalyticsService::trackEvent(const QString &name)
{
    if (!m_consent)
        return;
    // Each call adds its own record with a count of 1; equal names are not merged.
    m_actions.append(QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("count"), 1 } });
    sendPending();
}

QString AnalyticsService::baseUrl()
{
    return MakerServices::configured(MakerServices::Service::UsageReports);
}

bool AnalyticsService::addressAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http only to this machine (a stand-in service for trials).
    const QString host = url.host();
    return url.scheme() == QLatin1String("http")
        && (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

QByteArray AnalyticsService::reportBody(const QList<QVariantMap> &actions) const
{
    // QJsonObject sorts its keys; the service expects them in this order, so
    // the object is written by hand from its encoded values.
    auto enc = [](const QJsonValue &v) {
        // QJsonDocument holds only an array or an object, so the value is wrapped in a one-element
        // array and the brackets are cut off again: ["abc"] becomes "abc", with quotes and escapes
        // done by Qt.
        const QByteArray wrapped = QJsonDocument(QJsonArray { v }).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    };
    QJsonArray actionArray;
    for (const QVariantMap &a : actions)
        actionArray.append(QJsonObject { { QStringLiteral("name"), a.value(QStringLiteral("name")).toString() },
            { QStringLiteral("count"), a.value(QStringLiteral("count")).toInt() } });
    QJsonArray screenArray;
    const QList<std::pair<const char *, QJsonValue>> fields = {
        { "uuid", m_uuid },
        { "app_version", m_appVersion },
        { "os_version", m_osVersion },
        { "device_brand", m_deviceBrand },
        { "toko_nama", m_tokoNama },
        { "toko_alamat", m_tokoAlamat },
        { "toko_hp", m_tokoHp },
        { "actions", actionArray },
        { "screens", screenArray },
    };
    QByteArray out = "{";
    for (const auto &[key, value] : fields) {
        // `out` starts as the single byte "{", so only the first field goes without a comma before
        // it.
        if (out.size() > 1)
            out += ',';
        out += '"' + QByteArray(key) + "\":" + enc(value);
    }
    return out + '}';
}

void AnalyticsService::sendPending()
{
    // Records held back here for want of an identifier stay in m_actions and go out with the next
    // event that passes this test.
    if (!m_consent || m_uuid.isEmpty() || (m_actions.isEmpty() && m_screens.isEmpty()))
        return;
    refreshStoreProfile();
    // Every record goes out in exactly one report: take them before sending.
    const QList<QVariantMap> actions = std::exchange(m_actions, {});
    m_screens.clear();
    if (actions.isEmpty())
        return;

    // The sink is asked before the address is looked up, so tests need no configured service.
    if (reportSink()) {
        reportSink()(reportBody(actions));
        return;
    }
    const QString base = baseUrl();
    if (base.isEmpty()) {
        // This build has no address for the service: the report stays here.
        qDebug().noquote() << QStringLiteral("Analytics: ")
                + MakerServices::notSetUpText(MakerServices::Service::UsageReports);
        return;
    }
    const QUrl url(base + kTrackPath);
    // The records have already left m_actions, so a refused address drops them; nothing is queued
    // for another try.
    if (!addressAllowed(url)) {
        qDebug().noquote() << QStringLiteral("Analytics HTTP Error: alamat layanan ditolak (hanya https)");
        return;
    }
    // Made on the first post and owned by the application object, since the service is not a
    // QObject and cannot be its parent.
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Analytics-Key", QByteArrayLiteral(ZORVO_ANALYTICS_KEY));
    request.setTransferTimeout(kDeadlineMs);
    QNetworkReply *reply = m_network->post(request, reportBody(actions));
    // The lambda captures only the reply, not the service. deleteLater() is used because a reply
    // must not be deleted directly inside its own finished signal.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt sets an error for HTTP answers such as 404 too. Status 0 means that no HTTP answer
        // came, as after a timeout; a 404 goes on to the status message below.
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            qDebug().noquote() << QStringLiteral("Analytics HTTP Error: ") + reply->errorString();
            return;
        }
        if (status != 200 && status != 201)
            qDebug().noquote() << QStringLiteral("Analytics failed to send: ") + QString::number(status);
    });
}

QString AnalyticsService::generateUuid()
{
    // An installation identifier, not a secret: an ordinary generator will do.
    QRandomGenerator *random = QRandomGenerator::global();
    auto hex = [random](int digits) {
        QString out;
        for (int i = 0; i < digits; ++i)
            out += QChar::fromLatin1("0123456789abcdef"[random->bounded(16)]);
        return out;
    };
    // The groups are 8-4-4-4-12 digits, 36 characters with the hyphens; the fixed "4" and "a" each
    // take the first place of a group, which is why only 3 random digits follow them.
    return hex(8) + u'-' + hex(4) + QStringLiteral("-4") + hex(3) + QStringLiteral("-a") + hex(3) + u'-' + hex(12);
}

void AnalyticsService::resetForTests()
{
    // The assignment below sets every member back to its default, which would lose the pointer and
    // make the next post create a second manager.
    QNetworkAccessManager *network = m_network;
    *this = AnalyticsService();
    m_network = network; // pending replies belong to it
    reportSink() = {};
}

void AnalyticsService::setReportSinkForTests(std::function<void(const QByteArray &)> sink)
{
    reportSink() = std::move(sink);
}
