/*
 * Builds the branch database files that the report tests read. The writers put a file into the
 * documents folder, creating the folder when it is absent, and hand back the bare file name, which
 * branchRow() stores as the branch's db_filepath. writeCopy() fills its file through Writer in a
 * fixed order, from categories and products to sales with their lines, payments and stock
 * movements, because later rows carry the ids of earlier ones. The amounts and times are tied to
 * figures the tests expect, so a row changed here changes totals there.
 */
#include "branch_fixture.h"

#include "database/db_helper.h"
#include "database/sqlite_database.h"

#include <QDir>
#include <QFile>

namespace zt_branch {

namespace {

// Borrows the database, so the handle in writeCopy() has to outlive it. The methods store what
// they are given and check nothing: a sale's total, its lines and its payments agree only if the
// caller passes matching numbers.
struct Writer {
    SqliteDatabase &db;

    // Returns the id that lines, movements and serial numbers refer to. The selling price is twice
    // the cost, but the sale lines below set prices of their own.
    qint64 product(const QString &nama, double modal, double stock, int useStock, int serial, qint64 satuan,
        qint64 kategori, int active = 1)
    {
        return db.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
                { QStringLiteral("harga_modal"), modal }, { QStringLiteral("current_stock"), stock },
                { QStringLiteral("use_stock"), useStock }, { QStringLiteral("use_serial_number"), serial },
                { QStringLiteral("satuan_id"), satuan }, { QStringLiteral("kategori_id"), kategori },
                { QStringLiteral("is_active"), active }, { QStringLiteral("barcode"), nama.left(3).toUpper() } });
    }

    // An empty name or phone is left out of the row, so the column keeps its schema default; the
    // tests read both as NULL for INV-003.
    qint64 sale(const QString &faktur, const QString &when, double total, double bayar, int hutang, const QString &kas,
        const QString &nama = {}, const QString &hp = {}, const QString &status = QStringLiteral("completed"))
    {
        QVariantMap row { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), when },
            { QStringLiteral("subtotal"), total }, { QStringLiteral("total"), total },
            { QStringLiteral("bayar"), bayar }, { QStringLiteral("is_hutang"), hutang },
            { QStringLiteral("jenis_kas"), kas }, { QStringLiteral("status"), status } };
        if (!nama.isEmpty())
            row.insert(QStringLiteral("nama"), nama);
        if (!hp.isEmpty())
            row.insert(QStringLiteral("no_hp"), hp);
        return db.insert(QStringLiteral("penjualan"), row);
    }

    // The discount follows from the other figures: 1 x 30000 sold for 27000 stores 3000, and a
    // line at full price stores 0.
    void line(qint64 sale, qint64 produk, const QString &nama, double qty, double harga, double subtotal, double modal)
    {
        db.insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), sale }, { QStringLiteral("id_produk"), produk },
                { QStringLiteral("nama_produk"), nama }, { QStringLiteral("jumlah"), qty },
                { QStringLiteral("harga"), harga }, { QStringLiteral("diskon"), harga * qty - subtotal },
                { QStringLiteral("subtotal"), subtotal }, { QStringLiteral("harga_modal"), modal } });
    }

    // With a sale id the movement is linked through id_transaksi; its invoice text is built from
    // that id without padding, so it is not the sale's own number such as INV-001. With sale 0 it
    // is a plain stock entry marked MASUK.
    void movement(qint64 produk, const QString &nama, const QString &jenis, double qty, double modal,
        const QString &when, qint64 sale = 0, const QVariant &ket = {})
    {
        QVariantMap row { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), nama },
            { QStringLiteral("jenis"), jenis }, { QStringLiteral("qty"), qty },
            { QStringLiteral("harga_modal"), modal }, { QStringLiteral("timestamp"), when },
            { QStringLiteral("no_faktur"), sale ? QStringLiteral("INV-%1").arg(sale) : QStringLiteral("MASUK") } };
        if (sale)
            row.insert(QStringLiteral("id_transaksi"), sale);
        // A null note leaves the column unset, while an empty string is stored as it is; the
        // movement report has to tell the two apart.
        if (!ket.isNull())
            row.insert(QStringLiteral("keterangan"), ket);
        db.insert(QStringLiteral("inventory"), row);
    }
};

} // namespace

