/*
 * Gives the sales tests a repository for either engine, rows to sell from, ready-made sale data
 * and ways to look at the result. The add and seed functions write straight to the tables, without
 * going through the repository under test. saleHeader and saleLine only build maps, which a test
 * can alter before saving. stockOf and count read single facts back, while digest condenses whole
 * tables into one value, so that two moments can be compared for any change.
 */
#include "sales_fixture.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QCryptographicHash>

namespace sales {

// Any engine name other than mysql gives the SQLite repository. Both refer to db through the
// source, so the caller keeps the database alive for as long as the repository is used.
std::unique_ptr<SqlTransaksiRepository> repoFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlTransaksiRepository>(source);
    // Only the SQLite repository takes this second callable; a fixed answer keeps results the same
    // from run to run.
    return std::make_unique<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0042"); });
}

// Empties the table first, so exactly two active types remain whatever was there before, with Kas
// as the only default.
void seedCashTypes(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM jenis_kas"));
    db.insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("Kas") }, { QStringLiteral("is_default"), 1 },
            { QStringLiteral("is_active"), 1 } });
    db.insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("QRIS") }, { QStringLiteral("is_default"), 0 },
            { QStringLiteral("is_active"), 1 } });
}

// Returns the new id, which the sale lines need. The stock figure is stored even when useStock is
// false, so a test can check whether a sale leaves it alone.
qint64 addProduct(Database &db, const QString &nama, double stock, bool useStock, double hargaModal, double hargaJual)
{
    return db.insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), hargaJual },
            { QStringLiteral("harga_modal"), hargaModal }, { QStringLiteral("use_stock"), useStock ? 1 : 0 },
            { QStringLiteral("current_stock"), stock }, { QStringLiteral("kategori_id"), 1 },
            { QStringLiteral("satuan_id"), 1 } });
}

// The serial starts as available and belongs to the product with this id, so add the product
// first.
void addSerial(Database &db, qint64 idProduk, const QString &imei)
{
    db.insert(QStringLiteral("produk_imei"),
        { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("imei"), imei },
            { QStringLiteral("status"), QStringLiteral("available") },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

qint64 addUser(Database &db, const QString &username)
{
    return db.insert(QStringLiteral("users"),
        { { QStringLiteral("username"), username }, { QStringLiteral("full_name"), username },
            { QStringLiteral("pin"), QStringLiteral("x") }, { QStringLiteral("role"), QStringLiteral("kasir") },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

// A NULL stock converts to 0.0 and cannot be told apart from a real zero here.
double stockOf(Database &db, qint64 idProduk)
{
    return db.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { idProduk }).toDouble();
}

// Table and condition are pasted into the SQL as they are; only args are bound, one for each
// question mark. With "penjualan", "id = ?" and 5 the statement becomes SELECT COUNT(*) FROM
// penjualan WHERE id = ?. An empty condition counts the whole table, and then args must be empty
// too.
qint64 count(Database &db, const QString &table, const QString &where, const QVariantList &args)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return db.scalar(sql, args).toLongLong();
}

// Marks the sale as debt when the payment falls short by more than 0.1, which leaves room for
// rounding. For a total of 35000, paying 20000 gives is_hutang 1, while 34999.95 still counts as
// paid in full. The change stays 0 whatever was paid.
Row saleHeader(const QString &noFaktur, double total, double bayar, const QString &jenisKas)
{
    return {
        { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::now() },
        { QStringLiteral("total"), total },
        { QStringLiteral("bayar"), bayar },
        { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("guest") },
        { QStringLiteral("no_hp"), QStringLiteral("00000") },
        { QStringLiteral("is_hutang"), bayar < total - 0.1 ? 1 : 0 },
        { QStringLiteral("catatan_nota"), QString() },
        { QStringLiteral("jenis_kas"), jenisKas },
        { QStringLiteral("status"), QStringLiteral("completed") },
        { QStringLiteral("session_id"), QVariant() },
        { QStringLiteral("subtotal"), total },
    };
}

// The subtotal follows from price and quantity with no discount, so 2 at 10000 gives 20000. The
// cost price is fixed at 1000, whatever addProduct stored for the product.
Row saleLine(qint64 idProduk, const QString &nama, double jumlah, double harga, const QVariant &serials)
{
    return {
        { QStringLiteral("id_produk"), idProduk },
        { QStringLiteral("nama_produk"), nama },
        { QStringLiteral("harga"), harga },
        { QStringLiteral("jumlah"), jumlah },
        { QStringLiteral("diskon"), 0.0 },
        { QStringLiteral("subtotal"), harga * jumlah },
        { QStringLiteral("komisi_nominal"), 0.0 },
        { QStringLiteral("serial_number"), serials },
        { QStringLiteral("is_digital"), 0 },
        { QStringLiteral("harga_modal"), 1000.0 },
    };
}

// Built once on first use and returned by reference. digest hashes the tables in this order, so
// digests taken with different orders do not match.
const QStringList &moneyTables()
{
    static const QStringList tables {
        QStringLiteral("penjualan"),
        QStringLiteral("penjualan_detail"),
        QStringLiteral("penjualan_pembayaran"),
        QStringLiteral("pembayaran_hutang"),
        QStringLiteral("produk"),
        QStringLiteral("produk_imei"),
        QStringLiteral("inventory"),
        QStringLiteral("konsumen"),
        QStringLiteral("tabungan_mutasi"),
        QStringLiteral("jenis_kas"),
        QStringLiteral("kas_sesi"),
        QStringLiteral("kas_sesi_pembayaran"),
    };
    return tables;
}

// An empty list means moneyTables(). Compare only digests taken over the same tables; equal values
// before and after an action mean that no row in them was added, removed or altered.
QByteArray digest(Database &db, const QStringList &tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &t : tables.isEmpty() ? moneyTables() : tables) {
        // Without a fixed row order the same data could give different digests. It also means that
        // each table named here must have an id column.
        const Rows rows = db.query(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY id"));
        hash.addData(t.toUtf8());
        hash.addData(QByteArray::number(rows.size()));
        for (const Row &r : rows) {
            for (auto it = r.cbegin(); it != r.cend(); ++it) {
                hash.addData(it.key().toUtf8());
                // The marker starts with a control byte, so a NULL hashes differently from an
                // empty text and from the word NULL.
                hash.addData(it.value().isNull() ? QByteArray("\x01NULL") : it.value().toString().toUtf8());
            }
        }
    }
    return hash.result().toHex();
}

} // namespace sales
