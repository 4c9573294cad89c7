/*
 * Builds seven report screens on the shared ReportPage frame, each giving its columns, cards,
 * filters, query, summary lines and document. A constructor sets the columns first, then the cards
 * and filters, and starts the first load last, because the load calls the page's own read().
 * read() copies the filters on the window's thread and returns a job that queries elsewhere; that
 * job returns an Apply, which moves the rows into the model back on the window's thread. The model
 * is the state the rest works from: documentBuild() takes a shared handle to its rows, and row
 * details look up the clicked row in it. A filter that takes part in the query changes nothing on
 * screen until the next load.
 */
#include "report_pages.h"

#include "report_card_delegate.h"
#include "report_sheet.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/shown_date.h"
#include "reports/report_cards.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_laporan_repository.h"
#include "services/app_registry.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

using Column = ReportRowsModel::Column;
using namespace ReportData;

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The closure copies key and fallback because the model keeps it and calls it long after this
// function has returned. A caller that passes an empty fallback replaces the dash given by
// default.
Column textColumn(const QString &header, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    return { header, [key, fallback](const RowTable &t, qsizetype r) { return text(t, r, key, fallback); } };
}

// The table keeps the raw value; real() and money() run each time a cell is asked for, so the rows
// stay usable for sums and only the cell text is formatted.
Column moneyColumn(const QString &header, const QString &key)
{
    return { header, [key](const RowTable &t, qsizetype r) { return money(real(t.value(r, key))); }, kRight };
}

// The button has an icon and no text, so the tooltip is its only wording. The object name is what
// findChild() and style sheets can reach it by.
QPushButton *barButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon, Qt::white, 22), QString(), parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFlat(true);
    return b;
}

// Shared by the cell colours below: green for finished sales, stock above zero, incoming movements
// and sessions that are not closed; red for what falls outside the good case.
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xc6, 0x28, 0x28);
} // namespace

// ---- Sales list ----

LaporanPenjualanPage::LaporanPenjualanPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Penjualan"), QStringLiteral("LaporanPenjualanPage"),
        Options { Period::Day, QDate(2020, 1, 1), QDate(2100, 1, 1), false, QStringLiteral("Tidak ada data") }, parent)
    , m_date(QDate::currentDate())
{
    // The status colour is chosen in order: finished is green, otherwise held is orange, and
    // whatever is neither is red. A new status therefore shows red until it gets a case of its
    // own.
    setColumns({
        textColumn(QStringLiteral("Faktur"), QStringLiteral("no_faktur")),
        { QStringLiteral("Tanggal"),
            [](const RowTable &t, qsizetype r) {
                // Keeps the part before the first T, so "2024-05-01T10:30:00" shows as
                // "2024-05-01". A value without a T is shown whole.
                return t.value(r, QStringLiteral("tanggal")).toString().section(u'T', 0, 0);
            } },
        textColumn(QStringLiteral("Nama"), QStringLiteral("nama")),
        { QStringLiteral("Status"),
            [](const RowTable &t, qsizetype r) { return statusText(t, r, QStringLiteral("Open bill (ditahan)")); },
            Qt::AlignLeft | Qt::AlignVCenter,
            [](const RowTable &t, qsizetype r) {
                return isFinished(t, r) ? kGreen : isHeld(t, r) ? QColor(0xef, 0x6c, 0x00) : kRed;
            } },
        moneyColumn(QStringLiteral("Total"), QStringLiteral("total")),
    });
    setCards(&ReportCards::penjualan, &ReportCards::penjualanShape);
    // The date box belongs to the base class, which keeps its pointer private, so it is found by
    // object name. Renaming the box there without changing this string would cut the link between
    // picking a day and loading it.
    auto *pick = findChild<QDateEdit *>(QStringLiteral("reportStartDate"));
    connect(pick, &QDateEdit::dateChanged, this, ScreenGuard::slot(this, [this](const QDate &d) {
        if (!m_quiet)
            chooseDate(d);
    }));
    auto *reset
        = barButton(QStringLiteral("clear"), QStringLiteral("Reset Filter"), QStringLiteral("reportReset"), this);
    connect(reset, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { resetFilter(); }));
    titleActions()->addWidget(reset);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("reportSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari No Faktur..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    // Typing filters the rows already loaded and runs no query, so it can follow each keystroke.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { applySearch(); }));
    filterArea()->addWidget(m_search);
    reload();
}

