/*
 * Turns the rows of the stock-conversion, purchase, return, staff-commission and rental reports
 * into totals, summary lines and export documents. Each document builder walks its rows once and
 * fills two outputs side by side: sheet rows with plain numbers, and PDF rows with the same
 * figures as printed text. Returns and commissions each serve two kinds through one builder, with
 * constant specs supplying titles, column keys and file names. Rentals take an extra step:
 * contracts and their lines are first folded into a SewaReport, which the summary and the document
 * then read. Database reads are started from the two load functions, so the remaining functions
 * work on what they are handed.
 */
#include "report_data_trade.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "repositories/base/base_laporan_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "repositories/base/money.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ReportData {

namespace {

// Serves both the period row of the sheet and the PDF period, so the two read alike. The
// commission PDF joins its dates with "s.d" instead and does not come through here.
QString tradePeriodOf(const QDate &start, const QDate &end)
{
    return day(start) + QStringLiteral(" s/d ") + day(end);
}

// Sheet rows are lists of QVariant while the PDF headers are a QStringList; converting here lets
// one header list feed both outputs.
QVariantList headerRow(const QStringList &headers)
{
    QVariantList row;
    for (const QString &h : headers)
        row << h;
    return row;
}

// An invalid time prints as "-". That covers a null column, which timeOf turns into an invalid
// time, as well as text that yields no valid date.
QString monthTime(const QDateTime &t, const QString &pattern)
{
    return t.isValid() ? ShownDate::locale().toString(t, pattern) : QStringLiteral("-");
}

// A value of a row map: `fallback` when absent or null, else read through its text.
double mapReal(const QVariantMap &m, const QString &key, double fallback)
{
    // QVariantMap::value gives an invalid QVariant for an absent key, and that also counts as
    // null, so one test covers both cases.
    const QVariant v = m.value(key);
    return v.isNull() ? fallback : real(v);
}

// An empty text takes the fallback too, unlike textOrMissing, where only null does.
QString mapText(const QVariantMap &m, const QString &key, const QString &fallback)
{
    const QVariant v = m.value(key);
    const QString t = v.isNull() ? QString() : v.toString();
    return t.isEmpty() ? fallback : t;
}

// The first of the keys with a non-empty text, else `fallback`.
QString firstText(const QVariantMap &m, std::initializer_list<const char *> keys, const QString &fallback)
{
    // Asking mapText with an empty fallback makes absent, null and empty look the same, so each of
    // them moves on to the next key. The order of the keys is their priority.
    for (const char *k : keys) {
        const QString t = mapText(m, QString::fromLatin1(k), QString());
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

// The flag alone is not enough: a charge made at the return also carries is_sewa 1 but has no
// product. sewaReport relies on this split to keep rent and charges apart.
bool isRentalLine(const QVariantMap &line)
{
    return mapReal(line, QStringLiteral("is_sewa"), 0) == 1 && mapReal(line, QStringLiteral("id_produk"), 0) != 0;
}

// A missing status counts as "aktif", so such a contract is still running. An extended contract
// ("perpanjangan") counts as finished. The comparison ignores case, so "SELESAI" matches as well.
bool isFinished(const QVariant &status)
{
    const QString s = status.isNull() ? QStringLiteral("aktif") : status.toString().toLower();
    return s == QLatin1String("selesai") || s == QLatin1String("perpanjangan");
}

} // namespace

// Only null takes the fallback; an empty text is returned as it is. Callers that want a default
// must therefore see a null in the table, which is why the rental ranking stores an empty duration
// unit as null.
QString textOrMissing(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback)
{
    const QVariant v = rows.value(row, key);
    return v.isNull() ? fallback : v.toString();
}

// Null becomes an invalid QDateTime rather than an error, and callers test isValid before they
// print it.
QDateTime timeOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    return IsoDate::parse(value.toString());
}

// ---- Unit conversions ----

QDateTime konversiTime(const RowTable &rows, qsizetype row)
{
    // The timestamp column is consulted only when tanggal is null. A tanggal that holds text which
    // does not parse still wins and ends up as an invalid time.
    const QVariant tanggal = rows.value(row, QStringLiteral("tanggal"));
    return timeOf(tanggal.isNull() ? rows.value(row, QStringLiteral("timestamp")) : tanggal);
}

QString konversiQty(double value)
{
    // 1,5 cartons stay 1,5: a quantity is never rounded like rupiah.
    return Rupiah::quantity(value);
}

ReportDocument konversiDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    // One list heads both the sheet and the PDF table, so the cells of the two rows built in the
    // loop must keep this order.
    const QStringList headers { QStringLiteral("Waktu"), QStringLiteral("Referensi"), QStringLiteral("ID Produk"),
        QStringLiteral("Jenis"), QStringLiteral("Qty"), QStringLiteral("Harga Modal") };
    d.fileBase = QStringLiteral("Laporan_Konversi_") + day(start);
    d.sheetTitle = QStringLiteral("Export Konversi Stok");
    // The empty list leaves a blank row between the title block and the headers. The period is
    // wrapped in QString so that the cell receives a finished string, whatever type the +
    // expression has.
    d.sheet << QVariantList { QStringLiteral("LAPORAN KONVERSI STOK") }
            << QVariantList { QString(QStringLiteral("Periode: ") + tradePeriodOf(start, end)) } << QVariantList {}
            << headerRow(headers);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString waktu = monthTime(konversiTime(rows, r), QStringLiteral("dd MMM yyyy HH:mm"));
        const QString ref = textOrMissing(rows, r, QStringLiteral("no_referensi"), QStringLiteral("-"));
        const QString produk = textOrMissing(rows, r, QStringLiteral("id_produk"), QStringLiteral("-"));
        const QString jenis = textOrMissing(rows, r, QStringLiteral("jenis"), QStringLiteral("-"));
        const double q = real(rows.value(r, QStringLiteral("qty")));
        const double c = real(rows.value(r, QStringLiteral("harga_modal")));
        // The sheet takes quantity and cost as numbers, so they can still be calculated with; the
        // PDF row below takes the same two values as formatted text.
        d.sheet << QVariantList { waktu, ref, produk, jenis, q, c };
        d.pdfRows << QStringList { waktu, ref, produk, jenis, konversiQty(q), money(c) };
    }
    // The footer counts log rows only. Quantities and costs are not summed.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL LOG TRANSAKSI"), qint64(rows.rowCount()) };
    d.pdfTitle = QStringLiteral("LAPORAN KONVERSI STOK");
    d.pdfPeriod = tradePeriodOf(start, end);
    d.pdfHeaders = headers;
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi Log: ") + QString::number(rows.rowCount()) };
    return d;
}

