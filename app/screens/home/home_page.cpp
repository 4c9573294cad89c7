#include "home_page.h"

#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "home/home_clock.h"
#include "home/home_links.h"
#include "home/low_stock_model.h"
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

const QColor kHomeRed(0xd3, 0x2f, 0x2f);
const QColor kHomeGreen(0x2e, 0x7d, 0x32);
const QColor kBlue(0x19, 0x76, 0xd2);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kHomeAmber(0xff, 0xa0, 0x00);

QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QLabel *label(const QString &text, const QString &name, const QString &style = {}, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    l->setWordWrap(false);
    return l;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size, const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setPixmap(Icons::pixmap(icon, color, size));
    l->setFixedSize(size + 16, size + 16);
    l->setAlignment(Qt::AlignCenter);
    QColor tint = color;
    tint.setAlphaF(0.12f);
    l->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: %4px;")
                         .arg(color.red())
                         .arg(color.green())
                         .arg(color.blue())
                         .arg((size + 16) / 2));
    return l;
}

QLabel *pill(const QString &text, const QColor &color, const QString &name)
{
    auto *l = label(text, name,
        QStringLiteral("background:%1; color:white; border-radius:10px; padding:3px 12px; font-weight:bold;")
            .arg(css(color)));
    return l;
}

QFrame *card(const QString &name, QFrame *frame = nullptr)
{
    if (!frame)
        frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }").arg(name));
    return frame;
}

// A dialog a tap outside closes: Esc and the close button do.
QDialog *dialog(QWidget *from, const QString &name, const QString &title)
{
    auto *d = new QDialog(from ? from->window() : nullptr);
    d->setObjectName(name);
    d->setWindowTitle(title);
    d->setAttribute(Qt::WA_DeleteOnClose);
    return d;
}

// The consent question must be answered: Esc does not close it.
class ConsentDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Holds the header band and places the summary card over its foot: the card
// starts 100 px below the top.
class TopArea : public QWidget {
public:
    void setCard(QWidget *card)
    {
        m_card = card;
        card->setParent(this);
        card->raise();
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place()
    {
        if (m_card)
            m_card->setGeometry(16, 100, width() - 32, 168);
    }
    QWidget *m_card = nullptr;
};

} // namespace

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homePage"));
    m_blink.setDuration(1600);
    m_blink.setLoopCount(-1);
    m_blink.setKeyValueAt(0.0, 0.2);
    m_blink.setKeyValueAt(0.5, 1.0);
    m_blink.setKeyValueAt(1.0, 0.2);
    m_consent = AnalyticsService::instance().consent();
    buildUi();
    connect(&m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_warningFade)
            m_warningFade->setOpacity(v.toDouble());
    });
    m_blink.start();
    // Opening never rewrites stored sale dates; unreadable dates are left
    // out of the sums by the repository.
    loadRingkasan();
}

void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (back from a page pushed over it, or its rail entry chosen
    // again): the figures may have moved meanwhile. The first showing has
    // the load of the constructor; a window restored by the system is no
    // new showing.
    if (m_shownBefore && !event->spontaneous())
        ScreenGuard::run(this, [this] { loadRingkasan(); });
    m_shownBefore = true;
    if (m_consentAsked)
        return;
    m_consentAsked = true;
    // Over the dashboard once its first frame is up.
    QPointer<HomePage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->checkAnalyticsConsentDialog();
        },
        Qt::QueuedConnection);
}