// The day is kept in m_date rather than read from the box, because the box always holds some date
// while this page must also be able to stand for all dates.
void LaporanPenjualanPage::chooseDate(const QDate &date)
{
    m_date = date;
    reload();
}

// An empty m_date means no day filter: read() then passes an invalid QDate to the query and
// summary() writes "Semua Tanggal". The date box itself is not touched here.
void LaporanPenjualanPage::resetFilter()
{
    m_date.reset();
    reload();
}

// The invoice search is left out of the query. The Apply runs applySearch() right after setRows(),
// so that the list of shown rows is worked out from the new table and not from the one it
// replaced.
ReportPage::Read LaporanPenjualanPage::read()
{
    return [repo = repository<BaseLaporanRepository>(), date = m_date.value_or(QDate()), this]() -> Apply {
        RowTable rows = repo->getPenjualanFiltered(date);
        // The rows travel behind a shared pointer so that copying the Apply does not copy the
        // table. Moving out of the pointer leaves it empty, so an Apply is good for one run only.
        // Only this inner closure touches the page, since the outer one runs on another thread.
        return [this, rows = shared(std::move(rows))] {
            model()->setRows(std::move(*rows));
            applySearch();
        };
    };
}

// Works from the full table each time, so shortening the search text brings rows back. The refresh
// must follow setShown() because the totals on the summary card are counted over the shown rows. A
// missing search box counts as an empty search.
void LaporanPenjualanPage::applySearch()
{
    model()->setShown(filterFaktur(model()->rows(), m_search ? m_search->text() : QString()));
    refreshState();
}

// Takes a copy of the shown list along with the rows, so the export holds just the invoices that
// match the search, and typing on while it is being built does not change it.
ReportPage::DocumentBuild LaporanPenjualanPage::documentBuild() const
{
    return [rows = model()->sharedRows(), shown = model()->shown(), date = m_date] {
        return penjualanDocument(*rows, shown, date);
    };
}

// Both totals cover the rows left by the search, and held bills are kept out of the completed sum.
// With 12 finished sales and 2 held bills the card has three lines; with no held bill it has two.
QStringList LaporanPenjualanPage::summary() const
{
    const PenjualanTotals t = penjualanTotals(model()->rows(), model()->shown());
    QStringList lines { QStringLiteral("Tanggal: ")
            + (m_date ? ShownDate::locale().toString(*m_date, QStringLiteral("dd MMM yyyy"))
                      : QStringLiteral("Semua Tanggal")),
        QStringLiteral("Penjualan selesai: ") + QString::number(t.completedCount) + QStringLiteral(" transaksi, ")
            + money(t.completedSum) };
    if (t.heldCount > 0)
        lines << QStringLiteral("Open bill (tidak dihitung): ") + QString::number(t.heldCount)
                + QStringLiteral(" transaksi, ") + money(t.heldSum);
    return lines;
}

// ---- Turnover ----

LaporanOmzetPage::LaporanOmzetPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Omzet"), QStringLiteral("LaporanOmzetPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data omzet") },
        parent)
{
    setColumns({
        textColumn(QStringLiteral("Tanggal"), QStringLiteral("tanggal")),
        { QStringLiteral("Transaksi"),
            [](const RowTable &t, qsizetype r) {
                return QString::number(integer(t.value(r, QStringLiteral("jumlah_transaksi"))));
            },
            kRight },
        moneyColumn(QStringLiteral("Omzet"), QStringLiteral("total_omzet")),
    });
    setCards(&ReportCards::omzet);
    setExcelButtonText(QStringLiteral("Excel / CSV"));
    auto *label = new QLabel(QStringLiteral("Filter Jenis Kas"), this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    filterArea()->addWidget(label);
    m_kasButton = new QPushButton(this);
    m_kasButton->setObjectName(QStringLiteral("reportKasFilter"));
    m_kasButton->setMinimumHeight(34);
    m_kasButton->setIcon(Icons::icon(QStringLiteral("account_balance_wallet"), QColor(0x61, 0x61, 0x61), 20));
    m_kasButton->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
    connect(m_kasButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openKasSelector(); }));
    filterArea()->addWidget(m_kasButton);
    // The names are read once, straight on the window's thread and apart from the report's own
    // load. The message given here begins the text for a failure of this lookup, to tell it from a
    // failed report.
    ScreenGuard::run(
        this, [this] { loadKas(); }, QStringLiteral("Gagal memuat jenis kas: "));
    showKas();
    reload();
}

