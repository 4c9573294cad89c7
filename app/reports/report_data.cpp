/*
 * Loads, totals and formats the data behind the reports, and builds the ReportDocument that is
 * exported as a sheet and as a PDF. Rows come from the repositories as a RowTable, sometimes
 * reworked by a load function; small readers turn cells into numbers or text, totals functions sum
 * them, and the document functions write each row twice, raw for the sheet and formatted for the
 * PDF. The cards use the same readers, so a change in one shows on screen and in exports. No state
 * is kept between calls; what a function needs arrives as arguments.
 */
#include "report_data.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_laporan_repository.h"

#include <QLocale>
#include <cmath>

namespace ReportData {

namespace {

QString monthDate(const QDate &d, const QString &pattern)
{
    return ShownDate::locale().toString(d, pattern);
}

// Gives for example "2024-05-01 s/d 2024-05-31", both days included in the text even when they are
// the same.
QString periodText(const QDate &start, const QDate &end)
{
    return day(start) + QStringLiteral(" s/d ") + day(end);
}

} // namespace

// A fixed, language-independent form. It is passed to the repositories as a query bound and also
// goes into file names and period texts, so changing the pattern affects all of these.
QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString money(double value)
{
    return Rupiah::format(value);
}

QString qty(double value)
{
    return Rupiah::quantity(value);
}

// Reads a cell as a number whatever type it is stored in. Doubles and integers are taken directly;
// null, text and other types go through the row value reader.
double real(const QVariant &value)
{
    // A stored number reads as itself: its text read back is the same value,
    // and a year of report rows is read many times over.
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // An infinite or NaN value becomes 0, since a single one would otherwise spoil every sum
        // it is added to.
        return std::isfinite(d) ? d : 0.0;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return double(value.toLongLong());
    default:
        return rowval::textform::real(value);
    }
}

qint64 integer(const QVariant &value)
{
    return rowval::textform::integer(value);
}

// Null and unreadable timestamps both come out as "-", so callers need no check of their own.
QString dateTime(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("-");
    const QDateTime t = IsoDate::parse(value.toString());
    if (!t.isValid())
        return QStringLiteral("-");
    return ShownDate::locale().toString(t, QStringLiteral("dd MMM yyyy HH:mm"));
}

// Blank means null, empty or only spaces, and yields the fallback. Other text is returned as
// stored, with its outer spaces: " A " stays " A ". Callers pass an empty fallback when they want
// to detect a missing value.
QString text(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback)
{
    const QVariant v = rows.value(row, key);
    const QString t = v.isNull() ? QString() : v.toString();
    return t.trimmed().isEmpty() ? fallback : t;
}

// Writes a value as a plain number in which the stored type stays visible: the integer 5 gives
// "5", the double 5 gives "5.0". Text is read as a real number too, so the string "5" also gives
// "5.0".
QString plain(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::QString
        || type == QMetaType::QByteArray) {
        const double v = real(value);
        // With 15 significant digits 'g' drops trailing zeros and turns to an exponent for large
        // values: 2.5 gives "2.5" and 1e20 gives "1e+20".
        QString s = QString::number(v, 'g', 15);
        // Adds ".0" only where neither a point nor an exponent already marks the number as real;
        // the finite test keeps the suffix off "inf" and "nan".
        if (std::isfinite(v) && !s.contains(u'.') && !s.contains(u'e'))
            s += QStringLiteral(".0");
        return s;
    }
    return QString::number(integer(value));
}

