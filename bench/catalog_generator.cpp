/*
 * Fills a database with made-up products and customers whose barcodes, phones and names follow
 * from the row index. A benchmark can therefore rebuild the key of a stored row through the same
 * two functions instead of reading it back. All inserts share one transaction, committed after the
 * last customer.
 */
#include "catalog_generator.h"

#include "formats/iso_date.h"

#include <QRandomGenerator>
#include <QStringList>

namespace bench {

QString barcodeOf(int index)
{
    // Zero-padded to nine digits: index 42 gives "899000000042".
    return QStringLiteral("899%1").arg(index, 9, 10, QLatin1Char('0'));
}

QString phoneOf(int index)
{
    return QStringLiteral("08%1").arg(index, 10, 10, QLatin1Char('0'));
}

void generateCatalog(Database &db, int products, int customers)
{
    static const char *const kWords[] = { "Beras", "Gula", "Kopi", "Teh", "Sabun", "Minyak", "Susu", "Roti", "Mie",
        "Kecap", "Garam", "Tepung", "Telur", "Air", "Sirup", "Biskuit" };
    static const char *const kNames[] = { "Budi", "Siti", "Agus", "Dewi", "Rina", "Joko", "Sri", "Andi", "Wati", "Eko",
        "Yuni", "Bayu", "Fitri", "Hadi", "Lina", "Rudi" };
    // The fixed seed repeats the same draws each run; adding or reordering draws changes the
    // values after them.
    QRandomGenerator rng(43);
    const QString now = IsoDate::now();
    Transaction t(db, true);
    // Products draw categories 1 to 8, so category 1 must already exist, as must units 1 to 3.
    for (int k = 2; k <= 8; ++k)
        db.insert(QStringLiteral("kategori_produk"),
            { { QStringLiteral("id"), k }, { QStringLiteral("nama"), QStringLiteral("Kategori %1").arg(k) } },
            Database::Conflict::Ignore);
    const QString produkSql = QStringLiteral(
        "INSERT INTO produk (barcode, nama, harga_jual, harga_modal, kategori_id, satuan_id, use_stock, current_stock, "
        "batas_stok, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < products; ++i) {
        // The index keeps names distinct: 35 gives "Teh 35 Kopi".
        const QString nama = QString::fromLatin1(kWords[i % 16]) + QStringLiteral(" %1 ").arg(i)
            + QString::fromLatin1(kWords[(i / 16) % 16]);
        // Prices run from 1000 to 100500 in steps of 500.
        const double harga = 1000 + rng.bounded(200) * 500;
        // Every fiftieth product, from index 0, is inactive.
        db.exec(produkSql,
            { barcodeOf(i), nama, harga, harga * 0.8, 1 + rng.bounded(8), 1 + rng.bounded(3), int(rng.bounded(2)),
                double(rng.bounded(100)), 5.0, i % 50 == 0 ? 0 : 1 });
    }
    const QString konsumenSql = QStringLiteral(
        "INSERT INTO konsumen (nama, no_hp, level_harga, created_at, saldo_tabungan) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < customers; ++i) {
        const QString nama = QString::fromLatin1(kNames[i % 16]) + QStringLiteral(" ")
            + QString::fromLatin1(kNames[(i / 16) % 16]) + QStringLiteral(" %1").arg(i);
        db.exec(konsumenSql, { nama, phoneOf(i), 1, now, double(rng.bounded(50) * 1000) });
    }
    t.commit();
}

} // namespace bench