// Appends without clearing m_allKas first, so it is meant to run once per page; a second call
// would list each name twice in the selector.
void LaporanOmzetPage::loadKas()
{
    const RowTable kas = AppRegistry::current()->get<BaseLaporanRepository>().getJenisKasList(true);
    for (qsizetype r = 0; r < kas.rowCount(); ++r)
        m_allKas << kas.value(r, QStringLiteral("nama")).toString();
}

// The sheet is built anew at each opening, with its ticks taken from m_kas, so it shows the choice
// as it stands. Each tick is stored at once through setKasChosen(), which leaves the done button
// nothing to do but close the sheet. The rows are not read again here: the choice counts from the
// next load.
void LaporanOmzetPage::openKasSelector()
{
    auto *sheet = new ReportSheet(QStringLiteral("reportKasSheet"), QStringLiteral("Pilih Jenis Kas"), this);
    sheet->setFixedSheetHeight(380);
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("reportKasList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("reportKasBoxes"));
    list->setStyleSheet(QStringLiteral("#reportKasBoxes { background: white; }"));
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(4, 0, 4, 0);
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (const QString &nama : std::as_const(m_allKas)) {
        auto *box = new QCheckBox(nama, list);
        box->setObjectName(QStringLiteral("reportKas_") + nama);
        box->setMinimumHeight(32);
        box->setChecked(m_kas.contains(nama));
        // Connected after setChecked(), so that restoring an earlier tick does not count as a
        // choice by the user. The name is captured by value because the loop's reference is gone
        // by the time a box is clicked.
        connect(
            box, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this, nama](bool on) { setKasChosen(nama, on); }));
        col->addWidget(box);
    }
    col->addStretch(1);
    scroll->setWidget(list);
    sheet->content()->addWidget(scroll, 1);
    auto *done = new QPushButton(QStringLiteral("Selesai"), sheet);
    done->setObjectName(QStringLiteral("reportKasDone"));
    done->setMinimumHeight(38);
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    sheet->content()->addWidget(done);
    sheet->show();
}

// Removing before adding keeps each name in the list at most once, whatever order the signals come
// in. Names stand in the order they were ticked: from A, B, unticking and ticking A again gives B,
// A, which is also how the button lists them.
void LaporanOmzetPage::setKasChosen(const QString &nama, bool chosen)
{
    m_kas.removeAll(nama);
    if (chosen)
        m_kas << nama;
    showKas();
}

// An empty choice stands for no restriction, so it gets a wording of its own instead of a blank
// button.
void LaporanOmzetPage::showKas()
{
    m_kasButton->setText(m_kas.isEmpty() ? QStringLiteral("Semua Kas") : m_kas.join(QStringLiteral(", ")));
}

// The chosen names are copied with the dates, so ticking boxes while a read is running affects the
// next load and not this one. An empty list is passed on as it is.
ReportPage::Read LaporanOmzetPage::read()
{
    return [repo = repository<BaseLaporanRepository>(), start = startDate(), end = endDate(), kas = m_kas,
               this]() -> Apply {
        RowTable rows = loadOmzet(*repo, start, end, kas);
        return [this, rows = shared(std::move(rows))] { model()->setRows(std::move(*rows)); };
    };
}

ReportPage::DocumentBuild LaporanOmzetPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return omzetDocument(*rows, start, end);
    };
}

// Adds up the loaded table at each call. The extra spaces in the second label bring its colon
// roughly under the first one's.
QStringList LaporanOmzetPage::summary() const
{
    const OmzetTotals t = omzetTotals(model()->rows());
    return { QStringLiteral("Total Transaksi : ") + QString::number(t.transaksi),
        QStringLiteral("Total Omzet       : ") + money(t.omzet) };
}

// ---- Best sellers ----