// ---- Purchases ----

double pembelianAmount(const RowTable &rows, qsizetype row)
{
    // In whole rupiah, as the row is shown: the total is the sum of the rows
    // as read, never off from them by their fractions.
    const QVariant total = rows.value(row, QStringLiteral("total"));
    // A total that is present wins even when it is 0; total_detail steps in only for a null.
    if (!total.isNull())
        return wholeRupiah(real(total));
    return wholeRupiah(real(rows.value(row, QStringLiteral("total_detail"))));
}

// Adds amounts that pembelianAmount has already brought to whole rupiah. Two rows of 1000.4 each
// count as 1000 and give 2000, not 2000.8, which agrees with the rows as listed.
PembelianTotals pembelianTotals(const RowTable &rows)
{
    PembelianTotals t;
    t.count = rows.rowCount();
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        t.total += pembelianAmount(rows, r);
    return t;
}

ReportDocument pembelianDocument(const RowTable &rows, const QDate &start, const QDate &end)
{
    ReportDocument d;
    // Totals and rows both go through pembelianAmount, so the Total column of the sheet adds up to
    // the figure in the footer. Reading the total column directly in the loop would break that.
    const PembelianTotals t = pembelianTotals(rows);
    const QStringList headers { QStringLiteral("No Faktur"), QStringLiteral("Tanggal"), QStringLiteral("Supplier"),
        QStringLiteral("Total") };
    d.fileBase = QStringLiteral("Laporan_Pembelian_") + day(start);
    d.sheetTitle = QStringLiteral("Export Laporan Pembelian");
    d.sheet << QVariantList { QStringLiteral("LAPORAN PEMBELIAN") }
            << QVariantList { QString(QStringLiteral("Periode: ") + tradePeriodOf(start, end)) } << QVariantList {}
            << headerRow(headers);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString faktur = textOrMissing(rows, r, QStringLiteral("no_faktur"), QStringLiteral("-"));
        // Purchases print the day without a time, while the conversion log prints hours and
        // minutes as well.
        const QString tanggal
            = monthTime(timeOf(rows.value(r, QStringLiteral("created_at"))), QStringLiteral("dd MMM yyyy"));
        const QString supplier = textOrMissing(rows, r, QStringLiteral("supplier"), QStringLiteral("-"));
        const double amount = pembelianAmount(rows, r);
        d.sheet << QVariantList { faktur, tanggal, supplier, amount };
        d.pdfRows << QStringList { faktur, tanggal, supplier, money(amount) };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL TRANSAKSI"), t.count }
            << QVariantList { QStringLiteral("TOTAL PEMBELIAN"), t.total };
    d.pdfTitle = QStringLiteral("LAPORAN PEMBELIAN");
    d.pdfPeriod = tradePeriodOf(start, end);
    d.pdfHeaders = headers;
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi : ") + QString::number(t.count),
        QStringLiteral("Total Pembelian : ") + money(t.total) };
    return d;
}

