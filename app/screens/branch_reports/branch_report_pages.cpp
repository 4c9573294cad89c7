/*
 * Builds six branch reports on BranchReportPage: debts, profit, stock movements, turnover, best
 * sellers and stock balance. Each constructor sets up columns, extra tables and filters and ends
 * with loadWhenShown(). For a load, reader() copies the choices on screen, runs the query on the
 * worker thread and returns an Apply that fills the table model on the window's thread. Summaries
 * and documents use the result that Apply left behind, in m_data or in the model's rows, and do
 * not query the copy again.
 */
#include "branch_report_pages.h"

#include "database/database.h"
#include "database/db_error.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using Column = ReportRowsModel::Column;
using namespace BranchReportData;

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kBranchGreen(0x2e, 0x7d, 0x32);
const QColor kBranchRed(0xc6, 0x28, 0x28);

QString cellText(const RowTable &t, qsizetype r, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    return ReportData::text(t, r, key, fallback);
}

// The key and fallback are captured by value because the column outlives this call. The table is
// passed in for each cell, so a column holds no rows and keeps working when the model gets new
// ones.
Column textColumn(const QString &header, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    return { header, [key, fallback](const RowTable &t, qsizetype r) { return cellText(t, r, key, fallback); } };
}

Column moneyColumn(const QString &header, const QString &key)
{
    return { header, [key](const RowTable &t, qsizetype r) { return rupiah(safeDouble(t.value(r, key))); }, kRight };
}

// An amount as the debt report writes it: the stored number after "Rp ".
Column plainMoneyColumn(const QString &header, const QString &key)
{
    return { header,
        [key](const RowTable &t, qsizetype r) {
            // An amount without a number comes back as empty text and is written as "Rp 0", so the
            // cell never shows a bare "Rp ".
            const QString n = plainNumber(t.value(r, key));
            return QString(QStringLiteral("Rp ") + (n.isEmpty() ? QStringLiteral("0") : n));
        },
        kRight };
}

std::function<QColor(const RowTable &, qsizetype)> signColor(const QString &key)
{
    // Zero counts as positive here: a profit of 0 is green, and only amounts below 0 are red.
    return
        [key](const RowTable &t, qsizetype r) { return safeDouble(t.value(r, key)) >= 0 ? kBranchGreen : kBranchRed; };
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The view does not take ownership of the model, so the caller must give the model a parent that
// lives at least as long as the view.
QTableView *extraTable(const QString &name, ReportRowsModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(28);
    view->setMinimumHeight(160);
    return view;
}

QPushButton *barButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon, Qt::white, 22), QString(), parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFlat(true);
    return b;
}

ReportPage::Options dated(
    const QDate &first, const QDate &last, const QString &empty, const QString &summary = QStringLiteral("Ringkasan"))
{
    ReportPage::Options o;
    o.period = ReportPage::Period::Range;
    o.firstDate = first;
    o.lastDate = last;
    o.emptyText = empty;
    o.summaryTitle = summary;
    return o;
}

// The choices of a filter, read from the copy with the first load; none when
// the copy lacks their table or cannot give them.
template<typename Read> auto filterChoices(Database &db, const QString &table, const QString &logPrefix, Read read)
{
    using Choices = decltype(read(db));
    // Only a DbError is turned into an empty list of choices. Any other exception leaves the
    // reader and makes the whole load fail in readCopy().
    try {
        requireTables(db, { table });
        return read(db);
    } catch (const DbError &e) {
        qWarning().noquote() << logPrefix + e.message();
        return Choices();
    }
}

const QString kPenjualan = QStringLiteral("penjualan");
const QString kDetail = QStringLiteral("penjualan_detail");
const QString kProduk = QStringLiteral("produk");

} // namespace

// ---- Debts ----

