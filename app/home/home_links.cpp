/*
 * Builds the chat and store URLs and sends them through one open function, which hands them to the
 * desktop or to a replacement held in a function-local static. The review helpers choose a link,
 * try it and write to the debug log when nothing opens, so their callers get no result. The
 * prompt's time and submitted flag go to the default QSettings, whose location depends on the
 * application and organization names set before the call.
 */
#include "home_links.h"

#include "database/db_error.h"
#include "home_clock.h"
#include "services/maker_services.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QSettings>
#include <QUrlQuery>

namespace {

std::function<bool(const QUrl &)> &opener()
{
    // Created on first use, so it does not depend on static initialisation order; while it is
    // empty, links go to the system.
    static std::function<bool(const QUrl &)> o;
    return o;
}

} // namespace

QUrl HomeLinks::whatsAppChat(const QString &message)
{
    QUrl url = MakerServices::link(MakerServices::Contact::SupportWhatsApp);
    if (!url.isEmpty() && !message.isEmpty()) {
        QUrlQuery query;
        // Encoded before it enters the query, because QUrlQuery leaves a plus sign as it is and
        // would treat a percent sign as an escape: "a&b" becomes text=a%26b.
        query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(message)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QUrl HomeLinks::storeAppLink(const QString &appId)
{
    return QUrl(QStringLiteral("market://details?id=") + QString::fromLatin1(QUrl::toPercentEncoding(appId)));
}

QUrl HomeLinks::storeWebLink(const QString &appId)
{
    return QUrl(QStringLiteral("https://play.google.com/store/apps/details?id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(appId)));
}

QString HomeLinks::applicationId()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("zorvo_offline") : name;
}

bool HomeLinks::open(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void HomeLinks::setOpenerForTests(std::function<bool(const QUrl &)> o)
{
    opener() = std::move(o);
}

void ReviewPrefs::markShown()
{
    QSettings s;
    s.setValue(kLastPromptTime, HomeClock::now().toMSecsSinceEpoch());
    // setValue may only cache the value; sync writes it now, so the status read next reflects this
    // write.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Preferensi tidak dapat ditulis: ") + s.fileName());
}

void ReviewPrefs::markSubmitted()
{
    QSettings s;
    s.setValue(kHasSubmitted, true);
    s.sync();
}

QString ReviewPrefs::supportMessage(int rating)
{
    return QStringLiteral("Halo Admin Zorvo Offline, saya memberikan rating ") + QString::number(rating)
        + QStringLiteral(" bintang karena mengalami kendala...");
}

void ReviewPrefs::openPlayStoreReview()
{
    // No in-app review facility on the desktop: straight to the two links.
    const QString id = HomeLinks::applicationId();
    // The web page is tried only when the desktop turns the app link down.
    if (HomeLinks::open(HomeLinks::storeAppLink(id)))
        return;
    if (!HomeLinks::open(HomeLinks::storeWebLink(id)))
        qDebug().noquote() << QStringLiteral("[ReviewHelper] Gagal membuka Play Store: tidak ada aplikasi");
}

void ReviewPrefs::openSupportWhatsApp(const QString &message)
{
    const QUrl chat = HomeLinks::whatsAppChat(message);
    if (chat.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[ReviewHelper] Nomor WhatsApp support belum diatur di versi program ini");
        return;
    }
    if (!HomeLinks::open(chat))
        qDebug().noquote() << QStringLiteral("[ReviewHelper] Gagal membuka WhatsApp: tidak ada aplikasi");
}
