/*
 * Turns the rows of the finance reports (receivables, expenses, customer frequency, busy hours,
 * profit, consignment) into totals, summary lines, screen rows and the ReportDocument for export.
 * The simpler reports run straight from table to document. Profit and consignment first go through
 * groupRows, which sorts the lines into invoices, and the resulting FakturReport feeds the screen
 * rows, the summary and the document alike. That report keeps row indexes, not copies of the
 * lines, so it must travel with the same unchanged table it was built from. In a document, amounts
 * go to the sheet as numbers and to the PDF as finished text. No state is kept between calls.
 */
#include "report_data_finance.h"

#include "formats/rupiah.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace ReportData {

namespace {

// Gives "2024-01-01 s/d 2024-01-31"; the same text serves the sheet's second row and the PDF's
// period line, so the two exports agree.
QString periodOf(const QDate &start, const QDate &end)
{
    return day(start) + QStringLiteral(" s/d ") + day(end);
}

// Puts three rows at the top of the sheet: title, period and an empty one. It appends, so it has
// to run before the column headings and the data rows.
void titleRows(ExportTable &sheet, const QString &title, const QDate &start, const QDate &end)
{
    // The QString(...) around the sum makes a real string: with Qt's string builder switched on, +
    // yields a helper type that is no list cell by itself.
    sheet << QVariantList { title } << QVariantList { QString(QStringLiteral("Periode: ") + periodOf(start, end)) }
          << QVariantList {};
}

// Makes each text a cell of its own, which lets the PDF headings double as the heading row of the
// sheet.
QVariantList asRow(const QStringList &texts)
{
    QVariantList row;
    for (const QString &t : texts)
        row << t;
    return row;
}

// The cell's text; `fallback` when it is null (blank text stays as it is).
QString cellText(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback = {})
{
    const QVariant v = rows.value(row, key);
    // Only null is replaced here, unlike text(), which also replaces blank cells. A blank
    // description therefore stays blank in the exports.
    return v.isNull() ? fallback : v.toString();
}

double num(const RowTable &rows, qsizetype row, const QString &key)
{
    return real(rows.value(row, key));
}

// The same by a column's position, found once for a year of rows rather than
// looked up by name in every row (-1: no such column).
QString cellTextAt(const RowTable &rows, qsizetype row, int column, const QString &fallback = {})
{
    const QVariant v = rows.cell(row, column);
    return v.isNull() ? fallback : v.toString();
}

double numAt(const RowTable &rows, qsizetype row, int column)
{
    return real(rows.cell(row, column));
}

// Groups rows by invoice number in the order they come; `settled` tells a
// line already paid out to its supplier.
FakturReport groupRows(const RowTable &rows, const QString &dateKey, const QString &totalKey, const QString &profitKey,
    const std::function<bool(qsizetype)> &settled)
{
    // Totals are kept twice, per invoice and for the whole report, in one pass. Group positions in
    // `index` refer to report.groups, which is only ever appended to here, so they stay valid.
    FakturReport report;
    QHash<QString, qsizetype> index;
    // Column positions are looked up once, before the loop. The date, total and profit columns go
    // by the caller's names because the profit and consignment tables call them differently.
    const int fakturColumn = rows.columnIndex(QStringLiteral("no_faktur"));
    const int dateColumn = rows.columnIndex(dateKey);
    const int pelangganColumn = rows.columnIndex(QStringLiteral("nama_pelanggan"));
    const int totalColumn = rows.columnIndex(totalKey);
    const int profitColumn = rows.columnIndex(profitKey);
    // Adds one line to its invoice and to the report together, so the report's sums match the sums
    // over its groups. Each line's profit also goes to exactly one of settled or pending, which
    // keeps settled + pending equal to profit.
    auto addLine = [&](FakturGroup &g, qsizetype r) {
        const double total = numAt(rows, r, totalColumn);
        const double profit = numAt(rows, r, profitColumn);
        g.items << r;
        g.total += total;
        g.profit += profit;
        report.total += total;
        report.profit += profit;
        // An empty function tests false, so without a `settled` callback the whole profit lands in
        // pending.
        if (settled && settled(r)) {
            g.settled += profit;
            report.settled += profit;
        } else {
            g.pending += profit;
            report.pending += profit;
        }
    };
    // An invoice's lines come one after another: the hash only for a new one.
    qsizetype current = -1;
    // Together with `current` this remembers the invoice of the previous row, so a run of lines
    // with the same number needs no further hash lookup.
    QString currentFaktur;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString faktur = cellTextAt(rows, r, fakturColumn);
        // The test on `current` is needed for the first row: an empty invoice number would equal
        // the still empty currentFaktur, and the code would index the groups with -1.
        if (current < 0 || faktur != currentFaktur) {
            // A number seen before but not on the previous row is found here and its group
            // continued, so lines that come apart still end in one group. For numbers A, B, A the
            // result is two groups, A with two lines and B with one.
            auto it = index.constFind(faktur);
            if (it == index.constEnd()) {
                // Date and customer are taken from the invoice's first line; later lines do not
                // change them.
                FakturGroup g;
                g.noFaktur = faktur;
                g.tanggal = cellTextAt(rows, r, dateColumn);
                // "Guest" stands for a null customer name. When the table has no such column at
                // all, the name stays empty instead.
                if (pelangganColumn >= 0)
                    g.pelanggan = cellTextAt(rows, r, pelangganColumn, QStringLiteral("Guest"));
                // The size before the append is the position the new group is about to get, so the
                // insert into the hash must come before the group is added.
                it = index.insert(faktur, report.groups.size());
                report.groups << g;
            }
            current = *it;
            currentFaktur = faktur;
        }
        // The group is reached by position for every row. A reference or pointer kept across rows
        // could dangle once the list grows and moves its elements.
        addLine(report.groups[current], r);
    }
    return report;
}

} // namespace

