/*
 * Fills a test database with returns, purchases, stock conversions, staff sales and rental
 * contracts around one given day. seedAll() creates the products first and passes their ids on in
 * Ids, which the staff and rental steps extend with the ids they create. Sales of both kinds go
 * through sale(), which supplies the common columns, and their lines through workerLine() or
 * rentalLine(). Rows just outside the day, pending sales and look-alike records sit beside the
 * counted ones, so a wrong period or status filter changes a result. The small insert helpers are
 * also usable alone for a test that needs a single record.
 */
#include "trade_report_fixture.h"

#include "formats/iso_date.h"

namespace zt_trade {

namespace {

// Shortens the table and column names below. fromLatin1 is enough because those names are plain
// ASCII.
QString k(const char *name)
{
    return QString::fromLatin1(name);
}

// One line of a rental invoice, written as a braced list in member order. Duration and unit are
// variants so that a line can leave them null, as the tent line of SW-2 does.
struct Line {
    QVariant produk;
    QString nama;
    double jumlah;
    double subtotal;
    QVariant durasi;
    QVariant satuan;
    // Lines count as rental lines unless the list says otherwise, and that includes the fine and
    // extension lines, which have product id 0.
    bool sewa = true;
};

// Takes the row by value, so the defaults added here do not reach the caller's map.
qint64 sale(Database &db, QVariantMap row)
{
    // Without a bayar the sale counts as paid in full: SW-OLD gives a total of 80000 and gets the
    // same amount as paid. A given value is kept, even 0 as for SW-HOLD.
    row.insert(k("bayar"), row.value(k("bayar"), row.value(k("total"))));
    // The status is filled in just when absent, which lets a caller store a pending sale by
    // passing its own.
    if (!row.contains(k("status")))
        row.insert(k("status"), QStringLiteral("completed"));
    row.insert(k("jenis_kas"), QStringLiteral("Tunai"));
    return db.insert(k("penjualan"), row);
}

// The unit price is derived from the subtotal, so jumlah must not be 0. It covers the whole
// duration: two cameras for 300000 over three days give 150000 per camera, not 50000 per day.
void rentalLine(Database &db, qint64 sale, const Line &l)
{
    db.insert(k("penjualan_detail"),
        { { k("id_penjualan"), sale }, { k("id_produk"), l.produk }, { k("nama_produk"), l.nama },
            { k("harga"), l.subtotal / l.jumlah }, { k("jumlah"), l.jumlah }, { k("subtotal"), l.subtotal },
            { k("is_sewa"), l.sewa ? 1 : 0 }, { k("durasi_sewa"), l.durasi }, { k("satuan_durasi"), l.satuan } });
}

// A service line of quantity 1 with product id 0, so price and subtotal are the same. The worker
// id is a variant and is not checked here, which allows an id without a pekerja row.
void workerLine(Database &db, qint64 sale, const QVariant &pekerja, double subtotal, double komisi)
{
    db.insert(k("penjualan_detail"),
        { { k("id_penjualan"), sale }, { k("id_produk"), 0 }, { k("nama_produk"), QStringLiteral("Jasa") },
            { k("harga"), subtotal }, { k("jumlah"), 1.0 }, { k("subtotal"), subtotal }, { k("id_pekerja"), pekerja },
            { k("komisi_nominal"), komisi } });
}

} // namespace

QString at(const QDate &d, int h, int m, int s)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m, s)));
}

// Each product is stock-tracked with the same price, cost and stock, so products differ by name
// and rental flag alone.
qint64 product(Database &db, const QString &nama, bool sewa)
{
    return db.insert(k("produk"),
        { { k("nama"), nama }, { k("harga_jual"), 1000.0 }, { k("harga_modal"), 500.0 }, { k("use_stock"), 1 },
            { k("current_stock"), 10.0 }, { k("is_sewa"), sewa ? 1 : 0 } });
}

// The same text serves as the date of the return and as its creation time, so a return cannot be
// dated apart from its entry as a purchase can.
void retur(Database &db, const QString &jenis, const QString &no, const QString &when, double total,
    const QVariant &asal, const QVariant &keterangan)
{
    db.insert(k("retur"),
        { { k("jenis"), jenis }, { k("no_retur"), no }, { k("no_faktur_asal"), asal }, { k("tanggal"), when },
            { k("total_nominal"), total }, { k("keterangan"), keterangan }, { k("created_at"), when } });
}