LaporanKasbonCabangPage::LaporanKasbonCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Laporan Kasbon Cabang"), QStringLiteral("LaporanKasbonCabangPage"),
        dated(QDate(2023, 1, 1), QDate(2035, 1, 1), QStringLiteral("Tidak ada hutang/kasbon di cabang ini."),
            QStringLiteral("Ringkasan Kasbon")),
        cabang, { kPenjualan }, QStringLiteral("Error loading kasbon cabang data: "), parent)
{
    setColumns({
        { QStringLiteral("Konsumen"), [](const RowTable &t, qsizetype r) { return kasbonNama(t, r); } },
        textColumn(QStringLiteral("HP"), QStringLiteral("no_hp")),
        plainMoneyColumn(QStringLiteral("Total"), QStringLiteral("total_hutang")),
        plainMoneyColumn(QStringLiteral("Sisa"), QStringLiteral("sisa_hutang")),
    });
    // The page owns this second model. It is filled in the same Apply as the main table, so the
    // recap and the transactions below it come from one read.
    m_detail = new ReportRowsModel(
        {
            textColumn(QStringLiteral("Faktur"), QStringLiteral("no_faktur")),
            textColumn(QStringLiteral("Tanggal"), QStringLiteral("tanggal"), QString()),
            { QStringLiteral("Konsumen"),
                [](const RowTable &t, qsizetype r) -> QString {
                    return kasbonNama(t, r) + QStringLiteral(" (") + cellText(t, r, QStringLiteral("no_hp")) + u')';
                } },
            plainMoneyColumn(QStringLiteral("Nilai Kasbon"), QStringLiteral("total")),
            plainMoneyColumn(QStringLiteral("Lunas"), QStringLiteral("bayar")),
            plainMoneyColumn(QStringLiteral("Masih Terutang"), QStringLiteral("sisa")),
        },
        this);
    belowRows()->addWidget(boldLabel(QStringLiteral("Detail Transaksi Kasbon"), this));
    m_detailView = extraTable(QStringLiteral("kasbonDetailTable"), m_detail, this);
    belowRows()->addWidget(m_detailView, 1);
    loadWhenShown();
}

BranchReportPage::Reader LaporanKasbonCabangPage::reader()
{
    return [this, start = startDate(), end = endDate()](Database &db) -> Apply {
        // loadKasbon() runs while the capture is being made, on the worker. The body runs later on
        // the window's thread and moves the result out, which needs mutable and makes this Apply
        // good for one run only.
        return [this, k = loadKasbon(db, start, end)]() mutable {
            // m_data is stored first because both tables are filled from it, and summary() and
            // documentBuild() read it afterwards.
            m_data = std::move(k);
            model()->setRows(m_data.rekap);
            m_detail->setRows(m_data.detail);
            m_detailView->resizeColumnsToContents();
        };
    };
}

QStringList LaporanKasbonCabangPage::summary() const
{
    // The cast to qint64 writes every digit. QString::number() on a double keeps six significant
    // digits, so 12500000 would come out as 1.25e+07.
    return { QStringLiteral("Total Hutang : Rp ")
            + QString::number(qint64(ReportData::wholeRupiah(m_data.totalHutang))),
        QStringLiteral("Sisa Hutang  : Rp ") + QString::number(qint64(ReportData::wholeRupiah(m_data.sisaHutang))) };
}

ReportPage::DocumentBuild LaporanKasbonCabangPage::documentBuild() const
{
    // Everything is captured by value, so the builder does not touch the page when it runs, and a
    // load finishing in between does not change the document it makes.
    return [start = startDate(), end = endDate(), branch = cabang(), data = m_data] {
        return kasbonDocument(data, branch, start, end);
    };
}

// ---- Profit ----

