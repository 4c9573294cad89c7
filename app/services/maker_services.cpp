/*
 * Works out the address of each online service and the link of each contact. A preference saved on
 * the device wins over the value compiled in, and the chosen text is then checked: service
 * addresses go through the strict isAcceptableOrigin(), contact links through the looser
 * isWebLink(), and the WhatsApp number is reduced to digits. Nothing is cached here, so a changed
 * preference counts from the next call. A value that fails its check gives an empty URL.
 */
#include "maker_services.h"

#include <QHostAddress>
#include <QSettings>

// Each value is a CMake cache option (see the top CMakeLists.txt), handed to
// this file alone as a definition; a build without them has every service and
// contact unset.
#ifndef ZORVO_PPOB_URL
#define ZORVO_PPOB_URL ""
#endif
#ifndef ZORVO_CLOUD_SYNC_URL
#define ZORVO_CLOUD_SYNC_URL ""
#endif
#ifndef ZORVO_ANALYTICS_URL
#define ZORVO_ANALYTICS_URL ""
#endif
#ifndef ZORVO_SUPPORT_WHATSAPP
#define ZORVO_SUPPORT_WHATSAPP ""
#endif
#ifndef ZORVO_YOUTUBE_URL
#define ZORVO_YOUTUBE_URL ""
#endif
#ifndef ZORVO_TIKTOK_URL
#define ZORVO_TIKTOK_URL ""
#endif
#ifndef ZORVO_THREADS_URL
#define ZORVO_THREADS_URL ""
#endif
#ifndef ZORVO_WHATSAPP_CHANNEL_URL
#define ZORVO_WHATSAPP_CHANNEL_URL ""
#endif
#ifndef ZORVO_DOWNLOAD_URL
#define ZORVO_DOWNLOAD_URL ""
#endif

namespace MakerServices {
namespace {

QString pref(const QString &key)
{
    // Trimming makes a preference of blanks count as unset, so the built-in value is used.
    return QSettings().value(key).toString().trimmed();
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A link the program may hand to the system: http(s) with a host.
bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

QString preferenceKey(Service service)
{
    switch (service) {
    case Service::BillPay:
        return QStringLiteral("ppob_base_url");
    case Service::CloudSync:
        return QStringLiteral("cloud_sync_base_url");
    case Service::UsageReports:
        return QStringLiteral("analytics_base_url");
    }
    return {};
}

QString preferenceKey(Contact contact)
{
    switch (contact) {
    case Contact::SupportWhatsApp:
        return QStringLiteral("support_whatsapp_number");
    case Contact::YouTube:
        return QStringLiteral("social_youtube_url");
    case Contact::TikTok:
        return QStringLiteral("social_tiktok_url");
    case Contact::Threads:
        return QStringLiteral("social_threads_url");
    case Contact::WhatsAppChannel:
        return QStringLiteral("social_whatsapp_url");
    case Contact::Download:
        return QStringLiteral("app_download_url");
    }
    return {};
}

QString builtIn(Service service)
{
    switch (service) {
    case Service::BillPay:
        // QStringLiteral needs a string literal at compile time, so the definition must include
        // its quotes.
        return QStringLiteral(ZORVO_PPOB_URL);
    case Service::CloudSync:
        return QStringLiteral(ZORVO_CLOUD_SYNC_URL);
    case Service::UsageReports:
        return QStringLiteral(ZORVO_ANALYTICS_URL);
    }
    return {};
}

QString builtIn(Contact contact)
{
    switch (contact) {
    case Contact::SupportWhatsApp:
        return QStringLiteral(ZORVO_SUPPORT_WHATSAPP);
    case Contact::YouTube:
        return QStringLiteral(ZORVO_YOUTUBE_URL);
    case Contact::TikTok:
        return QStringLiteral(ZORVO_TIKTOK_URL);
    case Contact::Threads:
        return QStringLiteral(ZORVO_THREADS_URL);
    case Contact::WhatsAppChannel:
        return QStringLiteral(ZORVO_WHATSAPP_CHANNEL_URL);
    case Contact::Download:
        return QStringLiteral(ZORVO_DOWNLOAD_URL);
    }
    return {};
}

QString configured(Service service)
{
    const QString override = pref(preferenceKey(service));
    // The override is not checked here: if it is unusable, origin() gives an empty URL and does
    // not go back to the built-in value.
    return override.isEmpty() ? builtIn(service).trimmed() : override;
}

bool isSetUp(Service service)
{
    // Tells only that some text is present; origin() can still be empty for it.
    return !configured(service).isEmpty();
}

// Accepts a scheme, a host and an optional port, followed by nothing or a lone "/". Plain http
// passes only for this computer: http to localhost is accepted, http to another host is refused,
// and https to either is accepted.
bool isAcceptableOrigin(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl origin(Service service)
{
    const QString text = configured(service);
    if (text.isEmpty())
        return {};
    // Strict mode rejects malformed text that the default mode would try to repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!isAcceptableOrigin(url))
        return {};
    // Rebuilt from scheme, host and port alone, which drops a trailing "/"; a missing port is -1
    // and stays missing.
    QUrl clean;
    clean.setScheme(url.scheme().toLower());
    clean.setHost(url.host());
    clean.setPort(url.port());
    return clean;
}

QString notSetUpText(Service service)
{
    QString what;
    switch (service) {
    case Service::BillPay:
        what = QStringLiteral("Layanan PPOB (pulsa, token listrik, dan tagihan)");
        break;
    case Service::CloudSync:
        what = QStringLiteral("Layanan Cloud Sync cabang");
        break;
    case Service::UsageReports:
        what = QStringLiteral("Layanan laporan penggunaan");
        break;
    }
    return what
        + QStringLiteral(" belum diatur di versi program ini. Hubungi penyedia program Anda untuk alamat layanannya.");
}

QString supportWhatsAppNumber()
{
    const QString override = pref(preferenceKey(Contact::SupportWhatsApp));
    const QString text = override.isEmpty() ? builtIn(Contact::SupportWhatsApp) : override;
    QString digits;
    // A text such as "+62 812-34" becomes "6281234"; one without digits gives an empty number.
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QUrl link(Contact contact)
{
    if (contact == Contact::SupportWhatsApp) {
        // This link is built from the number, so its preference holds a phone number and not a
        // URL.
        const QString number = supportWhatsAppNumber();
        return number.isEmpty() ? QUrl() : QUrl(QStringLiteral("https://wa.me/") + number);
    }
    const QString override = pref(preferenceKey(contact));
    const QUrl url(override.isEmpty() ? builtIn(contact).trimmed() : override);
    // A path or query is allowed here, unlike in origin(), but a scheme such as file is refused.
    return isWebLink(url) ? url : QUrl();
}

bool hasLink(Contact contact)
{
    return !link(contact).isEmpty();
}

} // namespace MakerServices