// So 2.5 becomes 3 and -2.5 becomes -3. The result is still a double, and callers convert it if
// they need an integer.
double wholeRupiah(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

// The comparison is exact and case-sensitive; a null status is not held.
bool isHeld(const RowTable &rows, qsizetype row)
{
    return rows.value(row, QStringLiteral("status")).toString() == QLatin1String("pending");
}

// A null status counts as finished, but a stored empty string does not: such a row is neither held
// nor finished.
bool isFinished(const RowTable &rows, qsizetype row)
{
    const QVariant status = rows.value(row, QStringLiteral("status"));
    return status.isNull() || status.toString() == QLatin1String("completed");
}

// Names the status in order: finished, held, cancelled, then the stored word itself for a status
// not known here. The caller words the held case, as the card and the export phrase it
// differently.
QString statusText(const RowTable &rows, qsizetype row, const QString &heldText)
{
    if (isFinished(rows, row))
        return QStringLiteral("Selesai");
    if (isHeld(rows, row))
        return heldText;
    const QString status = rows.value(row, QStringLiteral("status")).toString();
    return status == QLatin1String("cancelled") ? QStringLiteral("Dibatalkan") : status;
}

// Sums only the rows listed in shown, so the totals follow the current filter. A sale that is
// neither held nor finished, such as a cancelled one, enters neither count nor sum.
PenjualanTotals penjualanTotals(const RowTable &rows, const QList<qsizetype> &shown)
{
    // As isHeld and isFinished, with the columns found once: every sale of
    // years of history is summed at each refresh.
    PenjualanTotals t;
    const int totalColumn = rows.columnIndex(QStringLiteral("total"));
    const int statusColumn = rows.columnIndex(QStringLiteral("status"));
    for (qsizetype r : shown) {
        const double total = real(rows.cell(r, totalColumn));
        const QVariant status = rows.cell(r, statusColumn);
        // Null becomes empty text here, so the test for "completed" alone would miss it; the
        // branch below therefore asks for isNull as well. These conditions must stay equal to
        // those of isHeld and isFinished.
        const QString text = status.isNull() ? QString() : status.toString();
        if (text == QLatin1String("pending")) {
            ++t.heldCount;
            t.heldSum += total;
        } else if (status.isNull() || text == QLatin1String("completed")) {
            ++t.completedCount;
            t.completedSum += total;
        }
    }
    return t;
}

// Returns row indexes into the unchanged table, in table order, which is what penjualanTotals and
// penjualanDocument take as shown. The search ignores case and matches anywhere: "inv" finds
// "INV-001".
QList<qsizetype> filterFaktur(const RowTable &rows, const QString &search)
{
    QList<qsizetype> shown;
    const QString needle = search.toLower();
    const int col = rows.columnIndex(QStringLiteral("no_faktur"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        // An empty search keeps every row, even if the invoice column is absent. With a search
        // text and no such column nothing matches, and testing col first keeps a negative index
        // away from cell().
        if (needle.isEmpty() || (col >= 0 && rows.cell(r, col).toString().toLower().contains(needle)))
            shown << r;
    }
    return shown;
}

// Keeps what stands before the T: "2024-05-01T08:15" gives "2024-05-01". Null gives "-".
static QString datePart(const RowTable &rows, qsizetype r)
{
    const QVariant v = rows.value(r, QStringLiteral("tanggal"));
    if (v.isNull())
        return QStringLiteral("-");
    return v.toString().section(u'T', 0, 0);
}

// Exports the shown sales. Without a date the file name, period and heading say that all dates are
// covered; the date only labels the document and filters nothing, so shown must already fit it.
ReportDocument penjualanDocument(const RowTable &rows, const QList<qsizetype> &shown, const std::optional<QDate> &date)
{
    ReportDocument d;
    const PenjualanTotals t = penjualanTotals(rows, shown);
    d.fileBase = QStringLiteral("Laporan_Penjualan_")
        + (date ? date->toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("Semua"));
    d.sheetTitle = QStringLiteral("Export Laporan Penjualan");
    // Each QVariantList is one sheet row, and an empty one makes a blank row. The cells further
    // down must keep the order of the headings given here.
    d.sheet << QVariantList { QStringLiteral("LAPORAN PENJUALAN") }
            << QVariantList { date
                       ? QString(QStringLiteral("Tanggal: ") + monthDate(*date, QStringLiteral("dd MMM yyyy")))
                       : QStringLiteral("Semua Tanggal") }
            << QVariantList {}
            << QVariantList { QStringLiteral("No Faktur"), QStringLiteral("Tanggal"), QStringLiteral("Nama Pelanggan"),
                   QStringLiteral("Total"), QStringLiteral("Status") };
    // The sheet gets the total as a number, so it can still be calculated with, while the PDF gets
    // it as formatted money. Both take the same status text.
    for (qsizetype r : shown) {
        const QString status = statusText(rows, r, QStringLiteral("Open bill"));
        d.sheet << QVariantList { text(rows, r, QStringLiteral("no_faktur")), datePart(rows, r),
            text(rows, r, QStringLiteral("nama")), real(rows.value(r, QStringLiteral("total"))), status };
        d.pdfRows << QStringList { text(rows, r, QStringLiteral("no_faktur")), datePart(rows, r),
            text(rows, r, QStringLiteral("nama")), money(real(rows.value(r, QStringLiteral("total")))), status };
    }
    // All shown sales are listed above, but the totals are narrower. With a completed sale of 100,
    // a held one of 50 and a cancelled one of 30, the rows are three, the transaction count 1, the
    // sales total 100 and the open bills 1 and 50.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL TRANSAKSI"), t.completedCount }
            << QVariantList { QStringLiteral("TOTAL PENJUALAN"), t.completedSum }
            << QVariantList { QStringLiteral("OPEN BILL (TIDAK DIHITUNG)"), t.heldCount, t.heldSum };
    d.pdfTitle = QStringLiteral("LAPORAN PENJUALAN");
    d.pdfPeriod = date ? monthDate(*date, QStringLiteral("dd MMM yyyy")) : QStringLiteral("Semua Periode");
    d.pdfHeaders = QStringList { QStringLiteral("No Faktur"), QStringLiteral("Tanggal"),
        QStringLiteral("Nama Pelanggan"), QStringLiteral("Total"), QStringLiteral("Status") };
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi: ") + QString::number(t.completedCount),
        QStringLiteral("Total Penjualan: ") + money(t.completedSum),
        QStringLiteral("Open bill (tidak dihitung): ") + QString::number(t.heldCount) + QStringLiteral(" / ")
            + money(t.heldSum) };
    return d;
}

// Gives one row per day in the columns that the card, omzetTotals and omzetDocument read. With no
// payment kinds chosen the daily figures are passed on as they come; otherwise each day is asked
// for again, limited to kas, which costs one more query per day.
RowTable loadOmzet(BaseLaporanRepository &repo, const QDate &start, const QDate &end, const QStringList &kas)
{
    const RowTable raw = repo.getLaporanOmzet(day(start), day(end));
    RowTable days(
        QStringList { QStringLiteral("tanggal"), QStringLiteral("jumlah_transaksi"), QStringLiteral("total_omzet") });
    for (qsizetype r = 0; r < raw.rowCount(); ++r) {
        const QString tanggal = raw.value(r, QStringLiteral("tanggal")).toString();
        // Without a filter every day stays, including one with a turnover of 0.
        if (kas.isEmpty()) {
            days.appendRow({ tanggal, integer(raw.value(r, QStringLiteral("jumlah_transaksi"))),
                real(raw.value(r, QStringLiteral("total_omzet"))) });
            continue;
        }
        const RowTable byKas = repo.getLaporanOmzetByKas(tanggal, kas);
        // Only the first row of the answer is used, and an empty answer counts as 0.
        const double omzet = byKas.isEmpty() ? 0.0 : real(byKas.value(0, QStringLiteral("omzet")));
        // With a filter, a day without positive turnover in the chosen kinds is left out entirely,
        // so its transaction count is missing from the totals too.
        if (omzet > 0)
            days.appendRow({ tanggal, integer(byKas.value(0, QStringLiteral("trx"))), omzet });
    }
    return days;
}

// Each day is rounded before it is added, not the sum at the end: two days of 10.5 count as 11 +
// 11 = 22, not 21.
OmzetTotals omzetTotals(const RowTable &days)
{
    OmzetTotals t;
    for (qsizetype r = 0; r < days.rowCount(); ++r) {
        t.omzet += wholeRupiah(real(days.value(r, QStringLiteral("total_omzet"))));
        t.transaksi += integer(days.value(r, QStringLiteral("jumlah_transaksi")));
    }
    return t;
}

// Expects the table made by loadOmzet. The rows carry each day's unrounded turnover, while the
// closing row and the summary take the rounded sum from omzetTotals.
ReportDocument omzetDocument(const RowTable &days, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const OmzetTotals t = omzetTotals(days);
    // The name holds the first day only, so two periods that start on the same day get the same
    // base name.
    d.fileBase = QStringLiteral("Laporan_Omzet_") + day(start);
    d.sheetTitle = QStringLiteral("Export Laporan Omzet");
    d.sheet << QVariantList { QStringLiteral("Tanggal"), QStringLiteral("Jumlah Transaksi"),
        QStringLiteral("Total Omzet") };
    for (qsizetype r = 0; r < days.rowCount(); ++r) {
        const qint64 n = integer(days.value(r, QStringLiteral("jumlah_transaksi")));
        const double omzet = real(days.value(r, QStringLiteral("total_omzet")));
        d.sheet << QVariantList { text(days, r, QStringLiteral("tanggal")), n, omzet };
        d.pdfRows << QStringList { text(days, r, QStringLiteral("tanggal")), QString::number(n), money(omzet) };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), t.transaksi, t.omzet };
    d.pdfTitle = QStringLiteral("LAPORAN OMZET");
    d.pdfPeriod = periodText(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Tanggal"), QStringLiteral("Transaksi"), QStringLiteral("Omzet") };
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi : ") + QString::number(t.transaksi),
        QStringLiteral("Total Omzet     : ") + money(t.omzet) };
    return d;
}