LaporanProdukTerlarisPage::LaporanProdukTerlarisPage(QWidget *parent)
    : ReportPage(QStringLiteral("Produk Terlaris"), QStringLiteral("LaporanProdukTerlarisPage"),
        Options { Period::Range, QDate(2020, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data") }, parent)
{
    setColumns({
        textColumn(QStringLiteral("Nama Produk"), QStringLiteral("nama_produk")),
        textColumn(QStringLiteral("Kategori"), QStringLiteral("nama_kategori")),
        { QStringLiteral("Qty Terjual"), [](const RowTable &t, qsizetype r) { return terlarisQty(t, r); }, kRight },
        moneyColumn(QStringLiteral("Omzet"), QStringLiteral("omzet")),
    });
    setCards(&ReportCards::terlaris, &ReportCards::terlarisShape);
    m_kategori = new QComboBox(this);
    m_kategori->setObjectName(QStringLiteral("reportKategori"));
    // Added without item data, unlike the categories below it. That absence is what read() takes
    // to mean no category filter, so giving this entry an id would turn it into a filter.
    m_kategori->addItem(QStringLiteral("Semua Kategori"));
    filterArea()->addWidget(m_kategori);
    ScreenGuard::run(
        this,
        [this] {
            for (const QVariantMap &k : AppRegistry::current()->get<BaseKategoriRepository>().searchCategories({}))
                m_kategori->addItem(k.value(QStringLiteral("nama")).toString(), k.value(QStringLiteral("id")));
        },
        QStringLiteral("Gagal memuat kategori: "));
    loadWhenShown();
}

ReportPage::Read LaporanProdukTerlarisPage::read()
{
    // The combo box is read here because the closure runs on another thread and must not touch
    // widgets. With the first entry chosen the data is invalid and the query gets nullopt; with a
    // category of id 7 it gets 7.
    const QVariant id = m_kategori->currentData();
    return [repo = repository<BaseLaporanRepository>(), start = day(startDate()), end = day(endDate()),
               kategori = id.isValid() ? std::optional<qint64>(integer(id)) : std::nullopt, this]() -> Apply {
        RowTable rows = repo->getProdukTerlarisInterval(start, end, kategori);
        // A year is a hundred thousand rows: the totals are read here too.
        QStringList lines = terlarisRingkasan(rows);
        // The summary lines had to be worked out before this move empties the local table. Setting
        // rows and lines in the same Apply keeps the card and the list from ever showing two
        // different loads.
        return [this, rows = shared(std::move(rows)), lines = std::move(lines)] {
            model()->setRows(std::move(*rows));
            m_summary = lines;
        };
    };
}

// Returns the lines stored by the last Apply instead of walking the rows, since this is asked for
// whenever the page's state is redrawn. Before the first load the list is empty, which hides the
// card.
QStringList LaporanProdukTerlarisPage::summary() const
{
    return m_summary;
}

ReportPage::DocumentBuild LaporanProdukTerlarisPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return terlarisDocument(*rows, start, end);
    };
}

// ---- Top customers ----

LaporanKonsumenPage::LaporanKonsumenPage(QWidget *parent)
    : ReportPage(QStringLiteral("Konsumen Terbanyak"), QStringLiteral("LaporanKonsumenPage"),
        Options { Period::Range, QDate(2020, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data") }, parent)
{
    // Name and phone go through their own helpers rather than textColumn(), so what those cells
    // show is decided in one place for each.
    setColumns({
        { QStringLiteral("Nama"), [](const RowTable &t, qsizetype r) { return konsumenNama(t, r); } },
        { QStringLiteral("No HP"), [](const RowTable &t, qsizetype r) { return konsumenHp(t, r); } },
        { QStringLiteral("Transaksi"),
            [](const RowTable &t, qsizetype r) {
                return QString::number(integer(t.value(r, QStringLiteral("total_transaksi"))));
            },
            kRight },
        moneyColumn(QStringLiteral("Total Belanja"), QStringLiteral("total_belanja")),
    });
    setCards(&ReportCards::konsumen);
    loadWhenShown();
}

ReportPage::Read LaporanKonsumenPage::read()
{
    // The arguments are evaluated now, on the window's thread, so the job holds plain day values
    // and never reads the date boxes. A member function's parameters must match these values in
    // number and order.
    return rowsOf(&BaseLaporanRepository::getTopKonsumenInterval, day(startDate()), day(endDate()));
}

ReportPage::DocumentBuild LaporanKonsumenPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return konsumenDocument(*rows, start, end);
    };
}

// ---- Stock balance ----

LaporanSaldoStokPage::LaporanSaldoStokPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Saldo Stok"), QStringLiteral("LaporanSaldoStokPage"),
        Options { Period::None, {}, {}, false,
            QStringLiteral("Tidak ada produk dengan stok aktif\nAktifkan stok di halaman Produk") },
        parent)
{
    // Stock is coloured by its sign: 3 is green, while 0 and -2 are both red. Barcode and serial
    // numbers replace the default dash with an empty fallback.
    setColumns({
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama")),
        textColumn(QStringLiteral("Barcode"), QStringLiteral("barcode"), QString()),
        moneyColumn(QStringLiteral("Harga Modal"), QStringLiteral("harga_modal")),
        { QStringLiteral("Stok"),
            [](const RowTable &t, qsizetype r) -> QString { return qty(saldoStock(t, r)) + u' ' + saldoUnit(t, r); },
            kRight, [](const RowTable &t, qsizetype r) { return saldoStock(t, r) > 0 ? kGreen : kRed; } },
        { QStringLiteral("Nilai Stok"), [](const RowTable &t, qsizetype r) { return money(saldoValue(t, r)); },
            kRight },
        textColumn(QStringLiteral("SN"), QStringLiteral("sn_list"), QString()),
    });
    setCards(&ReportCards::saldoStok, &ReportCards::saldoStokShape);
    // The delegate exists only once setCards() has run, so this connection has to come after it.
    // Only the row number is taken from the index, and showImeiList() translates it to a table
    // row.
    connect(cardDelegate(), &ReportCardDelegate::actionClicked, this,
        ScreenGuard::slot(
            this, [this](const QModelIndex &i) { showImeiList(i.row()); },
            QStringLiteral("Gagal memuat daftar IMEI: ")));
    auto *refresh
        = barButton(QStringLiteral("refresh"), QStringLiteral("Muat Ulang"), QStringLiteral("reportRefresh"), this);
    connect(refresh, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { reload(); }));
    titleActions()->addWidget(refresh);
    reload();
}