// ---- Returns ----

const ReturSpec &returSpec(ReturKind kind)
{
    // The values are given by position, so their order must follow the fields of ReturSpec. Nearly
    // all of them are strings, and two swapped ones would still compile. Being static, each spec
    // is built once and lives until the program ends, which is what makes returning a reference
    // valid.
    static const ReturSpec jual {
        QStringLiteral("LaporanReturJualPage"),
        QStringLiteral("JUAL"),
        QStringLiteral("Laporan Retur Penjualan"),
        QStringLiteral("Total Retur Jual:"),
        QStringLiteral("Total Nominal:"),
        QStringLiteral("Tidak ada data retur penjualan untuk periode ini."),
        QStringLiteral("LAPORAN RETUR PENJUALAN"),
        QStringLiteral("Faktur Asal"),
        QStringLiteral("no_faktur_asal"),
        QStringLiteral("Faktur Asal"),
        QStringLiteral("TOTAL PENGEMBALIAN"),
        QStringLiteral("Laporan_Retur_Jual_"),
        QStringLiteral("Export Retur Penjualan"),
        QStringLiteral("Total Pengembalian : "),
        QColor(0xff, 0x6f, 0x00),
    };
    static const ReturSpec beli {
        QStringLiteral("LaporanReturBeliPage"),
        QStringLiteral("BELI"),
        QStringLiteral("Laporan Retur Pembelian"),
        QStringLiteral("Total Retur Beli:"),
        QStringLiteral("Total Refund (Masuk Kas):"),
        QStringLiteral("Tidak ada data retur pembelian untuk periode ini."),
        QStringLiteral("LAPORAN RETUR PEMBELIAN"),
        QStringLiteral("Keterangan"),
        QStringLiteral("keterangan"),
        QStringLiteral("Ket"),
        QStringLiteral("TOTAL REFUND"),
        QStringLiteral("Laporan_Retur_Beli_"),
        QStringLiteral("Export Retur Pembelian"),
        QStringLiteral("Total Refund : "),
        QColor(0x38, 0x8e, 0x3c),
    };
    // A kind other than Jual gets the purchase-return spec, so a new ReturKind value needs its own
    // branch here.
    return kind == ReturKind::Jual ? jual : beli;
}

// Nominals are summed as read, without the whole-rupiah step that purchase rows take.
ReturTotals returTotals(const RowTable &rows)
{
    ReturTotals t;
    t.count = rows.rowCount();
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        t.total += real(rows.value(r, QStringLiteral("total_nominal")));
    return t;
}

ReportDocument returDocument(ReturKind kind, const RowTable &rows, const QDate &start, const QDate &end)
{
    // The spec decides what the third column holds: the original invoice number for sales returns,
    // the note for purchase returns. The code below therefore never asks for the kind again.
    const ReturSpec &spec = returSpec(kind);
    const ReturTotals t = returTotals(rows);
    ReportDocument d;
    d.fileBase = spec.fileBase + day(start);
    d.sheetTitle = spec.dialogTitle;
    d.sheet << QVariantList { spec.sheetTitle }
            << QVariantList { QString(QStringLiteral("Periode: ") + tradePeriodOf(start, end)) } << QVariantList {}
            << QVariantList { QStringLiteral("No Retur"), QStringLiteral("Tanggal"), spec.thirdHeader,
                   QStringLiteral("Total") };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString no = textOrMissing(rows, r, QStringLiteral("no_retur"), QStringLiteral("-"));
        const QDateTime when = timeOf(rows.value(r, QStringLiteral("tanggal")));
        // Return dates use the short form of day() instead of the month-name pattern, and a
        // missing or unreadable date shows as "-".
        const QString tanggal = when.isValid() ? day(when.date()) : QStringLiteral("-");
        const QString third = textOrMissing(rows, r, spec.thirdKey, QStringLiteral("-"));
        const double nominal = real(rows.value(r, QStringLiteral("total_nominal")));
        d.sheet << QVariantList { no, tanggal, third, nominal };
        d.pdfRows << QStringList { no, tanggal, third, money(nominal) };
    }
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL TRANSAKSI"), t.count }
            << QVariantList { spec.sheetTotal, t.total };
    d.pdfTitle = spec.sheetTitle;
    d.pdfPeriod = tradePeriodOf(start, end);
    // Built separately from the sheet headers because the PDF has its own wording for the third
    // column: purchase returns have "Ket" here and "Keterangan" in the sheet.
    d.pdfHeaders = QStringList { QStringLiteral("No Retur"), QStringLiteral("Tanggal"), spec.pdfThirdHeader,
        QStringLiteral("Total") };
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi : ") + QString::number(t.count),
        spec.pdfTotal + money(t.total) };
    return d;
}

// ---- Staff commissions ----

