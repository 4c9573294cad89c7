/*
 * Shows the finance reports as pages on top of ReportPage: receivables, expenses, customer
 * frequency, busy hours, profit and consignment. A constructor sets the columns and extra widgets
 * and ends with loadWhenShown. read() takes the chosen period and returns a job; the job runs the
 * queries and returns a second step that puts the rows into the models. summary(), rowsShown() and
 * documentBuild() then work from what that step stored, so it has to run before them. The profit
 * and consignment pages also keep the raw rows and a grouped report beside the model.
 */
#include "finance_report_pages.h"

#include "repositories/base/base_konsinyasi_repository.h"
#include "repositories/base/base_laporan_repository.h"
#include "services/app_registry.h"
#include "widgets/live_theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

using Column = ReportRowsModel::Column;
using namespace ReportData;

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kFinanceGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kOrange(0xef, 0x6c, 0x00);

Column financeTextColumn(const QString &header, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    // Key and fallback are captured by value, because the column lives on in the model long after
    // this call.
    return { header, [key, fallback](const RowTable &t, qsizetype r) { return text(t, r, key, fallback); } };
}

// "Rp " and the amount in whole rupiah, grouped.
Column plainMoneyColumn(const QString &header, const QString &key)
{
    return { header,
        [key](
            const RowTable &t, qsizetype r) -> QString { return QStringLiteral("Rp ") + plain(real(t.value(r, key))); },
        kRight };
}

Column wholeMoneyColumn(const QString &header, const QString &key)
{
    // Differs from plainMoneyColumn in the formatter alone. The frequency page uses it for its
    // totals and averages.
    return { header,
        [key](
            const RowTable &t, qsizetype r) -> QString { return QStringLiteral("Rp ") + whole(real(t.value(r, key))); },
        kRight };
}

Column countColumn(const QString &header, const QString &key)
{
    return { header, [key](const RowTable &t, qsizetype r) { return QString::number(integer(t.value(r, key))); },
        kRight };
}

QLabel *sectionHeading(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    // Relative to the inherited font, so the heading follows the application's setting: 10 pt
    // becomes 11 pt.
    f.setPointSizeF(f.pointSizeF() * 1.1);
    l->setFont(f);
    return l;
}

bool isFaktur(const RowTable &t, qsizetype r)
{
    // The grouped tables mix several sorts of row, told apart by "kind". A row that is neither
    // "faktur" nor "potongan" is treated as a product line of an invoice.
    return t.value(r, QStringLiteral("kind")).toString() == QLatin1String("faktur");
}

// A line of its own below the invoices (an invoice discount, the returns),
// with the invoice rows' totals.
bool ownLine(const RowTable &t, qsizetype r)
{
    return isFaktur(t, r) || t.value(r, QStringLiteral("kind")).toString() == QLatin1String("potongan");
}

void styleSummary(ReportPage *page, const QString &style)
{
    // Finds the summary label by its object name, so this has to match the name used in
    // ReportPage; when no such label exists nothing is styled.
    if (auto *l = page->findChild<QLabel *>(QStringLiteral("reportSummary")))
        l->setStyleSheet(style);
}

QString signStyle(double value)
{
    // Zero and gains return an empty style, which also removes the red left by an earlier period
    // with a loss.
    return value < 0 ? QStringLiteral("color: #c62828; font-weight: bold;") : QString();
}

} // namespace

// ---- Receivables ----