void HomePage::buildUi()
{
    setStyleSheet(QStringLiteral("QWidget#homePage { background: #f7f8fa; }"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The top area: header band with the summary card overlapping its foot.
    auto *top = new TopArea;
    top->setObjectName(QStringLiteral("homeTopArea"));
    top->setFixedHeight(280);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    QWidget *header = buildHeader();
    topLayout->addWidget(header);
    topLayout->addStretch();
    top->setCard(buildSummaryCard());
    root->addWidget(top);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("homeContent"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 100);
    list->setSpacing(16);

    auto *refreshRow = new QHBoxLayout;
    refreshRow->addStretch();
    auto *refreshButton = new QPushButton(Icons::icon(QStringLiteral("refresh"), kGrey), QStringLiteral("Muat Ulang"));
    refreshButton->setObjectName(QStringLiteral("homeRefresh"));
    refreshButton->setFlat(true);
    connect(refreshButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { loadRingkasan(); }));
    refreshRow->addWidget(refreshButton);
    list->addLayout(refreshRow);

    m_shiftBlock = buildShiftCard();
    list->addWidget(m_shiftBlock);
    list->addWidget(buildQuickMenu());
    list->addWidget(buildChartCard());
    list->addWidget(buildAnalyticsCard());
    list->addWidget(buildPpobPromoCard());
    list->addWidget(buildRatingPromoCard());
    list->addWidget(buildSocialMediaSection());
    list->addStretch();
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    refresh();
}

QWidget *HomePage::buildHeader()
{
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("homeHeader"));
    band->setFixedHeight(160);
    band->setStyleSheet(QStringLiteral("QFrame#homeHeader { background: %1; }").arg(css(LiveTheme::primary())));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(20, 16, 20, 0);
    row->setAlignment(Qt::AlignTop);
    auto *title = label(QStringLiteral("Dashboard"), QStringLiteral("homeTitle"),
        QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();

    auto *stockButton = new QToolButton;
    stockButton->setObjectName(QStringLiteral("homeLowStockButton"));
    stockButton->setIcon(Icons::icon(QStringLiteral("inventory_2"), Qt::white, 24));
    stockButton->setIconSize({ 24, 24 });
    stockButton->setFixedSize(44, 44);
    stockButton->setAutoRaise(true);
    stockButton->setToolTip(QStringLiteral("Stok Menipis"));
    m_lowStockDot = new QLabel(stockButton);
    m_lowStockDot->setObjectName(QStringLiteral("homeLowStockDot"));
    m_lowStockDot->setGeometry(32, 4, 10, 10);
    m_lowStockDot->setStyleSheet(QStringLiteral("background: #e53935; border-radius: 5px;"));
    m_lowStockDot->hide();
    connect(stockButton, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { onLowStockButton(); }));
    row->addWidget(stockButton);

    auto *star = new StarButton;
    star->setObjectName(QStringLiteral("homeStarButton"));
    star->setToolTip(QStringLiteral("Beri Rating"));
    connect(star, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { mintaReview(); }));
    row->addWidget(star);
    return band;
}

QWidget *HomePage::buildSummaryCard()
{
    QFrame *frame = card(QStringLiteral("homeSummaryCard"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    auto cell = [](const QString &caption, QLabel *amount) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(label(caption, QString(), QStringLiteral("color: #757575; font-size: 12px;")));
        v->addWidget(amount);
        return w;
    };
    const QString bold = QStringLiteral("font-size: 18px; font-weight: bold; color: %1;");
    m_omsetHari = label({}, QStringLiteral("homeOmsetHariIni"), bold.arg(QStringLiteral("#212121")));
    m_omsetBulan = label({}, QStringLiteral("homeOmsetBulanIni"), bold.arg(QStringLiteral("#212121")));
    m_hutang = label({}, QStringLiteral("homeTotalHutang"), bold.arg(css(kHomeRed)));
    m_saldoKas = label({}, QStringLiteral("homeSaldoKasAmount"), bold.arg(css(kBlue)));
    // The sales' totals as they were paid: after the invoice discount,
    // before any return (the profit report's total is after both).
    grid->addWidget(cell(QStringLiteral("Omset Hari Ini (sebelum retur)"), m_omsetHari), 0, 0);
    grid->addWidget(cell(QStringLiteral("Omset Bulan Ini (sebelum retur)"), m_omsetBulan), 0, 1);
    grid->addWidget(cell(QStringLiteral("Total Hutang"), m_hutang), 1, 0);
    auto *kasCell = new ClickCard;
    kasCell->setObjectName(QStringLiteral("homeSaldoKas"));
    auto *kasLayout = new QVBoxLayout(kasCell);
    kasLayout->setContentsMargins(0, 0, 0, 0);
    kasLayout->addWidget(cell(QStringLiteral("Saldo Kas"), m_saldoKas));
    connect(kasCell, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { showPopupKasHariIni(); }));
    grid->addWidget(kasCell, 1, 1);
    return frame;
}

QWidget *HomePage::buildShiftCard()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("homeShiftBlock"));
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    m_shiftCard = new ClickCard(true);
    card(QStringLiteral("homeShiftCard"), m_shiftCard);
    auto *row = new QHBoxLayout(m_shiftCard);
    row->setContentsMargins(16, 12, 16, 12);
    m_shiftIcon = new QLabel;
    m_shiftIcon->setObjectName(QStringLiteral("homeShiftIcon"));
    m_shiftIcon->setFixedSize(44, 44);
    m_shiftIcon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_shiftIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_shiftTitle = label({}, QStringLiteral("homeShiftTitle"), QStringLiteral("font-weight: bold; font-size: 15px;"));
    m_shiftSub = label({}, QStringLiteral("homeShiftSub"), QStringLiteral("color: #757575;"));
    m_shiftWarning = label(QStringLiteral("⚠️ Sesi > 24 Jam! Segera Tutup Kas"), QStringLiteral("homeShiftWarning"),
        QStringLiteral("color: %1; font-weight: bold;").arg(css(kHomeRed)));
    m_warningFade = new QGraphicsOpacityEffect(m_shiftWarning);
    m_shiftWarning->setGraphicsEffect(m_warningFade);
    texts->addWidget(m_shiftTitle);
    texts->addWidget(m_shiftSub);
    texts->addWidget(m_shiftWarning);
    row->addLayout(texts, 1);
    m_shiftPill = pill(QStringLiteral("BUKA"), kHomeRed, QStringLiteral("homeShiftPill"));
    m_shiftPill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_shiftPill, 0, Qt::AlignVCenter);
    connect(m_shiftCard, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { handleShiftAction(); }));
    v->addWidget(m_shiftCard);
    return block;
}