const StaffSpec &staffSpec(StaffKind kind)
{
    // Positional like the return specs: the order must match the fields of StaffSpec. The fifth
    // value, nameKey, is a column name of the loaded rows and not a label, so changing it alone
    // would make the name lookup miss its column.
    static const StaffSpec pekerja {
        QStringLiteral("LaporanPekerjaPage"),
        QStringLiteral("Laporan Pekerja"),
        QStringLiteral("Filter Pekerja"),
        QStringLiteral("Semua Pekerja"),
        QStringLiteral("nama_pekerja"),
        QStringLiteral("Pekerja"),
        QStringLiteral("LAPORAN PEKERJA"),
        QStringLiteral("Laporan_Pekerja_"),
        QStringLiteral("Export Laporan Pekerja"),
    };
    static const StaffSpec salesman {
        QStringLiteral("LaporanSalesmanPage"),
        QStringLiteral("Laporan Salesman"),
        QStringLiteral("Filter Salesman"),
        QStringLiteral("Semua Salesman"),
        QStringLiteral("nama_salesman"),
        QStringLiteral("Salesman"),
        QStringLiteral("LAPORAN SALESMAN"),
        QStringLiteral("Laporan_Salesman_"),
        QStringLiteral("Export Laporan Salesman"),
    };
    // A kind other than Pekerja is treated as Salesman, here as well as in loadKomisi.
    return kind == StaffKind::Pekerja ? pekerja : salesman;
}

// The two kinds come from different queries, yet komisiTotals and komisiDocument read both results
// through total_omzet, total_komisi and the name column of the spec. Both queries have to keep
// delivering those columns. The person filter is handed on unchanged.
RowTable loadKomisi(
    BaseLaporanRepository &repo, StaffKind kind, const QDate &start, const QDate &end, std::optional<qint64> person)
{
    if (kind == StaffKind::Pekerja)
        return repo.getLaporanPekerja(day(start), day(end), person);
    return repo.getLaporanSalesman(day(start), day(end), person);
}

// The row's date is passed as the fallback, so a row without an invoice number is identified by
// its date. This is why the column is headed "Faktur / Tanggal".
QString komisiFaktur(const RowTable &rows, qsizetype row)
{
    return text(rows, row, QStringLiteral("no_faktur"), text(rows, row, QStringLiteral("tanggal")));
}

KomisiTotals komisiTotals(const RowTable &rows)
{
    KomisiTotals t;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        // Turnover is brought to whole rupiah row by row, whereas commission keeps its fractions
        // until the summary. Two rows with turnover 1000.4 and commission 10.4 give 2000 and 20.8.
        t.omzet += wholeRupiah(real(rows.value(r, QStringLiteral("total_omzet"))));
        t.komisi += real(rows.value(r, QStringLiteral("total_komisi")));
    }
    return t;
}

ReportDocument komisiDocument(StaffKind kind, const RowTable &rows, const QDate &start, const QDate &end)
{
    const StaffSpec &spec = staffSpec(kind);
    const KomisiTotals t = komisiTotals(rows);
    ReportDocument d;
    d.fileBase = spec.fileBase + day(start);
    d.sheetTitle = spec.dialogTitle;
    d.sheet << QVariantList { spec.sheetTitle }
            << QVariantList { QString(QStringLiteral("Periode: ") + tradePeriodOf(start, end)) } << QVariantList {};
    // Both layouts have four columns with turnover third and commission fourth. The footer depends
    // on that, because it is written once for both kinds.
    if (kind == StaffKind::Pekerja)
        d.sheet << QVariantList { QStringLiteral("Nama Pekerja"), QStringLiteral("Total Transaksi"),
            QStringLiteral("Total Omzet"), QStringLiteral("Total Komisi") };
    else
        d.sheet << QVariantList { QStringLiteral("No Faktur / Tanggal"), QStringLiteral("Nama Salesman"),
            QStringLiteral("Total Omzet"), QStringLiteral("Total Komisi") };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString nama = text(rows, r, spec.nameKey);
        // These are the values as read. The sheet gets them with their fractions, and only the PDF
        // cells cut them, so 12500.9 prints as "Rp 12500".
        const double omzet = real(rows.value(r, QStringLiteral("total_omzet")));
        const double komisi = real(rows.value(r, QStringLiteral("total_komisi")));
        // A worker row is one invoice of one worker: it stands for one transaction.
        if (kind == StaffKind::Pekerja)
            d.sheet << QVariantList { nama, qint64(1), omzet, komisi };
        else
            d.sheet << QVariantList { komisiFaktur(rows, r), nama, omzet, komisi };
        // Amounts of the table print cut to whole rupiah, without separators.
        d.pdfRows << QStringList { komisiFaktur(rows, r), nama,
            QStringLiteral("Rp ") + QString::number(qint64(std::trunc(omzet))),
            QStringLiteral("Rp ") + QString::number(qint64(std::trunc(komisi))) };
    }
    // The empty second cell keeps the two totals under their columns.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), t.omzet, t.komisi };
    d.pdfTitle = spec.title;
    d.pdfPeriod = day(start) + QStringLiteral(" s.d ") + day(end);
    d.pdfHeaders = QStringList { QStringLiteral("Faktur / Tanggal"), spec.personHeader, QStringLiteral("Omzet"),
        QStringLiteral("Komisi") };
    // Going through qint64 matters for the text: QString::number on a double switches to exponent
    // form for large values, so 1250000 would print as "1.25e+06". Turnover is already a sum of
    // whole amounts; for commission this is where the rounding takes place.
    d.ringkasan = QStringList {
        QStringLiteral("Total Omzet: Rp ") + QString::number(qint64(wholeRupiah(t.omzet))),
        QStringLiteral("Total Komisi: Rp ") + QString::number(qint64(wholeRupiah(t.komisi))),
    };
    return d;
}

