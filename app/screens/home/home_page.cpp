/*
 * Builds the dashboard and fills it with sales, debt and cash figures. The constructor builds the
 * widgets first and then loads: loadRingkasan() reads the repository and the settings into
 * members, and refresh() copies those members to the widgets. The same load runs again from the
 * reload button and whenever the page is shown again. Clicks go through ScreenGuard to a popup, a
 * dialog or another screen, which openScreen() creates by name and pushes on the navigator.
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

// Holds the header band and places the summary card over its foot: the card
// starts 100 px below the top.
class TopArea : public QWidget {
public:
    void setCard(QWidget *card)
    {
        // The card is a plain child outside the layout, so its position is set by hand. It is
        // raised because the header is already in the area and would otherwise be painted over it,
        // and placed at once rather than at the next resize.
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
        // A resize can come before setCard(), hence the check. At a width of 400 the card is 368
        // wide and spans y 100 to 268, so it covers the lowest 60 px of the 160 px header.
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
    // One endless pulse of 1.6 s, from 0.2 up to 1.0 and back. The first and last values are
    // equal, so the loop restarts without a jump; at 400 ms, halfway up, the value is 0.6.
    m_blink.setDuration(1600);
    m_blink.setLoopCount(-1);
    m_blink.setKeyValueAt(0.0, 0.2);
    m_blink.setKeyValueAt(0.5, 1.0);
    m_blink.setKeyValueAt(1.0, 0.2);
    // Set before buildUi(), because that ends in refresh(), which already draws the analytics
    // card.
    m_consent = AnalyticsService::instance().consent();
    buildUi();
    connect(&m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The animation runs for as long as the page exists, whether or not there is an effect to
        // fade.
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
    // Set after the test above, so that the first showing does not load a second time.
    m_shownBefore = true;
    if (m_consentAsked)
        return;
    // Set before the call is queued, so that another show event arriving before the dialog opens
    // cannot queue a second one.
    m_consentAsked = true;
    // Over the dashboard once its first frame is up.
    QPointer<HomePage> self(this);
    // Queued so that the check runs from the event loop, not inside the show event.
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
    // The selector names this object only, which keeps the background from spreading to the child
    // widgets. It depends on the object name set in the constructor.
    setStyleSheet(QStringLiteral("QWidget#homePage { background: #f7f8fa; }"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The top area: header band with the summary card overlapping its foot.
    auto *top = new TopArea;
    top->setObjectName(QStringLiteral("homeTopArea"));
    // The height holds the card's 100 px offset and its 168 px, with 12 px left below.
    top->setFixedHeight(280);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    QWidget *header = buildHeader();
    topLayout->addWidget(header);
    topLayout->addStretch();
    top->setCard(buildSummaryCard());
    root->addWidget(top);

    // The top area stays outside the scroll area, so the header and the summary remain in view
    // while the cards below scroll. The stretch of 1 gives the scroll area all remaining height.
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
    auto *refreshButton
        = new QPushButton(Icons::icon(QStringLiteral("refresh"), homeui::kGrey), QStringLiteral("Muat Ulang"));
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
    // Must come after every build call: refresh() uses the labels, the dot and the chart without
    // null checks. At this point it shows the default summary, as nothing has been loaded yet.
    refresh();
}

QWidget *HomePage::buildHeader()
{
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("homeHeader"));
    band->setFixedHeight(160);
    band->setStyleSheet(QStringLiteral("QFrame#homeHeader { background: %1; }").arg(homeui::css(LiveTheme::primary())));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(20, 16, 20, 0);
    row->setAlignment(Qt::AlignTop);
    auto *title = homeui::label(QStringLiteral("Dashboard"), QStringLiteral("homeTitle"),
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
    // The dot is a child of the button outside any layout, set in its top right corner: x 32 to 42
    // of 44. A radius of half its size makes it round. It stays hidden until refresh() finds
    // entries in m_lowStock.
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
    QFrame *frame = homeui::card(QStringLiteral("homeSummaryCard"));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Wraps a caption and an amount label made by the caller. The label is passed in so that the
    // page can keep a pointer to it and change its text in refresh(); the cell's layout makes the
    // cell its parent.
    auto cell = [](const QString &caption, QLabel *amount) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(homeui::label(caption, QString(), QStringLiteral("color: #757575; font-size: 12px;")));
        v->addWidget(amount);
        return w;
    };
    const QString bold = QStringLiteral("font-size: 18px; font-weight: bold; color: %1;");
    m_omsetHari = homeui::label({}, QStringLiteral("homeOmsetHariIni"), bold.arg(QStringLiteral("#212121")));
    m_omsetBulan = homeui::label({}, QStringLiteral("homeOmsetBulanIni"), bold.arg(QStringLiteral("#212121")));
    m_hutang = homeui::label({}, QStringLiteral("homeTotalHutang"), bold.arg(homeui::css(homeui::kHomeRed)));
    m_saldoKas = homeui::label({}, QStringLiteral("homeSaldoKasAmount"), bold.arg(homeui::css(homeui::kBlue)));
    // The sales' totals as they were paid: after the invoice discount,
    // before any return (the profit report's total is after both).
    grid->addWidget(cell(QStringLiteral("Omset Hari Ini (sebelum retur)"), m_omsetHari), 0, 0);
    grid->addWidget(cell(QStringLiteral("Omset Bulan Ini (sebelum retur)"), m_omsetBulan), 0, 1);
    grid->addWidget(cell(QStringLiteral("Total Hutang"), m_hutang), 1, 0);
    // Only this cell reacts to clicks, so it gets a ClickCard around the usual cell.
    auto *kasCell = new ClickCard;
    kasCell->setObjectName(QStringLiteral("homeSaldoKas"));
    auto *kasLayout = new QVBoxLayout(kasCell);
    kasLayout->setContentsMargins(0, 0, 0, 0);
    kasLayout->addWidget(cell(QStringLiteral("Saldo Kas"), m_saldoKas));
    connect(kasCell, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { showPopupKasHariIni(); }));
    grid->addWidget(kasCell, 1, 1);
    return frame;
}

QWidget *HomePage::buildQuickMenu()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("homeQuickMenu"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The last field is a class name for ScreenCatalog::create(), so a name that is not registered
    // there opens a placeholder page instead of failing.
    struct Entry {
        const char *name;
        const char *label;
        const char *icon;
        QColor color;
        const char *screen;
    };
    const Entry entries[] = {
        { "homeQuickTerlaris", "Produk Terlaris", "star", homeui::kHomeAmber, "ProdukTerlarisPage" },
        { "homeQuickBiaya", "Biaya", "payments", homeui::kHomeRed, "BiayaPage" },
        { "homeQuickPenjualan", "Penjualan Hari Ini", "receipt_long", homeui::kBlue, "LaporanPenjualanPage" },
        { "homeQuickHutang", "Transaksi Hutang", "account_balance_wallet", homeui::kHomeGreen, "HutangPage" },
    };
    for (const Entry &e : entries) {
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(e.name));
        b->setText(QString::fromUtf8(e.label));
        // A pale tint of the icon's colour, drawn opaque.
        const QColor tint = QColor::fromRgbF(
            0.85f + 0.15f * e.color.redF(), 0.85f + 0.15f * e.color.greenF(), 0.85f + 0.15f * e.color.blueF());
        // The tint is 15% of the icon's colour over white: a channel at 0 becomes 0.85, about 217
        // of 255, and a channel at full stays full.
        b->setIcon(QIcon(Icons::badge(QString::fromLatin1(e.icon), tint, e.color, 60, 0.45)));
        b->setIconSize({ 60, 60 });
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setMinimumHeight(104);
        // Copied into a string that the lambda captures by value, because the click comes long
        // after the entries array is gone.
        const QString screen = QString::fromLatin1(e.screen);
        connect(b, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, screen] { openScreen(screen); }));
        h->addWidget(b, 1);
    }
    return row;
}

QWidget *HomePage::buildChartCard()
{
    QFrame *frame = homeui::card(QStringLiteral("homeChartCard"));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(16, 12, 16, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(homeui::label(QStringLiteral("Omset Minggu Ini"), QStringLiteral("homeChartTitle"),
        QStringLiteral("font-weight: bold; font-size: 15px;")));
    head->addStretch();
    head->addWidget(homeui::label(
        QStringLiteral("7 Hari Terakhir"), QStringLiteral("homeChartPeriod"), QStringLiteral("color: #757575;")));
    v->addLayout(head);
    m_chart = new WeeklyChart;
    m_chart->setObjectName(QStringLiteral("homeWeeklyChart"));
    v->addWidget(m_chart);
    return frame;
}

// Draws from members only and reads no data itself. It can therefore run before the first load and
// after a failed one, when it shows the last figures that were loaded.
void HomePage::refresh()
{
    m_omsetHari->setText(Rupiah::format(m_summary.omsetHariIni));
    m_omsetBulan->setText(Rupiah::format(m_summary.omsetBulanIni));
    m_hutang->setText(Rupiah::format(m_summary.totalHutang));
    m_saldoKas->setText(Rupiah::format(m_summary.saldoKas()));
    // With the stock alert switched off, loadRingkasan() empties the list, which also hides the
    // dot.
    m_lowStockDot->setVisible(!m_lowStock.isEmpty());
    m_chart->setValues(m_summary.omset7Days);
    refreshShiftCard();
    refreshAnalyticsCard();
}

void HomePage::loadRingkasan()
{
    // The flag is raised before the shift card is redrawn, so that the card is drawn with the load
    // marked as running. Both the normal path and the catch block lower it again before the final
    // refresh().
    m_loading = true;
    refreshShiftCard();
    try {
        // The figures and the settings are read into locals before any member changes, so an
        // exception from either read leaves the previous summary and alert settings in place.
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
        // The log gets the error's text, the user only a general message.
        qDebug().noquote() << QStringLiteral("Gagal load ringkasan: ") + errorText(e);
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat ringkasan."));
        m_loading = false;
        // Redraws with the members as they stand and leaves before the stock and session checks,
        // so m_lowStock also keeps its earlier content.
        refresh();
        return;
    }
    // Decided by the setting just read, so a change made in the settings takes effect at the next
    // load.
    if (m_stokAlertOn)
        checkLowStock();
    else
        m_lowStock.clear();
    if (m_sesiOn)
        checkActiveSession();
    // Comes after both checks, so that the dot and the shift card are drawn from their outcome.
    refresh();
}

void HomePage::openScreen(const QString &className)
{
    // The navigator is looked up before the screen is created, so without one only a warning is
    // logged and no ownerless widget is left behind.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav) {
        qWarning().noquote() << QStringLiteral("HomePage: tidak ada navigator untuk ") + className;
        return;
    }
    nav->push(ScreenCatalog::create(className));
}