LaporanKeuntunganCabangPage::LaporanKeuntunganCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Keuntungan Cabang"), QStringLiteral("LaporanKeuntunganCabangPage"),
        dated(QDate(2023, 1, 1), QDate(2030, 1, 1), QStringLiteral("Tidak ada data penjualan menguntungkan")), cabang,
        { kPenjualan, kDetail, kProduk }, QStringLiteral("Error loading profit report cabang: "), parent)
{
    setColumns({
        textColumn(QStringLiteral("No Faktur"), QStringLiteral("no_faktur")),
        textColumn(QStringLiteral("Pelanggan"), QStringLiteral("nama_pelanggan"), QStringLiteral("Guest")),
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama_produk")),
        { QStringLiteral("Qty"),
            [](const RowTable &t, qsizetype r) {
                return ReportData::qty(safeDouble(t.value(r, QStringLiteral("qty"))));
            },
            kRight },
        moneyColumn(QStringLiteral("Omset"), QStringLiteral("subtotal_jual")),
        { QStringLiteral("Profit"),
            [](const RowTable &t, qsizetype r) { return rupiah(safeDouble(t.value(r, QStringLiteral("profit")))); },
            kRight, signColor(QStringLiteral("profit")) },
        { QStringLiteral("Margin"),
            [](const RowTable &t, qsizetype r) {
                // The margin is worked out per row from the profit and the sales amount, in that
                // argument order; it is not a column of the loaded table.
                return percent(margin(safeDouble(t.value(r, QStringLiteral("profit"))),
                    safeDouble(t.value(r, QStringLiteral("subtotal_jual")))));
            },
            kRight },
    });
    m_faktur = new ReportRowsModel(
        {
            textColumn(QStringLiteral("No Faktur"), QStringLiteral("no_faktur")),
            textColumn(QStringLiteral("Pelanggan"), QStringLiteral("pelanggan")),
            { QStringLiteral("Tanggal"),
                [](const RowTable &t, qsizetype r) {
                    return ReportData::dateTime(t.value(r, QStringLiteral("tanggal")));
                } },
            moneyColumn(QStringLiteral("Total Faktur"), QStringLiteral("total")),
            { QStringLiteral("Total Keuntungan"),
                [](const RowTable &t, qsizetype r) { return rupiah(safeDouble(t.value(r, QStringLiteral("profit")))); },
                kRight, signColor(QStringLiteral("profit")) },
        },
        this);
    belowRows()->addWidget(boldLabel(QStringLiteral("Keuntungan per Faktur"), this));
    m_fakturView = extraTable(QStringLiteral("keuntunganFakturTable"), m_faktur, this);
    belowRows()->addWidget(m_fakturView, 1);
    loadWhenShown();
}

BranchReportPage::Reader LaporanKeuntunganCabangPage::reader()
{
    return [this, start = startDate(), end = endDate()](Database &db) -> Apply {
        // The query runs in the capture on the worker, and show() touches the widgets later on the
        // window's thread.
        return [this, k = loadKeuntungan(db, start, end)]() mutable { show(std::move(k)); };
    };
}

// Fills both tables from one result. The sales lines keep their loaded order in the model, and a
// separate list of row indexes decides the order in which they are displayed; the invoice table is
// built here from the totals of each invoice.
void LaporanKeuntunganCabangPage::show(Keuntungan k)
{
    m_data = std::move(k);
    model()->setRows(m_data.lines);
    // Lines of one invoice together, invoices in the order they first appear.
    QList<qsizetype> shown;
    // appendRow() takes its values by position, so both loops below must follow this column order.
    // The names must also match the keys used by the columns of m_faktur.
    RowTable perFaktur({ QStringLiteral("no_faktur"), QStringLiteral("pelanggan"), QStringLiteral("tanggal"),
        QStringLiteral("total"), QStringLiteral("profit") });
    // f.items holds row indexes into m_data.lines. If rows 0 and 2 belong to the first invoice and
    // row 1 to the second, shown becomes 0, 2, 1.
    for (const Faktur &f : m_data.faktur) {
        shown << f.items;
        perFaktur.appendRow({ f.noFaktur, f.pelanggan, f.tanggal, f.total, f.profit });
    }
    // Deductions become extra rows at the end of the invoice table, with the label in the invoice
    // column, no customer and a null date. They are not added to the sales lines above.
    for (const ReportData::DeductionLine &l : ReportData::deductionLines(m_data.deductions))
        perFaktur.appendRow({ l.label, QString(), QVariant(), l.omset, l.profit });
    // The indexes refer to the rows set above, so this has to come after setRows().
    model()->setShown(shown);
    m_faktur->setRows(perFaktur);
    m_fakturView->resizeColumnsToContents();
}

QStringList LaporanKeuntunganCabangPage::summary() const
{
    // Gets the same deductions that show() lists under the invoices, so the totals and the table
    // rest on the same figures.
    return ReportData::profitSummary(m_data.omset, m_data.profit, m_data.deductions);
}

ReportPage::DocumentBuild LaporanKeuntunganCabangPage::documentBuild() const
{
    return [start = startDate(), end = endDate(), branch = cabang(), data = m_data] {
        return keuntunganDocument(data, branch, start, end);
    };
}

// ---- Stock movements ----