// Stock is read as it is at the moment of loading, so there is no period to copy. The summary is
// worked out on the reading thread, before the rows are moved, and is put in place together with
// them.
ReportPage::Read LaporanSaldoStokPage::read()
{
    return [repo = repository<BaseLaporanRepository>(), this]() -> Apply {
        RowTable rows = loadSaldoStok(*repo);
        QStringList lines = saldoStokRingkasan(rows);
        return [this, rows = shared(std::move(rows)), lines = std::move(lines)] {
            model()->setRows(std::move(*rows));
            m_summary = lines;
        };
    };
}

QStringList LaporanSaldoStokPage::summary() const
{
    return m_summary;
}

// The click gives a position in the list on screen, which rowAt() turns into a row of the loaded
// table. A negative answer means there is no such row, and nothing opens. The query runs before
// the sheet is created, so if it throws no half-built sheet is left behind.
void LaporanSaldoStokPage::showImeiList(int shownRow)
{
    const qsizetype r = model()->rowAt(shownRow);
    if (r < 0)
        return;
    const RowTable &t = model()->rows();
    const qint64 id = integer(t.value(r, QStringLiteral("id")));
    const QString nama = text(t, r, QStringLiteral("nama"));
    // Read afresh: serial numbers may have been sold since the list loaded.
    const RowTable imei = AppRegistry::current()->get<BaseLaporanRepository>().getAvailableImei(id);
    auto *sheet = new ReportSheet(QStringLiteral("reportImeiSheet"), QStringLiteral("Daftar IMEI: ") + nama, this);
    sheet->setHeightShare(0.5, 0.3, 0.9);
    if (imei.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Tidak ada data IMEI tersedia."), sheet);
        none->setObjectName(QStringLiteral("reportImeiEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #757575;"));
        sheet->content()->addWidget(none, 1);
    } else {
        // The sheet is the parent of this model, so both go away together. The cards are what the
        // list paints; the columns still have to be given because the model takes its cells from
        // them.
        auto *m = new ReportRowsModel({ textColumn(QStringLiteral("IMEI"), QStringLiteral("imei")),
                                          { QStringLiteral("Masuk"),
                                              [](const RowTable &t, qsizetype r) {
                                                  return dateTime(t.value(r, QStringLiteral("created_at")));
                                              } } },
            sheet);
        m->setCard([](const RowTable &t, qsizetype r, int) {
            ReportCard c;
            c.lead = ReportCard::Lead::Icon;
            c.leadText = QStringLiteral("qr_code");
            c.leadColor = QColor(0x61, 0x61, 0x61);
            c.title = text(t, r, QStringLiteral("imei"));
            c.lines << ReportCard::Line { QStringLiteral("Masuk: ")
                    + dateTime(t.value(r, QStringLiteral("created_at"))),
                QColor(0x75, 0x75, 0x75), false, false, 0.9 };
            return c;
        });
        m->setRows(imei);
        auto *view = new QListView(sheet);
        view->setObjectName(QStringLiteral("reportImeiList"));
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setModel(m);
        // Setting a delegate on a view does not hand over ownership, so the view is made its
        // parent to have it deleted with the list.
        view->setItemDelegate(new ReportCardDelegate(view));
        sheet->content()->addWidget(view, 1);
    }
    sheet->show();
}

