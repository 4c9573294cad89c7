/*
 * Builds an SQLite shop database of computed rows for timing reports and returns the path to it.
 * The SQL is filled in with the sizes below and the first day, its generate_series calls are
 * rewritten as recursive queries, and the statements run as one batch on a new file. A file
 * already in the folder is reused only when its last sale line is present and its newest sale is
 * dated today; otherwise it is deleted and built again. The statements use no random values, so
 * two runs on the same day generate the same rows.
 */
#include "reports_data_generator.h"

#include "database/db_helper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace ReportsBenchData {

namespace {

// Three years of a minimarket: 100,000 products, 300,000 sales of 1,570,000
// lines (five or six a sale).
constexpr int kSales = 300000;
constexpr int kLines = 1570000;
// Sale v falls on day offset (v - 1) * kDays / kSales, rounded down: sale 274 gives 298935 /
// 300000 = 0, sale 275 gives 300030 / 300000 = 1, and the last sale gives 1094. Offsets therefore
// stay within 0 to kDays - 1.
constexpr int kDays = 1095;
// Sale lines pick product 1 + (v * 31) % kProducts. As 31 shares no factor with 100000, the lines
// step through every product before one repeats.
constexpr int kProducts = 100000;
// Purchase ids start at 0, so purchase v falls on day v / 20: ids 0 to 19 on the first day, 20 to
// 39 on the second.
constexpr int kPurchasesPerDay = 20;
// Purchase line v, counted from 0, belongs to purchase v / 18. The number of lines must stay kDays
// * kPurchasesPerDay * kLinesPerPurchase, or some lines would point past the last purchase or some
// purchases would have none.
constexpr int kLinesPerPurchase = 18;

// Every statement of the generator. :first is the first day ("yyyy-MM-dd").
QStringList generatorSql(const QString &first)
{
    // Quoted here as an SQL text literal, so the statements can pass it straight to date().
    const QString day0 = QStringLiteral("'") + first + QStringLiteral("'");
    // The order matters. Sale totals are summed from the sale lines, and stock-outs and sales
    // returns read the stored sales. Sales returns reuse the id of their sale, which the
    // retur_detail join relies on; purchase returns come last because their ids could match a sale
    // there too, and the update of total_nominal would then touch them. In these texts a percent
    // sign directly before a digit is a placeholder for arg(), so the SQL modulo needs a space
    // after it.
    return {
        QStringLiteral("INSERT INTO kategori_produk (id, nama) SELECT value, 'Kategori ' || value FROM "
                       "generate_series(2, 10)"),
        QStringLiteral(
            "INSERT INTO produk (id, barcode, nama, harga_jual, harga_modal, use_stock, current_stock, "
            "kategori_id, satuan_id, is_active) "
            "SELECT value, 'BRG' || substr('00000' || value, -6), 'Produk ' || substr('00000' || value, -6), "
            "1000 + (value % 50) * 500, "
            "700 + (value % 50) * 350, CASE WHEN value % 10 = 0 THEN 0 ELSE 1 END, 100, 1 + value % 10, "
            "1 + value % 3, 1 FROM generate_series(1, %1)")
            .arg(kProducts),
        QStringLiteral("INSERT INTO pekerja (id, nama, is_active) SELECT value, 'Pekerja ' || value, 1 "
                       "FROM generate_series(1, 10)"),
        QStringLiteral("INSERT INTO salesman (id, nama, is_active) SELECT value, 'Sales ' || value, 1 "
                       "FROM generate_series(1, 5)"),
        QStringLiteral("INSERT INTO jenis_kas (nama, is_default, is_active) VALUES ('QRIS', 0, 1), ('Transfer', 0, 1), "
                       "('Split', 0, 1)"),
        // Sales in date order, 8:00 to 21:59, a few held bills and credit sales.
        QStringLiteral(
            "INSERT INTO penjualan (id, no_faktur, tanggal, total, bayar, kembalian, nama, no_hp, is_hutang, "
            "jenis_kas, "
            "status, subtotal, id_salesman, komisi_salesman_nominal) "
            "SELECT value, 'INV' || substr('000000' || value, -7), "
            "date(%1, '+' || ((value - 1) * %2 / %3) || ' days') || 'T' || "
            "substr('0' || (8 + (value * 5) % 14), -2) || ':' || substr('0' || ((value * 13) % 60), -2) || ':' || "
            "substr('0' || ((value * 17) % 60), -2) || '.' || substr('00' || (value % 1000), -3), "
            "0, 0, 0, 'Pelanggan ' || (value % 2000), '08' || (100000 + value % 2000), "
            "CASE WHEN value % 20 = 0 THEN 1 ELSE 0 END, "
            "CASE value % 5 WHEN 0 THEN 'QRIS' WHEN 1 THEN 'Transfer' WHEN 2 THEN 'Split' ELSE 'Kas' END, "
            "CASE WHEN value % 50 = 0 THEN 'pending' ELSE 'completed' END, 0, "
            "CASE WHEN value % 5 = 0 THEN 1 + value % 5 ELSE NULL END, 0 "
            "FROM generate_series(1, %3)")
            .arg(day0)
            .arg(kDays)
            .arg(kSales),
        QStringLiteral(
            "INSERT INTO penjualan_detail (id, id_penjualan, id_produk, nama_produk, harga, jumlah, diskon, "
            "subtotal, id_pekerja, komisi_nominal, harga_modal, is_konsinyasi, status_setor_konsinyasi, satuan) "
            "SELECT value, 1 + (value - 1) * %3 / %2, 1 + (value * 31) % %1, "
            "'Produk ' || substr('00000' || (1 + (value * 31) % %1), -6), 1000 + ((value * 31) % 50) * 500, "
            "1 + value % 3, 0, (1000 + ((value * 31) % 50) * 500) * (1 + value % 3), "
            "CASE WHEN value % 10 = 0 THEN 1 + value % 10 ELSE NULL END, "
            "CASE WHEN value % 10 = 0 THEN 100 ELSE 0 END, 700 + ((value * 31) % 50) * 350, "
            "CASE WHEN value % 97 = 0 THEN 1 ELSE 0 END, 0, "
            "CASE WHEN value % 41 = 0 THEN 'KARTON' ELSE CASE (1 + (value * 31) % %1) % 3 "
            "WHEN 0 THEN 'PCS' WHEN 1 THEN 'KG' ELSE 'BUNGKUS' END END FROM generate_series(1, %2)")
            .arg(kProducts)
            .arg(kLines)
            .arg(kSales),
        QStringLiteral("UPDATE penjualan SET total = t.s, subtotal = t.s, bayar = CASE WHEN penjualan.is_hutang = 1 "
                       "THEN t.s / 2 ELSE t.s END, komisi_salesman_nominal = CASE WHEN id_salesman IS NULL THEN 0 "
                       "ELSE t.s / 100 END FROM (SELECT id_penjualan, SUM(subtotal) AS s FROM penjualan_detail "
                       "GROUP BY id_penjualan) t WHERE t.id_penjualan = penjualan.id"),
        // One stock-out for every fifth line, a stock-in and a unit conversion every day.
        QStringLiteral("INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, no_faktur, referensi, "
                       "id_transaksi, timestamp) SELECT d.id_produk, d.nama_produk, 'OUT', d.jumlah, d.harga_modal, "
                       "s.no_faktur, 'Penjualan', s.id, s.tanggal FROM penjualan_detail d "
                       "JOIN penjualan s ON s.id = d.id_penjualan WHERE d.id % 5 = 0"),
        QStringLiteral("INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, no_faktur, referensi, "
                       "timestamp) SELECT 1 + value % %1, 'Produk', 'IN', 20, 700, 'PB' || value, "
                       "CASE WHEN value % 3 = 0 THEN 'Konversi Stok' ELSE 'Pembelian' END, "
                       "date(%2, '+' || (value % %3) || ' days') || 'T07:30:00.000' FROM generate_series(1, %3 * 3)")
            .arg(kProducts)
            .arg(day0)
            .arg(kDays),
        // A minimarket restocks often: 20 purchases a day of 18 lines each.
        QStringLiteral(
            "INSERT INTO pembelian (id, no_faktur, tanggal, supplier, total, created_at) "
            "SELECT value, 'PB' || value, date(%1, '+' || (value / %3) || ' days'), 'Pemasok ' || (value % 20), "
            "0, date(%1, '+' || (value / %3) || ' days') || 'T09:00:00.000' FROM generate_series(0, %2 * %3 - 1)")
            .arg(day0)
            .arg(kDays)
            .arg(kPurchasesPerDay),
        QStringLiteral("INSERT INTO pembelian_detail (id_pembelian, id_produk, nama_produk, qty, harga_modal_per_unit, "
                       "subtotal) SELECT value / %3, 1 + value % %1, 'Produk', 10, 700, 7000 "
                       "FROM generate_series(0, %2 - 1)")
            .arg(kProducts)
            .arg(kDays * kPurchasesPerDay * kLinesPerPurchase)
            .arg(kLinesPerPurchase),
        QStringLiteral("INSERT INTO biaya (tanggal, kategori, deskripsi, nominal, jenis_kas) "
                       "SELECT date(%1, '+' || (value / 3) || ' days'), CASE value % 3 WHEN 0 THEN 'Listrik' "
                       "WHEN 1 THEN 'Gaji' ELSE 'Lain' END, 'Biaya harian', 10000 + value % 7 * 1000, 'Kas' "
                       "FROM generate_series(0, %2 * 3 - 1)")
            .arg(day0)
            .arg(kDays),
        // A sales return every day of one line of a sale of that day, a
        // purchase return every other day.
        QStringLiteral(
            "INSERT INTO retur (id, jenis, no_retur, no_faktur_asal, tanggal, total_nominal, jenis_kas, created_at) "
            "SELECT s.id, 'JUAL', 'RT' || s.id, s.no_faktur, substr(s.tanggal, 1, 10) || 'T22:00:00.000', 0, 'Kas', "
            "substr(s.tanggal, 1, 10) || 'T22:00:00.000' FROM penjualan s WHERE s.id % (%1 / %2) = 7 "
            "AND s.status = 'completed'")
            .arg(kSales)
            .arg(kDays),
        QStringLiteral(
            "INSERT INTO retur_detail (id_retur, id_produk, nama_produk, qty, harga_satuan, subtotal, alasan) "
            "SELECT r.id, d.id_produk, d.nama_produk, 1, d.harga, d.harga, 'Rusak' FROM retur r "
            "JOIN penjualan_detail d ON d.id = (SELECT MIN(x.id) FROM penjualan_detail x "
            "WHERE x.id_penjualan = r.id)"),
        QStringLiteral(
            "UPDATE retur SET total_nominal = (SELECT SUM(subtotal) FROM retur_detail WHERE id_retur = retur.id)"),
        QStringLiteral(
            "INSERT INTO retur (jenis, no_retur, no_faktur_asal, tanggal, total_nominal, jenis_kas, created_at) "
            "SELECT 'BELI', 'RB' || value, 'PB' || (value * %3), "
            "date(%1, '+' || (value * 2) || ' days') || 'T15:00:00.000', 5000, 'Kas', "
            "date(%1, '+' || (value * 2) || ' days') || 'T15:00:00.000' FROM generate_series(0, %2 / 2 - 1)")
            .arg(day0)
            .arg(kDays)
            .arg(kPurchasesPerDay),
    };
}

// The library has no generate_series table: a counting recursive query stands in.
QString expandSeries(const QString &sql)
{
    // The first bound ends at the comma and the second at the next closing parenthesis. A bound
    // may be an expression such as 394200 - 1, but must not contain parentheses itself.
    static const QRegularExpression series(QStringLiteral("generate_series\\(([^,]+), ([^)]+)\\)"));
    // Only the first call is matched, so a statement may hold one series at most.
    const QRegularExpressionMatch m = series.match(sql);
    // Statements that read stored tables or list their values go through unchanged.
    if (!m.hasMatch())
        return sql;
    QString body = sql;
    // The new name is that of the query added below. Its column is called value, as in
    // generate_series, so the rest of the statement needs no change.
    body.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("series"));
    // The end is included: for (2, 10) the row 9 still passes value < 10 and yields 10, which then
    // stops. The first row comes out even if the end lies below the start.
    return QStringLiteral("WITH RECURSIVE series(value) AS (SELECT ") + m.captured(1)
        + QStringLiteral(" UNION ALL SELECT value + 1 FROM series WHERE value < ") + m.captured(2)
        + QStringLiteral(") ") + body;
}