// A product without a unit counts as PCS. terlarisQtyTotals uses the same fallback, so its groups
// match the units shown on the rows.
QString terlarisQty(const RowTable &rows, qsizetype row)
{
    return qty(real(rows.value(row, QStringLiteral("qty_terjual")))) + u' '
        + text(rows, row, QStringLiteral("satuan"), QStringLiteral("PCS"));
}

// Adds the sold quantities per unit and joins the sums with commas. Rows of 3 PCS, 2 BOX and 4 PCS
// give the sums 7 for PCS and 2 for BOX, in that order.
QString terlarisQtyTotals(const RowTable &rows)
{
    // Quantities of different units are never added together.
    QStringList units;
    // A QHash has no dependable order, so the units list beside it records the order of first
    // appearance, and with it the order of the output.
    QHash<QString, double> sums;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString unit = text(rows, r, QStringLiteral("satuan"), QStringLiteral("PCS"));
        // This test must come before the addition below, because sums[unit] inserts the key,
        // starting from 0.
        if (!sums.contains(unit))
            units << unit;
        sums[unit] += real(rows.value(r, QStringLiteral("qty_terjual")));
    }
    QStringList parts;
    for (const QString &unit : std::as_const(units))
        parts << qty(sums.value(unit)) + u' ' + unit;
    // Without rows the result is a formatted zero with no unit, not an empty text.
    return parts.isEmpty() ? qty(0) : parts.join(QStringLiteral(", "));
}

