/*
 * Keeps a filtered list of reports and one report screen in step. Typing or a chip changes the
 * filter, followFilter moves the selection to a listed report where needed, rebuildList updates
 * the rows and showSelected swaps the screen; a row click enters through selectReport and leaves
 * the filter alone. The methods share positions in the full list: row i, report i and
 * m_selectedIndex all count the same entries. Set the selection before calling showSelected, which
 * takes its target from m_selectedIndex.
 */
#include "desktop_reports_workspace.h"

#include "desktop_workspace.h"
#include "helpers/theme_provider.h"
#include "screen_catalog.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "workspace_row.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Built once on the first call and handed out by reference. The order matters: it is the order of
// the rows, and the first entry is the one open at the start. A category has to match an entry of
// categories() letter for letter, or the report is listed only under "Semua".
const QList<DesktopReportsWorkspace::ReportItemDef> &DesktopReportsWorkspace::reportDefs()
{
    static const QList<ReportItemDef> reports = {
        { QStringLiteral("penjualan"), QStringLiteral("Laporan Penjualan"),
            QStringLiteral("Rincian transaksi & omzet penjualan"), QStringLiteral("Penjualan"),
            QStringLiteral("receipt_long"), QStringLiteral("LaporanPenjualanPage") },
        { QStringLiteral("keuntungan"), QStringLiteral("Laporan Keuntungan"),
            QStringLiteral("Laba kotor, HPP/modal, dan margin"), QStringLiteral("Keuangan"),
            QStringLiteral("trending_up"), QStringLiteral("LaporanKeuntunganPage") },
        { QStringLiteral("omzet"), QStringLiteral("Rekapitulasi Omzet"),
            QStringLiteral("Ringkasan omzet harian & bulanan"), QStringLiteral("Penjualan"),
            QStringLiteral("monetization_on"), QStringLiteral("LaporanOmzetPage") },
        { QStringLiteral("terlaris"), QStringLiteral("Produk Terlaris"),
            QStringLiteral("Peringkat barang paling laris terjual"), QStringLiteral("Penjualan"),
            QStringLiteral("star"), QStringLiteral("LaporanProdukTerlarisPage") },
        { QStringLiteral("buku_kas"), QStringLiteral("Buku Kas Zorvo"),
            QStringLiteral("Catatan mutasi kas masuk & kas keluar"), QStringLiteral("Keuangan"),
            QStringLiteral("account_balance_wallet"), QStringLiteral("LaporanBukuBesarZorvo") },
        { QStringLiteral("pembelian"), QStringLiteral("Laporan Pembelian"),
            QStringLiteral("Histori restok barang dari pemasok"), QStringLiteral("Inventori"),
            QStringLiteral("shopping_bag"), QStringLiteral("LaporanPembelianPage") },
        { QStringLiteral("biaya"), QStringLiteral("Biaya Operasional"),
            QStringLiteral("Catatan pengeluaran beban usaha"), QStringLiteral("Keuangan"), QStringLiteral("outbox"),
            QStringLiteral("LaporanBiayaPage") },
        { QStringLiteral("saldo_stok"), QStringLiteral("Valuasi Saldo Stok"),
            QStringLiteral("Nilai aset persediaan & sisa unit"), QStringLiteral("Inventori"),
            QStringLiteral("inventory_2"), QStringLiteral("LaporanSaldoStokPage") },
        { QStringLiteral("mutasi_stok"), QStringLiteral("Mutasi Stok Produk"),
            QStringLiteral("Kartu riwayat masuk/keluar stok barang"), QStringLiteral("Inventori"),
            QStringLiteral("swap_vert"), QStringLiteral("LaporanMutasiStokPage") },
        { QStringLiteral("hutang"), QStringLiteral("Hutang & Piutang"),
            QStringLiteral("Rekap hutang supplier & kasbon pelanggan"), QStringLiteral("Keuangan"),
            QStringLiteral("assignment"), QStringLiteral("LaporanHutangPage") },
        { QStringLiteral("konsumen"), QStringLiteral("Analisis Pelanggan"),
            QStringLiteral("Daftar konsumen paling loyal & aktif"), QStringLiteral("Penjualan"),
            QStringLiteral("people"), QStringLiteral("LaporanKonsumenPage") },
        { QStringLiteral("jam_sibuk"), QStringLiteral("Grafik Jam Sibuk"),
            QStringLiteral("Analitik jam dan hari tersibuk toko"), QStringLiteral("Penjualan"),
            QStringLiteral("schedule"), QStringLiteral("LaporanJamSibukPage") },
        { QStringLiteral("frekuensi"), QStringLiteral("Frekuensi Belanja"),
            QStringLiteral("Intensitas kedatangan pelanggan"), QStringLiteral("Penjualan"), QStringLiteral("repeat"),
            QStringLiteral("LaporanFrekuensiPage") },
        { QStringLiteral("konsinyasi"), QStringLiteral("Bagi Hasil Konsinyasi"),
            QStringLiteral("Perhitungan omzet produk titipan supplier"), QStringLiteral("Inventori"),
            QStringLiteral("handshake"), QStringLiteral("LaporanKonsinyasiPage") },
        { QStringLiteral("konversi"), QStringLiteral("Konversi Satuan"),
            QStringLiteral("Catatan bongkar kemasan (Dus ke PCS)"), QStringLiteral("Inventori"),
            QStringLiteral("transform"), QStringLiteral("LaporanKonversiPage") },
        { QStringLiteral("pekerja"), QStringLiteral("Performa Zorvo / Pekerja"),
            QStringLiteral("Omzet & jumlah transaksi per staf"), QStringLiteral("SDM"), QStringLiteral("badge"),
            QStringLiteral("LaporanPekerjaPage") },
        { QStringLiteral("salesman"), QStringLiteral("Kinerja Salesman"),
            QStringLiteral("Total pesanan & performa sales keliling"), QStringLiteral("SDM"),
            QStringLiteral("pedal_bike"), QStringLiteral("LaporanSalesmanPage") },
        { QStringLiteral("retur_beli"), QStringLiteral("Retur Beli Supplier"),
            QStringLiteral("Pengembalian barang cacat ke distributor"), QStringLiteral("Inventori"),
            QStringLiteral("undo"), QStringLiteral("LaporanReturBeliPage") },
        { QStringLiteral("retur_jual"), QStringLiteral("Retur Jual Konsumen"),
            QStringLiteral("Pengembalian barang rusak dari pembeli"), QStringLiteral("Penjualan"),
            QStringLiteral("replay"), QStringLiteral("LaporanReturJualPage") },
        { QStringLiteral("sewa_rental"), QStringLiteral("Laporan Sewa & Rental"),
            QStringLiteral("Kontrak sewa, denda keterlambatan, & unit terlaris"), QStringLiteral("Penjualan"),
            QStringLiteral("autorenew"), QStringLiteral("LaporanSewaPage") },
    };
    return reports;
}

