/*
 * Builds the cards at the foot of the dashboard that ask for consent to analytics, promote other
 * screens and lead to outside contacts, and handles their clicks. Consent has two ways in: the
 * modal question from checkAnalyticsConsentDialog() and the switch, which calls setConsent(). Both
 * pass the choice to AnalyticsService and mirror it in m_consent, from which
 * refreshAnalyticsCard() redraws the card. They differ in order: the dialog stores first and then
 * updates the page, the switch updates the page first. Contact cards and dialog entries appear
 * only for links that are configured.
 */
#include "home_page.h"

#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "home/home_clock.h"
#include "home/home_links.h"
#include "home/low_stock_model.h"
#include "home_parts.h"
#include "home_widgets.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "print/printer_helper.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_laporan_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "review_dialog.h"
#include "screens/cash/cash_screens.h"
#include "screens/shell/screen_catalog.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/maker_services.h"
#include "settings/app_settings.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The consent question must be answered: Esc does not close it.
class ConsentDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // QDialog turns Esc into reject(), which would end the dialog without running either button's
    // handler. Other keys go on to the base class, so Enter still triggers the default button.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    // Ignoring the event vetoes the window's own close button, and equally a call to close(). Code
    // that wants to end this dialog has to hide it, as the answer handler below does.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Lays out a promo card with icon, title, badge, wrapped text and arrow, and leaves the click for
// the caller to connect. The badge becomes a child of the card through the layout, so each call
// needs a fresh label. The inner object names are derived from name: homePpobCard gives
// homePpobCardIcon, homePpobCardTitle and homePpobCardText.
ClickCard *promoCard(const QString &name, const QString &icon, const QColor &color, const QString &title, QLabel *badge,
    const QString &text)
{
    auto *c = new ClickCard;
    homeui::card(name, c);
    auto *row = new QHBoxLayout(c);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(homeui::iconLabel(icon, color, 24, name + QStringLiteral("Icon")), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(homeui::label(title, name + QStringLiteral("Title"), QStringLiteral("font-weight: bold;")));
    titleRow->addWidget(badge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto *body = homeui::label(text, name + QStringLiteral("Text"), QStringLiteral("color: #757575;"));
    // Word wrap lets the long text break to the width of the card instead of forcing the page
    // wider.
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow_forward_ios"), homeui::kGrey, 16));
    row->addWidget(arrow);
    return c;
}

// Returns a label without a parent; it gets one when promoCard() places it in a layout.
QLabel *badgeLabel(const QString &text, const QColor &color, const QString &name)
{
    return homeui::label(text, name,
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 1px 8px; font-size: 11px; "
                       "font-weight: bold;")
            .arg(homeui::css(color)));
}

} // namespace

// Creates the consent card and keeps the switch, badge, icon and frame in members. Their state is
// left for refreshAnalyticsCard(), which must run afterwards because the badge text and the icon
// are still empty here. The explanatory text and the note about the missing setup are decided now
// and are not touched by that refresh.
QWidget *HomePage::buildAnalyticsCard()
{
    m_analyticsCard = homeui::card(QStringLiteral("homeAnalyticsCard"));
    auto *row = new QHBoxLayout(m_analyticsCard);
    row->setContentsMargins(16, 12, 16, 12);
    m_analyticsIcon = new QLabel;
    m_analyticsIcon->setObjectName(QStringLiteral("homeAnalyticsIcon"));
    row->addWidget(m_analyticsIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(homeui::label(QStringLiteral("Dukung Pengembangan Aplikasi"),
        QStringLiteral("homeAnalyticsTitle"), QStringLiteral("font-weight: bold;")));
    m_analyticsBadge = homeui::label({}, QStringLiteral("homeAnalyticsBadge"));
    titleRow->addWidget(m_analyticsBadge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    // On a shop server the shop's data lives on the server, not this PC.
    const bool server = AppRegistry::current() && AppRegistry::current()->isMysql();
    // The wording names the place where the shop's data is kept: the shop's database server with
    // MySQL, otherwise this device. With no current registry, the device wording is used.
    auto *text = homeui::label(server
            ? QStringLiteral("Bantu kami menjadi lebih baik dengan mengirimkan informasi analitik anda, "
                             "data transaksi dan data toko anda tetap aman tersimpan di server "
                             "database toko anda")
            : QStringLiteral("Bantu kami menjadi lebih baik dengan mengirimkan informasi analitik anda, "
                             "data transaksi dan data toko anda tetap aman tersimpan di perangkat anda"),
        QStringLiteral("homeAnalyticsText"), QStringLiteral("color: #757575;"));
    text->setWordWrap(true);
    texts->addWidget(text);
    if (!AnalyticsService::isSetUp()) {
        // The consent is still kept, but nothing can be sent from this build.
        auto *note = homeui::label(MakerServices::notSetUpText(MakerServices::Service::UsageReports),
            QStringLiteral("homeAnalyticsNotSetUp"), QStringLiteral("color: #e65100;"));
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    m_analyticsSwitch = new QCheckBox;
    m_analyticsSwitch->setObjectName(QStringLiteral("homeAnalyticsSwitch"));
    // The signal is clicked, not toggled: it fires for the user's own action but not for
    // setChecked(). With toggled, refreshAnalyticsCard() could call back into setConsent() just by
    // syncing the switch.
    connect(m_analyticsSwitch, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) { setConsent(on); }));
    row->addWidget(m_analyticsSwitch);
    return m_analyticsCard;
}

// The click opens a screen by its class name, so the string has to match the name that
// openScreen() expects.
QWidget *HomePage::buildPpobPromoCard()
{
    ClickCard *c = promoCard(QStringLiteral("homePpobCard"), QStringLiteral("bolt"), homeui::kHomeAmber,
        QStringLiteral("Coba Transaksi Pulsa dan Token Listrik"),
        badgeLabel(QStringLiteral("PPOB"), homeui::kHomeGreen, QStringLiteral("homePpobBadge")),
        QStringLiteral("Tambah pemasukan tokomu dengan melayani isi pulsa, paket data, & token PLN langsung dari "
                       "zorvo."));
    connect(
        c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { openScreen(QStringLiteral("PpobMenuPage")); }));
    return c;
}