QStringList terlarisRingkasan(const RowTable &rows)
{
    double sumOmzet = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const double o = real(rows.value(r, QStringLiteral("omzet")));
        sumOmzet += std::isfinite(o) ? o : 0;
    }
    return { QStringLiteral("Total Produk: ") + QString::number(rows.rowCount()),
        QStringLiteral("Total Qty   : ") + terlarisQtyTotals(rows),
        QStringLiteral("Total Omzet : ") + money(sumOmzet) };
}

// The sheet has a rank column and keeps quantity and unit apart; the PDF drops the rank and joins
// the two into one cell through terlarisQty.
ReportDocument terlarisDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = QStringLiteral("Laporan_Produk_Terlaris_") + day(start);
    d.sheetTitle = QStringLiteral("Export Produk Terlaris");
    d.sheet << QVariantList { QStringLiteral("LAPORAN PRODUK TERLARIS") }
            << QVariantList { QString(QStringLiteral("Periode: ") + periodText(start, end)) } << QVariantList {}
            << QVariantList { QStringLiteral("No"), QStringLiteral("Nama Produk"), QStringLiteral("Kategori"),
                   QStringLiteral("Qty Terjual"), QStringLiteral("Satuan"), QStringLiteral("Total Omzet") };
    double sumOmzet = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const double q = real(rows.value(r, QStringLiteral("qty_terjual")));
        const double o = real(rows.value(r, QStringLiteral("omzet")));
        sumOmzet += o;
        // The rank is just the position in the table counted from 1, so rows must arrive already
        // in ranking order.
        d.sheet << QVariantList { qint64(r + 1), text(rows, r, QStringLiteral("nama_produk")),
            text(rows, r, QStringLiteral("nama_kategori")), q,
            text(rows, r, QStringLiteral("satuan"), QStringLiteral("PCS")), o };
        d.pdfRows << QStringList { text(rows, r, QStringLiteral("nama_produk")),
            text(rows, r, QStringLiteral("nama_kategori")), terlarisQty(rows, r), money(std::isfinite(o) ? o : 0) };
    }
    const QString sumQty = terlarisQtyTotals(rows);
    // The empty cells push the values under their headings: quantity is the fourth column,
    // turnover the sixth. The quantity total is text, since it may hold several units.
    d.sheet << QVariantList {}
            << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), QString(), sumQty, QString(), sumOmzet };
    // The ranking prints in a layout of its own: no summary, "s.d" between the days.
    d.pdfLayout = ReportDocument::PdfLayout::Terlaris;
    d.pdfTitle = QStringLiteral("Laporan Produk Terlaris");
    d.pdfPeriod = day(start) + QStringLiteral(" s.d ") + day(end);
    d.pdfHeaders = QStringList { QStringLiteral("Nama Produk"), QStringLiteral("Kategori"),
        QStringLiteral("Qty Terjual"), QStringLiteral("Total Omzet") };
    d.ringkasan = terlarisRingkasan(rows);
    return d;
}