LaporanHutangPage::LaporanHutangPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Hutang Konsumen"), QStringLiteral("LaporanHutangPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2035, 1, 1), true, QStringLiteral("Tidak ada data hutang") },
        parent)
{
    setColumns({
        financeTextColumn(QStringLiteral("Nama"), QStringLiteral("nama"), QStringLiteral("Tanpa Nama")),
        financeTextColumn(QStringLiteral("HP"), QStringLiteral("no_hp")),
        plainMoneyColumn(QStringLiteral("Total Hutang"), QStringLiteral("total_hutang")),
        plainMoneyColumn(QStringLiteral("Dibayar"), QStringLiteral("total_dibayar")),
        plainMoneyColumn(QStringLiteral("Sisa Hutang"), QStringLiteral("sisa_hutang")),
    });
    m_recapHeading
        = sectionHeading(QStringLiteral("Rekap Hutang per Konsumen"), QStringLiteral("hutangRekapHeading"), this);
    aboveRows()->addWidget(m_recapHeading);

    m_invoiceHeading
        = sectionHeading(QStringLiteral("Detail Transaksi Hutang"), QStringLiteral("hutangDetailHeading"), this);
    belowRows()->addWidget(m_invoiceHeading);
    // The page shows two tables: the recap per customer sits in the base class's model, the single
    // invoices in this second one, which the page fills and clears itself.
    m_invoices = new ReportRowsModel(
        {
            { QStringLiteral("Faktur"),
                [](const RowTable &t, qsizetype r) -> QString {
                    return QStringLiteral("Faktur: ") + text(t, r, QStringLiteral("no_faktur"));
                } },
            { QStringLiteral("Tanggal"),
                [](const RowTable &t, qsizetype r) { return dateTime(t.value(r, QStringLiteral("tanggal"))); } },
            { QStringLiteral("Konsumen"),
                [](const RowTable &t, qsizetype r) -> QString {
                    return text(t, r, QStringLiteral("nama"), QStringLiteral("Tanpa Nama")) + QStringLiteral(" (")
                        + text(t, r, QStringLiteral("no_hp")) + u')';
                } },
            plainMoneyColumn(QStringLiteral("Total"), QStringLiteral("total")),
            plainMoneyColumn(QStringLiteral("Dibayar"), QStringLiteral("bayar")),
            plainMoneyColumn(QStringLiteral("Sisa"), QStringLiteral("sisa")),
        },
        this);
    m_invoiceView = new QTableView(this);
    m_invoiceView->setObjectName(QStringLiteral("hutangDetailTable"));
    m_invoiceView->setModel(m_invoices);
    m_invoiceView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_invoiceView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_invoiceView->setAlternatingRowColors(true);
    m_invoiceView->horizontalHeader()->setStretchLastSection(true);
    m_invoiceView->verticalHeader()->setDefaultSectionSize(28);
    belowRows()->addWidget(m_invoiceView, 1);
    // Must stay last: read() and rowsShown() use the headings, the invoice model and its view, so
    // these have to exist before a load can start.
    loadWhenShown();
}

ReportPage::Read LaporanHutangPage::read()
{
    // Emptied before the load starts, so invoices of the previous period do not stay behind if the
    // queries fail.
    m_invoices->clear();
    return
        [repo = repository<BaseLaporanRepository>(), start = day(startDate()), end = day(endDate()), this]() -> Apply {
            RowTable rekap = repo->getRekapHutang(start, end);
            // Both queries finish before either table is touched. If this one throws, there is no
            // second step and the recap is not paired with invoices of another period.
            RowTable detail = repo->getDetailHutang(start, end);
            return [this, rekap = shared(std::move(rekap)), detail = shared(std::move(detail))] {
                // Moves the rows out of the shared tables, so this step is good for a single run;
                // a second one would find them emptied.
                model()->setRows(std::move(*rekap));
                m_invoices->setRows(std::move(*detail));
            };
        };
}

QStringList LaporanHutangPage::summary() const
{
    // Totals come from the recap rows alone. The invoice table breaks down the same debts and must
    // not be added on top.
    return hutangSummary(hutangTotals(model()->rows()));
}

void LaporanHutangPage::rowsShown(bool shown)
{
    m_recapHeading->setVisible(shown);
    // The recap can have rows while the invoice list has none, so the invoice part needs its own
    // check. It reads the invoice model, which must therefore be filled before this call.
    const bool invoices = shown && m_invoices->rowCount() > 0;
    m_invoiceHeading->setVisible(invoices);
    m_invoiceView->setVisible(invoices);
    if (invoices)
        m_invoiceView->resizeColumnsToContents();
    styleSummary(this, QStringLiteral("font-weight: 600;"));
}

ReportPage::DocumentBuild LaporanHutangPage::documentBuild() const
{
    // The closure holds the rows and the period itself and does not refer to the page, so the
    // document can be built without it.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return hutangDocument(*rows, start, end);
    };
}

// ---- Expenses ----