// Amounts in the report lists and documents as rupiah are written
// everywhere: whole and grouped ("12.500").
QString plain(double value)
{
    // A double argument picks this overload rather than plain(const QVariant &), which writes
    // figures without grouping. Passing a QVariant here by mistake would change the look of the
    // amounts.
    return Rupiah::number(value);
}

QString whole(double value)
{
    return Rupiah::number(value);
}

QString marginText(double value)
{
    // One decimal, with a point whatever the locale: 25 gives "25.0%", 33.333 gives "33.3%".
    return QString::number(value, 'f', 1) + u'%';
}

// Profit as a percentage of turnover: 2,500 on 10,000 gives 25. Zero or negative turnover gives 0,
// which avoids a division by zero and a percentage with a misleading sign.
double margin(double profit, double turnover)
{
    return turnover > 0 ? profit / turnover * 100.0 : 0.0;
}

// ---- Receivables ----

HutangTotals hutangTotals(const RowTable &rekap)
{
    HutangTotals t;
    for (qsizetype r = 0; r < rekap.rowCount(); ++r) {
        t.total += num(rekap, r, QStringLiteral("total_hutang"));
        t.sisa += num(rekap, r, QStringLiteral("sisa_hutang"));
    }
    return t;
}

// Works from finished totals, so a caller that already holds them need not read the rows again.
// The padded labels line up the colons.
QStringList hutangSummary(const HutangTotals &totals)
{
    return { QStringLiteral("Total Hutang : Rp ") + whole(totals.total),
        QStringLiteral("Sisa Hutang  : Rp ") + whole(totals.sisa) };
}