// The purchase date and the time of entry are separate arguments because seedPurchases() needs
// them on different days. The total may be null, leaving the lines as the source of the amount.
qint64 pembelian(Database &db, const QString &faktur, const QString &tanggal, const QString &createdAt,
    const QVariant &supplier, const QVariant &total)
{
    return db.insert(k("pembelian"),
        { { k("no_faktur"), faktur }, { k("tanggal"), tanggal }, { k("created_at"), createdAt },
            { k("supplier"), supplier }, { k("total"), total } });
}

// Quantity is 1, so the unit cost equals the subtotal and the line adds exactly that amount to its
// purchase.
void pembelianLine(Database &db, qint64 pembelian, qint64 produk, double subtotal)
{
    db.insert(k("pembelian_detail"),
        { { k("id_pembelian"), pembelian }, { k("id_produk"), produk }, { k("nama_produk"), QStringLiteral("Barang") },
            { k("qty"), 1.0 }, { k("harga_modal_per_unit"), subtotal }, { k("subtotal"), subtotal } });
}

// The number is stored both as no_faktur and as no_referensi. What marks a movement as a
// conversion is the text in referensi, which the caller can replace.
void konversiMovement(Database &db, qint64 produk, const QString &jenis, double qty, double modal, const QString &no,
    const QString &when, const QString &referensi)
{
    db.insert(k("inventory"),
        { { k("id_produk"), produk }, { k("nama_produk"), QStringLiteral("Barang") }, { k("jenis"), jenis },
            { k("qty"), qty }, { k("harga_modal"), modal }, { k("no_faktur"), no }, { k("referensi"), referensi },
            { k("no_referensi"), no }, { k("timestamp"), when } });
}

void seedReturns(Database &db, const QDate &day)
{
    const QString jual = QStringLiteral("JUAL");
    const QString beli = QStringLiteral("BELI");
    retur(db, jual, QStringLiteral("RJ-1"), at(day, 10), 50000, QStringLiteral("INV-9"), QStringLiteral("Rusak"));
    // 23:59:30 lies after the start of the last minute, so a period that ended at 23:59:00 would
    // lose these 25.000. With RJ-1 the JUAL returns of the day come to 75.000.
    retur(db, jual, QStringLiteral("RJ-2"), at(day, 23, 59, 30), 25000, {}, QStringLiteral(""));
    retur(db, jual, QStringLiteral("RJ-0"), at(day.addDays(-1), 12), 99000, QStringLiteral("INV-8"));
    // Midnight belongs to the next day, so an end bound that included it would add 11.000.
    retur(db, jual, QStringLiteral("RJ-3"), at(day.addDays(1), 0), 11000, QStringLiteral("INV-7"));
    retur(db, beli, QStringLiteral("RB-1"), at(day, 8), 10000, {}, QStringLiteral("Cacat pabrik"));
    retur(db, beli, QStringLiteral("RB-2"), at(day, 9), 25000, {}, QStringLiteral(""));
    // The three BELI returns also add up to 75.000 (10.000 + 25.000 + 40.000), but over three rows
    // against two for JUAL.
    retur(db, beli, QStringLiteral("RB-3"), at(day, 11), 40000);
    retur(db, beli, QStringLiteral("RB-0"), at(day.addDays(-1), 11), 5000);
}

void seedPurchases(Database &db, const QDate &day, const Ids &ids)
{
    pembelian(db, QStringLiteral("P-1"), at(day, 8), at(day, 8), QStringLiteral("CV Maju"), 150000.0);
    // The total is null, so the amount has to come from the two lines: 20000 + 5000 = 25000.
    const qint64 p2 = pembelian(db, QStringLiteral("P-2"), at(day, 23), at(day, 23), QStringLiteral(""), QVariant());
    pembelianLine(db, p2, ids.pack, 20000);
    pembelianLine(db, p2, ids.pack, 5000);
    // P-3 and P-4 are opposites: P-3 is dated before the day but entered on it, P-4 the reverse.
    // Selecting by created_at gives P-1 to P-3, together 215.000 with P-2's lines; selecting by
    // tanggal would swap P-3 for P-4 and give 245.000.
    pembelian(db, QStringLiteral("P-3"), at(day.addDays(-5), 9), at(day, 12), QVariant(), 40000.0);
    pembelian(db, QStringLiteral("P-4"), at(day, 9), at(day.addDays(-1), 9), QStringLiteral("CV Lama"), 70000.0);
}