LaporanBiayaPage::LaporanBiayaPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Biaya"), QStringLiteral("LaporanBiayaPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data biaya") },
        parent)
{
    setColumns({
        financeTextColumn(QStringLiteral("Tanggal"), QStringLiteral("tanggal")),
        financeTextColumn(QStringLiteral("Kategori"), QStringLiteral("kategori")),
        financeTextColumn(QStringLiteral("Deskripsi"), QStringLiteral("deskripsi"), QString()),
        plainMoneyColumn(QStringLiteral("Nominal"), QStringLiteral("nominal")),
    });
    loadWhenShown();
}

ReportPage::Read LaporanBiayaPage::read()
{
    // A single query that fills the main model and nothing else, so the shared helper does the job
    // without a closure of its own.
    return rowsOf(&BaseLaporanRepository::getLaporanBiaya, day(startDate()), day(endDate()));
}

QStringList LaporanBiayaPage::summary() const
{
    return { QStringLiteral("Total Biaya: Rp ") + whole(biayaTotal(model()->rows())) };
}

void LaporanBiayaPage::rowsShown(bool)
{
    // The flag is ignored: the expense total is red whatever its value, unlike the profit pages,
    // which choose the style by sign.
    styleSummary(this, QStringLiteral("color: #c62828; font-weight: bold;"));
}

ReportPage::DocumentBuild LaporanBiayaPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return biayaDocument(*rows, start, end);
    };
}

// ---- Customer frequency ----

LaporanFrekuensiPage::LaporanFrekuensiPage(QWidget *parent)
    : ReportPage(QStringLiteral("Frekuensi Belanja Konsumen"), QStringLiteral("LaporanFrekuensiPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2035, 1, 1), true, QString() }, parent)
{
    setColumns({
        { QStringLiteral("Nama"), [](const RowTable &t, qsizetype r) { return konsumenNama(t, r); } },
        { QStringLiteral("HP"), [](const RowTable &t, qsizetype r) { return konsumenHp(t, r); } },
        countColumn(QStringLiteral("Frekuensi"), QStringLiteral("jumlah_transaksi")),
        wholeMoneyColumn(QStringLiteral("Belanja"), QStringLiteral("total_belanja")),
        wholeMoneyColumn(QStringLiteral("Rata-rata"), QStringLiteral("rata_rata")),
    });
    loadWhenShown();
}

ReportPage::Read LaporanFrekuensiPage::read()
{
    return rowsOf(&BaseLaporanRepository::getFrekuensiBelanja, day(startDate()), day(endDate()));
}

QStringList LaporanFrekuensiPage::summary() const
{
    // Computed from the rows in the model, so the summary line and the table cover the same
    // customers.
    return frekuensiSummary(frekuensiTotals(model()->rows()));
}

ReportPage::DocumentBuild LaporanFrekuensiPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return frekuensiDocument(*rows, start, end);
    };
}

// ---- Busy hours ----

JamSibukChart::JamSibukChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jamSibukChart"));
    // The fixed vertical policy makes sizeHint() the actual height, so the chart grows with its
    // number of rows and is not squeezed by the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void JamSibukChart::setRows(const RowTable &rows)
{
    m_bars.clear();
    // One bar per row in the order of the table: the hour 9 becomes the caption "9:00", paired
    // with its number of transactions.
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        m_bars.append({ rows.value(r, QStringLiteral("jam")).toString() + QStringLiteral(":00"),
            integer(rows.value(r, QStringLiteral("jumlah_transaksi"))) });
    m_largest = jamLargest(rows);
    // The height depends on the number of bars, so the layout has to ask for the size hint again.
    // update() is needed as well, for new figures with an unchanged number of rows.
    updateGeometry();
    update();
}

int JamSibukChart::fullWidth() const
{
    // The room left for the longest bar once the hour caption, the gap and the count have theirs;
    // a widget narrower than those gets 0 instead of a negative width.
    return std::max(0, width() - kHourBox - kGap - kCountBox);
}