ReportDocument hutangDocument(const RowTable &rekap, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const HutangTotals t = hutangTotals(rekap);
    d.fileBase = QStringLiteral("Laporan_Hutang_") + day(start);
    d.sheetTitle = QStringLiteral("Export Hutang Konsumen");
    d.pdfTitle = QStringLiteral("LAPORAN HUTANG KONSUMEN");
    d.pdfHeaders = QStringList { QStringLiteral("Nama"), QStringLiteral("HP"), QStringLiteral("Total Hutang"),
        QStringLiteral("Sisa Hutang") };
    titleRows(d.sheet, d.pdfTitle, start, end);
    d.sheet << asRow(d.pdfHeaders);
    for (qsizetype r = 0; r < rekap.rowCount(); ++r) {
        // Name and phone go through text(), so a customer without one shows "-" in both exports.
        const QString nama = text(rekap, r, QStringLiteral("nama"));
        const QString hp = text(rekap, r, QStringLiteral("no_hp"));
        const double total = num(rekap, r, QStringLiteral("total_hutang"));
        const double sisa = num(rekap, r, QStringLiteral("sisa_hutang"));
        // The same figures leave in two forms: numbers for the sheet, which can still be
        // calculated with, and grouped text for the PDF.
        d.sheet << QVariantList { nama, hp, total, sisa };
        d.pdfRows << QStringList { nama, hp, plain(total), plain(sisa) };
    }
    // The empty row sets the totals apart, and the empty second cell takes the place of HP so that
    // both sums stand under their own columns.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), t.total, t.sisa };
    d.pdfPeriod = periodOf(start, end);
    d.ringkasan = hutangSummary(t);
    return d;
}

// ---- Expenses ----

double biayaTotal(const RowTable &rows)
{
    double total = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        total += num(rows, r, QStringLiteral("nominal"));
    return total;
}

// Lists every expense in the order of the rows. The total comes from biayaTotal, so it follows the
// same number reading as the single lines.
ReportDocument biayaDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const double total = biayaTotal(rows);
    d.fileBase = QStringLiteral("Laporan_Biaya_") + day(start);
    d.sheetTitle = QStringLiteral("Export Laporan Biaya");
    d.pdfTitle = QStringLiteral("LAPORAN BIAYA");
    d.pdfHeaders = QStringList { QStringLiteral("Tanggal"), QStringLiteral("Kategori"), QStringLiteral("Deskripsi"),
        QStringLiteral("Nominal") };
    titleRows(d.sheet, d.pdfTitle, start, end);
    d.sheet << asRow(d.pdfHeaders);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        // These three texts use cellText, so a missing value leaves an empty cell rather than the
        // "-" of the receivables list.
        const QString tanggal = cellText(rows, r, QStringLiteral("tanggal"));
        const QString kategori = cellText(rows, r, QStringLiteral("kategori"));
        const QString deskripsi = cellText(rows, r, QStringLiteral("deskripsi"));
        const double nominal = num(rows, r, QStringLiteral("nominal"));
        d.sheet << QVariantList { tanggal, kategori, deskripsi, nominal };
        d.pdfRows << QStringList { tanggal, kategori, deskripsi, plain(nominal) };
    }
    // Two empty cells after the label bring the sum under Nominal, the fourth column.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL PENGELUARAN"), QString(), QString(), total };
    d.pdfPeriod = periodOf(start, end);
    d.ringkasan = QStringList { QStringLiteral("Total Pengeluaran: Rp ") + whole(total) };
    return d;
}

// ---- Customer frequency ----

FrekuensiTotals frekuensiTotals(const RowTable &rows)
{
    FrekuensiTotals t;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        t.visits += integer(rows.value(r, QStringLiteral("jumlah_transaksi")));
        t.spend += num(rows, r, QStringLiteral("total_belanja"));
    }
    return t;
}

// The document does not reuse these lines but writes its own with other padding, so a changed
// label has to be changed in frekuensiDocument too.
QStringList frekuensiSummary(const FrekuensiTotals &totals)
{
    return { QStringLiteral("Total Frekuensi : ") + QString::number(totals.visits),
        QStringLiteral("Total Nominal   : Rp ") + whole(totals.spend) };
}