void seedConversions(Database &db, const QDate &day, const Ids &ids)
{
    // Both sides of KS/1 carry the same value: 2 x 120000 and 1500 x 160 are each 240000. They
    // share a number and a time, which lets them be paired.
    konversiMovement(db, ids.karton, QStringLiteral("OUT"), 2, 120000, QStringLiteral("KS/1"), at(day, 9));
    konversiMovement(db, ids.pack, QStringLiteral("IN"), 1500, 160, QStringLiteral("KS/1"), at(day, 9));
    konversiMovement(db, ids.karton, QStringLiteral("OUT"), 1, 120000, QStringLiteral("KS/0"), at(day.addDays(-1), 9));
    // This movement is on the day and of type IN like the packs of KS/1. The referensi text is
    // what sets it apart from a conversion.
    konversiMovement(db, ids.pack, QStringLiteral("IN"), 3, 160, QStringLiteral("ADJ/1"), at(day, 10),
        QStringLiteral("Penyesuaian Stok"));
}

void seedStaff(Database &db, const QDate &day, Ids &ids)
{
    ids.ani = db.insert(k("pekerja"), { { k("nama"), QStringLiteral("Ani") }, { k("is_active"), 1 } });
    ids.budi = db.insert(k("pekerja"), { { k("nama"), QStringLiteral("Budi") }, { k("is_active"), 0 } });
    ids.sari = db.insert(k("salesman"), { { k("nama"), QStringLiteral("Sari") }, { k("is_active"), 1 } });
    // No worker is stored under this id here, so a line that uses it refers to a worker who cannot
    // be looked up. The seed relies on the pekerja table having no id 99.
    const qint64 removed = 99;

    // The fractions make the order of rounding visible: 1000.4 twice is 2000.8, shown as 2001,
    // while rounding each first would give 2000.
    const qint64 s1 = sale(db,
        { { k("no_faktur"), QStringLiteral("INV-1") }, { k("tanggal"), at(day, 9) }, { k("total"), 1000.4 },
            { k("subtotal"), 1000.4 }, { k("id_salesman"), ids.sari }, { k("komisi_salesman_nominal"), 10.4 } });
    workerLine(db, s1, ids.ani, 1000.4, 10.5);
    // Subtotal and total differ on purpose of the salesman figures: the turnover expected for Sari
    // is the subtotal of 1000.4, not the total of 3700.4.
    const qint64 s2 = sale(db,
        { { k("no_faktur"), QStringLiteral("INV-2") }, { k("tanggal"), at(day, 10) }, { k("total"), 3700.4 },
            { k("subtotal"), 1000.4 }, { k("id_salesman"), ids.sari }, { k("komisi_salesman_nominal"), 10.4 } });
    // Ani has two lines on this invoice that make one row: 600.4 + 400 = 1000.4 with a commission
    // of 5 + 5.5 = 10.5, the same figures as her line on INV-1.
    workerLine(db, s2, ids.ani, 600.4, 5);
    workerLine(db, s2, ids.ani, 400, 5.5);
    workerLine(db, s2, ids.budi, 2000, 100);
    workerLine(db, s2, removed, 300, 3);
    // The pending sale names the same salesman and worker as the completed ones, so the status is
    // all that keeps its 5000 out of their figures.
    const qint64 held = sale(db,
        { { k("no_faktur"), QStringLiteral("HOLD-3") }, { k("tanggal"), at(day, 11) }, { k("total"), 5000.0 },
            { k("subtotal"), 5000.0 }, { k("id_salesman"), ids.sari }, { k("komisi_salesman_nominal"), 50.0 },
            { k("status"), QStringLiteral("pending") } });
    workerLine(db, held, ids.ani, 5000, 50);
}

