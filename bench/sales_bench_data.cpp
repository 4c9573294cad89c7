/*
 * Fills a SQLite shop file with the same sales each time it is built and hands out its path.
 * dataFile() looks for the file first and calls generate() only when it is missing. generate()
 * lets DBHelper lay down the schema, then writes through its own SQLite handle in one transaction,
 * each sale followed by its lines and stock movements. The work goes to a ".part" file that is
 * renamed last, so a build that throws leaves nothing under the final name.
 */
#include "sales_bench_data.h"

#include "database/db_helper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <sqlite3.h>
#include <stdexcept>

namespace salesbench {
namespace {

// SQLITE_ROW and SQLITE_DONE are how a step reports success, so they pass along with SQLITE_OK.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    return st;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are gone
// before the step runs.
void text(sqlite3_stmt *st, int i, const QByteArray &v)
{
    sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
}

// A reset keeps the old bindings, so a parameter left unbound would repeat the previous row's
// value.
void step(sqlite3_stmt *st, sqlite3 *db)
{
    check(sqlite3_step(st), db);
    sqlite3_reset(st);
}

void generate(const QString &path)
{
    DBHelper::openFile(path); // the schema, seeds and indexes of a new file
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // Without one transaction around the inserts, SQLite would commit each of more than a million
    // rows on its own.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    QRandomGenerator random(7);

    sqlite3_stmt *product = prepare(db,
        "INSERT INTO produk (nama, barcode, harga_jual, harga_modal, use_stock, current_stock, "
        "kategori_id, satuan_id) VALUES (?, ?, ?, ?, ?, 100000, 1, 1)");
    for (int p = 1; p <= kProducts; ++p) {
        text(product, 1, QByteArray("Produk ") + QByteArray::number(p));
        text(product, 2, QByteArray("899") + QByteArray::number(1000000 + p));
        // Prices repeat every 100 products: product 250 sells at 5000 + 50 * 500 = 30000 and costs
        // 3000 + 50 * 300 = 18000.
        sqlite3_bind_double(product, 3, 5000 + p % 100 * 500);
        sqlite3_bind_double(product, 4, 3000 + p % 100 * 300);
        sqlite3_bind_int(product, 5, p % 5 == 0 ? 0 : 1);
        step(product, db);
    }
    sqlite3_finalize(product);

    sqlite3_stmt *sale = prepare(db,
        "INSERT INTO penjualan (no_faktur, tanggal, total, bayar, kembalian, nama, no_hp, is_hutang, "
        "jenis_kas, status, subtotal, kup_source, is_synced) "
        "VALUES (?, ?, ?, ?, 0, ?, ?, 0, ?, 'completed', ?, 'C-0001', 0)");
    sqlite3_stmt *line = prepare(db,
        "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga, jumlah, diskon, "
        "subtotal, harga_modal) VALUES (?, ?, ?, ?, ?, 0, ?, ?)");
    sqlite3_stmt *move = prepare(db,
        "INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, referensi, no_faktur, "
        "no_referensi, keterangan, id_transaksi, id_user, timestamp) "
        "VALUES (?, ?, 'OUT', ?, ?, 'Penjualan', ?, ?, ?, ?, 0, ?)");
    const QDateTime start(QDate(2025, 1, 1), QTime(7, 0));
    QHash<QByteArray, int> sequences;
    for (int s = 1; s <= kSales; ++s) {
        // Half the sales are to walk-in guests, the rest to 2,000 regulars.
        const int customer = random.bounded(4000);
        const QByteArray nama
            = customer < 2000 ? QByteArray("guest") : QByteArray("pelanggan") + QByteArray::number(customer);
        const QByteArray hp
            = customer < 2000 ? QByteArray("00000") : QByteArray("0812") + QByteArray::number(10000 + customer);
        // Invoice numbers count separately for each phone ending and name: customer 2500 has the
        // phone 081212500, so the first sale is 12500/pelanggan2500/00001, while all guests share
        // the 00000/guest counter.
        const QByteArray prefix = hp.right(5) + '/' + nama;
        const QByteArray number = prefix + '/' + QByteArray::number(++sequences[prefix]).rightJustified(5, '0');
        // One sale every 315 seconds: 200,000 of them span 63,000,000 seconds, about 729 days.
        const QByteArray tanggal
            = start.addSecs(qint64(s) * 315).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
        text(sale, 1, number);
        text(sale, 2, tanggal);
        // Five lines of 10000 each; the total has to follow if kLinesPerSale or the line price
        // changes.
        sqlite3_bind_double(sale, 3, 50000);
        sqlite3_bind_double(sale, 4, 50000);
        text(sale, 5, nama);
        text(sale, 6, hp);
        text(sale, 7, s % 3 == 0 ? QByteArray("QRIS") : QByteArray("Kas"));
        sqlite3_bind_double(sale, 8, 50000);
        step(sale, db);
        // Read before the lines go in, because their inserts change the last row id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int l = 0; l < kLinesPerSale; ++l) {
            const int p = 1 + random.bounded(kProducts);
            const QByteArray pname = QByteArray("Produk ") + QByteArray::number(p);
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int(line, 2, p);
            text(line, 3, pname);
            sqlite3_bind_double(line, 4, 10000);
            sqlite3_bind_double(line, 5, 1);
            sqlite3_bind_double(line, 6, 10000);
            sqlite3_bind_double(line, 7, 6000);
            step(line, db);
            // The same test that gave every fifth product use_stock 0, so those products get no
            // movement.
            if (p % 5 != 0) {
                sqlite3_bind_int(move, 1, p);
                text(move, 2, pname);
                sqlite3_bind_double(move, 3, 1);
                sqlite3_bind_double(move, 4, 6000);
                text(move, 5, number);
                text(move, 6, number);
                text(move, 7, QByteArray("Penjualan #") + QByteArray::number(id));
                sqlite3_bind_int64(move, 8, id);
                text(move, 9, tanggal);
                step(move, db);
            }
        }
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(line);
    sqlite3_finalize(move);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

QString dataFile()
{
    QString path = qEnvironmentVariable("ZORVO_BENCH_SALES_DB");
    if (path.isEmpty())
        path = QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo_sales_bench_v2.db"));
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".part");
        // A leftover from an interrupted build would otherwise be opened and filled a second time.
        QFile::remove(partial);
        generate(partial);
        QFile::rename(partial, path);
    }
    return path;
}

} // namespace salesbench