// These texts serve as chip labels and as filter values at once, so renaming one here means
// renaming it in reportDefs() too. "Semua" is no report's category; filteredReports tests for it
// by name and lets each report through.
const QStringList &DesktopReportsWorkspace::categories()
{
    static const QStringList list = { QStringLiteral("Semua"), QStringLiteral("Penjualan"), QStringLiteral("Inventori"),
        QStringLiteral("Keuangan"), QStringLiteral("SDM") };
    return list;
}

// Creates the widgets first and fills in their state last: the three calls at the end use the
// chips, the rows, both empty labels and the detail layout, so they have to come after all of
// these exist. m_selectedIndex starts at 0, so the first report opens without a click.
DesktopReportsWorkspace::DesktopReportsWorkspace(QWidget *parent)
    : QWidget(parent)
    , m_reports(reportDefs())
{
    setObjectName(QStringLiteral("DesktopReportsWorkspace"));

    auto *listPane = new QFrame(this);
    listPane->setObjectName(QStringLiteral("workspaceListPane"));
    listPane->setFixedWidth(320);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(buildWorkspaceTitle(QStringLiteral("Laporan Toko"), QStringLiteral("bar_chart"), listPane));

    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("reportSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama laporan..."));
    m_search->setFixedHeight(38);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    // Connected while the field is still empty, so building the pane does not set off the filter.
    connect(m_search, &QLineEdit::textChanged, this, &DesktopReportsWorkspace::setSearchText);
    auto *searchBox = new QWidget(listPane);
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(12, 0, 12, 8);
    searchLayout->addWidget(m_search);
    listLayout->addWidget(searchBox);

    // The chips wrap onto a second line in the narrow pane rather than hide
    // behind a sideways scroll bar.
    auto *chipHost = new QWidget(listPane);
    chipHost->setObjectName(QStringLiteral("reportCategoryChips"));
    auto *chipLayout = new FlowLayout(chipHost, 6, 6);
    chipLayout->setContentsMargins(12, 0, 12, 10);
    for (const QString &category : categories()) {
        auto *chip = new QPushButton(category, chipHost);
        chip->setObjectName(QStringLiteral("reportChip_") + category);
        chip->setCheckable(true);
        // Taller than twice the corner radius, or the style drops the rounding.
        chip->setFixedHeight(28);
        chip->setCursor(Qt::PointingHandCursor);
        // The category is captured by value, because the loop's reference is gone by the time the
        // chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, category] { selectCategory(category); });
        chipLayout->addWidget(chip);
        m_chips.append(chip);
    }
    listLayout->addWidget(chipHost);

    m_rows = addWorkspaceList(listPane, listLayout);
    // The widget that addWorkspaceList placed inside the scroll area; rows and the empty label
    // need it as parent to scroll together.
    QWidget *rowsHost = m_rows->parentWidget();
    // Each report gets a row, whether it may be opened or not, and none is skipped. Leaving one
    // out would shift m_rowWidgets against m_reports, and rebuildList would then show and mark the
    // wrong rows.
    for (int i = 0; i < m_reports.size(); ++i) {
        const ReportItemDef &r = m_reports.at(i);
        auto *row = new WorkspaceRow(r.id, r.title, r.subtitle, r.icon, rowsHost);
        row->setLocked(!ScreenCatalog::mayOpen(r.screen));
        // Captures the position in the full list, which stays right while the filter hides other
        // rows.
        connect(row, &WorkspaceRow::clicked, this, [this, i] { selectReport(i); });
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
    m_empty = new QLabel(QStringLiteral("Laporan tidak ditemukan"), rowsHost);
    m_empty->setObjectName(QStringLiteral("reportsEmptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #9E9E9E; padding: 32px;"));
    // Shares the layout with the rows, so it appears at the top of the list once they are all
    // hidden. The stretch after it keeps a short list at the top instead of spreading it over the
    // height.
    m_rows->addWidget(m_empty);
    m_rows->addStretch();

    m_detail = layoutListAndDetail(this, listPane);
    m_detailEmpty = new QLabel(QStringLiteral("Tidak ada laporan yang cocok dengan pencarian"), this);
    m_detailEmpty->setObjectName(QStringLiteral("reportsDetailEmpty"));
    m_detailEmpty->setAlignment(Qt::AlignCenter);
    m_detailEmpty->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    // Hidden until showSelected finds nothing to show; it sits in the same layout as the report
    // screen and the two take turns.
    m_detailEmpty->hide();
    m_detail->addWidget(m_detailEmpty);

    rebuildChips();
    rebuildList();
    showSelected();
}