ReportDocument frekuensiDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const FrekuensiTotals t = frekuensiTotals(rows);
    d.fileBase = QStringLiteral("Laporan_Frekuensi_") + day(start);
    d.sheetTitle = QStringLiteral("Export Frekuensi Belanja");
    d.pdfTitle = QStringLiteral("LAPORAN FREKUENSI BELANJA");
    d.pdfHeaders = QStringList { QStringLiteral("Nama"), QStringLiteral("HP"), QStringLiteral("Frekuensi"),
        QStringLiteral("Total Belanja"), QStringLiteral("Rata-rata") };
    titleRows(d.sheet, d.pdfTitle, start, end);
    d.sheet << asRow(d.pdfHeaders);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const qint64 n = integer(rows.value(r, QStringLiteral("jumlah_transaksi")));
        const double belanja = num(rows, r, QStringLiteral("total_belanja"));
        // The average is taken as the row holds it, not worked out from spend and visits.
        const double rata = num(rows, r, QStringLiteral("rata_rata"));
        d.sheet << QVariantList { konsumenNama(rows, r), konsumenHp(rows, r), n, belanja, rata };
        d.pdfRows << QStringList { konsumenNama(rows, r), konsumenHp(rows, r), QString::number(n), whole(belanja),
            whole(rata) };
    }
    // The average column stays empty in the total row: the customers' averages are not added up,
    // as their sum would mean nothing.
    d.sheet << QVariantList {}
            << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), t.visits, t.spend, QString() };
    d.pdfPeriod = periodOf(start, end);
    d.ringkasan = QStringList { QStringLiteral("Total Frekuensi: ") + QString::number(t.visits),
        QStringLiteral("Total Nominal  : Rp ") + whole(t.spend) };
    return d;
}

// ---- Busy hours ----

qint64 jamLargest(const RowTable &rows)
{
    // Starting at 1 rather than 0 keeps the result usable as a divisor when there are no rows or
    // all counts are 0.
    qint64 largest = 1;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        largest = std::max(largest, integer(rows.value(r, QStringLiteral("jumlah_transaksi"))));
    return largest;
}

// The count as a fraction of the largest one, held between 0.05 and 1. With a largest count of 12,
// 3 gives 0.25; with 100, a count of 1 gives 0.01 and is raised to 0.05. An hour with no sales
// therefore also gets 0.05, so the result is not an exact share.
double jamShare(qint64 count, qint64 largest)
{
    const double share = largest > 0 ? double(count) / double(largest) : 0.0;
    return std::clamp(share, 0.05, 1.0);
}

ReportDocument jamSibukDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = QStringLiteral("Laporan_Jam_Sibuk_") + day(start);
    d.sheetTitle = QStringLiteral("Export Jam Sibuk");
    d.pdfTitle = QStringLiteral("LAPORAN JAM SIBUK");
    titleRows(d.sheet, d.pdfTitle, start, end);
    // The sheet's headings are worded longer than the PDF's, which is why they are written out
    // here and not taken from pdfHeaders.
    d.sheet << QVariantList { QStringLiteral("Jam"), QStringLiteral("Jumlah Transaksi"),
        QStringLiteral("Total Omzet") };
    // Both sums are gathered in the loop that writes the rows, so the total row must come after
    // it.
    qint64 sumCount = 0;
    double sumOmzet = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        // The hour is used as stored, without padding: "9" becomes "9:00" and "09" becomes
        // "09:00".
        const QString jam = cellText(rows, r, QStringLiteral("jam")) + QStringLiteral(":00");
        const qint64 n = integer(rows.value(r, QStringLiteral("jumlah_transaksi")));
        const double omzet = num(rows, r, QStringLiteral("total_omzet"));
        sumCount += n;
        sumOmzet += omzet;
        d.sheet << QVariantList { jam, n, omzet };
        d.pdfRows << QStringList { jam, QString::number(n), plain(omzet) };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), sumCount, sumOmzet };
    d.pdfPeriod = periodOf(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Jam"), QStringLiteral("Transaksi"), QStringLiteral("Omzet") };
    // The first row is named as the busiest hour without comparing counts, so the table has to
    // arrive with the busiest hour first. An empty table gives "-".
    const QString busiest
        = rows.isEmpty() ? QStringLiteral("-") : cellText(rows, 0, QStringLiteral("jam")) + QStringLiteral(":00");
    d.ringkasan = QStringList { QStringLiteral("Total Jam Tercatat: ") + QString::number(rows.rowCount()),
        QStringLiteral("Jam tersibuk: ") + busiest, QStringLiteral("Total Transaksi: ") + QString::number(sumCount) };
    return d;
}

// ---- Profit ----