int JamSibukChart::barWidth(int row) const
{
    if (row < 0 || row >= m_bars.size())
        return 0;
    const double share = jamShare(m_bars[row].second, m_largest);
    // A bar loses up to 200 pixels against the full width rather than shrinking in proportion.
    // With 400 available, share 1 gives 400, share 0.5 gives 300 and share 0 still gives 200. In a
    // narrow widget the result may fall below zero, hence the lower bound: 80 available at share
    // 0.5 gives 0, not -20.
    return std::max(0, int(std::lround(fullWidth() - (1.0 - share) * 200.0)));
}

QSize JamSibukChart::sizeHint() const
{
    // 240 is the width wished for the bars. The 8 in height are 4 above the first row, where
    // paintEvent starts, and 4 below the last.
    return { kHourBox + kGap + kCountBox + 240, int(m_bars.size()) * kRowHeight + 8 };
}

void JamSibukChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read on each paint, not stored, so a changed theme colour shows with the next repaint.
    const QColor bar = LiveTheme::primary();
    for (int i = 0; i < m_bars.size(); ++i) {
        const int y = 4 + i * kRowHeight;
        const QRect hour(0, y, kHourBox, kBarHeight);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(hour, Qt::AlignLeft | Qt::AlignVCenter, m_bars[i].first);
        const int w = barWidth(i);
        // The pen is switched off for a bar without an outline and must be set again below,
        // because text is drawn with the pen and the count would otherwise be invisible.
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        p.drawRoundedRect(QRect(kHourBox, y, w, kBarHeight), 3, 3);
        p.setPen(palette().color(QPalette::WindowText));
        // The count follows the end of its bar. It still fits beside the longest one, since
        // fullWidth() has kept the gap and the count box free.
        p.drawText(QRect(kHourBox + w + kGap, y, kCountBox, kBarHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QString::number(m_bars[i].second));
    }
}