// Goes through the full list once and returns positions in ascending order, so the first one is
// the topmost visible row. Both tests ignore nothing but letter case in the text. With "Semua" and
// the text "stok" the result is 5, 7 and 8: "restok" in a subtitle, then two titles. With "SDM"
// and the same text it is empty.
QList<int> DesktopReportsWorkspace::filteredReports() const
{
    QList<int> positions;
    const QString needle = m_searchText.toLower();
    for (int i = 0; i < m_reports.size(); ++i) {
        const ReportItemDef &r = m_reports.at(i);
        const bool textOk
            = needle.isEmpty() || r.title.toLower().contains(needle) || r.subtitle.toLower().contains(needle);
        const bool categoryOk = m_selectedCategory == QLatin1String("Semua") || m_selectedCategory == r.category;
        if (textOk && categoryOk)
            positions.append(i);
    }
    return positions;
}

// Serves both typing and calls from code. Typing arrives with the field already holding the text;
// a call from code first writes the field, so that field and filter agree.
void DesktopReportsWorkspace::setSearchText(const QString &text)
{
    if (m_search->text() != text)
        m_search->setText(text); // comes back here through textChanged
    // When the field was written just above, the nested call has already stored the text and run
    // the filter, so the outer call ends here and the work is not done twice.
    if (text == m_searchText)
        return;
    m_searchText = text;
    followFilter();
}