// Looks only at the largest sale line id, which is quick but says nothing about the other tables.
// An empty table gives null, read as 0, and so counts as incomplete.
bool complete(const QString &path)
{
    // Opening is also how ensureFile makes a new file, so a missing path is turned away before
    // that.
    if (!QFile::exists(path))
        return false;
    try {
        auto db = DBHelper::openFile(path);
        return db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan_detail")).toLongLong() == kLines;
    } catch (const std::exception &) {
        // A file that can't be opened or lacks the table is treated as incomplete, which makes
        // ensureFile replace it instead of failing.
        return false;
    }
}

} // namespace

// complete() has to be asked before lastDay(), which doesn't catch errors and would throw on a
// damaged file.
QString ensureFile(const QString &folder)
{
    QDir().mkpath(folder);
    // The reuse check sees just the line count and the last day. A change to the generated rows
    // that keeps both needs a new name here, or a file made earlier the same day is taken as it
    // is.
    const QString path = QDir(folder).filePath(QStringLiteral("reports_3y_v4.db"));
    // The dashboard reads today: a file made on another day would time empty days.
    if (complete(path) && lastDay(path) == QDate::currentDate())
        return path;
    // Written under another name and moved in place once whole, so an
    // interrupted run never leaves a file that looks ready.
    const QString partial = path + QStringLiteral(".partial");
    // The statements insert fixed ids and expect fresh tables, so a leftover from an earlier run
    // can't be continued.
    QFile::remove(partial);
    // QFile::rename doesn't overwrite, so the old file must be gone before the move.
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    {
        // The block ends the life of this handle before the file is renamed.
        auto db = DBHelper::openFile(partial);
        // Today counts as one of the days, hence 1 - kDays = -1094: a run on 2025-12-31 starts at
        // 2023-01-02, and the last offset, 1094, lands on today again.
        const QString first = QDate::currentDate().addDays(1 - kDays).toString(QStringLiteral("yyyy-MM-dd"));
        QStringList statements;
        for (const QString &sql : generatorSql(first))
            statements.append(expandSeries(sql));
        db->batch(statements);
        // Gathers table statistics for the query planner, so it has to come after the rows are in.
        db->exec(QStringLiteral("ANALYZE"));
    }
    // The data is whole even when the move fails, so the caller can use it under the partial name.
    // The next run finds no file at path and generates again.
    if (!QFile::rename(partial, path))
        return partial;
    std::fprintf(stderr, "reports bench: generated %s in %lld ms\n", qPrintable(path), timer.elapsed());
    return path;
}

// Held bills count as well, since the status isn't looked at. Without sales the result is an
// invalid date, which never equals today.
QDate lastDay(const QString &path)
{
    auto db = DBHelper::openFile(path);
    // The dates are ISO text, so the greatest string is the latest moment, and its first ten
    // characters are the day: 2025-12-31T21:05:00.000 gives 2025-12-31.
    return QDate::fromString(db->scalar(QStringLiteral("SELECT SUBSTR(MAX(tanggal), 1, 10) FROM penjualan")).toString(),
        QStringLiteral("yyyy-MM-dd"));
}

} // namespace ReportsBenchData