LaporanJamSibukPage::LaporanJamSibukPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Jam Sibuk"), QStringLiteral("LaporanJamSibukPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2035, 1, 1), true, QString() }, parent)
{
    setColumns({
        { QStringLiteral("Jam"),
            [](const RowTable &t, qsizetype r) -> QString {
                return t.value(r, QStringLiteral("jam")).toString() + QStringLiteral(":00");
            } },
        countColumn(QStringLiteral("Transaksi"), QStringLiteral("jumlah_transaksi")),
        plainMoneyColumn(QStringLiteral("Omzet"), QStringLiteral("total_omzet")),
    });
    // Holds the chart with its heading and also the heading of the table below, so that
    // rowsShown() can hide them all with one call.
    m_chartSection = new QWidget(this);
    auto *col = new QVBoxLayout(m_chartSection);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(sectionHeading(QStringLiteral("Grafik Jam Sibuk"), QStringLiteral("jamSibukChartHeading"), this));
    auto *card = new QFrame(m_chartSection);
    card->setObjectName(QStringLiteral("jamSibukChartCard"));
    // The selector names the card, which keeps the border and background from spreading to the
    // widgets inside it.
    card->setStyleSheet(
        QStringLiteral("#jamSibukChartCard { background: white; border: 1px solid #e0e0e0; border-radius: 8px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 8, 12, 8);
    m_chart = new JamSibukChart(card);
    cardLayout->addWidget(m_chart);
    col->addWidget(card);
    col->addWidget(sectionHeading(QStringLiteral("Detail Jam Sibuk"), QStringLiteral("jamSibukDetailHeading"), this));
    aboveRows()->addWidget(m_chartSection);
    loadWhenShown();
}

ReportPage::Read LaporanJamSibukPage::read()
{
    return
        [repo = repository<BaseLaporanRepository>(), start = day(startDate()), end = day(endDate()), this]() -> Apply {
            RowTable rows = repo->getJamSibuk(start, end);
            return [this, rows = shared(std::move(rows))] {
                // The chart reads the table first, because the next line moves the rows into the
                // model. The other way round the chart would find nothing left to draw.
                m_chart->setRows(*rows);
                model()->setRows(std::move(*rows));
            };
        };
}

void LaporanJamSibukPage::rowsShown(bool shown)
{
    m_chartSection->setVisible(shown);
}

ReportPage::DocumentBuild LaporanJamSibukPage::documentBuild() const
{
    // The document uses the table rows; the chart's own bars are not passed on.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return jamSibukDocument(*rows, start, end);
    };
}

// ---- Profit and consignment: one row per invoice, then its lines ----

namespace {

Column groupLabelColumn(const QString &header)
{
    return { header,
        [](const RowTable &t, qsizetype r) -> QString {
            const QString label = t.value(r, QStringLiteral("label")).toString();
            // Product lines are indented by four spaces to show that they belong to the invoice
            // above: "Kopi" appears as "    Kopi". Invoices and deductions start at the margin.
            return ownLine(t, r) ? label : QStringLiteral("    ") + label;
        },
        Qt::AlignLeft | Qt::AlignVCenter,
        [](const RowTable &t, qsizetype r) { return isFaktur(t, r) ? LiveTheme::primary() : QColor(); } };
}

QColor signColor(double value)
{
    // Zero counts as a gain and is green, whereas signStyle() leaves a zero summary unstyled.
    return value < 0 ? kRed : kFinanceGreen;
}

} // namespace

LaporanKeuntunganPage::LaporanKeuntunganPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Keuntungan"), QStringLiteral("LaporanKeuntunganPage"),
        Options {
            Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data penjualan") },
        parent)
{
    setColumns({
        groupLabelColumn(QStringLiteral("Faktur / Produk")),
        { QStringLiteral("Tanggal"),
            [](const RowTable &t, qsizetype r) {
                return isFaktur(t, r) ? dateTime(t.value(r, QStringLiteral("tanggal"))) : QString();
            } },
        { QStringLiteral("Qty"),
            [](const RowTable &t, qsizetype r) {
                // Quantity and total complement each other: a product line shows its quantity and
                // leaves the total blank, an invoice or deduction does the reverse. Profit is
                // filled for both.
                return ownLine(t, r) ? QString() : qty(real(t.value(r, QStringLiteral("qty"))));
            },
            Qt::AlignCenter },
        { QStringLiteral("Total"),
            [](const RowTable &t, qsizetype r) {
                return ownLine(t, r) ? money(real(t.value(r, QStringLiteral("omset")))) : QString();
            },
            kRight },
        { QStringLiteral("Profit"),
            [](const RowTable &t, qsizetype r) { return money(real(t.value(r, QStringLiteral("profit")))); }, kRight,
            [](const RowTable &t, qsizetype r) { return signColor(real(t.value(r, QStringLiteral("profit")))); } },
        { QStringLiteral("Margin"),
            [](const RowTable &t, qsizetype r) -> QString {
                // A null margin is left blank rather than read as 0, which would look like a real
                // margin of nothing.
                const QVariant m = t.value(r, QStringLiteral("margin"));
                return m.isNull() ? QString() : marginText(real(m));
            } },
    });
    loadWhenShown();
}

ReportPage::Read LaporanKeuntunganPage::read()
{
    // A failed load must not leave the totals of an earlier period behind.
    m_raw = std::make_shared<const RowTable>();
    m_report = {};
    return
        [repo = repository<BaseLaporanRepository>(), start = day(startDate()), end = day(endDate()), this]() -> Apply {
            RowTable raw = repo->getProfitReport(start, end);
            // Deductions are fetched for the same period and worked in while grouping, so the
            // report already has them when the screen rows are made from it.
            FakturReport report = groupProfit(raw, profitDeductions(repo->getProfitDeductions(start, end)));
            RowTable shown = profitScreenRows(raw, report);
            return [this, raw = shared(std::move(raw)), report = shared(std::move(report)),
                       shown = shared(std::move(shown))] {
                // Screen rows, raw rows and report are replaced in one step, after all queries
                // have succeeded. Table, summary and document therefore describe the same period.
                model()->setRows(std::move(*shown));
                m_raw = raw;
                m_report = std::move(*report);
            };
        };
}

QStringList LaporanKeuntunganPage::summary() const
{
    // Taken from the report, not added up from the model: that holds each invoice as well as its
    // lines, and a sum over all rows would count profit twice.
    return profitSummary(m_report);
}

void LaporanKeuntunganPage::rowsShown(bool)
{
    // Colours by the profit in m_report, so the report must be stored before this is called.
    styleSummary(this, signStyle(m_report.profit));
}

ReportPage::DocumentBuild LaporanKeuntunganPage::documentBuild() const
{
    // Shares the raw rows and copies the report. A later load gives the page new ones and leaves a
    // document under construction as it was. read() resets m_raw to an empty table, not to null,
    // so it can still be dereferenced after a failed load.
    return [start = startDate(), end = endDate(), raw = m_raw, report = m_report] {
        return profitDocument(*raw, report, start, end);
    };
}

LaporanKonsinyasiPage::LaporanKonsinyasiPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laba Konsinyasi"), QStringLiteral("LaporanKonsinyasiPage"),
        Options { Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true,
            QStringLiteral("Tidak ada data penjualan konsinyasi") },
        parent)
{
    const auto settledColor = [](const RowTable &t, qsizetype r) {
        // Only the value 1 counts as settled. The Status and Laba columns share this rule, so a
        // product line has the same colour in both unless its status is greyed.
        return integer(t.value(r, QStringLiteral("settled"))) == 1 ? kFinanceGreen : kOrange;
    };
    setColumns({
        groupLabelColumn(QStringLiteral("Faktur / Produk")),
        financeTextColumn(QStringLiteral("Keterangan"), QStringLiteral("detail"), QString()),
        { QStringLiteral("Total"),
            [](const RowTable &t, qsizetype r) -> QString {
                const QString m = money(real(t.value(r, QStringLiteral("total"))));
                return isFaktur(t, r) ? QStringLiteral("Total: ") + m : m;
            },
            kRight },
        { QStringLiteral("Status"),
            [](const RowTable &t, qsizetype r) { return t.value(r, QStringLiteral("status")).toString(); },
            Qt::AlignLeft | Qt::AlignVCenter,
            [settledColor](const RowTable &t, qsizetype r) {
                // The order of the checks matters. A text starting with "Sudah: " is grey on
                // whatever row it stands; then an invoice is judged by its exact status text, and
                // a product line by its settled flag. The two literals must match the wording in
                // the rows, or an invoice that is fully paid over would turn orange.
                const QString s = t.value(r, QStringLiteral("status")).toString();
                if (s.startsWith(QStringLiteral("Sudah: ")))
                    return QColor(0x75, 0x75, 0x75);
                if (isFaktur(t, r))
                    return s == QLatin1String("Status: Lunas disetor") ? kFinanceGreen : kOrange;
                return settledColor(t, r);
            } },
        { QStringLiteral("Laba"),
            [](const RowTable &t, qsizetype r) -> QString {
                return QStringLiteral("Laba: ") + money(real(t.value(r, QStringLiteral("laba"))));
            },
            kRight, settledColor },
    });
    loadWhenShown();
}