LaporanMutasiStokCabangPage::LaporanMutasiStokCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Mutasi Stok Cabang"), QStringLiteral("LaporanMutasiStokCabangPage"),
        dated(QDate(2023, 1, 1), QDate(2030, 1, 1), QStringLiteral("Tidak ada data mutasi stok di periode ini")),
        cabang, { QStringLiteral("inventory"), kProduk, QStringLiteral("satuan_produk") },
        QStringLiteral("Error loading inventory movement: "), parent)
{
    // Only the exact text "IN" counts as incoming. Any other value, an empty one included, is
    // treated as outgoing and shown in red.
    const auto isIn = [](const RowTable &t, qsizetype r) {
        return t.value(r, QStringLiteral("jenis")).toString() == QLatin1String("IN");
    };
    setColumns({
        { QStringLiteral("Waktu"), [](const RowTable &t, qsizetype r) { return mutasiTime(t, r); } },
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama_produk")),
        { QStringLiteral("Jenis"),
            [](const RowTable &t, qsizetype r) { return cellText(t, r, QStringLiteral("jenis")); }, Qt::AlignCenter,
            [isIn](const RowTable &t, qsizetype r) { return isIn(t, r) ? kBranchGreen : kBranchRed; } },
        { QStringLiteral("Qty"),
            [isIn](const RowTable &t, qsizetype r) -> QString {
                // Only the plus sign is added here. A row that is not "IN" gets no sign of its own
                // and shows its quantity just as ReportData::qty() writes it. A missing unit name
                // becomes PCS.
                return (isIn(t, r) ? QStringLiteral("+") : QString())
                    + ReportData::qty(safeDouble(t.value(r, QStringLiteral("qty")))) + u' '
                    + cellText(t, r, QStringLiteral("satuan_nama"), QStringLiteral("PCS"));
            },
            kRight },
        moneyColumn(QStringLiteral("Harga Modal"), QStringLiteral("harga_modal")),
        { QStringLiteral("Keterangan"),
            [](const RowTable &t, qsizetype r) {
                const QVariant v = t.value(r, QStringLiteral("keterangan"));
                // Null and empty differ: a null note leaves the cell blank, while an empty but
                // non-null one still shows the "Ket: " prefix.
                return v.isNull() ? QString() : QString(QStringLiteral("Ket: ") + v.toString());
            } },
    });
    filterArea()->addWidget(boldLabel(QStringLiteral("Filter Jenis"), this));
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    // The first text is the button's label, the second the value handed to the query. An empty
    // value stands for no choice of kind.
    const QList<std::pair<QString, QString>> kinds { { QStringLiteral("Semua"), QString() },
        { QStringLiteral("Stok IN"), QStringLiteral("IN") }, { QStringLiteral("Stok OUT"), QStringLiteral("OUT") } };
    for (const auto &[label, value] : kinds) {
        auto *b = new QPushButton(label, this);
        // The "Semua" button has an empty value, so it gets the suffix SEMUA; otherwise its object
        // name would end at the underscore.
        b->setObjectName(QStringLiteral("reportJenis_") + (value.isEmpty() ? QStringLiteral("SEMUA") : value));
        b->setCheckable(true);
        // The button with the empty value starts checked, so the first load is shown as
        // unfiltered.
        b->setChecked(value.isEmpty());
        group->addButton(b);
        row->addWidget(b, 1);
        // A choice takes effect at the next "Tampilkan Laporan".
        connect(b, &QPushButton::clicked, this, [this, value = value] { m_jenis = value; });
    }
    group->setExclusive(true);
    filterArea()->addLayout(row);
    loadWhenShown();
}

BranchReportPage::Reader LaporanMutasiStokCabangPage::reader()
{
    // m_jenis is copied here, on the window's thread. A button clicked while the load runs changes
    // the member but not the query already under way.
    return [this, start = startDate(), end = endDate(), jenis = m_jenis](Database &db) -> Apply {
        return [this, rows = loadMutasi(db, start, end, jenis)] { model()->setRows(rows); };
    };
}

ReportPage::DocumentBuild LaporanMutasiStokCabangPage::documentBuild() const
{
    // The builder holds on to the model's shared rows instead of copying the table, and takes the
    // dates and the branch by value.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate(), branch = cabang()] {
        return mutasiDocument(*rows, branch, start, end);
    };
}

// ---- Turnover ----