QWidget *HomePage::buildQuickMenu()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("homeQuickMenu"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    struct Entry {
        const char *name;
        const char *label;
        const char *icon;
        QColor color;
        const char *screen;
    };
    const Entry entries[] = {
        { "homeQuickTerlaris", "Produk Terlaris", "star", kHomeAmber, "ProdukTerlarisPage" },
        { "homeQuickBiaya", "Biaya", "payments", kHomeRed, "BiayaPage" },
        { "homeQuickPenjualan", "Penjualan Hari Ini", "receipt_long", kBlue, "LaporanPenjualanPage" },
        { "homeQuickHutang", "Transaksi Hutang", "account_balance_wallet", kHomeGreen, "HutangPage" },
    };
    for (const Entry &e : entries) {
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(e.name));
        b->setText(QString::fromUtf8(e.label));
        // A pale tint of the icon's colour, drawn opaque.
        const QColor tint = QColor::fromRgbF(
            0.85f + 0.15f * e.color.redF(), 0.85f + 0.15f * e.color.greenF(), 0.85f + 0.15f * e.color.blueF());
        b->setIcon(QIcon(Icons::badge(QString::fromLatin1(e.icon), tint, e.color, 60, 0.45)));
        b->setIconSize({ 60, 60 });
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setMinimumHeight(104);
        const QString screen = QString::fromLatin1(e.screen);
        connect(b, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, screen] { openScreen(screen); }));
        h->addWidget(b, 1);
    }
    return row;
}

QWidget *HomePage::buildChartCard()
{
    QFrame *frame = card(QStringLiteral("homeChartCard"));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(16, 12, 16, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Omset Minggu Ini"), QStringLiteral("homeChartTitle"),
        QStringLiteral("font-weight: bold; font-size: 15px;")));
    head->addStretch();
    head->addWidget(
        label(QStringLiteral("7 Hari Terakhir"), QStringLiteral("homeChartPeriod"), QStringLiteral("color: #757575;")));
    v->addLayout(head);
    m_chart = new WeeklyChart;
    m_chart->setObjectName(QStringLiteral("homeWeeklyChart"));
    v->addWidget(m_chart);
    return frame;
}

QWidget *HomePage::buildAnalyticsCard()
{
    m_analyticsCard = card(QStringLiteral("homeAnalyticsCard"));
    auto *row = new QHBoxLayout(m_analyticsCard);
    row->setContentsMargins(16, 12, 16, 12);
    m_analyticsIcon = new QLabel;
    m_analyticsIcon->setObjectName(QStringLiteral("homeAnalyticsIcon"));
    row->addWidget(m_analyticsIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(label(QStringLiteral("Dukung Pengembangan Aplikasi"), QStringLiteral("homeAnalyticsTitle"),
        QStringLiteral("font-weight: bold;")));
    m_analyticsBadge = label({}, QStringLiteral("homeAnalyticsBadge"));
    titleRow->addWidget(m_analyticsBadge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    // On a shop server the shop's data lives on the server, not this PC.
    const bool server = AppRegistry::current() && AppRegistry::current()->isMysql();
    auto *text
        = label(server ? QStringLiteral("Bantu kami menjadi lebih baik dengan mengirimkan informasi analitik anda, "
                                        "data transaksi dan data toko anda tetap aman tersimpan di server "
                                        "database toko anda")
                       : QStringLiteral("Bantu kami menjadi lebih baik dengan mengirimkan informasi analitik anda, "
                                        "data transaksi dan data toko anda tetap aman tersimpan di perangkat anda"),
            QStringLiteral("homeAnalyticsText"), QStringLiteral("color: #757575;"));
    text->setWordWrap(true);
    texts->addWidget(text);
    if (!AnalyticsService::isSetUp()) {
        // The consent is still kept, but nothing can be sent from this build.
        auto *note = label(MakerServices::notSetUpText(MakerServices::Service::UsageReports),
            QStringLiteral("homeAnalyticsNotSetUp"), QStringLiteral("color: #e65100;"));
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    m_analyticsSwitch = new QCheckBox;
    m_analyticsSwitch->setObjectName(QStringLiteral("homeAnalyticsSwitch"));
    connect(m_analyticsSwitch, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) { setConsent(on); }));
    row->addWidget(m_analyticsSwitch);
    return m_analyticsCard;
}

namespace {

ClickCard *promoCard(const QString &name, const QString &icon, const QColor &color, const QString &title, QLabel *badge,
    const QString &text)
{
    auto *c = new ClickCard;
    card(name, c);
    auto *row = new QHBoxLayout(c);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(iconLabel(icon, color, 24, name + QStringLiteral("Icon")), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(label(title, name + QStringLiteral("Title"), QStringLiteral("font-weight: bold;")));
    titleRow->addWidget(badge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto *body = label(text, name + QStringLiteral("Text"), QStringLiteral("color: #757575;"));
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(QStringLiteral("arrow_forward_ios"), kGrey, 16));
    row->addWidget(arrow);
    return c;
}

QLabel *badgeLabel(const QString &text, const QColor &color, const QString &name)
{
    return label(text, name,
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 1px 8px; font-size: 11px; "
                       "font-weight: bold;")
            .arg(css(color)));
}

} // namespace

QWidget *HomePage::buildPpobPromoCard()
{
    ClickCard *c = promoCard(QStringLiteral("homePpobCard"), QStringLiteral("bolt"), kHomeAmber,
        QStringLiteral("Coba Transaksi Pulsa dan Token Listrik"),
        badgeLabel(QStringLiteral("PPOB"), kHomeGreen, QStringLiteral("homePpobBadge")),
        QStringLiteral("Tambah pemasukan tokomu dengan melayani isi pulsa, paket data, & token PLN langsung dari "
                       "zorvo."));
    connect(
        c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { openScreen(QStringLiteral("PpobMenuPage")); }));
    return c;
}

