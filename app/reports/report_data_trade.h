#pragma once

#include "database/database.h"
#include "reports/report_data.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class BaseLaporanRepository;
class BaseTransaksiRepository;

// Loads, totals and documents of the trade reports: unit conversions,
// purchases, sales and purchase returns, staff commissions and rentals.
namespace ReportData {

// The text of a cell, `fallback` only when the cell is missing (empty text
// stays empty).
QString textOrMissing(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback);
// A stored time read as a date-time; invalid when it does not read.
QDateTime timeOf(const QVariant &value);

// ---- Unit conversions ----
// The time of a log entry: `tanggal`, else `timestamp`.
QDateTime konversiTime(const RowTable &rows, qsizetype row);
// 1500 -> "1.500": whole units, "." between thousands.
QString konversiQty(double value);
ReportDocument konversiDocument(const RowTable &rows, const QDate &start, const QDate &end);

// ---- Purchases ----
// `total`, else `total_detail`, else 0.
double pembelianAmount(const RowTable &rows, qsizetype row);
struct PembelianTotals {
    qint64 count = 0;
    double total = 0;
};
PembelianTotals pembelianTotals(const RowTable &rows);
ReportDocument pembelianDocument(const RowTable &rows, const QDate &start, const QDate &end);

// ---- Returns: one description per kind, one page and one document ----
enum class ReturKind { Jual, Beli };
struct ReturSpec {
    QString screen; // class name the menu pushes
    QString jenis; // `retur.jenis`
    QString title;
    QString countLabel;
    QString totalLabel;
    QString emptyText;
    QString sheetTitle;
    QString thirdHeader;
    QString thirdKey;
    QString pdfThirdHeader;
    QString sheetTotal;
    QString fileBase;
    QString dialogTitle;
    QString pdfTotal;
    QColor amountColor;
};
const ReturSpec &returSpec(ReturKind kind);
struct ReturTotals {
    qint64 count = 0;
    double total = 0;
};
ReturTotals returTotals(const RowTable &rows);
ReportDocument returDocument(ReturKind kind, const RowTable &rows, const QDate &start, const QDate &end);

// ---- Staff commissions: workers per sale line, salesmen per sale ----
enum class StaffKind { Pekerja, Salesman };
struct StaffSpec {
    QString screen;
    QString title;
    QString filterLabel;
    QString allLabel;
    QString nameKey;
    QString personHeader;
    QString sheetTitle;
    QString fileBase;
    QString dialogTitle;
};
const StaffSpec &staffSpec(StaffKind kind);
RowTable loadKomisi(
    BaseLaporanRepository &repo, StaffKind kind, const QDate &start, const QDate &end, std::optional<qint64> person);
// `no_faktur`, else the day, else "-".
QString komisiFaktur(const RowTable &rows, qsizetype row);
struct KomisiTotals {
    double omzet = 0; // each row's turnover in whole rupiah first
    double komisi = 0;
};
KomisiTotals komisiTotals(const RowTable &rows);
ReportDocument komisiDocument(StaffKind kind, const RowTable &rows, const QDate &start, const QDate &end);

// ---- Rentals ----
// Contract rows (one per completed rental sale) and the ranking of the rented
// units, most rental turnover first.
struct SewaReport {
    RowTable contracts;
    RowTable ranking;
    double nilai = 0; // rental value without fines
    double denda = 0;
    double sisa = 0; // still owed
    qint64 aktif = 0;
    qint64 selesai = 0;
};
// "semua", "aktif" or "selesai".
SewaReport loadSewa(BaseTransaksiRepository &repo, const QString &status, const QDate &start, const QDate &end);
// The report of contract rows as the repository gives them; `linesOf` reads
// the lines of a row that came without `detail_items`.
SewaReport sewaReport(const Rows &contracts, const std::function<Rows(qint64)> &linesOf);
// The label of a contract's status on screen and in the PDF.
QString sewaStatusLabel(const QVariant &status);
QString sewaStatusPdfLabel(const QVariant &status);
// "-" for nothing, "dd MMM yyyy HH:mm" for a date-time, the text as stored otherwise.
QString sewaDateText(const QVariant &value);
QStringList sewaSummary(const SewaReport &report);
ReportDocument sewaDocument(const SewaReport &report, const QDate &start, const QDate &end);

} // namespace ReportData