// The card and the export both take the name from here, so a nameless customer reads the same in
// each.
QString konsumenNama(const RowTable &rows, qsizetype row)
{
    return text(rows, row, QStringLiteral("nama"), QStringLiteral("Tanpa Nama"));
}

QString konsumenHp(const RowTable &rows, qsizetype row)
{
    return text(rows, row, QStringLiteral("no_hp"));
}

ReportDocument konsumenDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const QString title = QStringLiteral("LAPORAN KONSUMEN TERBANYAK TRANSAKSI");
    d.fileBase = QStringLiteral("Laporan_Konsumen_") + day(start);
    d.sheetTitle = QStringLiteral("Export Konsumen Terbanyak");
    d.sheet << QVariantList { title } << QVariantList { QString(QStringLiteral("Periode: ") + periodText(start, end)) }
            << QVariantList {}
            << QVariantList { QStringLiteral("Nama"), QStringLiteral("No HP"), QStringLiteral("Transaksi"),
                   QStringLiteral("Total Belanja") };
    qint64 sumTrx = 0;
    double sumBelanja = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const qint64 n = integer(rows.value(r, QStringLiteral("total_transaksi")));
        const double b = real(rows.value(r, QStringLiteral("total_belanja")));
        sumTrx += n;
        sumBelanja += b;
        d.sheet << QVariantList { konsumenNama(rows, r), konsumenHp(rows, r), n, b };
        d.pdfRows << QStringList { konsumenNama(rows, r), konsumenHp(rows, r), QString::number(n), money(b) };
    }
    // The empty cell stands in the phone column, so that the two sums fall under their own
    // headings.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), sumTrx, sumBelanja };
    d.pdfTitle = title;
    d.pdfPeriod = periodText(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Nama"), QStringLiteral("No HP"), QStringLiteral("Transaksi"),
        QStringLiteral("Total Belanja") };
    // Takes the first row as the customer with the most transactions, so the table must be sorted
    // by total_transaksi in descending order. No rows gives 0.
    const qint64 top = rows.isEmpty() ? 0 : integer(rows.value(0, QStringLiteral("total_transaksi")));
    d.ringkasan = QStringList { QStringLiteral("Total Konsumen   : ") + QString::number(rows.rowCount()),
        QStringLiteral("Transaksi Terbanyak: ") + QString::number(top),
        QStringLiteral("Total Belanja Seluruhnya: ") + money(sumBelanja) };
    return d;
}

