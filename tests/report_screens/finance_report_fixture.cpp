/*
 * Fills a test database with a small two-day shop and opens the report repositories over it.
 * seed() first stores the products, then sends the sales through addSale() with specs built by
 * saleOf() and lineOf(), and adds stock movements and expenses by plain inserts. Ids returned by
 * one insert become keys of the next, so products must come before sale lines and a sale before
 * its stock movements. The tests compare literal totals worked out from these rows, so a changed
 * amount, time or customer here shifts the figures expected there. laporanFor() and
 * konsinyasiFor() pick the repository class from the engine name.
 */
#include "finance_report_fixture.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

namespace zt_finance {

// Seconds are zero, so at(kDay2, 23, 59) is the start of the last minute of the day. The
// consignment test reuses this text as an expected cell, so stored rows and expectations share one
// format.
QString at(const QDate &d, int h, int m)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m)));
}

// total, bayar and hutang are independent inputs: a credit sale can be fully paid (K3) and nothing
// here checks one against the other. The open debt is total less bayar, for K1 100000 - 40000 =
// 60000.
SaleSpec saleOf(const QString &faktur, const QDate &day, int hour, int minute, double total, double bayar,
    const QVariant &nama, const QVariant &noHp, bool hutang, const QString &status)
{
    SaleSpec s;
    s.faktur = faktur;
    s.day = day;
    s.hour = hour;
    s.minute = minute;
    s.total = total;
    s.bayar = bayar;
    s.status = status;
    s.nama = nama;
    s.noHp = noHp;
    s.hutang = hutang;
    return s;
}

// The subtotal is taken as given and not computed from jumlah and harga. That is how a line
// discount is written: 2 x 30000 with a subtotal of 50000 means 10000 off.
LineSpec lineOf(qint64 produk, const QString &nama, double jumlah, double harga, double subtotal, double modal,
    int konsinyasi, const QVariant &setor)
{
    LineSpec l;
    l.produk = produk;
    l.nama = nama;
    l.jumlah = jumlah;
    l.harga = harga;
    l.subtotal = subtotal;
    l.modal = modal;
    l.konsinyasi = konsinyasi;
    l.setor = setor;
    return l;
}

namespace {

// The selling price is derived as 1.5 times the cost, 30000 for a cost of 20000. Sale lines carry
// their own price, so it does not limit what a test sells at.
qint64 product(Database &db, const QString &nama, double modal, bool stock, bool konsinyasi, qint64 pemasok)
{
    QVariantMap row { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 1.5 },
        { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), stock ? 1 : 0 },
        { QStringLiteral("current_stock"), 100.0 }, { QStringLiteral("is_konsinyasi"), konsinyasi ? 1 : 0 } };
    // A supplier id of 0 means none: the key is then left out of the insert instead of storing 0
    // as a reference to a row that does not exist.
    if (pemasok > 0)
        row.insert(QStringLiteral("id_pemasok"), pemasok);
    return db.insert(QStringLiteral("produk"), row);
}

} // namespace

Shop addProducts(Database &db)
{
    Shop s;
    // The supplier is stored first because the first consignment product refers to its id.
    s.pemasok = db.insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), QStringLiteral("Bu Tini") },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00") } });
    s.kopi = product(db, QStringLiteral("Kopi"), 20000, true, false, 0);
    s.jasa = product(db, QStringLiteral("Jasa Servis"), 5000, false, false, 0);
    s.titip = product(db, QStringLiteral("Kue Titip"), 15000, true, true, s.pemasok);
    s.titipTanpa = product(db, QStringLiteral("Keripik Titip"), 16000, true, true, 0);
    return s;
}

qint64 addSale(Database &db, const SaleSpec &sale, const QList<LineSpec> &lines)
{
    // The id comes back from the insert and ties the lines below to this sale. The same amount
    // goes into total and subtotal, so a sale with an invoice discount or service charge needs its
    // columns updated afterwards.
    const qint64 id = db.insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), sale.faktur },
            { QStringLiteral("tanggal"), at(sale.day, sale.hour, sale.minute) },
            { QStringLiteral("total"), sale.total }, { QStringLiteral("subtotal"), sale.total },
            { QStringLiteral("bayar"), sale.bayar }, { QStringLiteral("status"), sale.status },
            { QStringLiteral("nama"), sale.nama }, { QStringLiteral("no_hp"), sale.noHp },
            { QStringLiteral("is_hutang"), sale.hutang ? 1 : 0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") } });
    // Name, cost and consignment flag are written on the line itself and may differ from the
    // product. K4's second line has a cost of 0 while its product costs 16000, which gives
    // different profits in the profit and consignment reports.
    for (const LineSpec &l : lines)
        db.insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), l.produk },
                { QStringLiteral("nama_produk"), l.nama }, { QStringLiteral("jumlah"), l.jumlah },
                { QStringLiteral("harga"), l.harga }, { QStringLiteral("subtotal"), l.subtotal },
                { QStringLiteral("harga_modal"), l.modal }, { QStringLiteral("is_konsinyasi"), l.konsinyasi },
                { QStringLiteral("status_setor_konsinyasi"), l.setor } });
    return id;
}

