#pragma once

#include "database/row_table.h"
#include "export/csv_table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class BaseLaporanRepository;
class BaseKasSesiRepository;

// What a report page hands to its two exports: the sheet for the workbook or
// CSV file, and the texts of the PDF document.
struct ReportDocument {
    // The shared report layout, or the best-seller ranking's own.
    enum class PdfLayout { Report, Terlaris };
    QString fileBase;
    QString sheetTitle;
    ExportTable sheet;
    QString pdfTitle;
    QString pdfPeriod;
    QStringList pdfHeaders;
    QList<QStringList> pdfRows;
    QStringList ringkasan;
    PdfLayout pdfLayout = PdfLayout::Report;
};

// Loading and totals of the report pages, shared by the screens and their
// exports. Figures are read through the text-form number reader, so the
// server's text sums give the same figures as the local file's numbers.
namespace ReportData {

QString day(const QDate &date); // "yyyy-MM-dd"
QString money(double value); // "Rp 1.250.000"
QString qty(double value); // 5, 2.5
double real(const QVariant &value);
qint64 integer(const QVariant &value);
// A stored time as "dd MMM yyyy HH:mm" with Indonesian months; "-" when unreadable.
QString dateTime(const QVariant &value);
// The text of a cell, `fallback` when the cell is null or blank.
QString text(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback = QStringLiteral("-"));
// A figure as the row holds it, without grouping: a real keeps one decimal
// at least (3.0), a whole number none; missing counts 0.
QString plain(const QVariant &value);
// Whole rupiah, halves away from zero.
double wholeRupiah(double value);

// Sales list: a held bill is one with status "pending"; a finished sale one
// with status "completed" or none (older rows). Any other (a cancelled sale)
// is listed but counted nowhere.
bool isHeld(const RowTable &rows, qsizetype row);
bool isFinished(const RowTable &rows, qsizetype row);
// "Selesai", `heldText` for a held bill, "Dibatalkan" for a cancelled sale,
// the stored status otherwise.
QString statusText(const RowTable &rows, qsizetype row, const QString &heldText);
struct PenjualanTotals {
    qint64 completedCount = 0;
    double completedSum = 0;
    qint64 heldCount = 0;
    double heldSum = 0;
};
PenjualanTotals penjualanTotals(const RowTable &rows, const QList<qsizetype> &shown);
QList<qsizetype> filterFaktur(const RowTable &rows, const QString &search);
ReportDocument penjualanDocument(const RowTable &rows, const QList<qsizetype> &shown, const std::optional<QDate> &date);

// Turnover: one row per day (tanggal, jumlah_transaksi, total_omzet).
RowTable loadOmzet(BaseLaporanRepository &repo, const QDate &start, const QDate &end, const QStringList &kas);
struct OmzetTotals {
    double omzet = 0;
    qint64 transaksi = 0;
};
OmzetTotals omzetTotals(const RowTable &days);
ReportDocument omzetDocument(const RowTable &days, const QDate &start, const QDate &end);

// Best sellers: one row per product and unit. "12 PCS": a quantity with the
// unit it was sold in.
QString terlarisQty(const RowTable &rows, qsizetype row);
// The total quantity of each unit: "40 PCS, 3 KARTON" (first unit first).
QString terlarisQtyTotals(const RowTable &rows);
// The summary lines without building the export of every row.
QStringList terlarisRingkasan(const RowTable &rows);
ReportDocument terlarisDocument(const RowTable &rows, const QDate &start, const QDate &end);
QString konsumenNama(const RowTable &rows, qsizetype row);
QString konsumenHp(const RowTable &rows, qsizetype row);
ReportDocument konsumenDocument(const RowTable &rows, const QDate &start, const QDate &end);

// Stock balance: the stock-tracked products with `sn_list` added.
RowTable loadSaldoStok(BaseLaporanRepository &repo);
double saldoStock(const RowTable &rows, qsizetype row);
double saldoValue(const RowTable &rows, qsizetype row);
QString saldoUnit(const RowTable &rows, qsizetype row);
QStringList saldoStokRingkasan(const RowTable &rows);
ReportDocument saldoStokDocument(const RowTable &rows, const QDate &today);

struct MutasiTotals {
    qint64 count = 0;
    double in = 0;
    double out = 0;
};
MutasiTotals mutasiTotals(const RowTable &rows);
QString mutasiUnit(const RowTable &rows, qsizetype row);
// The summary lines, without building the export of every movement.
QStringList mutasiRingkasan(const MutasiTotals &totals);
ReportDocument mutasiDocument(const RowTable &rows, const QDate &start, const QDate &end);

// Cash-shift book: one row per shift, newest opening first (id, waktu_buka,
// waktu_tutup, status, keterangan, durasi, saldo: one line per cash type,
// pembayaran: the balances as maps of jenis_kas, aktual and selisih).
RowTable loadSesi(BaseKasSesiRepository &repo, const QDate &start, const QDate &end, const QDateTime &now);
// "2j 5m": whole hours and the minutes beyond them.
QString durationText(const QDateTime &from, const QDateTime &to);
ReportDocument sesiDocument(const RowTable &rows, const QDate &start, const QDate &end);

} // namespace ReportData
