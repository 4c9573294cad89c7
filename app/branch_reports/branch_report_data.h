#pragma once

#include "database/database.h"
#include "database/row_table.h"
#include "database/sqlite_database.h"
#include "reports/report_data.h"
#include "reports/report_data_finance.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

// The six reports a head office reads from a branch's downloaded copy: their
// queries and figures over the copy's handle, and what their exports hold.
// Periods are whole days: the end day counts to its last moment.
namespace BranchReportData {

// ---- Shared pieces ----

QString branchName(const QVariantMap &cabang);
// nama_cabang with everything but ASCII letters, digits and "_" made "_";
// "cabang" for a row without a name.
QString branchWord(const QVariantMap &cabang);
// prefix + branch word + "_" + the day as yyyy-MM-dd.
QString fileBase(const QString &prefix, const QVariantMap &cabang, const QDate &day);
QString periodText(const QDate &start, const QDate &end); // "2025-03-01 s/d 2025-03-31"

// A figure of a row: null 0, a number its value, text parsed, else 0.
double safeDouble(const QVariant &value);
// The same cut to a whole number.
qint64 safeInt(const QVariant &value);
// A stored value in its plain number form: 150000.0 for a real, 15 for an
// integer, a text as it is.
QString plainNumber(const QVariant &value);
// "1.250.000,00": Indonesian grouping, two decimals, no symbol.
QString decimals2(double value);
// "Rp1.250.000": the symbol without a blank.
QString rupiahTight(double value);
// "Rp 1.250.000" (the shared rupiah format).
QString rupiah(double value);

// Opens the copy named by the row's db_filepath read-only, on a connection of
// the calling thread's own, and checks that it holds the tables a report
// reads. Throws DbError with a message for the page: no copy imported, a copy
// that cannot be opened or read, a table missing.
std::unique_ptr<SqliteDatabase> openOwnCopy(const QVariantMap &cabang, const QStringList &tables);
void requireTables(Database &db, const QStringList &tables);
inline const QString kNoCopyText = QStringLiteral("Data cabang belum diimpor.");

// ---- Debts (kasbon) ----

struct Kasbon {
    RowTable rekap; // nama, no_hp, total_hutang, sisa_hutang; most owed first
    RowTable detail; // no_faktur, tanggal, nama, no_hp, total, bayar, sisa; oldest first
    double totalHutang = 0;
    double sisaHutang = 0;
};
Kasbon loadKasbon(Database &db, const QDate &start, const QDate &end);
QString kasbonNama(const RowTable &rows, qsizetype row); // "Tanpa Nama" when blank
ReportDocument kasbonDocument(const Kasbon &k, const QVariantMap &cabang, const QDate &start, const QDate &end);

// ---- Profit ----

struct Faktur {
    QString noFaktur;
    QString tanggal;
    QString pelanggan; // "Guest" when the sale has no name
    QList<qsizetype> items; // rows of lines
    double total = 0;
    double profit = 0;
};
struct Keuntungan {
    // One row per sale line of a completed sale, newest sale first:
    // id_penjualan, tanggal, no_faktur, nama_pelanggan, id_produk,
    // nama_produk, qty, harga_jual, subtotal_jual, harga_modal_satuan, profit.
    RowTable lines;
    QList<Faktur> faktur; // in order of their first line
    // What the period takes off below its lines, as the shop's report does.
    ReportData::ProfitDeductions deductions;
    // The period's figures: the lines' sums less the deductions.
    double omset = 0;
    double profit = 0;
};
Keuntungan loadKeuntungan(Database &db, const QDate &start, const QDate &end);
double margin(double profit, double sales); // percent; 0 when sales is not above 0
QString percent(double value); // "12.5%"
ReportDocument keuntunganDocument(const Keuntungan &k, const QVariantMap &cabang, const QDate &start, const QDate &end);

// ---- Stock movements ----

// Every movement of the period, newest first, with the product's current
// name and cost (null for a deleted product) and its unit ("PCS" without one).
// `jenis` "IN" or "OUT" narrows it; empty takes both.
RowTable loadMutasi(Database &db, const QDate &start, const QDate &end, const QString &jenis);
QString mutasiTime(const RowTable &rows, qsizetype row); // "05 Mar 2025 14:30", "-"
ReportDocument mutasiDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &start, const QDate &end);

// ---- Turnover ----

struct Omzet {
    RowTable days; // tanggal, jumlah_transaksi, total_omzet; oldest first
    qint64 transaksi = 0;
    double omzet = 0;
};
// The names of the copy's active cash types.
QStringList loadKasNames(Database &db);
// Every sale of the period whatever its status; with cash types chosen, only
// sales paid into them, and only days whose turnover is above 0.
Omzet loadOmzet(Database &db, const QDate &start, const QDate &end, const QStringList &kas);
ReportDocument omzetDocument(const Omzet &o, const QVariantMap &cabang, const QDate &start, const QDate &end);

// ---- Best sellers ----

RowTable loadKategori(Database &db); // id, nama by name
// One row per product of completed sales' lines: nama_produk, qty_terjual,
// omzet; most sold first. A chosen category keeps only its products.
RowTable loadTerlaris(Database &db, const QDate &start, const QDate &end, std::optional<qint64> kategori);
ReportDocument terlarisDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &start, const QDate &end);

// ---- Stock balance ----

// The stock-tracked products (archived ones too) by name, with satuan_nama and
// sn_list: the serial numbers in stock, newest first, "-" for a serial-tracked
// product without any, empty for the others.
RowTable loadStok(Database &db);
RowTable loadImei(Database &db, qint64 idProduk); // imei, created_at; newest first
double stokValue(const RowTable &rows, qsizetype row);
QString stokQty(const RowTable &rows, qsizetype row); // 4, 2.5
ReportDocument stokDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &today);

} // namespace BranchReportData
