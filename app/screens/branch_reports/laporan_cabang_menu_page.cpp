/*
 * Shows the menu from which the reports of one branch are opened. A fixed table drives the page:
 * the constructor walks it once, puts a heading above each run of entries with the same group and
 * turns each entry into a card. A click on a card takes the entry's screen name to the screen
 * catalog, which builds the report for the branch row kept by this page, and the result is pushed
 * on the navigator. The names in the table therefore have to be registered before a card is
 * clicked.
 */
#include "laporan_cabang_menu_page.h"

#include "branch_reports/branch_report_data.h"
#include "screens/reports/report_menu_card.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/app_navigator.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Scales the label's own default font instead of setting a fixed size, so a 10 point default
// becomes 13 points at scale 1.3. The default has to be sized in points, since pointSizeF() gives
// -1 for a font sized in pixels.
QLabel *styled(const QString &text, double scale, bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(bold);
    f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    return l;
}

} // namespace

// Built on the first call and shared by all later ones, so the returned reference stays valid.
// Order matters: it is the order of the cards, and entries of one group must stay adjacent. The
// last field must match a name in registerBranchReportsScreens() exactly, as the compiler can't
// check it.
const QList<LaporanCabangMenuPage::Entry> &LaporanCabangMenuPage::entries()
{
    static const QList<Entry> list {
        { QStringLiteral("Laporan Utama"), QStringLiteral("Laporan Omzet"),
            QStringLiteral("Pantau total penjualan dan transaksi cabang"), QStringLiteral("payments"),
            QStringLiteral("LaporanOmzetCabangPage") },
        { QStringLiteral("Laporan Utama"), QStringLiteral("Produk Terlaris"),
            QStringLiteral("Lihat daftar barang yang paling laku di cabang"), QStringLiteral("star"),
            QStringLiteral("LaporanProdukTerlarisCabangPage") },
        { QStringLiteral("Laporan Lanjutan"), QStringLiteral("Laporan Stok"),
            QStringLiteral("Ketersediaan kuantitas barang di gudang cabang"), QStringLiteral("inventory"),
            QStringLiteral("LaporanStokCabangPage") },
        { QStringLiteral("Laporan Lanjutan"), QStringLiteral("Mutasi Stok"),
            QStringLiteral("Riwayat arus barang masuk dan keluar cabang"), QStringLiteral("swap_horiz"),
            QStringLiteral("LaporanMutasiStokCabangPage") },
        { QStringLiteral("Laporan Lanjutan"), QStringLiteral("Laporan Keuntungan"),
            QStringLiteral("Kalkulasi laba bersih dari HPP produk cabang"), QStringLiteral("trending_up"),
            QStringLiteral("LaporanKeuntunganCabangPage") },
        { QStringLiteral("Laporan Lanjutan"), QStringLiteral("Laporan Kasbon"),
            QStringLiteral("Catatan hutang piutang konsumen di cabang"), QStringLiteral("credit_score"),
            QStringLiteral("LaporanKasbonCabangPage") },
    };
    return list;
}

LaporanCabangMenuPage::LaporanCabangMenuPage(const QVariantMap &cabang, QWidget *parent)
    : QWidget(parent)
    , m_cabang(cabang)
{
    setObjectName(QStringLiteral("LaporanCabangMenuPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("laporanCabangBar"));
    // The selectors go by object name, so the background stays on the bar itself and white text on
    // the labels inside it.
    bar->setStyleSheet(
        QStringLiteral("#laporanCabangBar { background: %1; } #laporanCabangBar QLabel { color: white; }")
            .arg(LiveTheme::primary().name()));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(Icons::icon(QStringLiteral("arrow_back"), Qt::white, 22), QString(), bar);
    back->setObjectName(QStringLiteral("laporanCabangBack"));
    back->setFlat(true);
    back->setToolTip(QStringLiteral("Kembali"));
    PageBack::attach(back, this);
    barLayout->addWidget(back);
    auto *title = styled(QStringLiteral("Laporan ") + BranchReportData::branchName(cabang), 1.3, true, bar);
    title->setObjectName(QStringLiteral("laporanCabangTitle"));
    barLayout->addWidget(title, 1);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("laporanCabangScroll"));
    // Lets the list follow the width of the viewport, so that only its height needs scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);

    auto *banner = new QFrame(list);
    banner->setObjectName(QStringLiteral("laporanCabangBanner"));
    QColor pale = LiveTheme::primary();
    pale.setAlpha(28);
    // HexArgb keeps the alpha in the colour text; plain name() would drop it and paint the banner
    // in the full primary colour. Alpha 28 of 255 is about 11 percent.
    banner->setStyleSheet(QStringLiteral("#laporanCabangBanner { background: %1; border-radius: 12px; }")
                              .arg(pale.name(QColor::HexArgb)));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 12, 16, 12);
    auto *bannerIcon = new QLabel(banner);
    bannerIcon->setPixmap(Icons::pixmap(QStringLiteral("analytics"), LiveTheme::primary(), 40));
    bannerRow->addWidget(bannerIcon);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->addWidget(styled(QStringLiteral("Pusat Laporan Cabang"), 1.2, true, banner));
    auto *bannerSub = new QLabel(QStringLiteral("Analisa performa bisnis cabang Anda"), banner);
    bannerSub->setStyleSheet(QStringLiteral("color: #616161;"));
    bannerTexts->addWidget(bannerSub);
    bannerRow->addLayout(bannerTexts, 1);
    col->addWidget(banner);

    QString group;
    // A heading is added only when the group changes: one before the first card and one before the
    // third, Laporan Stok. An entry placed away from its group would repeat the heading.
    for (const Entry &e : entries()) {
        if (e.group != group) {
            group = e.group;
            auto *h = styled(group, 1.1, true, list);
            h->setContentsMargins(0, 8, 0, 0);
            col->addWidget(h);
        }
        col->addWidget(buildCard(e, list));
    }
    // Takes up the spare height, so the cards stay together at the top of a tall window.
    col->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
}

QWidget *LaporanCabangMenuPage::buildCard(const Entry &entry, QWidget *parent)
{
    QPushButton *button = reportMenuCard(
        QStringLiteral("laporanCabang_") + entry.screen, entry.icon, entry.title, entry.subtitle, parent);
    const QString screen = entry.screen;
    // The navigator is looked up at the click, not while the page is still being built; without
    // one the click does nothing and no report is created.
    connect(button, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, screen] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(createReport(screen));
    }));
    return button;
}

QWidget *LaporanCabangMenuPage::createReport(const QString &screen) const
{
    return ScreenCatalog::createWithArgument(screen, m_cabang);
}