LaporanOmzetCabangPage::LaporanOmzetCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Laporan Omzet"), QStringLiteral("LaporanOmzetCabangPage"),
        dated(QDate(2023, 1, 1), QDate(2030, 1, 1), QStringLiteral("Tidak ada penjualan di periode ini.")), cabang,
        { kPenjualan }, QStringLiteral("Gagal load data omzet cabang: "), parent)
{
    // The title label is switched to rich text to carry a second, smaller line. The branch name
    // must therefore be escaped: a name with an ampersand or an angle bracket would otherwise be
    // read as markup.
    if (auto *title = findChild<QLabel *>(QStringLiteral("reportTitle"))) {
        title->setTextFormat(Qt::RichText);
        title->setText(QStringLiteral("Laporan Omzet<br><span style=\"font-size:small; font-weight:normal;\">Cabang ")
            + branchName(cabang).toHtmlEscaped() + QStringLiteral("</span>"));
    }
    setColumns({
        textColumn(QStringLiteral("Tanggal"), QStringLiteral("tanggal")),
        { QStringLiteral("Transaksi"),
            [](const RowTable &t, qsizetype r) {
                return QString::number(safeInt(t.value(r, QStringLiteral("jumlah_transaksi"))));
            },
            kRight },
        { QStringLiteral("Omzet"),
            [](const RowTable &t, qsizetype r) {
                // The QString wrapper gives the lambda a plain QString as its return type, even in
                // a build where joining strings with + yields a builder object.
                return QString(
                    QStringLiteral("Rp ") + decimals2(safeDouble(t.value(r, QStringLiteral("total_omzet")))));
            },
            kRight },
    });
    filterArea()->addWidget(boldLabel(QStringLiteral("Filter Jenis Kas"), this));
    m_kasButton = new QPushButton(this);
    m_kasButton->setObjectName(QStringLiteral("reportKasFilter"));
    m_kasButton->setMinimumHeight(34);
    // The menu starts empty. Its entries come from the copy and are added by addKas() when the
    // first load is applied.
    m_kasButton->setMenu(new QMenu(m_kasButton));
    m_kasButton->menu()->setObjectName(QStringLiteral("reportKasMenu"));
    filterArea()->addWidget(m_kasButton);
    // Writes the button's first label, so it needs m_kasButton to exist. With nothing ticked that
    // label is "Semua Kas".
    showKas();
    loadWhenShown();
}

// Keeps the names in m_allKas, which also tells reader() that the list has been read. An empty
// list leaves that mark unset, so a copy that gave no names is asked again at the next load.
void LaporanOmzetCabangPage::addKas(const QStringList &names)
{
    m_allKas = names;
    for (const QString &nama : m_allKas) {
        QAction *a = m_kasButton->menu()->addAction(nama);
        a->setObjectName(QStringLiteral("reportKas_") + nama);
        a->setCheckable(true);
        // nama is captured by value because the loop variable is gone when the entry is ticked.
        // Ticking changes only m_kas and the label; the rows stay as they are until the next load.
        connect(a, &QAction::toggled, this, ScreenGuard::slot(this, [this, nama](bool on) { setKasChosen(nama, on); }));
    }
}

void LaporanOmzetCabangPage::setKasChosen(const QString &nama, bool chosen)
{
    // Removing the name before adding it keeps it in the list at most once and puts a new choice
    // last. Ticking A, then B, then unticking and ticking A again gives "B, A" on the button.
    m_kas.removeAll(nama);
    if (chosen)
        m_kas << nama;
    showKas();
}

void LaporanOmzetCabangPage::showKas()
{
    m_kasButton->setText(m_kas.isEmpty() ? QStringLiteral("Semua Kas") : m_kas.join(QStringLiteral(", ")));
}