QWidget *HomePage::buildRatingPromoCard()
{
    ClickCard *c = promoCard(QStringLiteral("homeRatingCard"), QStringLiteral("star"), kHomeAmber,
        QStringLiteral("Puas Pakai Zorvo Offline?"),
        badgeLabel(QStringLiteral("★ 5 Bintang"), kHomeAmber, QStringLiteral("homeRatingBadge")),
        QStringLiteral("Bantu kami berkembang dengan memberikan ulasan & rating bintang 5 di Google Play Store."));
    connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { mintaReview(); }));
    return c;
}

QWidget *HomePage::buildSocialMediaSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("homeSocial"));
    auto *v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(label(QStringLiteral("Kunjungi Media Sosial Kami"), QStringLiteral("homeSocialTitle"),
        QStringLiteral("font-weight: bold; font-size: 15px;")));
    auto *row = new QHBoxLayout;
    auto socialCard = [this, row](const QString &name, const QString &text, const QString &icon, const QColor &color,
                          std::function<void()> action) {
        auto *c = new ClickCard;
        card(name, c);
        auto *cv = new QVBoxLayout(c);
        cv->setContentsMargins(8, 12, 8, 12);
        auto *badge = new QLabel;
        badge->setFixedSize(54, 54);
        badge->setAlignment(Qt::AlignCenter);
        badge->setPixmap(Icons::pixmap(icon, Qt::white, 28));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 27px;").arg(css(color)));
        cv->addWidget(badge, 0, Qt::AlignHCenter);
        auto *l = new ElidedLabel(text);
        l->setObjectName(name + QStringLiteral("Label"));
        l->setAlignment(Qt::AlignCenter);
        cv->addWidget(l);
        connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, action));
        row->addWidget(c, 1);
    };
    using MakerServices::Contact;
    const auto openLink = [](Contact c) { return [c] { HomeLinks::open(MakerServices::link(c)); }; };
    // A channel this build has no address for gets no card; without any, no section.
    if (MakerServices::hasLink(Contact::SupportWhatsApp) || MakerServices::hasLink(Contact::WhatsAppChannel))
        socialCard(QStringLiteral("homeSocialWhatsApp"), QStringLiteral("WhatsApp"), QStringLiteral("chat"),
            QColor(0x25, 0xd3, 0x66), [this] { showWhatsAppDialog(); });
    if (MakerServices::hasLink(Contact::TikTok))
        socialCard(QStringLiteral("homeSocialTikTok"), QStringLiteral("TikTok"), QStringLiteral("music_note"),
            QColor(0x10, 0x10, 0x10), openLink(Contact::TikTok));
    if (MakerServices::hasLink(Contact::Threads))
        socialCard(QStringLiteral("homeSocialThreads"), QStringLiteral("Threads"), QStringLiteral("alternate_email"),
            QColor(0x42, 0x42, 0x42), openLink(Contact::Threads));
    if (MakerServices::hasLink(Contact::YouTube))
        socialCard(QStringLiteral("homeSocialYouTube"), QStringLiteral("YouTube"), QStringLiteral("smart_display"),
            QColor(0xff, 0x00, 0x00), openLink(Contact::YouTube));
    if (row->count() == 0)
        section->hide();
    v->addLayout(row);
    return section;
}