// An unknown category leaves the current one in place.
void DesktopReportsWorkspace::selectCategory(const QString &category)
{
    if (categories().contains(category))
        m_selectedCategory = category;
    // Needed even when the category stays the same: the click has already toggled the checkable
    // chip, and clicking the active one would otherwise leave it unchecked.
    rebuildChips();
    followFilter();
}

void DesktopReportsWorkspace::followFilter()
{
    // The detail shows a listed report: the selected one while it is still
    // listed, else the first one listed, else nothing.
    const QList<int> shown = filteredReports();
    // With report 0 selected, the text "stok" lists 5, 7 and 8, so the selection moves to 5.
    // Clearing the text keeps 5, since it is still listed. After an empty result the selection is
    // -1, which is in no list, so the next result that has entries selects its first one.
    if (!shown.contains(m_selectedIndex))
        m_selectedIndex = shown.isEmpty() ? -1 : shown.first();
    rebuildList();
    showSelected();
}

// Takes a position in the full list, not a count of visible rows; one outside the list changes
// nothing. Choosing the report already shown keeps its screen, because showSelected compares ids
// before it builds.
void DesktopReportsWorkspace::selectReport(int position)
{
    if (position < 0 || position >= m_reports.size())
        return;
    m_selectedIndex = position;
    rebuildList();
    showSelected();
}

// Sets the check mark and style of each chip from m_selectedCategory, matching by the chip's text.
// The primary colour is read on each call, and arg() puts it in both places marked %1 in the
// active style.
void DesktopReportsWorkspace::rebuildChips()
{
    const QString primary = LiveTheme::primary().name();
    for (QPushButton *chip : std::as_const(m_chips)) {
        const bool on = chip->text() == m_selectedCategory;
        chip->setChecked(on);
        // Same padding either way, so choosing a chip does not move the others.
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                                "border-radius: 12px; padding: 4px 12px; border: 1px solid %1; "
                                                "outline: none; }")
                                     .arg(primary)
                               : QStringLiteral("QPushButton { background: transparent; color: #424242; "
                                                "border-radius: 12px; padding: 4px 12px; border: 1px solid #BDBDBD; "
                                                "outline: none; }"
                                                "QPushButton:focus { border: 1px solid %1; }")
                                     .arg(primary));
    }
}

// Shows, hides and marks the existing rows instead of creating them anew, so their connections and
// captured positions stay valid. Hidden rows take no room in the layout.
void DesktopReportsWorkspace::rebuildList()
{
    const QList<int> shown = filteredReports();
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        WorkspaceRow *row = m_rowWidgets.at(i);
        row->setVisible(shown.contains(i));
        row->setSelected(i == m_selectedIndex);
    }
    m_empty->setVisible(shown.isEmpty());
}

// Brings the detail in line with m_selectedIndex: with no selection it removes the screen and
// shows the empty label, with the same report it keeps the screen and its state, and otherwise it
// replaces the screen.
void DesktopReportsWorkspace::showSelected()
{
    const bool none = m_selectedIndex < 0 || m_selectedIndex >= m_reports.size();
    m_detailEmpty->setVisible(none);
    // The id is trusted only while m_screen is set. That pointer turns null by itself when the
    // screen is destroyed, and the report is then built again.
    if (none || (m_screen && m_shownId == m_reports.at(m_selectedIndex).id)) {
        if (none && m_screen) {
            m_screen->hide();
            m_screen->deleteLater();
            // The deletion waits for the event loop, so pointer and id are cleared now;
            // detailScreen() then returns null at once and the next selection builds a screen.
            m_screen = nullptr;
            m_shownId.clear();
        }
        return;
    }
    const ReportItemDef &report = m_reports.at(m_selectedIndex);
    if (m_screen) {
        // Hidden at once because deleteLater takes effect only later; until then the old screen
        // would share the pane with the new one.
        m_screen->hide();
        m_screen->deleteLater();
    }
    QWidget *screen = ScreenCatalog::create(report.screen);
    screen->setProperty("workspaceItemId", report.id);
    m_detail->addWidget(screen);
    m_screen = screen;
    m_shownId = report.id;
}