ProfitDeductions profitDeductions(const RowTable &row)
{
    // The deductions for the whole period come in a single row; further rows are not read, and
    // without any row the struct keeps its initial values.
    ProfitDeductions d;
    if (row.rowCount() > 0) {
        d.diskonFaktur = num(row, 0, QStringLiteral("diskon_faktur"));
        d.biayaLayanan = num(row, 0, QStringLiteral("biaya_layanan"));
        d.returOmset = num(row, 0, QStringLiteral("retur_omset"));
        d.returModal = num(row, 0, QStringLiteral("retur_modal"));
    }
    return d;
}

// Turns the amounts into signed changes to turnover and profit, so callers can simply add them. A
// discount of 5,000 becomes -5,000 on both, a service charge of 2,000 becomes +2,000 on both.
// Amounts of 0 produce no line, so the list may be empty and has at most three entries.
QList<DeductionLine> deductionLines(const ProfitDeductions &d)
{
    QList<DeductionLine> lines;
    if (d.diskonFaktur != 0)
        lines.append({ QStringLiteral("Diskon Faktur"), -d.diskonFaktur, -d.diskonFaktur });
    if (d.biayaLayanan != 0)
        lines.append({ QStringLiteral("Biaya Layanan"), d.biayaLayanan, d.biayaLayanan });
    // Returns take their full sale value off turnover but only their margin off profit. One line
    // covers both, and it appears as soon as either the sale value or the cost is not 0.
    if (d.returOmset != 0 || d.returModal != 0)
        lines.append({ QStringLiteral("Retur Penjualan"), -d.returOmset, -d.returMargin() });
    return lines;
}

// Groups the goods sold, then applies the deductions to the report's totals only. The invoices
// keep their own sums, so once there are deductions the groups no longer add up to the report:
// goods of 100,000 with a discount of 5,000 and a service charge of 2,000 give a total of 97,000.
FakturReport groupProfit(const RowTable &rows, const ProfitDeductions &deductions)
{
    FakturReport report = groupRows(
        rows, QStringLiteral("tanggal"), QStringLiteral("subtotal_jual"), QStringLiteral("profit"), nullptr);
    // Kept in the report because the screen rows, the summary and the document each rebuild their
    // deduction lines from it.
    report.deductions = deductions;
    for (const DeductionLine &l : deductionLines(deductions)) {
        report.total += l.omset;
        report.profit += l.profit;
    }
    return report;
}

// Flattens the groups into one table whose `kind` column tells the rows apart: "faktur" for an
// invoice, followed by its "item" rows, and "potongan" for the deductions at the end. Cells that
// do not apply to a kind are null, not 0.
RowTable profitScreenRows(const RowTable &rows, const FakturReport &report)
{
    RowTable out(QStringList { QStringLiteral("kind"), QStringLiteral("label"), QStringLiteral("tanggal"),
        QStringLiteral("qty"), QStringLiteral("omset"), QStringLiteral("profit"), QStringLiteral("margin") });
    const int omsetColumn = rows.columnIndex(QStringLiteral("subtotal_jual"));
    const int profitColumn = rows.columnIndex(QStringLiteral("profit"));
    const int namaColumn = rows.columnIndex(QStringLiteral("nama_produk"));
    const int qtyColumn = rows.columnIndex(QStringLiteral("qty"));
    // Written cell by cell: a year has hundreds of thousands of lines. The
    // margin stays a number; the page writes it as text when shown.
    for (const FakturGroup &g : report.groups) {
        // The last argument is the length of the text in bytes, so it has to change with the word.
        // Every one of the seven columns is written before endRow closes the row.
        out.putText(0, "faktur", 6);
        out.putValue(1, QString(g.noFaktur + QStringLiteral(" / ") + g.pelanggan));
        out.putValue(2, g.tanggal);
        out.putNull(3);
        out.putReal(4, g.total);
        out.putReal(5, g.profit);
        out.putNull(6);
        out.endRow();
        for (qsizetype r : g.items) {
            const double omset = numAt(rows, r, omsetColumn);
            const double profit = numAt(rows, r, profitColumn);
            QString nama = cellTextAt(rows, r, namaColumn);
            // A name that is null, empty or only spaces becomes "-", so the line still has a label
            // on the screen.
            if (nama.trimmed().isEmpty())
                nama = QStringLiteral("-");
            out.putText(0, "item", 4);
            out.putValue(1, nama);
            out.putNull(2);
            out.putReal(3, numAt(rows, r, qtyColumn));
            out.putNull(4);
            out.putReal(5, profit);
            out.putReal(6, margin(profit, omset));
            out.endRow();
        }
    }
    // Added after the invoices through the simpler appendRow: there are at most three of these, so
    // the speed of writing by cell does not matter.
    for (const DeductionLine &l : deductionLines(report.deductions))
        out.appendRow({ QStringLiteral("potongan"), l.label, QVariant(), QVariant(), l.omset, l.profit, QVariant() });
    return out;
}