void HomePage::refresh()
{
    m_omsetHari->setText(Rupiah::format(m_summary.omsetHariIni));
    m_omsetBulan->setText(Rupiah::format(m_summary.omsetBulanIni));
    m_hutang->setText(Rupiah::format(m_summary.totalHutang));
    m_saldoKas->setText(Rupiah::format(m_summary.saldoKas()));
    m_lowStockDot->setVisible(!m_lowStock.isEmpty());
    m_chart->setValues(m_summary.omset7Days);
    refreshShiftCard();
    refreshAnalyticsCard();
}

void HomePage::refreshShiftCard()
{
    m_shiftBlock->setVisible(m_sesiOn && !m_loading);
    const bool open = m_activeShift.has_value();
    const QColor accent = open ? kHomeGreen : kHomeRed;
    m_shiftIcon->setPixmap(
        Icons::pixmap(open ? QStringLiteral("lock_clock") : QStringLiteral("lock_open"), accent, 24));
    m_shiftIcon->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: 22px;")
                                   .arg(accent.red())
                                   .arg(accent.green())
                                   .arg(accent.blue()));
    m_shiftCard->setStyleSheet(
        QStringLiteral("QFrame#homeShiftCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(css(accent)));
    if (open) {
        m_shiftTitle->setText(QStringLiteral("Zorvo Aktif (Shift Berjalan)"));
        m_shiftSub->setText(QStringLiteral("Dibuka: ") + HomeRules::shiftOpenedText(m_activeShift->waktuBuka));
        m_shiftPill->setText(QStringLiteral("TUTUP"));
    } else {
        m_shiftTitle->setText(QStringLiteral("Zorvo Belum Buka"));
        m_shiftSub->setText(QStringLiteral("Ketuk untuk memulai sesi zorvo"));
        m_shiftPill->setText(QStringLiteral("BUKA"));
    }
    m_shiftPill->setStyleSheet(
        QStringLiteral("background:%1; color:white; border-radius:10px; padding:3px 12px; font-weight:bold;")
            .arg(css(accent)));
    m_shiftWarning->setVisible(open && HomeRules::shiftTooLong(m_activeShift->waktuBuka, HomeClock::now()));
}

void HomePage::refreshAnalyticsCard()
{
    const QColor accent = m_consent ? LiveTheme::primary() : kGrey;
    m_analyticsSwitch->setChecked(m_consent);
    m_analyticsBadge->setText(m_consent ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif"));
    m_analyticsBadge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 1px 8px; font-size: 11px;")
            .arg(css(m_consent ? kHomeGreen : QColor(0x9e, 0x9e, 0x9e))));
    m_analyticsIcon->setPixmap(Icons::pixmap(QStringLiteral("analytics"), accent, 28));
    m_analyticsCard->setStyleSheet(
        QStringLiteral("QFrame#homeAnalyticsCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(m_consent ? css(accent) : QStringLiteral("#e0e0e0")));
}

void HomePage::loadRingkasan()
{
    m_loading = true;
    refreshShiftCard();
    try {
        const QVariantMap map = AppRegistry::current()->get<BaseLaporanRepository>().getRingkasanDashboard();
        const AppSettings prefs = AppSettings::read();
        m_summary = HomeSummary::fromMap(map);
        m_sesiOn = prefs.fiturZorvoSesi;
        m_stokAlertOn = prefs.stokAlertEnabled;
        m_stokAlertMode = prefs.stokAlertMode;
        m_stokAlertGlobalQty = prefs.stokAlertGlobalQty;
        m_consent = AnalyticsService::instance().consent();
        m_loading = false;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Gagal load ringkasan: ") + errorText(e);
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat ringkasan."));
        m_loading = false;
        refresh();
        return;
    }
    if (m_stokAlertOn)
        checkLowStock();
    else
        m_lowStock.clear();
    if (m_sesiOn)
        checkActiveSession();
    refresh();
}

void HomePage::checkLowStock()
{
    try {
        m_lowStock = AppRegistry::current()->get<BaseProdukRepository>().getLowStockProducts(
            m_stokAlertMode, m_stokAlertGlobalQty);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error _checkLowStock: ") + errorText(e);
    }
    refresh();
}

void HomePage::checkActiveSession()
{
    try {
        const std::optional<User> &user = AuthService::currentUser();
        m_activeShift = AppRegistry::current()->get<BaseKasSesiRepository>().getActiveSession(user ? user->id : 0);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error _checkActiveSession: ") + errorText(e);
    }
    refreshShiftCard();
}

void HomePage::checkAnalyticsConsentDialog()
{
    if (!isVisible() || AnalyticsService::instance().hasPrompted())
        return;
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
        iconLabel(QStringLiteral("analytics"), LiveTheme::primary(), 24, QStringLiteral("homeConsentIcon")));
    titleRow->addWidget(label(QStringLiteral("Dukung Aplikasi"), QStringLiteral("homeConsentTitle"),
        QStringLiteral("font-weight: bold; font-size: 17px;")));
    titleRow->addStretch();
    v->addLayout(titleRow);
    auto *text = label(QStringLiteral("Bantu kami meningkatkan performa dan fitur Zorvo Offline dengan mengizinkan "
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
    lock->setPixmap(Icons::pixmap(QStringLiteral("lock"), kHomeGreen, 20));
    noteRow->addWidget(lock, 0, Qt::AlignTop);
    auto *noteText = label(QStringLiteral("Privasi Aman: Seluruh data transaksi, penjualan, harga, dan pelanggan tetap "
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
    allow->setDefault(true);
    buttons->addWidget(later);
    buttons->addWidget(allow);
    v->addLayout(buttons);
    QPointer<HomePage> self(this);
    auto answer = [self, d](bool yes) {
        d->hide();
        d->deleteLater();
        try {
            AnalyticsService::instance().setConsent(yes);
        } catch (const std::exception &e) {
            // The store cannot be written: the page's flag stays as it was.
            qDebug().noquote() << QStringLiteral("Gagal menyimpan persetujuan analitik: ") + errorText(e);
            return;
        }
        if (!self)
            return;
        self->m_consent = yes;
        self->refreshAnalyticsCard();
        if (yes)
            AwesomeHelper::success(self, QStringLiteral("Terima kasih! Dukungan pengembangan aplikasi diaktifkan."));
    };
    connect(later, &QPushButton::clicked, d, [answer] { answer(false); });
    connect(allow, &QPushButton::clicked, d, [answer] { answer(true); });
    d->open();
}

void HomePage::handleShiftAction()
{
    QPointer<HomePage> self(this);
    auto recheck = [self](bool changed) {
        if (changed && self)
            ScreenGuard::run(self, [self] { self->checkActiveSession(); });
    };
    if (!m_activeShift)
        showBukaKasDialog(this, recheck);
    else
        openCashShift(this, recheck);
}

void HomePage::showPopupKasHariIni()
{
    QDialog *d = dialog(this, QStringLiteral("homeKasPopup"), QStringLiteral("Saldo Masing-Masing Kas"));
    d->setMaximumWidth(520);
    d->setMinimumWidth(440);
    auto *v = new QVBoxLayout(d);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(QStringLiteral("account_balance_wallet"), kBlue, 24, QStringLiteral("homeKasPopupIcon")));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Saldo Masing-Masing Kas"), QStringLiteral("homeKasPopupTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    titles->addWidget(label(ShownDate::locale().toString(HomeClock::now().date(), QStringLiteral("dd MMM yyyy")),
        QStringLiteral("homeKasPopupDate"), QStringLiteral("color: #757575;")));
    head->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("homeKasPopupClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), kGrey));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, d, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeKasPopupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    for (const auto &[name, amount] : m_summary.kasHariIni) {
        auto *c = new ClickCard;
        card(QStringLiteral("homeKasCard_") + name, c);
        auto *row = new QHBoxLayout(c);
        row->addWidget(iconLabel(QStringLiteral("savings"), kBlue, 20, QString()));
        auto *left = new QVBoxLayout;
        left->addWidget(label(name, QString(), QStringLiteral("font-weight: bold;")));
        left->addWidget(label(QStringLiteral("Saldo akhir hari ini"), QString(), QStringLiteral("color: #757575;")));
        row->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        const bool positive = amount >= 0; // NaN fails this and counts as a deficit
        auto *amountLabel = label(
            Rupiah::format(amount), QStringLiteral("homeKasAmount_") + name, QStringLiteral("font-weight: bold;"));
        amountLabel->setAlignment(Qt::AlignRight);
        right->addWidget(amountLabel);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("homeKasBadge_") + name);
        const QColor c2 = positive ? LiveTheme::primary() : kHomeRed;
        badge->setText(positive ? QStringLiteral("Positif") : QStringLiteral("Defisit"));
        badge->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(css(c2)));
        auto *badgeRow = new QHBoxLayout;
        badgeRow->addStretch();
        auto *trend = new QLabel;
        trend->setPixmap(
            Icons::pixmap(positive ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), c2, 14));
        badgeRow->addWidget(trend);
        badgeRow->addWidget(badge);
        right->addLayout(badgeRow);
        row->addLayout(right);
        const QString kas = name;
        connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this, kas] { showKasDetailDialog(kas); }));
        list->addWidget(c);
    }
    list->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    auto *foot = new QHBoxLayout;
    foot->addWidget(label(QStringLiteral("Total"), QString(), QStringLiteral("font-weight: bold;")));
    foot->addStretch();
    foot->addWidget(label(Rupiah::format(m_summary.saldoKas()), QStringLiteral("homeKasTotal"),
        QStringLiteral("font-weight: bold; color: %1;").arg(css(kBlue))));
    v->addLayout(foot);
    d->resize(480, qMin(560, 180 + 76 * int(m_summary.kasHariIni.size())));
    d->open();
}