// Fetches the stock table and adds sn_list, which saldoStokDocument reads later. The cell tells
// three cases apart: empty for a product without serial numbers, "-" for one that has them but
// none available, otherwise the numbers joined by commas.
RowTable loadSaldoStok(BaseLaporanRepository &repo)
{
    RowTable rows = repo.getStockBalance();
    const int sn = rows.addColumn(QStringLiteral("sn_list"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        if (integer(rows.value(r, QStringLiteral("use_serial_number"))) != 1) {
            rows.setCell(r, sn, QString());
            continue;
        }
        // One query per product with serial numbers, so the load time grows with the number of
        // such products.
        const RowTable imei = repo.getAvailableImei(integer(rows.value(r, QStringLiteral("id"))));
        QStringList list;
        for (qsizetype i = 0; i < imei.rowCount(); ++i)
            list << imei.value(i, QStringLiteral("imei")).toString();
        rows.setCell(r, sn, list.isEmpty() ? QStringLiteral("-") : list.join(QStringLiteral(", ")));
    }
    return rows;
}

double saldoStock(const RowTable &rows, qsizetype row)
{
    return real(rows.value(row, QStringLiteral("current_stock")));
}

// Worked out from the row on each call, not read from a column: 4 in stock at 2500 gives 10000.
// Negative stock gives a negative value, which lowers the sums.
double saldoValue(const RowTable &rows, qsizetype row)
{
    return saldoStock(rows, row) * real(rows.value(row, QStringLiteral("harga_modal")));
}

QString saldoUnit(const RowTable &rows, qsizetype row)
{
    return text(rows, row, QStringLiteral("satuan_nama"), QStringLiteral("PCS"));
}

QStringList saldoStokRingkasan(const RowTable &rows)
{
    double sumValue = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        sumValue += saldoValue(rows, r);
    return { QStringLiteral("Total Item      : ") + QString::number(rows.rowCount()),
        QStringLiteral("Total Nilai Stok: ") + money(sumValue) };
}

// A snapshot for one day: today only labels the file and the period. The rows should come from
// loadSaldoStok, as the SN column is filled from sn_list.
ReportDocument saldoStokDocument(const RowTable &rows, const QDate &today)
{
    ReportDocument d;
    const QString per = QStringLiteral("Per ") + monthDate(today, QStringLiteral("dd MMM yyyy"));
    d.fileBase = QStringLiteral("Laporan_Saldo_Stok_") + today.toString(QStringLiteral("yyyyMMdd"));
    d.sheetTitle = QStringLiteral("Export Saldo Stok");
    d.sheet << QVariantList { QStringLiteral("LAPORAN SALDO STOK") } << QVariantList { per } << QVariantList {}
            << QVariantList { QStringLiteral("Produk"), QStringLiteral("Harga Modal"), QStringLiteral("Stok"),
                   QStringLiteral("Nilai Stok"), QStringLiteral("SN") };
    double sumStock = 0;
    double sumValue = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const double s = saldoStock(rows, r);
        const double c = real(rows.value(r, QStringLiteral("harga_modal")));
        const double v = saldoValue(rows, r);
        sumStock += s;
        sumValue += v;
        // A whole quantity goes into the sheet as an integer, so 3.0 appears as 3, while 2.5 stays
        // a real number.
        const QVariant shown = s == std::trunc(s) ? QVariant(qint64(s)) : QVariant(s);
        const QString sn = rows.value(r, QStringLiteral("sn_list")).toString();
        d.sheet << QVariantList { text(rows, r, QStringLiteral("nama")), c, shown, v, sn };
        d.pdfRows << QStringList { text(rows, r, QStringLiteral("nama")), money(c), qty(s), money(v), sn };
    }
    d.sheet << QVariantList {}
            << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), sumStock, sumValue, QString() };
    d.pdfTitle = QStringLiteral("LAPORAN SALDO STOK");
    d.pdfPeriod = per;
    d.pdfHeaders = QStringList { QStringLiteral("Produk"), QStringLiteral("Harga Modal"), QStringLiteral("Stok"),
        QStringLiteral("Nilai Stok"), QStringLiteral("SN") };
    d.ringkasan = saldoStokRingkasan(rows);
    return d;
}

// The count covers all rows, but only the exact words "IN" and "OUT" add to a sum, so a row with
// another jenis is counted without changing either quantity.
MutasiTotals mutasiTotals(const RowTable &rows)
{
    MutasiTotals t;
    t.count = rows.rowCount();
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString jenis = rows.value(r, QStringLiteral("jenis")).toString();
        const double q = real(rows.value(r, QStringLiteral("qty")));
        if (jenis == QLatin1String("IN"))
            t.in += q;
        else if (jenis == QLatin1String("OUT"))
            t.out += q;
    }
    return t;
}

// Tries satuan_nama first, then satuan, then PCS; a blank text is skipped just like a null.
QString mutasiUnit(const RowTable &rows, qsizetype row)
{
    return text(
        rows, row, QStringLiteral("satuan_nama"), text(rows, row, QStringLiteral("satuan"), QStringLiteral("PCS")));
}