// ---- Rentals ----

QString sewaStatusLabel(const QVariant &status)
{
    // A null status reads as "aktif" and lands on the last label, as does a status not named here.
    // The status words must stay in step with isFinished and sewaStatusPdfLabel, or labels and
    // counters would disagree.
    const QString s = status.isNull() ? QStringLiteral("aktif") : status.toString().toLower();
    if (s == QLatin1String("selesai"))
        return QStringLiteral("Sudah Kembali");
    if (s == QLatin1String("perpanjangan"))
        return QStringLiteral("Perpanjangan");
    return QStringLiteral("Sedang Disewa");
}

// Same cases as sewaStatusLabel, with shorter words for the narrower PDF column.
QString sewaStatusPdfLabel(const QVariant &status)
{
    const QString s = status.isNull() ? QStringLiteral("aktif") : status.toString().toLower();
    if (s == QLatin1String("selesai"))
        return QStringLiteral("Selesai");
    if (s == QLatin1String("perpanjangan"))
        return QStringLiteral("Perpanjangan");
    return QStringLiteral("Disewa");
}

// Text that does not parse as a date is shown unchanged, where monthTime would print "-". Only
// null and empty text become "-".
QString sewaDateText(const QVariant &value)
{
    const QString t = value.isNull() ? QString() : value.toString();
    if (t.isEmpty())
        return QStringLiteral("-");
    const QDateTime when = IsoDate::parse(t);
    return when.isValid() ? ShownDate::locale().toString(when, QStringLiteral("dd MMM yyyy HH:mm")) : t;
}