// Expects total and profit after deductions. Without any deduction three lines are enough;
// otherwise the summary walks from the goods' value through each deduction to the final figure,
// first for turnover and then for profit.
QStringList profitSummary(double total, double profit, const ProfitDeductions &d)
{
    const QList<DeductionLine> deductions = deductionLines(d);
    if (deductions.isEmpty())
        return { QStringLiteral("Total Omset: ") + money(total), QStringLiteral("Total Keuntungan: ") + money(profit),
            QStringLiteral("Margin Rata-rata: ") + marginText(margin(profit, total)) };
    // Two sums that each add up on the card: the goods sold, then what the
    // invoice discount, the service charge and the returns did to them.
    double goodsOmset = total;
    double goodsProfit = profit;
    // Subtracting the signed changes undoes what groupProfit added. From a total of 97,000, a
    // discount of -5,000 and a service charge of +2,000 lead back to 97,000 + 5,000 - 2,000 =
    // 100,000.
    for (const DeductionLine &l : deductions) {
        goodsOmset -= l.omset;
        goodsProfit -= l.profit;
    }
    QStringList lines { QStringLiteral("Omset Barang (sebelum diskon faktur & retur): ") + money(goodsOmset) };
    for (const DeductionLine &l : deductions)
        lines << l.label + QStringLiteral(": ") + money(l.omset);
    lines << QStringLiteral("Total Omset (setelah diskon faktur & retur): ") + money(total)
          << QStringLiteral("Laba Barang (sebelum diskon faktur & retur): ") + money(goodsProfit);
    // For returns the profit part is only the margin, so its label says so. The case is recognised
    // by its text, which must stay identical to the label set in deductionLines.
    for (const DeductionLine &l : deductions)
        lines << (l.label == QLatin1String("Retur Penjualan") ? QStringLiteral("Margin Retur Penjualan: ")
                                                              : l.label + QStringLiteral(": "))
                + money(l.profit);
    lines << QStringLiteral("Total Keuntungan: ") + money(profit)
          << QStringLiteral("Margin Rata-rata: ") + marginText(margin(profit, total));
    return lines;
}

QStringList profitSummary(const FakturReport &report)
{
    return profitSummary(report.total, report.profit, report.deductions);
}