void HomePage::showKasDetailDialog(const QString &jenisKas)
{
    KasDetail detail;
    try {
        detail = KasDetail::fromMap(AppRegistry::current()->get<BaseLaporanRepository>().getKasDetail(jenisKas));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("showKasDetailDialog error: ") + errorText(e);
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat detail kas."));
        return;
    }
    QDialog *d = dialog(this, QStringLiteral("homeKasDetailDialog"), QStringLiteral("Detail: ") + jenisKas);
    d->setMinimumWidth(380);
    auto *v = new QVBoxLayout(d);
    v->addWidget(label(QStringLiteral("Detail: ") + jenisKas, QStringLiteral("homeKasDetailTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    auto line = [v](const QString &icon, const QString &text, double amount, const QString &name, const QColor &color,
                    bool bold = false) {
        auto *row = new QHBoxLayout;
        auto *i = new QLabel;
        i->setPixmap(Icons::pixmap(icon, color, 18));
        row->addWidget(i);
        row->addWidget(label(text, QString(), bold ? QStringLiteral("font-weight: bold;") : QString()));
        row->addStretch();
        row->addWidget(label(Rupiah::format(amount), name,
            QStringLiteral("color: %1;%2").arg(css(color), bold ? QStringLiteral(" font-weight: bold;") : QString())));
        v->addLayout(row);
    };
    const QColor dark(0x21, 0x21, 0x21);
    line(QStringLiteral("point_of_sale"), QStringLiteral("Penjualan (bayar)"), detail.penjualan,
        QStringLiteral("homeDetailPenjualan"), dark);
    line(QStringLiteral("payments"), QStringLiteral("Bayar Hutang (masuk)"), detail.bayarHutang,
        QStringLiteral("homeDetailBayarHutang"), dark);
    line(QStringLiteral("assignment_return"), QStringLiteral("Retur Beli (masuk)"), detail.returBeli,
        QStringLiteral("homeDetailReturBeli"), kHomeGreen);
    line(QStringLiteral("money_off"), QStringLiteral("Biaya (keluar)"), detail.biaya, QStringLiteral("homeDetailBiaya"),
        kHomeRed);
    line(QStringLiteral("undo"), QStringLiteral("Retur Jual (keluar)"), detail.returJual,
        QStringLiteral("homeDetailReturJual"), kHomeRed);
    // Shown only on days they moved money: most shops have neither.
    if (detail.tabungan != 0)
        line(QStringLiteral("savings"), QStringLiteral("Tabungan (bersih)"), detail.tabungan,
            QStringLiteral("homeDetailTabungan"), detail.tabungan > 0 ? kHomeGreen : kHomeRed);
    if (detail.pembelian != 0)
        line(QStringLiteral("shopping_cart"), QStringLiteral("Pembelian (keluar)"), detail.pembelian,
            QStringLiteral("homeDetailPembelian"), kHomeRed);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    v->addWidget(divider);
    line(QStringLiteral("account_balance"), QStringLiteral("Saldo Akhir"), detail.saldoAkhir(),
        QStringLiteral("homeDetailSaldoAkhir"), dark, true);
    auto *close = new QPushButton(QStringLiteral("Tutup"));
    close->setObjectName(QStringLiteral("homeKasDetailClose"));
    connect(close, &QPushButton::clicked, d, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
    d->open();
}

void HomePage::onLowStockButton()
{
    if (!m_stokAlertOn) {
        AwesomeHelper::info(this, QStringLiteral("Aktifkan fitur peringatan batas stok di Pengaturan Aplikasi"));
        return;
    }
    showLowStockModal();
}

void HomePage::showLowStockModal()
{
    QDialog *d = dialog(this, QStringLiteral("homeLowStockSheet"), QStringLiteral("Stok Menipis"));
    const int h = window() ? int(window()->height() * 0.75) : 520;
    d->resize(qMax(480, window() ? window()->width() * 2 / 3 : 640), qMax(360, h));
    auto *v = new QVBoxLayout(d);
    auto *head = new QHBoxLayout;
    head->addWidget(iconLabel(QStringLiteral("warning"), kHomeRed, 24, QStringLiteral("homeLowStockIcon")));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Stok Menipis"), QStringLiteral("homeLowStockTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    titles->addWidget(label(QString::number(m_lowStock.size()) + QStringLiteral(" produk di bawah batas minimum"),
        QStringLiteral("homeLowStockCount"), QStringLiteral("color: #757575;")));
    head->addLayout(titles, 1);
    auto *print = new QToolButton;
    print->setObjectName(QStringLiteral("homeLowStockPrint"));
    print->setIcon(Icons::icon(QStringLiteral("print"), kBlue));
    print->setToolTip(QStringLiteral("Cetak"));
    print->setAutoRaise(true);
    auto *pdf = new QToolButton;
    pdf->setObjectName(QStringLiteral("homeLowStockPdf"));
    pdf->setIcon(Icons::icon(QStringLiteral("picture_as_pdf"), kHomeRed));
    pdf->setToolTip(QStringLiteral("PDF"));
    pdf->setAutoRaise(true);
    head->addWidget(print);
    head->addWidget(pdf);
    v->addLayout(head);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    v->addWidget(divider);
    if (m_lowStock.isEmpty()) {
        auto *empty = label(QStringLiteral("Semua stok produk aman."), QStringLiteral("homeLowStockEmpty"),
            QStringLiteral("color: #757575;"));
        empty->setAlignment(Qt::AlignCenter);
        v->addWidget(empty, 1);
    } else {
        auto *view = new QTableView;
        view->setObjectName(QStringLiteral("homeLowStockList"));
        auto *model = new LowStockModel(m_lowStock, m_stokAlertGlobalQty, view);
        model->setRowIcon(Icons::icon(QStringLiteral("inventory_2"), kHomeRed, 24));
        view->setModel(model);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        view->verticalHeader()->setDefaultSectionSize(52);
        view->setShowGrid(false);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setStyleSheet(
            QStringLiteral("QTableView { border: none; } QTableView::item { border-bottom: 1px solid #eeeeee; }"));
        view->setIconSize({ 24, 24 });
        v->addWidget(view, 1);
        auto *smartPo = new QPushButton(QStringLiteral("Buat Daftar Kulakan (Smart PO)"));
        smartPo->setObjectName(QStringLiteral("homeLowStockSmartPo"));
        connect(smartPo, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d] {
            d->accept();
            openScreen(QStringLiteral("RekomendasiKulakanPage"));
        }));
        v->addWidget(smartPo);
    }
    connect(print, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { printLowStock(); }));
    connect(pdf, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { exportLowStockPdf(); }));
    d->open();
}