SewaReport loadSewa(BaseTransaksiRepository &repo, const QString &status, const QDate &start, const QDate &end)
{
    const Rows raw = repo.getDaftarSewa(status, QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
    // The lambda holds repo by reference, which is fine because sewaReport uses it only while it
    // runs. It is called just for contracts that arrive without their lines, so each of those
    // costs one more query.
    return sewaReport(raw, [&repo](qint64 id) { return repo.getPenjualanDetail(id); });
}

// Works through one contract at a time: gets its lines, splits them into rent and charges, adds
// the rent to the product ranking, derives the contract's amounts and appends a row. The line
// lookup is passed in as a function, so the calculation itself does not depend on a repository.
SewaReport sewaReport(const Rows &raw, const std::function<Rows(qint64)> &linesOf)
{
    SewaReport rep;
    // The column order must match the values given to appendRow at the end of the loop, which are
    // matched by position.
    rep.contracts = RowTable(QStringList { QStringLiteral("id"), QStringLiteral("no_faktur"), QStringLiteral("tanggal"),
        QStringLiteral("status_sewa"), QStringLiteral("nama_pelanggan"), QStringLiteral("no_hp_pelanggan"),
        QStringLiteral("waktu_ambil_sewa"), QStringLiteral("waktu_kembali_rencana"),
        QStringLiteral("waktu_kembali_aktual"), QStringLiteral("jenis_jaminan"), QStringLiteral("detail_jaminan"),
        QStringLiteral("ringkasan_unit_sewa"), QStringLiteral("unit_lines"), QStringLiteral("nilai_sewa_murni"),
        QStringLiteral("denda_sewa"), QStringLiteral("sisa_hutang"), QStringLiteral("total_pendapatan") });
    struct Rank {
        QString id;
        QString nama;
        QString satuan;
        qint64 frekuensi = 0;
        double unit = 0;
        qint64 durasi = 0;
        double omzet = 0;
    };
    // Products stay in the order they are first met, and rankAt maps a product id to its position.
    // A position is stored and not a pointer, since a growing list may move its elements.
    QList<Rank> ranking;
    QHash<QString, qsizetype> rankAt;

    for (const Row &row : raw) {
        const qint64 id = rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id"));
        QVariantList lines;
        // Having the key is enough: an empty detail_items list means no lines and does not trigger
        // a lookup.
        if (row.contains(QStringLiteral("detail_items")))
            lines = row.value(QStringLiteral("detail_items")).toList();
        else
            for (const Row &l : linesOf(id))
                lines << l;

        QVariantList rental;
        double lineSum = 0;
        // What the return charged besides the rent (the fine, damage, a lost
        // unit) stands as lines of its own without a product.
        double chargeLines = 0;
        for (const QVariant &v : std::as_const(lines)) {
            const QVariantMap line = v.toMap();
            if (!isRentalLine(line)) {
                // Flagged as rental but without a product: a charge from the return. Ordinary
                // goods sold on the same invoice have the flag off and enter neither sum.
                if (mapReal(line, QStringLiteral("is_sewa"), 0) == 1)
                    chargeLines += mapReal(line, QStringLiteral("subtotal"), 0);
                continue;
            }
            rental << line;
            const double subtotal = mapReal(line, QStringLiteral("subtotal"), 0);
            // A line without quantity or duration counts as one unit for one period, but a missing
            // subtotal adds nothing.
            const double jumlah = mapReal(line, QStringLiteral("jumlah"), 1);
            // The conversion cuts fractions, so a duration of 1.5 counts as 1.
            const qint64 durasi = qint64(mapReal(line, QStringLiteral("durasi_sewa"), 1));
            lineSum += subtotal;
            // The id is compared as text, so 7 and "7" fall into the same ranking entry.
            const QString key = mapText(line, QStringLiteral("id_produk"), QStringLiteral("0"));
            if (!rankAt.contains(key)) {
                // The position must be noted before the append: the current size is exactly the
                // index the new entry will get. Name and duration unit come from the first line
                // met for the product.
                rankAt.insert(key, ranking.size());
                ranking << Rank { key, mapText(line, QStringLiteral("nama_produk"), QStringLiteral("Unit Sewa")),
                    mapText(line, QStringLiteral("satuan_durasi"), QString()), 0, 0, 0, 0 };
            }
            // The reference is taken after the possible append, which could otherwise leave it
            // dangling.
            Rank &rank = ranking[rankAt.value(key)];
            rank.frekuensi += 1;
            rank.unit += jumlah;
            rank.durasi += durasi;
            rank.omzet += subtotal;
        }
        const double total = mapReal(row, QStringLiteral("total"), 0);
        const double bayar = mapReal(row, QStringLiteral("bayar"), 0);
        const double fine = mapReal(row, QStringLiteral("denda_sewa"), 0);
        // The larger of the two and not their sum, because the fine can itself be among the charge
        // lines and would count twice. With a fine of 50000 and charge lines of 50000 and 20000,
        // denda is 70000. Without rental value in the lines, the fine of the contract is used
        // alone.
        const double denda = lineSum > 0 ? std::max(fine, chargeLines) : fine;
        // The rental lines decide the rent when they add up to more than 0. Otherwise it is
        // derived from the contract: a total of 350000 with a fine of 50000 gives 300000. The
        // lower bound of 0 covers a fine larger than the total.
        const double nilai = lineSum > 0 ? lineSum : std::max(0.0, total - fine);
        // Worked out from total and bayar; a sisa_hutang delivered with the contract is not read.
        const double sisa = Money::owed(total, bayar);
        rep.nilai += nilai;
        rep.denda += denda;
        rep.sisa += sisa;
        // Each contract raises exactly one of the two counters, so together they equal the number
        // of contract rows.
        if (isFinished(row.value(QStringLiteral("status_sewa"))))
            ++rep.selesai;
        else
            ++rep.aktif;

        // What the list shows of the lines: the rental lines when there are
        // any, all lines otherwise.
        QStringList unitLines;
        for (const QVariant &v : rental.isEmpty() ? lines : rental) {
            const QVariantMap line = v.toMap();
            const double jumlah = mapReal(line, QStringLiteral("jumlah"), 1);
            // Gives texts such as "Tenda (2 x 3 Hari)": quantity, duration and its unit, with
            // "Hari" when the line names no unit.
            unitLines << mapText(line, QStringLiteral("nama_produk"), QStringLiteral("-")) + QStringLiteral(" (")
                    + Rupiah::quantity(jumlah) + QStringLiteral(" x ")
                    + QString::number(qint64(mapReal(line, QStringLiteral("durasi_sewa"), 1))) + u' '
                    + mapText(line, QStringLiteral("satuan_durasi"), QStringLiteral("Hari")) + u')';
        }
        // Values follow the column list above. The last one is rent plus charges; the unpaid part
        // stands beside it and is not added.
        rep.contracts.appendRow({ id, row.value(QStringLiteral("no_faktur")), row.value(QStringLiteral("tanggal")),
            row.value(QStringLiteral("status_sewa")),
            firstText(row, { "nama_pelanggan", "nama" }, QStringLiteral("Pelanggan Umum")),
            firstText(row, { "no_hp_pelanggan", "no_hp" }, QStringLiteral("-")),
            row.value(QStringLiteral("waktu_ambil_sewa")), row.value(QStringLiteral("waktu_kembali_rencana")),
            row.value(QStringLiteral("waktu_kembali_aktual")), row.value(QStringLiteral("jenis_jaminan")),
            row.value(QStringLiteral("detail_jaminan")),
            firstText(row, { "ringkasan_unit_sewa", "items_summary" }, QStringLiteral("-")),
            unitLines.join(QStringLiteral("; ")), nilai, denda, sisa, nilai + denda });
    }

    // Highest turnover first; the stable sort leaves products with equal turnover in the order
    // they were met. The positions in rankAt no longer hold after this, so it must not be used
    // from here on.
    std::stable_sort(ranking.begin(), ranking.end(), [](const Rank &a, const Rank &b) { return a.omzet > b.omzet; });
    rep.ranking = RowTable(QStringList { QStringLiteral("id_produk"), QStringLiteral("nama_produk"),
        QStringLiteral("satuan_durasi"), QStringLiteral("frekuensi_kontrak"), QStringLiteral("total_unit"),
        QStringLiteral("total_durasi"), QStringLiteral("total_omzet") });
    // An empty duration unit is stored as null so that textOrMissing can replace it with "Hari" in
    // the sheet. An empty text would be printed as an empty cell.
    for (const Rank &r : std::as_const(ranking))
        rep.ranking.appendRow({ r.id, r.nama, r.satuan.isEmpty() ? QVariant() : QVariant(r.satuan), r.frekuensi, r.unit,
            r.durasi, r.omzet });
    return rep;
}

QStringList sewaSummary(const SewaReport &report)
{
    QStringList lines { QStringLiteral("Total Kontrak Sewa: ") + QString::number(report.contracts.rowCount())
            + QStringLiteral(" (") + QString::number(report.aktif) + QStringLiteral(" Aktif, ")
            + QString::number(report.selesai) + QStringLiteral(" Selesai)"),
        QStringLiteral("Pendapatan Sewa Murni: ") + money(report.nilai),
        QStringLiteral("Pendapatan Denda Sewa: ") + money(report.denda) };
    // The line for the unpaid amount appears only when something is owed, so the summary has four
    // or five lines.
    if (report.sisa > 0)
        lines << QStringLiteral("Sisa Piutang / DP Belum Lunas: ") + money(report.sisa);
    lines << QStringLiteral("Total Pendapatan Sewa: ") + money(report.nilai + report.denda);
    return lines;
}

ReportDocument sewaDocument(const SewaReport &report, const QDate &start, const QDate &end)
{
    // Amounts, counters and ranking are taken from the finished report and not derived anew from
    // contract lines, so the document agrees with sewaSummary for the same report.
    const RowTable &c = report.contracts;
    ReportDocument d;
    d.fileBase = QStringLiteral("Laporan_Sewa_") + day(start);
    d.sheetTitle = QStringLiteral("Export Laporan Sewa & Rental");
    d.sheet << QVariantList { QStringLiteral("LAPORAN SEWA & RENTAL BARANG") }
            << QVariantList { QString(QStringLiteral("Periode: ") + tradePeriodOf(start, end)) } << QVariantList {}
            << headerRow(
                   { QStringLiteral("No Faktur"), QStringLiteral("Tanggal Transaksi"), QStringLiteral("Nama Penyewa"),
                       QStringLiteral("No HP"), QStringLiteral("Status Sewa"), QStringLiteral("Waktu Ambil"),
                       QStringLiteral("Batas Kembali"), QStringLiteral("Waktu Kembali Aktual"),
                       QStringLiteral("Jenis Jaminan"), QStringLiteral("Detail Jaminan"), QStringLiteral("Unit Disewa"),
                       QStringLiteral("Nilai Sewa"), QStringLiteral("Denda Sewa"), QStringLiteral("Total Pendapatan"),
                       QStringLiteral("Sisa Piutang / DP") });
    for (qsizetype r = 0; r < c.rowCount(); ++r) {
        const double nilai = real(c.value(r, QStringLiteral("nilai_sewa_murni")));
        const double denda = real(c.value(r, QStringLiteral("denda_sewa")));
        const double sisa = real(c.value(r, QStringLiteral("sisa_hutang")));
        // Fifteen cells in the order of the headers above. The status goes out as stored, while
        // the PDF row shows its label.
        d.sheet << QVariantList { textOrMissing(c, r, QStringLiteral("no_faktur"), QString()),
            sewaDateText(c.value(r, QStringLiteral("tanggal"))),
            textOrMissing(c, r, QStringLiteral("nama_pelanggan"), QStringLiteral("Umum")),
            textOrMissing(c, r, QStringLiteral("no_hp_pelanggan"), QStringLiteral("-")),
            textOrMissing(c, r, QStringLiteral("status_sewa"), QStringLiteral("DISEWA")),
            sewaDateText(c.value(r, QStringLiteral("waktu_ambil_sewa"))),
            sewaDateText(c.value(r, QStringLiteral("waktu_kembali_rencana"))),
            sewaDateText(c.value(r, QStringLiteral("waktu_kembali_aktual"))),
            textOrMissing(c, r, QStringLiteral("jenis_jaminan"), QStringLiteral("-")),
            textOrMissing(c, r, QStringLiteral("detail_jaminan"), QStringLiteral("-")),
            textOrMissing(c, r, QStringLiteral("ringkasan_unit_sewa"), QStringLiteral("-")), nilai, denda,
            nilai + denda, sisa };
        // Without a detail the joined text would end in a space, which trimmed() removes: "KTP"
        // and no detail gives "KTP".
        const QString jaminan = QString(textOrMissing(c, r, QStringLiteral("jenis_jaminan"), QStringLiteral("-")) + u' '
            + textOrMissing(c, r, QStringLiteral("detail_jaminan"), QString()))
                                    .trimmed();
        d.pdfRows << QStringList { textOrMissing(c, r, QStringLiteral("no_faktur"), QStringLiteral("-"))
                + QStringLiteral(" (") + textOrMissing(c, r, QStringLiteral("nama_pelanggan"), QStringLiteral("Umum"))
                + u')',
            sewaStatusPdfLabel(c.value(r, QStringLiteral("status_sewa"))), jaminan, money(nilai), money(denda),
            money(sisa) };
    }
    const RowTable &k = report.ranking;
    // The ranking block, with its title and headers, is left out when no contract had a rental
    // line.
    if (!k.isEmpty()) {
        d.sheet << QVariantList {} << QVariantList { QStringLiteral("RINGKASAN PERINGKAT UNIT SEWA") }
                << headerRow(
                       { QStringLiteral("No"), QStringLiteral("Nama Unit Sewa"), QStringLiteral("Frekuensi Kontrak"),
                           QStringLiteral("Total Unit Keluar"), QStringLiteral("Total Durasi"),
                           QStringLiteral("Satuan Durasi"), QStringLiteral("Total Omzet Sewa") });
        // The number is the rank itself, because sewaReport has already sorted the rows by
        // turnover.
        for (qsizetype r = 0; r < k.rowCount(); ++r)
            d.sheet << QVariantList { qint64(r + 1), textOrMissing(k, r, QStringLiteral("nama_produk"), QString()),
                integer(k.value(r, QStringLiteral("frekuensi_kontrak"))),
                real(k.value(r, QStringLiteral("total_unit"))), integer(k.value(r, QStringLiteral("total_durasi"))),
                textOrMissing(k, r, QStringLiteral("satuan_durasi"), QStringLiteral("Hari")),
                real(k.value(r, QStringLiteral("total_omzet"))) };
    }
    // Gross income is rent plus charges. The unpaid amount gets a row of its own and is not
    // subtracted from it.
    d.sheet << QVariantList {} << QVariantList { QStringLiteral("TOTAL PENDAPATAN SEWA"), report.nilai }
            << QVariantList { QStringLiteral("TOTAL PENDAPATAN DENDA"), report.denda }
            << QVariantList { QStringLiteral("TOTAL PENDAPATAN KOTOR"), report.nilai + report.denda }
            << QVariantList { QStringLiteral("TOTAL SISA PIUTANG / DP"), report.sisa };
    d.pdfTitle = QStringLiteral("LAPORAN SEWA & RENTAL");
    d.pdfPeriod = tradePeriodOf(start, end);
    d.pdfHeaders = QStringList { QStringLiteral("Faktur / Penyewa"), QStringLiteral("Status"),
        QStringLiteral("Jaminan"), QStringLiteral("Sewa"), QStringLiteral("Denda"), QStringLiteral("Sisa DP") };
    // The labels are padded with spaces to equal length so that the colons line up; a changed
    // label needs its padding adjusted.
    d.ringkasan = QStringList {
        QStringLiteral("Total Kontrak Sewa   : ") + QString::number(c.rowCount()) + QStringLiteral(" (")
            + QString::number(report.aktif) + QStringLiteral(" Aktif, ") + QString::number(report.selesai)
            + QStringLiteral(" Selesai)"),
        QStringLiteral("Total Pendapatan Sewa: ") + money(report.nilai),
        QStringLiteral("Total Denda Sewa     : ") + money(report.denda),
        QStringLiteral("Total Sisa Piutang   : ") + money(report.sisa),
    };
    return d;
}

} // namespace ReportData