ReportDocument mutasiDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const MutasiTotals t = mutasiTotals(rows);
    d.fileBase = QStringLiteral("Laporan_Mutasi_Stok_") + day(start);
    d.sheetTitle = QStringLiteral("Export Mutasi Stok");
    d.sheet << QVariantList { QStringLiteral("LAPORAN MUTASI STOK") }
            << QVariantList { QString(QStringLiteral("Periode: ") + periodText(start, end)) } << QVariantList {}
            << QVariantList { QStringLiteral("Waktu"), QStringLiteral("Produk"), QStringLiteral("Jenis"),
                   QStringLiteral("Qty"), QStringLiteral("Harga Modal"), QStringLiteral("Keterangan") };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString waktu = dateTime(rows.value(r, QStringLiteral("timestamp")));
        const double q = real(rows.value(r, QStringLiteral("qty")));
        const double c = real(rows.value(r, QStringLiteral("harga_modal")));
        // Read without text(), so a movement without a note leaves the cell empty instead of
        // taking a fallback.
        const QString ket = rows.value(r, QStringLiteral("keterangan")).toString();
        d.sheet << QVariantList { waktu, text(rows, r, QStringLiteral("nama_produk")),
            text(rows, r, QStringLiteral("jenis")), q, c, ket };
        d.pdfRows << QStringList { waktu, text(rows, r, QStringLiteral("nama_produk")),
            text(rows, r, QStringLiteral("jenis")), qty(q), money(c), ket };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL TRANSAKSI"), t.count }
            << QVariantList { QStringLiteral("TOTAL IN"), t.in } << QVariantList { QStringLiteral("TOTAL OUT"), t.out };
    d.pdfTitle = QStringLiteral("LAPORAN MUTASI STOK");
    d.pdfPeriod = periodText(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Waktu"), QStringLiteral("Produk"), QStringLiteral("Jenis"),
        QStringLiteral("Qty"), QStringLiteral("Harga Modal"), QStringLiteral("Ket") };
    // Passes on the totals already computed above, so the table is summed once and the sheet's
    // closing rows and the summary show the same figures.
    d.ringkasan = mutasiRingkasan(t);
    return d;
}

QStringList mutasiRingkasan(const MutasiTotals &t)
{
    return { QStringLiteral("Total Transaksi : ") + QString::number(t.count),
        QStringLiteral("Total IN        : ") + qty(t.in), QStringLiteral("Total OUT       : ") + qty(t.out) };
}

// Whole minutes, rounded down: 7530 seconds are 125 minutes and give "2j 5m". Hours do not roll
// over into days, so 26 hours read "26j 0m", and an end before the start gives "0j 0m".
QString durationText(const QDateTime &from, const QDateTime &to)
{
    const qint64 minutes = std::max<qint64>(0, from.secsTo(to) / 60);
    return QStringLiteral("%1j %2m").arg(minutes / 60).arg(minutes % 60);
}