BranchReportPage::Reader LaporanOmzetCabangPage::reader()
{
    // The cash types for the filter come with the first load.
    const bool kasRead = !m_allKas.isEmpty();
    // The ticked names are copied on the window's thread, so the worker never reads m_kas while
    // the user changes it. kasRead is also fixed at this moment.
    return [this, start = startDate(), end = endDate(), kas = m_kas, kasRead](Database &db) -> Apply {
        // "Semua Kas" only when they cannot be read; the report's rows still load.
        const QStringList names = kasRead
            ? QStringList()
            : filterChoices(db, QStringLiteral("jenis_kas"), QStringLiteral("Init DB Error: "), loadKasNames);
        return [this, o = loadOmzet(db, start, end, kas), names, kasRead]() mutable {
            // kasRead dates from the start of the load, so m_allKas is looked at again before
            // filling the menu; adding the names twice would list each one twice. If this load is
            // overtaken and dropped, its names go with it, but the newer load started with
            // m_allKas empty too and reads them itself.
            if (!kasRead && m_allKas.isEmpty())
                addKas(names);
            m_data = std::move(o);
            model()->setRows(m_data.days);
        };
    };
}

QStringList LaporanOmzetCabangPage::summary() const
{
    // Both totals come with the loaded result; they are not added up from the day rows in the
    // table.
    return { QStringLiteral("Total Transaksi : ") + QString::number(m_data.transaksi),
        QStringLiteral("Total Omzet       : Rp ") + decimals2(m_data.omzet) };
}

ReportPage::DocumentBuild LaporanOmzetCabangPage::documentBuild() const
{
    return [start = startDate(), end = endDate(), branch = cabang(), data = m_data] {
        return omzetDocument(data, branch, start, end);
    };
}

// ---- Best sellers ----

LaporanProdukTerlarisCabangPage::LaporanProdukTerlarisCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Produk Terlaris Cabang"), QStringLiteral("LaporanProdukTerlarisCabangPage"),
        dated(QDate(2020, 1, 1), QDate(2030, 1, 1), QStringLiteral("Tidak ada produk terlaris di periode ini.")),
        cabang, { kPenjualan, kDetail, kProduk, QStringLiteral("retur"), QStringLiteral("retur_detail") },
        QStringLiteral("Gagal meload produk terlaris cabang: "), parent)
{
    setColumns({
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama_produk")),
        { QStringLiteral("Terjual"), [](const RowTable &t, qsizetype r) { return ReportData::terlarisQty(t, r); },
            kRight },
        { QStringLiteral("Omzet"),
            [](const RowTable &t, qsizetype r) { return rupiahTight(safeDouble(t.value(r, QStringLiteral("omzet")))); },
            kRight },
    });
    filterArea()->addWidget(boldLabel(QStringLiteral("Filter Kategori"), this));
    m_kategori = new QComboBox(this);
    m_kategori->setObjectName(QStringLiteral("reportKategori"));
    // This entry is added without data, so its currentData() is an invalid QVariant. reader()
    // relies on that to tell "no category" from a category's id.
    m_kategori->addItem(QStringLiteral("Semua Kategori"));
    filterArea()->addWidget(m_kategori);
    loadWhenShown();
}

void LaporanProdukTerlarisCabangPage::addKategori(const RowTable &rows)
{
    // Set even when rows is empty. Unlike the cash types of the turnover page, the categories are
    // thus not read again after the first applied load, whether or not any were found.
    m_kategoriRead = true;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        m_kategori->addItem(rows.value(r, QStringLiteral("nama")).toString(), rows.value(r, QStringLiteral("id")));
}

BranchReportPage::Reader LaporanProdukTerlarisCabangPage::reader()
{
    const QVariant id = m_kategori->currentData();
    // An entry with data passes its id on, so a category with id 7 gives 7. The first entry has
    // none and gives nullopt, which means no category was chosen.
    const std::optional<qint64> kategori = id.isValid() ? std::optional<qint64>(safeInt(id)) : std::nullopt;
    // The categories for the filter come with the first load.
    const bool kategoriRead = m_kategoriRead;
    // The combo box may not be touched on the worker, so its choice and the flag are taken
    // beforehand and captured by value.
    return [this, start = startDate(), end = endDate(), kategori, kategoriRead](Database &db) -> Apply {
        // Only "Semua Kategori" when they cannot be read; the report's rows still load.
        const RowTable kategoriRows = kategoriRead ? RowTable()
                                                   : filterChoices(db, QStringLiteral("kategori_produk"),
                                                       QStringLiteral("Gagal meload kategori cabang: "), loadKategori);
        return [this, rows = loadTerlaris(db, start, end, kategori), kategoriRows, kategoriRead] {
            // The flag is checked again because it may have changed since the load began; a second
            // call would repeat every category in the combo box.
            if (!kategoriRead && !m_kategoriRead)
                addKategori(kategoriRows);
            model()->setRows(rows);
        };
    };
}