void addExpense(
    Database &db, const QString &tanggal, const QString &kategori, const QVariant &deskripsi, qint64 nominal)
{
    db.insert(QStringLiteral("biaya"),
        { { QStringLiteral("tanggal"), tanggal }, { QStringLiteral("kategori"), kategori },
            { QStringLiteral("deskripsi"), deskripsi }, { QStringLiteral("nominal"), nominal } });
}

// Product name, cost, invoice number and time are fixed to those of K1's coffee line. Calling it
// for another product or sale would store a movement whose texts contradict its ids.
void addStockOut(Database &db, qint64 produk, qint64 sale, double qty)
{
    db.insert(QStringLiteral("inventory"),
        { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
            { QStringLiteral("jenis"), QStringLiteral("OUT") }, { QStringLiteral("qty"), qty },
            { QStringLiteral("harga_modal"), 20000.0 }, { QStringLiteral("no_faktur"), QStringLiteral("K1") },
            { QStringLiteral("id_transaksi"), sale }, { QStringLiteral("timestamp"), at(kDay1, 10, 15) } });
}

Shop seed(Database &db)
{
    const Shop s = addProducts(db);
    const QString budi = QStringLiteral("Budi");
    const QString hp = QStringLiteral("0811");
    // A credit sale of two lines whose stock left in two movements.
    const qint64 k1 = addSale(db, saleOf(QStringLiteral("K1"), kDay1, 10, 15, 100000, 40000, budi, hp, true),
        { lineOf(s.kopi, QStringLiteral("Kopi"), 1.5, 30000, 45000, 20000),
            lineOf(s.jasa, QStringLiteral("Jasa Servis"), 1, 55000, 55000, 5000) });
    // Two movements of 1 and 0.5 add up to the 1.5 sold on one line of K1. A profit query that
    // joined them to the line would count its turnover of 45000 twice.
    addStockOut(db, s.kopi, k1, 1);
    addStockOut(db, s.kopi, k1, 0.5);
    // K8 has neither customer nor lines. It therefore counts in the debt, frequency and hour
    // reports but gives no row in the reports built from sale lines, and its 0.4 shows whether a
    // figure was rounded.
    addSale(db, saleOf(QStringLiteral("K8"), kDay1, 11, 0, 12500.4, 0, {}, {}, true));
    // Same name, another phone: another customer; paid off in full.
    addSale(db, saleOf(QStringLiteral("K3"), kDay2, 10, 5, 20000, 20000, budi, QStringLiteral("0899"), true),
        { lineOf(s.titip, QStringLiteral("Kue Titip"), 1, 20000, 20000, 15000, 1) });
    // A discounted line: turnover and profit both after the line discount.
    addSale(db, saleOf(QStringLiteral("K2"), kDay2, 10, 40, 50000, 0, budi, hp, true),
        { lineOf(s.kopi, QStringLiteral("Kopi"), 2, 30000, 50000, 20000) });
    addSale(db, saleOf(QStringLiteral("K4"), kDay2, 14, 30, 75000, 75000),
        { lineOf(s.titip, QStringLiteral("Kue Titip"), 3, 20000, 60000, 15000, 1, 1),
            lineOf(s.titipTanpa, QStringLiteral("Keripik Titip"), 1, 15000, 15000, 0, 1, 0) });
    // A held bill: no sale, no debt, no consignment sold.
    addSale(db, saleOf(QStringLiteral("H5"), kDay2, 14, 50, 99000, 0, budi, hp, true, QStringLiteral("pending")),
        { lineOf(s.titip, QStringLiteral("Kue Titip"), 5, 19800, 99000, 15000, 1) });
    // The last minute of the end day, sold below cost, the name typed with blanks.
    addSale(db, saleOf(QStringLiteral("K7"), kDay2, 23, 59, 10000, 10000, QStringLiteral("  Budi "), hp),
        { lineOf(s.kopi, QStringLiteral("Kopi"), 1, 10000, 10000, 20000) });
    // The next day is outside the period.
    addSale(db, saleOf(QStringLiteral("K9"), kDay2.addDays(1), 0, 0, 5000, 5000, budi, hp, true),
        { lineOf(s.titip, QStringLiteral("Kue Titip"), 1, 5000, 5000, 15000, 1) });

    // The first three expenses lie in the period and add up to 40500. The fourth is dated the day
    // after, and its 99999 would stand out in any total that let it in.
    addExpense(db, QStringLiteral("2026-03-14"), QStringLiteral("Listrik"), QStringLiteral("Bayar listrik"), 10000);
    addExpense(db, QStringLiteral("2026-03-15"), QStringLiteral("ATK"), QVariant(), 25000);
    addExpense(db, QStringLiteral("2026-03-15"), QStringLiteral("Transport"), QStringLiteral("Ojek"), 5500);
    addExpense(db, QStringLiteral("2026-03-16"), QStringLiteral("Sewa"), QStringLiteral("Besok"), 99999);
    return s;
}

std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db)
{
    // The lambda holds a reference to the caller's handle, so the Database must outlive the
    // repository returned here. Any engine name other than "mysql" gets the SQLite class.
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(source);
    return std::make_unique<SqliteLaporanRepository>(source);
}

std::unique_ptr<BaseKonsinyasiRepository> konsinyasiFor(Database &db)
{
    // Same choice and same lifetime rule as in laporanFor().
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlKonsinyasiRepository>(source);
    return std::make_unique<SqliteKonsinyasiRepository>(source);
}

} // namespace zt_finance