QString HomePage::printedBy() const
{
    const std::optional<User> &user = AuthService::currentUser();
    return user ? user->fullName : QStringLiteral("Zorvo");
}

void HomePage::printLowStock()
{
    if (m_lowStock.isEmpty())
        return;
    PrinterHelper::cetakStokMenipis(m_lowStock, printedBy(), m_stokAlertGlobalQty);
}

void HomePage::exportLowStockPdf()
{
    if (m_lowStock.isEmpty())
        return;
    ExportHelper::PdfBuild build
        = [rows = HomeRules::lowStockPdfRows(m_lowStock, m_stokAlertGlobalQty),
              period = ShownDate::locale().toString(HomeClock::now(), QStringLiteral("dd MMM yyyy HH:mm")),
              summary = HomeRules::lowStockPdfSummary(int(m_lowStock.size()), printedBy())](
              QIODevice &out, ExportProgress *progress) {
              PDFHelper::writePDF(out, rows,
                  { QStringLiteral("Nama Produk"), QStringLiteral("Stok"), QStringLiteral("Batas") },
                  QStringLiteral("LAPORAN STOK MENIPIS"), period, summary, progress);
          };
    ExportHelper::printPdf(this, std::move(build), QStringLiteral("Stok_Menipis.pdf"),
        [](const QString &) { return QStringLiteral("Gagal export PDF"); });
}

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

void HomePage::showWhatsAppDialog()
{
    QDialog *d = dialog(this, QStringLiteral("homeWhatsAppSheet"), QStringLiteral("WhatsApp"));
    d->setMinimumWidth(380);
    auto *v = new QVBoxLayout(d);
    auto entry = [d, v](const QString &name, const QString &title, const QString &subtitle, const QUrl &url) {
        auto *c = new ClickCard;
        card(name, c);
        auto *row = new QHBoxLayout(c);
        row->addWidget(iconLabel(QStringLiteral("chat"), QColor(0x25, 0xd3, 0x66), 20, QString()));
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(title, QString(), QStringLiteral("font-weight: bold;")));
        texts->addWidget(label(subtitle, QString(), QStringLiteral("color: #757575;")));
        row->addLayout(texts, 1);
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

void HomePage::openScreen(const QString &className)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav) {
        qWarning().noquote() << QStringLiteral("HomePage: tidak ada navigator untuk ") + className;
        return;
    }
    nav->push(ScreenCatalog::create(className));
}