ReportPage::Read LaporanKonsinyasiPage::read()
{
    // Cleared before the load for the same reason as on the profit page: summary and document read
    // these members, not the model.
    m_raw = std::make_shared<const RowTable>();
    m_report = {};
    return [repo = repository<BaseKonsinyasiRepository>(), start = day(startDate()), end = day(endDate()),
               this]() -> Apply {
        RowTable raw = repo->getLaporanKonsinyasi(start, end);
        FakturReport report = groupKonsinyasi(raw);
        // The screen rows are derived from both the raw rows and the report, so they have to be
        // made before the two are moved into shared storage below.
        RowTable shown = konsinyasiScreenRows(raw, report);
        return
            [this, raw = shared(std::move(raw)), report = shared(std::move(report)), shown = shared(std::move(shown))] {
                model()->setRows(std::move(*shown));
                m_raw = raw;
                m_report = std::move(*report);
            };
    };
}

QStringList LaporanKonsinyasiPage::summary() const
{
    // As with profit, the report supplies the totals, because the model lists invoices and their
    // lines side by side.
    return konsinyasiSummary(m_report);
}

void LaporanKonsinyasiPage::rowsShown(bool)
{
    styleSummary(this, signStyle(m_report.profit));
}

ReportPage::DocumentBuild LaporanKonsinyasiPage::documentBuild() const
{
    // Built from the raw rows and the report rather than the screen rows, whose texts are made for
    // the table. Both are captured here, so the closure does not depend on the page.
    return [start = startDate(), end = endDate(), raw = m_raw, report = m_report] {
        return konsinyasiDocument(*raw, report, start, end);
    };
}