ReportPage::DocumentBuild LaporanProdukTerlarisCabangPage::documentBuild() const
{
    // This page keeps no result of its own: the document is made from the rows the model holds,
    // shared and not copied.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate(), branch = cabang()] {
        return terlarisDocument(*rows, branch, start, end);
    };
}

// ---- Stock balance ----

LaporanStokCabangPage::LaporanStokCabangPage(const QVariantMap &cabang, QWidget *parent)
    : BranchReportPage(QStringLiteral("Stok Cabang"), QStringLiteral("LaporanStokCabangPage"),
        ReportPage::Options { Period::None, {}, {}, false, QStringLiteral("Tidak ada produk aktif di cabang ini") },
        cabang, { kProduk, QStringLiteral("satuan_produk"), QStringLiteral("produk_imei") },
        QStringLiteral("Error loading stock balance: "), parent)
{
    setColumns({
        textColumn(QStringLiteral("Produk"), QStringLiteral("nama")),
        textColumn(QStringLiteral("Barcode"), QStringLiteral("barcode"), QString()),
        moneyColumn(QStringLiteral("Harga Modal"), QStringLiteral("harga_modal")),
        { QStringLiteral("Stok"),
            [](const RowTable &t, qsizetype r) -> QString {
                return stokQty(t, r) + u' ' + cellText(t, r, QStringLiteral("satuan_nama"), QStringLiteral("PCS"));
            },
            kRight,
            [](const RowTable &t, qsizetype r) {
                // Here zero is red, unlike signColor(), where it is green: a product with a stock
                // of 0 is marked like one below 0.
                return safeDouble(t.value(r, QStringLiteral("current_stock"))) > 0 ? kBranchGreen : kBranchRed;
            } },
        { QStringLiteral("Nilai Stok"), [](const RowTable &t, qsizetype r) { return rupiah(stokValue(t, r)); }, kRight,
            [](const RowTable &, qsizetype) { return kBranchGreen; } },
        textColumn(QStringLiteral("SN"), QStringLiteral("sn_list"), QString()),
    });
    auto *refresh
        = barButton(QStringLiteral("refresh"), QStringLiteral("Muat Ulang"), QStringLiteral("reportRefresh"), this);
    connect(refresh, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { reload(); }));
    titleActions()->addWidget(refresh);
    // The table belongs to the report frame and is found by its object name. The lines below use
    // m_view without a check, so the frame must have created it under exactly this name.
    m_view = findChild<QTableView *>(QStringLiteral("reportTable"));
    m_view->setToolTip(QStringLiteral("Klik dua kali produk ber-IMEI untuk Lihat Daftar IMEI"));
    // The row passed on is the one seen in the view, not an index into the loaded rows;
    // showImeiList() translates it.
    connect(m_view, &QTableView::doubleClicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &i) { showImeiList(i.row()); }));
    // The serial numbers of the chosen product, for those sold by serial number.
    m_imei = barButton(
        QStringLiteral("qr_code"), QStringLiteral("Lihat Daftar IMEI"), QStringLiteral("stokImeiButton"), this);
    // No row is current yet. updateImeiButton() turns the button on when a product with serial
    // numbers becomes the current row.
    m_imei->setEnabled(false);
    connect(m_imei, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this] { showImeiList(m_view->currentIndex().row()); }));
    // The selection model is created along with the view's model, and setModel() would replace it.
    // This connection therefore holds only as long as the view keeps the model it has now.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateImeiButton(); });
    // Position 0 puts this button ahead of the refresh button, although that one was added first.
    titleActions()->insertWidget(0, m_imei);
    loadWhenShown();
}

BranchReportPage::Reader LaporanStokCabangPage::reader()
{
    // The stock balance has no period, so no dates are captured and the date check in startLoad()
    // does not apply.
    return [this](Database &db) -> Apply {
        return [this, rows = loadStok(db)] {
            model()->setRows(rows);
            // New rows can drop the current row without currentRowChanged being emitted, as
            // happens when a model is reset, so the button is brought up to date by hand.
            updateImeiButton();
        };
    };
}

