#pragma once

#include "reports/report_data.h"

// Figures of the receivables, expenses, customer-frequency, busy-hours,
// profit and consignment reports. Every figure goes through the text-form
// number reader: the server hands sums and counts over as text.
namespace ReportData {

// An amount as plain number text without grouping: 1250000, 12500.5.
QString plain(double value);
// Rounded to whole rupiah, without grouping: "1250000".
QString whole(double value);
// "<margin>%" with one decimal.
QString marginText(double margin);
// profit / turnover x 100, 0 when the turnover is not above 0.
double margin(double profit, double turnover);

// ---- Receivables: recap per customer (nama, no_hp, total_hutang,
// total_dibayar, sisa_hutang) and the credit invoices.
struct HutangTotals {
    double total = 0;
    double sisa = 0;
};
HutangTotals hutangTotals(const RowTable &rekap);
QStringList hutangSummary(const HutangTotals &totals);
ReportDocument hutangDocument(const RowTable &rekap, const QDate &start, const QDate &end);

// ---- Expenses (tanggal, kategori, deskripsi, nominal), oldest first.
double biayaTotal(const RowTable &rows);
ReportDocument biayaDocument(const RowTable &rows, const QDate &start, const QDate &end);

// ---- Customer frequency (nama, no_hp, jumlah_transaksi, total_belanja, rata_rata).
struct FrekuensiTotals {
    qint64 visits = 0;
    double spend = 0;
};
FrekuensiTotals frekuensiTotals(const RowTable &rows);
QStringList frekuensiSummary(const FrekuensiTotals &totals);
ReportDocument frekuensiDocument(const RowTable &rows, const QDate &start, const QDate &end);

// ---- Busy hours (jam, jumlah_transaksi, total_omzet), busiest first.
// The highest count of the rows, never below 1.
qint64 jamLargest(const RowTable &rows);
// count / largest, raised to the minimum bar of 0.05.
double jamShare(qint64 count, qint64 largest);
ReportDocument jamSibukDocument(const RowTable &rows, const QDate &start, const QDate &end);

// ---- Invoices of the profit and consignment reports, grouped by invoice
// number in the order the rows come (newest sale first).
struct FakturGroup {
    QString noFaktur;
    QString tanggal;
    QString pelanggan;
    QList<qsizetype> items;
    double total = 0;
    double profit = 0;
    double settled = 0;
    double pending = 0;
};
// What the period's profit takes off or adds below its sale lines, as the
// books do: the invoice discounts, the service charges (the shop's own
// income), and the sales returns' refunds with the cost of the goods they
// brought back (the lost margin is the difference). The store's tax is not
// the shop's and stays out.
struct ProfitDeductions {
    double diskonFaktur = 0;
    double biayaLayanan = 0;
    double returOmset = 0;
    double returModal = 0;
    double returMargin() const { return returOmset - returModal; }
    bool any() const { return diskonFaktur != 0 || biayaLayanan != 0 || returOmset != 0 || returModal != 0; }
};
// The one row of BaseLaporanRepository::getProfitDeductions.
ProfitDeductions profitDeductions(const RowTable &row);
// The deductions as lines of their own (label, omset, profit, signed as
// they count in the totals), each only when it is not nothing:
// "Diskon Faktur", "Biaya Layanan", "Retur Penjualan".
struct DeductionLine {
    QString label;
    double omset = 0;
    double profit = 0;
};
QList<DeductionLine> deductionLines(const ProfitDeductions &d);
// "Total Omset", the deductions' profit lines, "Total Keuntungan" and
// "Margin Rata-rata" of a period's figures (after the deductions).
QStringList profitSummary(double total, double profit, const ProfitDeductions &d);

struct FakturReport {
    QList<FakturGroup> groups;
    // The period's figures: the groups' sums less the deductions.
    double total = 0;
    double profit = 0;
    double settled = 0;
    double pending = 0;
    ProfitDeductions deductions;
    double averageMargin() const { return margin(profit, total); }
};

// Profit rows (no_faktur, tanggal, nama_pelanggan, nama_produk, qty,
// subtotal_jual, profit): one per sale line.
FakturReport groupProfit(const RowTable &rows, const ProfitDeductions &deductions = {});
// The grouped rows as the screen lists them: a row per invoice (kind
// "faktur") followed by its lines (kind "item").
RowTable profitScreenRows(const RowTable &rows, const FakturReport &report);
QStringList profitSummary(const FakturReport &report);
ReportDocument profitDocument(const RowTable &rows, const FakturReport &report, const QDate &start, const QDate &end);

// Consignment rows (no_faktur, tanggal_penjualan, nama_produk, harga_jual,
// jumlah, total_jual, laba, status_setor_konsinyasi, nama_pemasok).
bool konsinyasiSettled(const RowTable &rows, qsizetype row);
FakturReport groupKonsinyasi(const RowTable &rows);
// The invoice's status line under its consignment profit.
QString konsinyasiStatus(const FakturGroup &group);
RowTable konsinyasiScreenRows(const RowTable &rows, const FakturReport &report);
QStringList konsinyasiSummary(const FakturReport &report);
ReportDocument konsinyasiDocument(
    const RowTable &rows, const FakturReport &report, const QDate &start, const QDate &end);

} // namespace ReportData