// Writes the same groups in two shapes: the sheet repeats invoice and customer on each product
// row, while the PDF gives the invoice a row of its own with the products indented below. `rows`
// must be the table `report` was grouped from, since the items are indexes into it.
ReportDocument profitDocument(const RowTable &rows, const FakturReport &report, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = QStringLiteral("Laporan_Keuntungan_") + day(start);
    d.sheetTitle = QStringLiteral("Export Keuntungan");
    d.pdfTitle = QStringLiteral("LAPORAN KEUNTUNGAN");
    titleRows(d.sheet, d.pdfTitle, start, end);
    d.sheet << QVariantList { QStringLiteral("No Faktur / Pelanggan"), QStringLiteral("Nama Produk"),
        QStringLiteral("Qty"), QStringLiteral("Omset"), QStringLiteral("Profit"), QStringLiteral("Margin (%)") };
    for (const FakturGroup &g : report.groups) {
        const QString head = g.noFaktur + QStringLiteral(" (") + g.pelanggan + u')';
        // Padded with empty texts to five cells, one for each PDF heading.
        d.pdfRows << QStringList { head, QString(), QString(), QString(), QString() };
        for (qsizetype r : g.items) {
            const QString nama = cellText(rows, r, QStringLiteral("nama_produk"));
            const double q = num(rows, r, QStringLiteral("qty"));
            const double omset = num(rows, r, QStringLiteral("subtotal_jual"));
            const double profit = num(rows, r, QStringLiteral("profit"));
            const QString m = marginText(margin(profit, omset));
            d.sheet << QVariantList { head, nama, q, omset, profit, m };
            d.pdfRows << QStringList { QStringLiteral("   ") + nama, qty(q), money(omset), money(profit), m };
        }
    }
    // The deductions are listed before the totals in both exports, since the totals already
    // include them and would not match the product lines otherwise.
    for (const DeductionLine &l : deductionLines(report.deductions)) {
        d.sheet << QVariantList { l.label, QString(), QString(), l.omset, l.profit, QString() };
        d.pdfRows << QStringList { l.label, QString(), money(l.omset), money(l.profit), QString() };
    }
    // The closing figures are label and value pairs in the first two columns, not sums under their
    // own columns. The margin is text with a percent sign, the amounts are numbers.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL OMSET"), report.total }
            << QVariantList { QStringLiteral("TOTAL PROFIT"), report.profit }
            << QVariantList { QStringLiteral("MARGIN GLOBAL"), marginText(report.averageMargin()) };
    d.pdfPeriod = periodOf(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Faktur / Produk"), QStringLiteral("Qty"), QStringLiteral("Omset"),
        QStringLiteral("Profit"), QStringLiteral("Margin") };
    d.ringkasan = QStringList { QStringLiteral("Total Omset     : ") + money(report.total),
        QStringLiteral("Total Profit    : ") + money(report.profit) };
    return d;
}

// ---- Consignment ----

bool konsinyasiSettled(const RowTable &rows, qsizetype row)
{
    // Only a stored 1 counts as handed over to the supplier; null and any other number count as
    // still open.
    const QVariant v = rows.value(row, QStringLiteral("status_setor_konsinyasi"));
    return !v.isNull() && integer(v) == 1;
}

FakturReport groupKonsinyasi(const RowTable &rows)
{
    // Supplies the consignment table's own column names and the test that splits profit into
    // settled and pending. The lambda may hold `rows` by reference because groupRows calls it only
    // while it runs.
    return groupRows(rows, QStringLiteral("tanggal_penjualan"), QStringLiteral("total_jual"), QStringLiteral("laba"),
        [&rows](qsizetype r) { return konsinyasiSettled(rows, r); });
}

// Decides by the profit amounts, not by the number of lines. With 5,000 settled and 3,000 pending
// both are shown: "Sudah: Rp 5.000 | Belum: Rp 3.000".
QString konsinyasiStatus(const FakturGroup &group)
{
    if (group.pending > 0 && group.settled > 0)
        return QStringLiteral("Sudah: ") + money(group.settled) + QStringLiteral(" | Belum: ") + money(group.pending);
    if (group.pending > 0)
        return QStringLiteral("Status: Belum disetor ke pemasok");
    return QStringLiteral("Status: Lunas disetor");
}

RowTable konsinyasiScreenRows(const RowTable &rows, const FakturReport &report)
{
    RowTable out(QStringList { QStringLiteral("kind"), QStringLiteral("label"), QStringLiteral("detail"),
        QStringLiteral("total"), QStringLiteral("status"), QStringLiteral("laba"), QStringLiteral("settled") });
    for (const FakturGroup &g : report.groups) {
        // On an invoice row the flag is 1 as soon as some profit is settled, even if another part
        // is pending; the status text tells the two cases apart. On an item row it speaks for that
        // line alone.
        out.appendRow({ QStringLiteral("faktur"), g.noFaktur, g.tanggal, g.total, konsinyasiStatus(g), g.profit,
            qint64(g.settled > 0 ? 1 : 0) });
        for (qsizetype r : g.items) {
            const bool settled = konsinyasiSettled(rows, r);
            // Reads like "2 x Rp 5.000  (Pemasok: ...)". "Tanpa Pemasok" replaces only a null
            // supplier name.
            const QString detail = qty(num(rows, r, QStringLiteral("jumlah"))) + QStringLiteral(" x ")
                + money(num(rows, r, QStringLiteral("harga_jual"))) + QStringLiteral("  (Pemasok: ")
                + cellText(rows, r, QStringLiteral("nama_pemasok"), QStringLiteral("Tanpa Pemasok")) + u')';
            out.appendRow({ QStringLiteral("item"), text(rows, r, QStringLiteral("nama_produk")), detail,
                num(rows, r, QStringLiteral("total_jual")),
                settled ? QStringLiteral("Sudah Setor") : QStringLiteral("Belum Setor"),
                num(rows, r, QStringLiteral("laba")), qint64(settled ? 1 : 0) });
        }
    }
    return out;
}