QWidget *HomePage::buildRatingPromoCard()
{
    ClickCard *c = promoCard(QStringLiteral("homeRatingCard"), QStringLiteral("star"), homeui::kHomeAmber,
        QStringLiteral("Puas Pakai Zorvo Offline?"),
        badgeLabel(QStringLiteral("★ 5 Bintang"), homeui::kHomeAmber, QStringLiteral("homeRatingBadge")),
        QStringLiteral("Bantu kami berkembang dengan memberikan ulasan & rating bintang 5 di Google Play Store."));
    connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { mintaReview(); }));
    return c;
}

// Builds one row of contact cards with equal widths. The links are tested once, while building,
// and a section without cards is hidden but still returned, so the caller can place it in the
// layout either way.
QWidget *HomePage::buildSocialMediaSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("homeSocial"));
    auto *v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(homeui::label(QStringLiteral("Kunjungi Media Sosial Kami"), QStringLiteral("homeSocialTitle"),
        QStringLiteral("font-weight: bold; font-size: 15px;")));
    auto *row = new QHBoxLayout;
    // Makes one card and adds it to the row. The row pointer is captured by value and the action
    // is taken by value, because the click handler needs its own copy after this function has
    // returned.
    auto socialCard = [this, row](const QString &name, const QString &text, const QString &icon, const QColor &color,
                          std::function<void()> action) {
        auto *c = new ClickCard;
        homeui::card(name, c);
        auto *cv = new QVBoxLayout(c);
        cv->setContentsMargins(8, 12, 8, 12);
        auto *badge = new QLabel;
        // The 27 pixel radius below is half of this side, which turns the square into a circle.
        badge->setFixedSize(54, 54);
        badge->setAlignment(Qt::AlignCenter);
        badge->setPixmap(Icons::pixmap(icon, Qt::white, 28));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 27px;").arg(homeui::css(color)));
        cv->addWidget(badge, 0, Qt::AlignHCenter);
        // The label shortens its text when the card gets narrow, so five long names cannot force
        // the row wider than the page.
        auto *l = new ElidedLabel(text);
        l->setObjectName(name + QStringLiteral("Label"));
        l->setAlignment(Qt::AlignCenter);
        cv->addWidget(l);
        connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, action));
        row->addWidget(c, 1);
    };
    using MakerServices::Contact;
    // Returns a handler for the given contact. The link itself is looked up at each click, not
    // when the card is built.
    const auto openLink = [](Contact c) { return [c] { HomeLinks::open(MakerServices::link(c)); }; };
    // A channel this build has no address for gets no card; without any, no section.
    if (MakerServices::hasLink(Contact::SupportWhatsApp) || MakerServices::hasLink(Contact::WhatsAppChannel))
        socialCard(QStringLiteral("homeSocialWhatsApp"), QStringLiteral("WhatsApp"), QStringLiteral("chat"),
            QColor(0x25, 0xd3, 0x66), [this] { showWhatsAppDialog(); });
    // WhatsApp above shares one card between two contacts, either of which is enough to show it,
    // and leads to a dialog. This card and the ones after it each stand for one contact and open
    // its link directly.
    if (MakerServices::hasLink(Contact::TikTok))
        socialCard(QStringLiteral("homeSocialTikTok"), QStringLiteral("TikTok"), QStringLiteral("music_note"),
            QColor(0x10, 0x10, 0x10), openLink(Contact::TikTok));
    if (MakerServices::hasLink(Contact::Threads))
        socialCard(QStringLiteral("homeSocialThreads"), QStringLiteral("Threads"), QStringLiteral("alternate_email"),
            QColor(0x42, 0x42, 0x42), openLink(Contact::Threads));
    if (MakerServices::hasLink(Contact::YouTube))
        socialCard(QStringLiteral("homeSocialYouTube"), QStringLiteral("YouTube"), QStringLiteral("smart_display"),
            QColor(0xff, 0x00, 0x00), openLink(Contact::YouTube));
    // The cards are the only items in the row, so a count of zero means that no contact was
    // configured. The explicit hide() also keeps the title from appearing when the parent is
    // shown.
    if (row->count() == 0)
        section->hide();
    v->addLayout(row);
    return section;
}