// With no period to print, the document carries the current day. It is taken when the export
// starts and not inside the closure, so a long build that runs past midnight keeps the day it was
// asked for.
ReportPage::DocumentBuild LaporanSaldoStokPage::documentBuild() const
{
    return [rows = model()->sharedRows(), today = QDate::currentDate()] { return saldoStokDocument(*rows, today); };
}

// ---- Stock movements ----

LaporanMutasiStokPage::LaporanMutasiStokPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Mutasi Stok"), QStringLiteral("LaporanMutasiStokPage"),
        Options {
            Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data mutasi stok") },
        parent)
{
    setColumns({
        { QStringLiteral("Waktu"),
            [](const RowTable &t, qsizetype r) { return dateTime(t.value(r, QStringLiteral("timestamp"))); } },
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama_produk")),
        { QStringLiteral("Jenis"),
            [](const RowTable &t, qsizetype r) { return text(t, r, QStringLiteral("jenis"), {}); }, Qt::AlignCenter,
            [](const RowTable &t, qsizetype r) {
                // Only the exact text "IN" counts as incoming. Any other value, an empty one
                // included, is red here and gets no plus sign in the quantity column.
                return t.value(r, QStringLiteral("jenis")).toString() == QLatin1String("IN") ? kGreen : kRed;
            } },
        { QStringLiteral("Qty"),
            [](const RowTable &t, qsizetype r) -> QString {
                // The plus sign is added for incoming rows only. For the others no minus is put in
                // front, so one appears only if the stored quantity is itself negative.
                const bool in = t.value(r, QStringLiteral("jenis")).toString() == QLatin1String("IN");
                return (in ? QStringLiteral("+") : QString()) + qty(real(t.value(r, QStringLiteral("qty")))) + u' '
                    + mutasiUnit(t, r);
            },
            kRight },
        moneyColumn(QStringLiteral("Harga Modal"), QStringLiteral("harga_modal")),
        textColumn(QStringLiteral("Keterangan"), QStringLiteral("keterangan"), QString()),
    });
    setCards(&ReportCards::mutasi, &ReportCards::mutasiShape);
    auto *label = new QLabel(QStringLiteral("Filter Jenis"), this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    filterArea()->addWidget(label);
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    const QList<std::pair<QString, QString>> kinds { { QStringLiteral("Semua"), QString() },
        { QStringLiteral("Stock IN"), QStringLiteral("IN") }, { QStringLiteral("Stock OUT"), QStringLiteral("OUT") } };
    // The choice without a value is the one checked at the start, and it gets SEMUA in its object
    // name so that the name does not end in a bare underscore.
    for (const auto &[label, value] : kinds) {
        auto *b = new QPushButton(label, this);
        b->setObjectName(QStringLiteral("reportJenis_") + (value.isEmpty() ? QStringLiteral("SEMUA") : value));
        b->setCheckable(true);
        b->setChecked(value.isEmpty());
        group->addButton(b);
        row->addWidget(b, 1);
        // The init capture makes a copy of the structured binding, which a plain capture is not
        // allowed to do before C++20. A click only records the kind; the rows follow at the next
        // load. The initial setChecked() does not emit clicked, so it leaves m_jenis alone.
        connect(b, &QPushButton::clicked, this, [this, value = value] { m_jenis = value; });
    }
    group->setExclusive(true);
    filterArea()->addLayout(row);
    loadWhenShown();
}

ReportPage::Read LaporanMutasiStokPage::read()
{
    // rowsOf() takes m_jenis by value, so pressing another kind during a read does not change the
    // query under way.
    return rowsOf(&BaseLaporanRepository::getInventoryMovement, day(startDate()), day(endDate()), m_jenis);
}

QStringList LaporanMutasiStokPage::summary() const
{
    // A year of movements runs to a hundred thousand rows: the summary reads
    // the totals only, the export table is built when it is asked for.
    return mutasiRingkasan(mutasiTotals(model()->rows()));
}

ReportPage::DocumentBuild LaporanMutasiStokPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return mutasiDocument(*rows, start, end);
    };
}