QString writeCopy(const QString &documents)
{
    const QString file = QStringLiteral("cabang_3_1740787200000.db");
    QDir().mkpath(documents);
    std::unique_ptr<SqliteDatabase> handle = DBHelper::openFile(QDir(documents).filePath(file));
    Writer w { *handle };
    SqliteDatabase &db = *handle;
    // The movement of a product deleted since keeps its product id.
    db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const qint64 minuman
        = db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Minuman") } });
    const qint64 elektronik
        = db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Elektronik") } });
    // Kas is not inserted here although the sales use it: it comes with the schema. The inactive
    // type below must stay out of the list of cash names.
    db.insert(QStringLiteral("jenis_kas"), { { QStringLiteral("nama"), QStringLiteral("Transfer") } });
    db.insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("QRIS Lama") }, { QStringLiteral("is_active"), 0 } });

    // Stock is written directly, not worked out from movements. For Kopi Bubuk the movements below
    // still add up to it: 10 - 4 - 1 - 1 = 4.
    const qint64 kopi = w.product(QStringLiteral("Kopi Bubuk"), 12500, 4, 1, 0, 1, minuman);
    const qint64 beras = w.product(QStringLiteral("Beras"), 10000, 2.5, 1, 0, 2, 1);
    const qint64 hp = w.product(QStringLiteral("HP Android"), 1500000, 2, 1, 1, 1, elektronik);
    // Keeps no stock, so it has no place in the stock report and its cost of 5000 must not lower
    // any profit.
    const qint64 jasa = w.product(QStringLiteral("Jasa Servis"), 5000, 0, 0, 0, 1, 1);
    w.product(QStringLiteral("Charger"), 50000, 0, 1, 1, 99, elektronik); // unit row missing, all sold
    w.product(QStringLiteral("Gula Lama"), 5000, -1, 1, 0, 1, 1, 0); // archived, below zero

    const auto imei = [&](const QString &code, const QString &status, const QString &when) {
        db.insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), code },
                { QStringLiteral("status"), status }, { QStringLiteral("created_at"), when } });
    };
    // The creation times differ so that newest first is visible: IMEI-B comes before IMEI-A.
    // IMEI-C is sold and must not be listed as in stock.
    imei(QStringLiteral("IMEI-A"), QStringLiteral("available"), QStringLiteral("2025-03-01T09:00:00.000"));
    imei(QStringLiteral("IMEI-B"), QStringLiteral("available"), QStringLiteral("2025-03-01T10:00:00.000"));
    imei(QStringLiteral("IMEI-C"), QStringLiteral("sold"), QStringLiteral("2025-02-20T10:00:00.000"));

    // February: a credit sale of Budi with a tracked and an untracked line.
    const qint64 s1 = w.sale(QStringLiteral("INV-001"), QStringLiteral("2025-02-10T10:00:00.000"), 100000, 40000, 1,
        QStringLiteral("Kas"), QStringLiteral("Budi"), QStringLiteral("0811"));
    // Earns 80000 - 4 x 12500 = 30000. With the untracked line's full 20000 the sale earns 50000.
    w.line(s1, kopi, QStringLiteral("Kopi Bubuk"), 4, 20000, 80000, 12500);
    w.line(s1, jasa, QStringLiteral("Jasa Servis"), 1, 20000, 20000, 5000);
    w.movement(kopi, QStringLiteral("Kopi Bubuk"), QStringLiteral("IN"), 10, 12500,
        QStringLiteral("2025-02-01T08:00:00.000"), 0, QStringLiteral("stok awal"));
    w.movement(kopi, QStringLiteral("Kopi Bubuk"), QStringLiteral("OUT"), 4, 12500,
        QStringLiteral("2025-02-10T10:00:00.000"), s1);

    // 1 March, first moment: Budi again, on credit.
    const qint64 s2 = w.sale(QStringLiteral("INV-002"), QStringLiteral("2025-03-01T00:00:00.000"), 50000, 0, 1,
        QStringLiteral("Kas"), QStringLiteral("Budi"), QStringLiteral("0811"));
    w.line(s2, beras, QStringLiteral("Beras"), 2.5, 20000, 50000, 10000);
    // The movement's cost of 9000 differs on purpose from the product's 10000, so a report that
    // takes the wrong one shows it. The note is empty, not null.
    w.movement(beras, QStringLiteral("Beras"), QStringLiteral("OUT"), 2.5, 9000,
        QStringLiteral("2025-03-01T00:00:00.000"), s2, QStringLiteral(""));

    // A movement of a product deleted since.
    w.movement(
        77, QStringLiteral("Produk Hapus"), QStringLiteral("IN"), 3, 7000, QStringLiteral("2025-03-03T12:00:00.000"));

    // 5 March: a split sale with two lines of one product (one stock-out each),
    // a held bill, and a nameless credit sale in the last second of the day.
    const qint64 s4 = w.sale(
        QStringLiteral("INV-004"), QStringLiteral("2025-03-05T14:30:12.345"), 57000, 57000, 0, QStringLiteral("Split"));
    // Sold 3000 under its price, so it earns 27000 - 12500 = 14500; the next line earns 17500.
    w.line(s4, kopi, QStringLiteral("Kopi Bubuk"), 1, 30000, 27000, 12500);
    w.line(s4, kopi, QStringLiteral("Kopi Bubuk"), 1, 30000, 30000, 12500);
    // Two equal stock-outs for one sale: joining lines to movements by sale and product would
    // count each line twice.
    w.movement(kopi, QStringLiteral("Kopi Bubuk"), QStringLiteral("OUT"), 1, 12000,
        QStringLiteral("2025-03-05T14:30:12.345"), s4);
    w.movement(kopi, QStringLiteral("Kopi Bubuk"), QStringLiteral("OUT"), 1, 12000,
        QStringLiteral("2025-03-05T14:30:12.345"), s4);
    // The parts add up to the sale's total, 20000 + 37000 = 57000.
    db.insert(QStringLiteral("penjualan_pembayaran"),
        { { QStringLiteral("id_penjualan"), s4 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
            { QStringLiteral("nominal"), 20000.0 } });
    db.insert(QStringLiteral("penjualan_pembayaran"),
        { { QStringLiteral("id_penjualan"), s4 }, { QStringLiteral("jenis_kas"), QStringLiteral("Transfer") },
            { QStringLiteral("nominal"), 37000.0 } });
    // Still pending: the omzet report counts its 40000, while the kasbon, profit and best-seller
    // reports leave it out. It has no stock movement.
    const qint64 s5 = w.sale(QStringLiteral("HOLD-005"), QStringLiteral("2025-03-05T16:00:00.000"), 40000, 0, 1,
        QStringLiteral("Kas"), QStringLiteral("Budi"), QStringLiteral("0811"), QStringLiteral("pending"));
    w.line(s5, kopi, QStringLiteral("Kopi Bubuk"), 2, 20000, 40000, 12500);
    const qint64 s3 = w.sale(QStringLiteral("INV-003"), QStringLiteral("2025-03-05T23:59:59.500"), 1250000, 0, 1,
        QStringLiteral("Transfer"));
    // Sold below cost, for a loss of 250000.
    w.line(s3, hp, QStringLiteral("HP Android"), 1, 1250000, 1250000, 1500000);
    w.movement(hp, QStringLiteral("HP Android"), QStringLiteral("OUT"), 1, 1500000,
        QStringLiteral("2025-03-05T23:59:59.500"), s3);

    // 6 March: Budi with another phone on credit; Ani's debt paid off.
    const qint64 s6 = w.sale(QStringLiteral("INV-006"), QStringLiteral("2025-03-06T08:00:00.000"), 20000, 5000, 1,
        QStringLiteral("Kas"), QStringLiteral("Budi"), QStringLiteral("0899"));
    w.line(s6, beras, QStringLiteral("Beras"), 1, 20000, 20000, 10000);
    const qint64 s7 = w.sale(QStringLiteral("INV-007"), QStringLiteral("2025-03-06T09:00:00.000"), 10000, 10000, 0,
        QStringLiteral("Kas"), QStringLiteral("Ani"), QStringLiteral("0822"));
    w.line(s7, jasa, QStringLiteral("Jasa Servis"), 1, 10000, 10000, 5000);

    // April: outside every March period.
    const qint64 s8 = w.sale(QStringLiteral("INV-008"), QStringLiteral("2025-04-01T00:00:00.000"), 30000, 0, 1,
        QStringLiteral("Kas"), QStringLiteral("Budi"), QStringLiteral("0811"));
    // Dated at the first moment after 31 March, to catch a period end that reaches too far.
    w.line(s8, kopi, QStringLiteral("Kopi Bubuk"), 1, 30000, 30000, 12500);
    w.movement(
        beras, QStringLiteral("Beras"), QStringLiteral("IN"), 5, 10000, QStringLiteral("2025-04-02T08:00:00.000"));
    return file;
}