// Flattens the shifts into a table with one row each. Payments are stored twice, as a single text
// in saldo and as a list of maps in pembayaran, which the shift card unfolds into lines.
RowTable loadSesi(BaseKasSesiRepository &repo, const QDate &start, const QDate &end, const QDateTime &now)
{
    RowTable rows(QStringList { QStringLiteral("id"), QStringLiteral("waktu_buka"), QStringLiteral("waktu_tutup"),
        QStringLiteral("status"), QStringLiteral("keterangan"), QStringLiteral("durasi"), QStringLiteral("saldo"),
        QStringLiteral("pembayaran") });
    const QList<KasSesi> list = repo.getAllSessions(day(start), day(end));
    for (const KasSesi &s : list) {
        const QDateTime open = IsoDate::parse(s.waktuBuka);
        const bool closed = s.status == QLatin1String("CLOSED");
        // An open shift is measured up to now, and so is a closed one without a closing time.
        // Taking now as an argument gives all rows the same reference moment; the duration is
        // fixed at loading and does not run on.
        const QDateTime close = closed && s.waktuTutup ? IsoDate::parse(*s.waktuTutup) : now;
        QStringList saldo;
        QVariantList balances;
        // A shift without a payment list is treated as having an empty one, which leaves saldo
        // empty and the row in place.
        for (const KasSesiPembayaran &p : s.pembayaran.value_or(QList<KasSesiPembayaran> {})) {
            balances << QVariantMap { { QStringLiteral("jenis_kas"), p.jenisKas },
                { QStringLiteral("aktual"), p.saldoAkhirAktual }, { QStringLiteral("selisih"), p.selisih } };
            QString line = p.jenisKas + QStringLiteral(": Aktual ") + money(p.saldoAkhirAktual);
            // The difference is added only when it is not zero. The plus is written here, while a
            // negative amount brings its own sign from money().
            if (p.selisih > 0)
                line += QStringLiteral(" (Selisih: +") + money(p.selisih) + u')';
            else if (p.selisih < 0)
                line += QStringLiteral(" (Selisih: ") + money(p.selisih) + u')';
            saldo << line;
        }
        // The values must follow the order of the column names at the top of the function. Absent
        // optional values are stored as null variants, which is how sesiDocument later recognises
        // a shift without a closing time or an id.
        rows.appendRow(
            { s.id ? QVariant(*s.id) : QVariant(), s.waktuBuka, s.waktuTutup ? QVariant(*s.waktuTutup) : QVariant(),
                s.status, s.keterangan ? QVariant(*s.keterangan) : QVariant(),
                open.isValid() && close.isValid() ? durationText(open, close) : QStringLiteral("-"),
                saldo.join(QStringLiteral("; ")), balances });
    }
    return rows;
}

static QString shortTime(const QVariant &v)
{
    // A default QDateTime is invalid, so null and unreadable values end in the same "-" below.
    const QDateTime t = v.isNull() ? QDateTime() : IsoDate::parse(v.toString());
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yy HH:mm")) : QStringLiteral("-");
}

// Exports the shift table of loadSesi. Duration and balances are not written out; only the five
// columns in pdfHeaders are.
ReportDocument sesiDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    const QString period = start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" s/d ")
        + end.toString(QStringLiteral("dd/MM/yyyy"));
    d.fileBase = QStringLiteral("Laporan_Buku_Besar_Zorvo_") + start.toString(QStringLiteral("yyyyMMdd"));
    d.sheetTitle = QStringLiteral("Export Buku Besar Zorvo");
    // Set before the sheet is built, because the sheet's heading row is copied from this list; one
    // change here alters both headings.
    d.pdfHeaders = QStringList { QStringLiteral("ID Sesi"), QStringLiteral("Waktu Buka"), QStringLiteral("Waktu Tutup"),
        QStringLiteral("Status"), QStringLiteral("Keterangan") };
    d.sheet << QVariantList { QStringLiteral("LAPORAN BUKU BESAR ZORVO") }
            << QVariantList { QString(QStringLiteral("Periode: ") + period) } << QVariantList {};
    QVariantList header;
    for (const QString &h : d.pdfHeaders)
        header << h;
    d.sheet << header;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QVariant id = rows.value(r, QStringLiteral("id"));
        const QVariant tutup = rows.value(r, QStringLiteral("waktu_tutup"));
        // A missing closing time means the shift is still open and is worded so; one that is
        // present but unreadable shows "-" instead.
        const QString tutupText = tutup.isNull() ? QStringLiteral("Masih Buka") : shortTime(tutup);
        const QString buka = shortTime(rows.value(r, QStringLiteral("waktu_buka")));
        const QString status = text(rows, r, QStringLiteral("status"));
        const QString ket = text(rows, r, QStringLiteral("keterangan"));
        // The sheet keeps the id in its stored type, while the PDF row below needs it as text. A
        // missing id is "-" in both.
        d.sheet << QVariantList { id.isNull() ? QVariant(QStringLiteral("-")) : id, buka, tutupText, status, ket };
        d.pdfRows << QStringList { id.isNull() ? QStringLiteral("-") : id.toString(), buka, tutupText, status, ket };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL SESI"), qint64(rows.rowCount()) };
    d.pdfTitle = QStringLiteral("LAPORAN BUKU BESAR ZORVO");
    d.pdfPeriod = period;
    d.ringkasan = QStringList { QStringLiteral("Total Sesi: ") + QString::number(rows.rowCount()) };
    return d;
}

} // namespace ReportData