// ---- Cash-shift book ----

LaporanBukuBesarZorvo::LaporanBukuBesarZorvo(QWidget *parent)
    : ReportPage(QStringLiteral("Buku Besar Zorvo"), QStringLiteral("LaporanBukuBesarZorvo"),
        Options { Period::Range, QDate(2020, 1, 1), QDate::currentDate().addDays(1), true,
            QStringLiteral("Tidak ada riwayat sesi zorvo") },
        parent)
{
    // The first column joins two fields: session 12 opened on the 5th at 08:30 reads "Sesi #12 -
    // 05", the short month name, then "08:30". For the status colour only the exact text "CLOSED"
    // is grey; every other status is green.
    setColumns({
        { QStringLiteral("Sesi"),
            [](const RowTable &t, qsizetype r) -> QString {
                const QDateTime buka = IsoDate::parse(t.value(r, QStringLiteral("waktu_buka")).toString());
                return QStringLiteral("Sesi #") + t.value(r, QStringLiteral("id")).toString() + QStringLiteral(" - ")
                    + ShownDate::locale().toString(buka, QStringLiteral("dd MMM HH:mm"));
            } },
        textColumn(QStringLiteral("Durasi"), QStringLiteral("durasi")),
        { QStringLiteral("Status"), [](const RowTable &t, qsizetype r) { return text(t, r, QStringLiteral("status")); },
            Qt::AlignCenter,
            [](const RowTable &t, qsizetype r) {
                return t.value(r, QStringLiteral("status")).toString() == QLatin1String("CLOSED")
                    ? QColor(0x75, 0x75, 0x75)
                    : kGreen;
            } },
        textColumn(QStringLiteral("Rekapitulasi Saldo"), QStringLiteral("saldo"), QString()),
        textColumn(QStringLiteral("Catatan"), QStringLiteral("keterangan"), QString()),
    });
    setCards(&ReportCards::sesi);
    // As on the stock page, this needs the delegate that setCards() creates. The index is reduced
    // to its row number, which showSessionDetails() looks up in the shown list.
    connect(cardDelegate(), &ReportCardDelegate::detailClicked, this,
        ScreenGuard::slot(
            this, [this](const QModelIndex &i) { showSessionDetails(i.row()); },
            QStringLiteral("Gagal memuat transaksi sesi: ")));
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("reportSesiStrip"));
    strip->setStyleSheet(QStringLiteral("#reportSesiStrip { background: #f5f5f5; border-radius: 6px; }"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(10, 6, 10, 6);
    auto *history = new QLabel(strip);
    history->setPixmap(Icons::pixmap(QStringLiteral("history"), QColor(0x61, 0x61, 0x61), 20));
    stripRow->addWidget(history);
    m_periode = new QLabel(strip);
    m_periode->setObjectName(QStringLiteral("reportSesiPeriode"));
    QFont bold = m_periode->font();
    bold.setBold(true);
    m_periode->setFont(bold);
    stripRow->addWidget(m_periode, 1);
    m_count = new QLabel(strip);
    m_count->setObjectName(QStringLiteral("reportSesiCount"));
    stripRow->addWidget(m_count);
    aboveRows()->addWidget(strip);
    // Has to stay last: the refreshes of a load end in rowsShown(), which writes to the two labels
    // of the strip built above.
    reload();
}

// The clock is read once, on the window's thread, and handed to loadSesi() with the period, so all
// sessions of one load are worked out against the same moment however long the read takes.
ReportPage::Read LaporanBukuBesarZorvo::read()
{
    return [repo = repository<BaseKasSesiRepository>(), start = startDate(), end = endDate(),
               now = QDateTime::currentDateTime(), this]() -> Apply {
        RowTable rows = loadSesi(*repo, start, end, now);
        return [this, rows = shared(std::move(rows))] { model()->setRows(std::move(*rows)); };
    };
}

ReportPage::DocumentBuild LaporanBukuBesarZorvo::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return sesiDocument(*rows, start, end);
    };
}