// Realised and pending profit add up to the potential profit, as groupRows puts each line's profit
// in one of the two.
QStringList konsinyasiSummary(const FakturReport &report)
{
    return { QStringLiteral("Total Jual Konsinyasi: ") + money(report.total),
        QStringLiteral("Laba Terealisasi (Sudah Setor): ") + money(report.settled),
        QStringLiteral("Laba Tertunda (Belum Setor): ") + money(report.pending),
        QStringLiteral("Total Potensi Laba: ") + money(report.profit),
        QStringLiteral("Margin Rata-rata: ") + marginText(report.averageMargin()) };
}

ReportDocument konsinyasiDocument(
    const RowTable &rows, const FakturReport &report, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = QStringLiteral("Laporan_Konsinyasi_") + day(start);
    d.sheetTitle = QStringLiteral("Export Laba Konsinyasi");
    d.pdfTitle = QStringLiteral("LAPORAN LABA KONSINYASI");
    titleRows(d.sheet, d.pdfTitle, start, end);
    d.sheet << QVariantList { QStringLiteral("No Faktur"), QStringLiteral("Nama Produk"), QStringLiteral("Qty"),
        QStringLiteral("Omset"), QStringLiteral("Laba"), QStringLiteral("Margin (%)") };
    for (const FakturGroup &g : report.groups) {
        // The invoice heads its products in the PDF, with empty cells filling the other four
        // columns; the sheet repeats the number on every product row instead.
        d.pdfRows << QStringList { g.noFaktur, QString(), QString(), QString(), QString() };
        for (qsizetype r : g.items) {
            const QString nama = cellText(rows, r, QStringLiteral("nama_produk"));
            const double q = num(rows, r, QStringLiteral("jumlah"));
            const double omset = num(rows, r, QStringLiteral("total_jual"));
            const double laba = num(rows, r, QStringLiteral("laba"));
            const QString m = marginText(margin(laba, omset));
            d.sheet << QVariantList { g.noFaktur, nama, q, omset, laba, m };
            d.pdfRows << QStringList { QStringLiteral("   ") + nama, qty(q), money(omset), money(laba), m };
        }
    }
    // No deductions apply to consignment, so these totals equal the sums of the product lines
    // above them.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL JUAL KONSINYASI"), report.total }
            << QVariantList { QStringLiteral("LABA SUDAH SETOR"), report.settled }
            << QVariantList { QStringLiteral("LABA BELUM SETOR"), report.pending }
            << QVariantList { QStringLiteral("TOTAL POTENSI LABA"), report.profit };
    d.pdfPeriod = periodOf(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Faktur / Produk"), QStringLiteral("Qty"), QStringLiteral("Omset"),
        QStringLiteral("Laba"), QStringLiteral("Margin") };
    // Pads each label to 26 characters so that the colons line up in a fixed-width font. A longer
    // label would not be cut but would push its colon out of line; the longest here has 24.
    const auto line = [](const char *label, double value) -> QString {
        return QString::fromLatin1(label).leftJustified(26) + QStringLiteral(": ") + money(value);
    };
    d.ringkasan
        = QStringList { line("Total Jual Konsinyasi", report.total), line("Laba Terealisasi (Sudah)", report.settled),
              line("Laba Tertunda (Belum)", report.pending), line("Total Potensi Laba", report.profit) };
    return d;
}

} // namespace ReportData
