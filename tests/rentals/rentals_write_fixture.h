/*
 * Builds one rental contract with its products, serials and cash types directly in a given
 * database, and creates the repositories that work on it. The engine name selects the SQLite or
 * MySQL class, so one test body can run on both. addContract() first makes sure the cash types
 * exist, then stores products, sale and serials in that order, because each step uses ids from the
 * one before. RecordingJournal stands in for the real journal and keeps the calls it receives for
 * later comparison.
 */
#pragma once

#include "../catalog/catalog_support.h"

#include "rentals/sewa_journal.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

// A rental contract on a fresh database of either engine, and a journal that
// only records what it was asked to post.
namespace rw {

inline QString k(const char *name)
{
    return QString::fromUtf8(name);
}

// The engine name chooses between the two implementations, and the caller owns the one returned.
inline std::unique_ptr<BaseTransaksiRepository> transaksi(const QString &engine, Database &db)
{
    return ct::repository<BaseTransaksiRepository, SqliteTransaksiRepository, MysqlTransaksiRepository>(engine, db);
}

inline std::unique_ptr<BaseKonsumenRepository> konsumen(const QString &engine, Database &db)
{
    return ct::repository<BaseKonsumenRepository, SqliteKonsumenRepository, MysqlKonsumenRepository>(engine, db);
}

// Every table a return or an extension writes.
inline const QStringList kWriteTables { k("penjualan"), k("penjualan_detail"), k("inventory"), k("produk"),
    k("produk_imei"), k("pembayaran_hutang"), k("konsumen"), k("tabungan_mutasi") };

// Nothing is posted: each return is appended in call order, so a test can compare both the number
// of postings and their arguments.
struct RecordingJournal : SewaJournal {
    struct Return {
        qint64 id = 0;
        QString jenisKas;
        QString noFaktur;
        double amount = 0;
        QString waktuKembali;
    };
    QList<Return> returns;
    int syncs = 0;
    // When set, syncAll() throws after counting, so syncs includes the failed attempts too.
    bool failSync = false;
    void recordReturn(qint64 id, const QString &jenisKas, const QString &noFaktur, double amount,
        const QString &waktuKembali) override
    {
        returns.append({ id, jenisKas, noFaktur, amount, waktuKembali });
    }
    void syncAll() override
    {
        ++syncs;
        if (failSync)
            throw DbError(k("jurnal rusak"));
    }
};

// A contract as the till stores it: a camera with two serials (stock kept),
// a tent that keeps no stock, and a plain sold item.
struct Contract {
    // The ids stay 0 until addContract() fills them. The plain sold item has no product and
    // therefore no field here.
    qint64 id = 0;
    qint64 kamera = 0;
    qint64 tenda = 0;
};

inline void ensureKas(Database &db)
{
    // Inserts just the missing names, so repeated calls add no duplicates and an existing row
    // keeps its own default flag. Of the two, "Kas" is inserted as the default.
    for (const char *name : { "Kas", "BCA" })
        if (!db.queryOne(k("SELECT id FROM jenis_kas WHERE nama = ?"), { k(name) }))
            db.insert(k("jenis_kas"),
                { { k("nama"), k(name) }, { k("is_default"), QString::fromUtf8(name) == k("Kas") ? 1 : 0 } });
}

// Values in header replace the defaults below, or add columns to them. Changing the total there
// does not change the sale lines, which keep adding up to 300000.
inline Contract addContract(Database &db, const Row &header = {})
{
    ensureKas(db);
    Contract c;
    c.kamera = ct::addProduk(db,
        { { k("nama"), k("Kamera") }, { k("current_stock"), 3.0 }, { k("is_sewa"), 1 },
            { k("denda_per_satuan"), 25000.0 }, { k("satuan_durasi_sewa"), k("Hari") } });
    // With use_stock 0 this product can be rented at stock 0.0, so it covers the path where a
    // return has no stock to put back.
    c.tenda = ct::addProduk(
        db, { { k("nama"), k("Tenda") }, { k("use_stock"), 0 }, { k("current_stock"), 0.0 }, { k("is_sewa"), 1 } });
    // 100000 of 300000 is paid, which leaves 200000 open and is why is_hutang is 1. Pick-up and
    // planned return are exactly two days apart, matching the duration of 2.0 on the rented lines.
    Row h { { k("no_faktur"), k("INV-SEWA-1") }, { k("tanggal"), k("2026-12-01T09:00:00.000") },
        { k("total"), 300000.0 }, { k("subtotal"), 300000.0 }, { k("bayar"), 100000.0 }, { k("is_hutang"), 1 },
        { k("nama"), k("Budi") }, { k("no_hp"), k("0812345") }, { k("jenis_kas"), k("Kas") },
        { k("is_transaksi_sewa"), 1 }, { k("status_sewa"), k("aktif") },
        { k("waktu_ambil_sewa"), k("2026-12-01T09:00:00.000") },
        { k("waktu_kembali_rencana"), k("2026-12-03T09:00:00.000") }, { k("jenis_jaminan"), k("KTP") },
        { k("detail_jaminan"), k("3201") }, { k("catatan_nota"), k("DP dulu") } };
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        h.insert(it.key(), it.value());
    // The lines add up to the header's total: 2 x 100000 for the camera, 100000 for the tent and 0
    // for the delivery line. The serial text is padded with spaces on purpose of matching: the
    // rows below hold bare "S1" and "S2", so a reader must split at the comma and trim.
    c.id = ct::addSale(db, h,
        { { { k("id_produk"), c.kamera }, { k("nama_produk"), k("Kamera") }, { k("jumlah"), 2.0 },
              { k("harga"), 100000.0 }, { k("subtotal"), 200000.0 }, { k("harga_modal"), 5000.0 }, { k("is_sewa"), 1 },
              { k("durasi_sewa"), 2.0 }, { k("satuan_durasi"), k("Hari") }, { k("satuan"), k("UNIT") },
              { k("serial_number"), k(" S1, S2 ") } },
            { { k("id_produk"), c.tenda }, { k("nama_produk"), k("Tenda") }, { k("jumlah"), 1.0 },
                { k("harga"), 100000.0 }, { k("subtotal"), 100000.0 }, { k("is_sewa"), 1 }, { k("durasi_sewa"), 2.0 },
                { k("satuan_durasi"), k("Hari") } },
            { { k("id_produk"), 0 }, { k("nama_produk"), k("Ongkir") }, { k("jumlah"), 1.0 }, { k("harga"), 0.0 },
                { k("subtotal"), 0.0 }, { k("is_sewa"), 0 } } });
    // Runs after the sale because each serial row points to it through id_penjualan. Both start as
    // sold, the state a return has to undo.
    for (const char *imei : { "S1", "S2" })
        db.insert(k("produk_imei"),
            { { k("id_produk"), c.kamera }, { k("imei"), k(imei) }, { k("status"), k("sold") },
                { k("id_penjualan"), c.id }, { k("sold_at"), k("2026-12-01T09:00:00.000") },
                { k("created_at"), k("2026-11-01T00:00:00") } });
    return c;
}

inline qint64 addCustomer(Database &db, const QString &noHp, double saldo)
{
    return db.insert(k("konsumen"), { { k("nama"), k("Budi") }, { k("no_hp"), noHp }, { k("saldo_tabungan"), saldo } });
}

// The text carries no offset, so it is read as local time. Text that does not parse gives an
// invalid QDateTime, not an error.
inline QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

inline Row saleRow(Database &db, qint64 id)
{
    // Dereferences the result unchecked, so the sale must exist.
    return *db.queryOne(k("SELECT * FROM penjualan WHERE id = ?"), { id });
}

} // namespace rw