QString writeCopyWithout(const QString &documents, const QString &table, qint64 id)
{
    // The default id 4 keeps this file apart from the one writeCopy() makes, so both can lie in
    // the same folder.
    const QString file = QStringLiteral("cabang_%1_1740787200000.db").arg(id);
    QDir().mkpath(documents);
    std::unique_ptr<SqliteDatabase> handle = DBHelper::openFile(QDir(documents).filePath(file));
    handle->exec(QStringLiteral("DROP TABLE ") + table);
    return file;
}

// Works on a file that already exists. SQLite refuses to drop a column that is a key or is
// indexed, so this suits plain columns.
void dropColumn(const QString &documents, const QString &file, const QString &table, const QString &column)
{
    SqliteDatabase::open(QDir(documents).filePath(file))
        ->exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ") + column);
}

QString writeGarbage(const QString &documents)
{
    const QString file = QStringLiteral("cabang_5_1740787200000.db");
    QDir().mkpath(documents);
    // Twenty repeats give well over the 100 bytes of an SQLite header. An empty file would not do,
    // since SQLite takes it for a new, empty database.
    QFile f(QDir(documents).filePath(file));
    if (f.open(QIODevice::WriteOnly))
        f.write(
            QByteArray("bukan database sama sekali, hanya teks biasa yang cukup panjang untuk dibaca.\n").repeated(20));
    return file;
}

QVariantMap branchRow(const QString &file, const QString &name)
{
    QVariantMap row { { QStringLiteral("id"), qint64(3) }, { QStringLiteral("db_filepath"), file },
        { QStringLiteral("sync_mode"), QStringLiteral("cloud") } };
    // Only a null name leaves the key out; an empty one is stored.
    if (!name.isNull())
        row.insert(QStringLiteral("nama_cabang"), name);
    return row;
}

} // namespace zt_branch