void seedRentals(Database &db, const QDate &day, Ids &ids)
{
    // Builds the columns shared by the contracts of the day. Pick-up is the time of the sale and
    // the planned return is 17:00 on the given date.
    const auto contract = [&](const QString &no, int hour, const QString &status, double total, double bayar,
                              double denda, const QVariant &nama, const QDate &until, QVariantMap extra = {}) {
        QVariantMap row { { k("no_faktur"), no }, { k("tanggal"), at(day, hour) }, { k("total"), total },
            { k("bayar"), bayar }, { k("denda_sewa"), denda }, { k("nama"), nama }, { k("is_transaksi_sewa"), 1 },
            { k("status_sewa"), status }, { k("waktu_ambil_sewa"), at(day, hour) },
            { k("waktu_kembali_rencana"), at(until, 17) } };
        // The extras go in after the base columns and replace them on a clash. They also carry the
        // status for sale(), which is how SW-HOLD becomes pending.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            row.insert(it.key(), it.value());
        return sale(db, row);
    };
    // Paid 100000 of 300000, so 200000 is still open on the active contract.
    ids.sewaAktif = contract(QStringLiteral("SW-1"), 8, QStringLiteral("aktif"), 300000, 100000, 0,
        QStringLiteral("Rina"), day.addDays(3),
        { { k("no_hp"), QStringLiteral("0812") }, { k("jenis_jaminan"), QStringLiteral("KTP") },
            { k("detail_jaminan"), QStringLiteral("3201-01") } });
    rentalLine(db, ids.sewaAktif, { ids.kamera, QStringLiteral("Kamera"), 2, 300000, 3, QStringLiteral("Hari") });

    // The total of 170000 already contains the fine: 100000 for the camera, 50000 for the tents
    // and 20000 for the fine line. Adding denda_sewa to the total would count the fine twice.
    ids.sewaSelesai = contract(QStringLiteral("SW-2"), 9, QStringLiteral("selesai"), 170000, 170000, 20000, {},
        day.addDays(1), { { k("waktu_kembali_aktual"), at(day, 16) }, { k("jenis_jaminan"), QStringLiteral("SIM") } });
    rentalLine(db, ids.sewaSelesai, { ids.kamera, QStringLiteral("Kamera"), 1, 100000, 2, QStringLiteral("Minggu") });
    rentalLine(db, ids.sewaSelesai, { ids.tenda, QStringLiteral("Tenda"), 1.5, 50000, {}, {} });
    rentalLine(db, ids.sewaSelesai, { 0, QStringLiteral("Denda Keterlambatan"), 1, 20000, 1, {} });

    // The extension is an invoice of its own with a separate status and product id 0 on its line,
    // so no product can be looked up for it.
    const qint64 ext = contract(QStringLiteral("EXT-1"), 10, QStringLiteral("perpanjangan"), 40000, 40000, 0,
        QStringLiteral("Rina"), day.addDays(5));
    rentalLine(db, ext, { 0, QStringLiteral("Perpanjang Sewa"), 1, 40000, 1, QStringLiteral("Paket") });

    const qint64 held = contract(QStringLiteral("SW-HOLD"), 11, QStringLiteral("aktif"), 90000, 0, 0,
        QStringLiteral("Tono"), day.addDays(2), { { k("status"), QStringLiteral("pending") } });
    rentalLine(db, held, { ids.tenda, QStringLiteral("Tenda"), 1, 90000, 1, QStringLiteral("Hari") });
    // Bypasses contract() because that would date it on the day. It has no pick-up or return
    // times, and its status is still active forty days later.
    const qint64 old = sale(db,
        { { k("no_faktur"), QStringLiteral("SW-OLD") }, { k("tanggal"), at(day.addDays(-40), 9) },
            { k("total"), 80000.0 }, { k("is_transaksi_sewa"), 1 }, { k("status_sewa"), QStringLiteral("aktif") } });
    rentalLine(db, old, { ids.tenda, QStringLiteral("Tenda"), 1, 80000, 1, QStringLiteral("Hari") });
}

// The products must exist before the purchase, conversion and rental steps, because those read the
// ids from the struct, where an unset id is 0. The returns use no ids, and the staff step creates
// its own people.
Ids seedAll(Database &db, const QDate &day)
{
    Ids ids;
    ids.kamera = product(db, QStringLiteral("Kamera"), true);
    ids.tenda = product(db, QStringLiteral("Tenda"), true);
    ids.karton = product(db, QStringLiteral("Mi Karton"));
    ids.pack = product(db, QStringLiteral("Mi Pack"));
    seedReturns(db, day);
    seedPurchases(db, day, ids);
    seedConversions(db, day, ids);
    seedStaff(db, day, ids);
    seedRentals(db, day, ids);
    return ids;
}

} // namespace zt_trade