// The shown list is indexed directly, so the bounds are checked first; a click that arrives after
// the list has shrunk does nothing. With shown rows 4, 7, 9, position 1 leads to table row 7 and
// its id. The transactions are then queried at once on the window's thread.
void LaporanBukuBesarZorvo::showSessionDetails(int shownRow)
{
    if (shownRow < 0 || shownRow >= model()->shown().size())
        return;
    const qint64 id = integer(model()->rows().value(model()->shown()[shownRow], QStringLiteral("id")));
    const QList<QVariantMap> items = AppRegistry::current()->get<BaseKasSesiRepository>().getSessionTransactions(id);
    // The order of these names is the order in which appendRow() below fills the cells, so a
    // column added or moved here must be changed there too.
    RowTable rows(QStringList { QStringLiteral("referensi"), QStringLiteral("waktu"), QStringLiteral("jenis_kas"),
        QStringLiteral("tipe"), QStringLiteral("jumlah") });
    for (const QVariantMap &m : items) {
        const QDateTime t = IsoDate::parse(m.value(QStringLiteral("tanggal")).toString());
        // Money in and money out become one signed amount: 50000 in and 0 out gives 50000, and 0
        // in and 20000 out gives -20000. A time that cannot be parsed shows as a dash, and the row
        // is still listed.
        rows.appendRow({ m.value(QStringLiteral("referensi")),
            t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QStringLiteral("-"),
            m.value(QStringLiteral("jenis_kas")), m.value(QStringLiteral("tipe")),
            real(m.value(QStringLiteral("masuk"))) - real(m.value(QStringLiteral("keluar"))) });
    }
    auto *sheet = new ReportSheet(QStringLiteral("reportSesiDetail"), QStringLiteral("Daftar Transaksi Sesi"), this);
    sheet->setHeightShare(0.7, 0.5, 0.95);
    sheet->setTrailingText(QString::number(rows.rowCount()) + QStringLiteral(" Item"));
    if (rows.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada transaksi di sesi ini"), sheet);
        none->setObjectName(QStringLiteral("reportSesiDetailEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #757575;"));
        sheet->content()->addWidget(none, 1);
    } else {
        // Only two of the five fields are columns. The card function is handed the whole table and
        // the row, so the time, kind and type stay within its reach without columns of their own.
        auto *m = new ReportRowsModel(
            {
                textColumn(QStringLiteral("Referensi"), QStringLiteral("referensi"), QStringLiteral("Transaksi")),
                { QStringLiteral("Jumlah"),
                    [](const RowTable &t, qsizetype r) { return money(real(t.value(r, QStringLiteral("jumlah")))); },
                    kRight },
            },
            sheet);
        m->setCard(&ReportCards::sesiMovement);
        m->setRows(rows);
        auto *view = new QListView(sheet);
        view->setObjectName(QStringLiteral("reportSesiDetailList"));
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setModel(m);
        view->setItemDelegate(new ReportCardDelegate(view));
        sheet->content()->addWidget(view, 1);
    }
    sheet->show();
}

// The base can refresh before the constructor has built the strip, and then there are no labels to
// fill yet. The count goes by whether rows are on screen and not by the model alone: with 8
// sessions in the model and shown false it reads "0 Sesi".
void LaporanBukuBesarZorvo::rowsShown(bool shown)
{
    if (!m_periode)
        return;
    m_periode->setText(QStringLiteral("Periode: ") + startDate().toString(QStringLiteral("dd/MM/yy"))
        + QStringLiteral(" - ") + endDate().toString(QStringLiteral("dd/MM/yy")));
    m_count->setText(QString::number(shown ? model()->rowCount() : 0) + QStringLiteral(" Sesi"));
}