void LaporanStokCabangPage::updateImeiButton()
{
    // The row is -1 when nothing is current, which the range check catches. shown() maps view rows
    // to loaded rows: if it holds 4, 1, the first row of the view reads loaded row 4.
    const int shown = m_view->currentIndex().row();
    const bool serial = shown >= 0 && shown < model()->shown().size()
        && safeInt(model()->rows().value(model()->shown()[shown], QStringLiteral("use_serial_number"))) == 1;
    m_imei->setEnabled(serial);
}

QStringList LaporanStokCabangPage::summary() const
{
    // The lines are taken from the document and not worked out here, so the page and the document
    // show the same summary.
    return document().ringkasan;
}

ReportPage::DocumentBuild LaporanStokCabangPage::documentBuild() const
{
    // With no period to print, the document gets the day on which the builder is made, even if it
    // runs later.
    return [rows = model()->sharedRows(), branch = cabang(), today = QDate::currentDate()] {
        return stokDocument(*rows, branch, today);
    };
}

void LaporanStokCabangPage::showImeiList(int shownRow)
{
    // Also covers the button's path, where currentIndex().row() is -1 when no row is current.
    if (shownRow < 0 || shownRow >= model()->shown().size())
        return;
    const RowTable &rows = model()->rows();
    const qsizetype r = model()->shown()[shownRow];
    // A double click reaches any product, whatever the state of the button, so the serial number
    // flag is checked here as well.
    if (safeInt(rows.value(r, QStringLiteral("use_serial_number"))) != 1)
        return;
    // Name and id are copied out before the read starts: a reload meanwhile may replace the rows,
    // and the index r would then point to another product.
    const QString nama = cellText(rows, r, QStringLiteral("nama"));
    const qint64 id = safeInt(rows.value(r, QStringLiteral("id")));
    // Keeps the button from starting a second read while this one runs. Both outcomes below call
    // updateImeiButton() instead of simply enabling it, because the current row may have changed
    // by then.
    m_imei->setEnabled(false);
    // Goes to readCopy() directly, outside the generation count of startLoad(). A reload in the
    // meantime does not drop this answer, and only the one table it needs is checked.
    readCopy(
        { QStringLiteral("produk_imei") },
        [this, nama, id](Database &db) -> Apply {
            return [this, nama, imei = loadImei(db, id)] {
                updateImeiButton();
                showImei(nama, imei);
            };
        },
        [this](const QString &why) {
            updateImeiButton();
            // readCopy() hands over only the reason as text, so it is wrapped in a DbError again
            // for ScreenGuard. finishLoad() is not involved, so the stock table stays on the page.
            ScreenGuard::report(this, std::make_exception_ptr(DbError(why)));
        });
}

// Opens a window that does not block the page. It is deleted when closed, and everything made here
// has it as parent, so the labels, the table and its model go with it.
void LaporanStokCabangPage::showImei(const QString &nama, const RowTable &imei)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("stokImeiDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Daftar IMEI"));
    dialog->resize(480, 380);
    auto *col = new QVBoxLayout(dialog);
    auto *head = boldLabel(QStringLiteral("Daftar IMEI: ") + nama, dialog);
    head->setObjectName(QStringLiteral("stokImeiTitle"));
    col->addWidget(head);
    // A product can be flagged for serial numbers and still have none stored; a message then takes
    // the place of an empty table.
    if (imei.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Tidak ada data IMEI tersedia."), dialog);
        none->setObjectName(QStringLiteral("stokImeiEmpty"));
        none->setAlignment(Qt::AlignCenter);
        col->addWidget(none, 1);
    } else {
        // The model is a child of the dialog and not of the page; otherwise every opened list
        // would stay in memory until the page is closed.
        auto *m = new ReportRowsModel(
            {
                textColumn(QStringLiteral("IMEI"), QStringLiteral("imei")),
                { QStringLiteral("Masuk"),
                    [](const RowTable &t, qsizetype i) {
                        return ReportData::dateTime(t.value(i, QStringLiteral("created_at")));
                    } },
            },
            dialog);
        m->setRows(imei);
        auto *view = extraTable(QStringLiteral("stokImeiTable"), m, dialog);
        col->addWidget(view, 1);
    }
    auto *close = new QPushButton(QStringLiteral("Tutup"), dialog);
    close->setObjectName(QStringLiteral("stokImeiClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    col->addWidget(close);
    dialog->show();
}