// Brings the switch, badge, icon and border in line with m_consent. It neither reads nor writes
// the stored consent, so whoever changes m_consent has to call it. The card from
// buildAnalyticsCard() must exist, since the pointers are used unchecked.
void HomePage::refreshAnalyticsCard()
{
    const QColor accent = m_consent ? LiveTheme::primary() : homeui::kGrey;
    // Needed when the answer came from the dialog, where the switch itself was not touched.
    m_analyticsSwitch->setChecked(m_consent);
    m_analyticsBadge->setText(m_consent ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif"));
    m_analyticsBadge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 1px 8px; font-size: 11px;")
            .arg(homeui::css(m_consent ? homeui::kHomeGreen : QColor(0x9e, 0x9e, 0x9e))));
    m_analyticsIcon->setPixmap(Icons::pixmap(QStringLiteral("analytics"), accent, 28));
    // The rule is tied to the object name from buildAnalyticsCard(), so the two must stay the
    // same. Without consent the border is a lighter grey than the icon's accent.
    m_analyticsCard->setStyleSheet(
        QStringLiteral("QFrame#homeAnalyticsCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(m_consent ? homeui::css(accent) : QStringLiteral("#e0e0e0")));
}

// Asks for consent once the page is visible, and does nothing if the service says the question was
// already put. The dialog is shown with open(), so this method returns before there is an answer;
// everything that depends on it happens in the answer handler. Either button stores a choice: Lain
// Kali records a refusal, not an absence of an answer.
void HomePage::checkAnalyticsConsentDialog()
{
    if (!isVisible() || AnalyticsService::instance().hasPrompted())
        return;
    // The parent is the top-level window rather than the page, so the dialog can outlive the page.
    // That is why the handler below holds the page through a QPointer.
    auto *d = new ConsentDialog(window());
    d->setObjectName(QStringLiteral("homeConsentDialog"));
    d->setWindowTitle(QStringLiteral("Dukung Aplikasi"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setModal(true);
    d->setMinimumWidth(420);
    d->setMaximumWidth(520);
    auto *v = new QVBoxLayout(d);
    v->setContentsMargins(24, 20, 24, 16);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(
        homeui::iconLabel(QStringLiteral("analytics"), LiveTheme::primary(), 24, QStringLiteral("homeConsentIcon")));
    titleRow->addWidget(homeui::label(QStringLiteral("Dukung Aplikasi"), QStringLiteral("homeConsentTitle"),
        QStringLiteral("font-weight: bold; font-size: 17px;")));
    titleRow->addStretch();
    v->addLayout(titleRow);
    auto *text
        = homeui::label(QStringLiteral("Bantu kami meningkatkan performa dan fitur Zorvo Offline dengan mengizinkan "
                                       "pengiriman data profil toko dasar (Nama, Alamat, No. HP) dan status versi "
                                       "aplikasi."),
            QStringLiteral("homeConsentText"));
    text->setWordWrap(true);
    v->addWidget(text);
    auto *note = new QFrame;
    note->setObjectName(QStringLiteral("homeConsentNote"));
    note->setStyleSheet(QStringLiteral("QFrame#homeConsentNote { background: #e8f5e9; border-radius: 8px; }"));
    auto *noteRow = new QHBoxLayout(note);
    auto *lock = new QLabel;
    lock->setPixmap(Icons::pixmap(QStringLiteral("lock"), homeui::kHomeGreen, 20));
    noteRow->addWidget(lock, 0, Qt::AlignTop);
    auto *noteText
        = homeui::label(QStringLiteral("Privasi Aman: Seluruh data transaksi, penjualan, harga, dan pelanggan tetap "
                                       "100% offline di perangkat Anda."),
            QStringLiteral("homeConsentPrivacy"), QStringLiteral("color: #2e7d32;"));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    v->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *later = new QPushButton(QStringLiteral("Lain Kali"));
    later->setObjectName(QStringLiteral("homeConsentLater"));
    later->setFlat(true);
    // "&&": a lone "&" would be taken as a shortcut mark.
    auto *allow = new QPushButton(QStringLiteral("Izinkan && Dukung"));
    allow->setObjectName(QStringLiteral("homeConsentAllow"));
    // Enter therefore counts as consent.
    allow->setDefault(true);
    buttons->addWidget(later);
    buttons->addWidget(allow);
    v->addLayout(buttons);
    // The handler first removes the dialog, then stores the choice, and touches the page last. The
    // choice is thus saved even if the page has gone in the meantime.
    QPointer<HomePage> self(this);
    auto answer = [self, d](bool yes) {
        // hide() is used because closeEvent() refuses an ordinary close. Deletion is deferred
        // since this code runs inside the click signal of a button that belongs to the dialog;
        // deleting it at once would destroy the sender in the middle of its own signal.
        d->hide();
        d->deleteLater();
        try {
            AnalyticsService::instance().setConsent(yes);
        } catch (const std::exception &e) {
            // The store cannot be written: the page's flag stays as it was.
            qDebug().noquote() << QStringLiteral("Gagal menyimpan persetujuan analitik: ") + errorText(e);
            // Leaving here skips the thanks as well, so the user is never told that a choice was
            // saved when it was not.
            return;
        }
        if (!self)
            return;
        // Reached only after the service has accepted the choice, so the flag on this path follows
        // the stored value. A refusal updates the card without any message.
        self->m_consent = yes;
        self->refreshAnalyticsCard();
        if (yes)
            AwesomeHelper::success(self, QStringLiteral("Terima kasih! Dukungan pengembangan aplikasi diaktifkan."));
    };
    connect(later, &QPushButton::clicked, d, [answer] { answer(false); });
    connect(allow, &QPushButton::clicked, d, [answer] { answer(true); });
    d->open();
}

// Handles the switch on the card. The page is redrawn before the choice is stored, so the badge
// and border react at once. Both directions end in a message, but only after storing has
// succeeded.
void HomePage::setConsent(bool consent)
{
    m_consent = consent;
    refreshAnalyticsCard();
    try {
        AnalyticsService::instance().setConsent(consent);
    } catch (const std::exception &e) {
        // The switch keeps the user's choice; nothing is shown.
        qDebug().noquote() << QStringLiteral("Gagal menyimpan persetujuan analitik: ") + errorText(e);
        return;
    }
    if (consent)
        AwesomeHelper::success(this, QStringLiteral("Terima kasih! Dukungan pengembangan aplikasi diaktifkan."));
    else
        AwesomeHelper::info(this, QStringLiteral("Dukungan analitik dinonaktifkan."));
}

void HomePage::mintaReview()
{
    ReviewDialog::showReviewDialog(this);
}

// Offers the support chat and the channel as separate entries, each only if its link is not empty.
// The links are fetched each time the dialog is opened, so they are not tied to the state when the
// card was built.
void HomePage::showWhatsAppDialog()
{
    QDialog *d = homeui::dialog(this, QStringLiteral("homeWhatsAppSheet"), QStringLiteral("WhatsApp"));
    d->setMinimumWidth(380);
    auto *v = new QVBoxLayout(d);
    // Adds one clickable entry to the dialog. The url is captured by value because the reference
    // passed in points to a local of the if statement below, which is gone long before the click.
    auto entry = [d, v](const QString &name, const QString &title, const QString &subtitle, const QUrl &url) {
        auto *c = new ClickCard;
        homeui::card(name, c);
        auto *row = new QHBoxLayout(c);
        row->addWidget(homeui::iconLabel(QStringLiteral("chat"), QColor(0x25, 0xd3, 0x66), 20, QString()));
        auto *texts = new QVBoxLayout;
        texts->addWidget(homeui::label(title, QString(), QStringLiteral("font-weight: bold;")));
        texts->addWidget(homeui::label(subtitle, QString(), QStringLiteral("color: #757575;")));
        row->addLayout(texts, 1);
        // The dialog is accepted before the link is handed on, so it is already dismissed when the
        // outside application comes to the front. Using it as the context ends the connection
        // together with it.
        QObject::connect(c, &ClickCard::clicked, d, [d, url] {
            d->accept();
            HomeLinks::open(url);
        });
        v->addWidget(c);
    };
    if (const QUrl chat = HomeLinks::whatsAppChat(); !chat.isEmpty())
        entry(QStringLiteral("homeWhatsAppChat"), QStringLiteral("WhatsApp Chat"),
            QStringLiteral("Chat langsung dengan tim support"), chat);
    if (const QUrl channel = MakerServices::link(MakerServices::Contact::WhatsAppChannel); !channel.isEmpty())
        entry(QStringLiteral("homeWhatsAppChannel"), QStringLiteral("WhatsApp Channel"),
            QStringLiteral("Info update aplikasi terbaru"), channel);
    d->open();
}
