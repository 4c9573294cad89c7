/*
 * Runs the sales repository on SQLite and MySQL and checks sale history search, single sales with
 * their lines, and deletion. A test's _data slot supplies the engine name; the test then opens
 * that database, builds a repository on it, stores its own sales and compares what comes back. The
 * history tests share one seeded set whose dates, numbers and phone numbers sit on the edges of
 * the filters. The deletion tests follow stock, serial numbers, savings and payments through save
 * and delete, so their steps depend on the order they are written in.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"

#include <QTest>

using namespace sales;

namespace {

// Stores a fully paid sale (total 10, paid 10) with no lines, since the history tests look at
// header fields alone. The cash type falls back to "Kas", which is what sets the two QRIS sales
// apart.
qint64 storeSale(BaseTransaksiRepository &repo, const QString &noFaktur, const QString &tanggal, const QString &nama,
    const QString &noHp, const QString &kas = QStringLiteral("Kas"))
{
    Row h = saleHeader(noFaktur, 10, 10, kas);
    h.insert(QStringLiteral("tanggal"), tanggal);
    h.insert(QStringLiteral("nama"), nama);
    h.insert(QStringLiteral("no_hp"), noHp);
    Rows none;
    return repo.simpanPenjualan(h, none);
}

// Keeps the order of the rows, so a comparison with an expected list checks the sorting as well as
// which sales were found.
QStringList numbers(const Rows &rows)
{
    QStringList list;
    for (const Row &r : rows)
        list << r.value(QStringLiteral("no_faktur")).toString();
    return list;
}

// Five sales placed around the edges of 1 to 3 March 2026. They are not stored in date order, so a
// listing sorted by insertion would not pass for one sorted by date.
void seedHistory(BaseTransaksiRepository &repo)
{
    // One millisecond before 1 March. Its sequence 00012 is shared with the Sari sale, so a search
    // for that sequence has two hits with different prefixes.
    storeSale(repo, QStringLiteral("00000/guest/00012"), QStringLiteral("2026-02-28T23:59:59.999"),
        QStringLiteral("guest"), QStringLiteral("00000"));
    // Exactly the first instant of 1 March. The phone number also ends in 00012 while the invoice
    // sequence is 00001, which shows whether a five-digit search strays into phone numbers.
    storeSale(repo, QStringLiteral("10001/budi/00001"), QStringLiteral("2026-03-01T00:00:00.000"),
        QStringLiteral("budi santoso"), QStringLiteral("0812100012"), QStringLiteral("QRIS"));
    // The last millisecond of 3 March, which a period ending on that day still has to include.
    storeSale(repo, QStringLiteral("00000/guest/00013"), QStringLiteral("2026-03-03T23:59:59.999"),
        QStringLiteral("guest"), QStringLiteral("00000"));
    // One millisecond after the sale above, and already outside a period that ends on 3 March.
    storeSale(repo, QStringLiteral("00000/guest/00014"), QStringLiteral("2026-03-04T00:00:00.000"),
        QStringLiteral("guest"), QStringLiteral("00000"));
    // Stored last but dated between the others, so it belongs in the middle of a newest-first
    // list.
    storeSale(repo, QStringLiteral("77777/sari/00012"), QStringLiteral("2026-03-02T12:00:00.000"),
        QStringLiteral("Sari"), QStringLiteral("0877"), QStringLiteral("QRIS"));
}

} // namespace

class TstSalesHistory : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each row gives the filter and two expected lists, because the engines differ on phone
    // numbers. The values after addRow must follow the order of the addColumn calls.
    void search_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QDateTime>("awal");
        QTest::addColumn<QDateTime>("akhir");
        QTest::addColumn<QStringList>("kas");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("expectedMysql");
        // A default QDateTime is invalid and stands for a bound that is not set.
        const QDateTime none;
        const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0));
        // Midnight at the start of 3 March, yet the period row expects the sale of 23:59:59.999
        // that day: the end bound names a day that counts in full.
        const QDateTime mar3(QDate(2026, 3, 3), QTime(0, 0));
        // Newest first by sale date: 4, 3, 2 and 1 March, then 28 February.
        const QStringList all { QStringLiteral("00000/guest/00014"), QStringLiteral("00000/guest/00013"),
            QStringLiteral("77777/sari/00012"), QStringLiteral("10001/budi/00001"),
            QStringLiteral("00000/guest/00012") };
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s everything, newest first", e)
                << en << QString() << none << none << QStringList() << all << all;
            // The spaces around the keyword must be ignored. Budi's phone number 0812100012
            // contains 00012 too, but his sale is not expected: five digits are matched against
            // the invoice sequence.
            QTest::addRow("%s five digits: the sequence", e)
                << en << QStringLiteral(" 00012 ") << none << none << QStringList()
                << QStringList { QStringLiteral("77777/sari/00012"), QStringLiteral("00000/guest/00012") }
                << QStringList { QStringLiteral("77777/sari/00012"), QStringLiteral("00000/guest/00012") };
            // Every seeded invoice number contains 0001, for instance within 00012 or 10001, so
            // both engines return the whole list.
            QTest::addRow("%s four digits: number or phone", e)
                << en << QStringLiteral("0001") << none << none << QStringList() << all << all;
            // 2100 occurs just inside the phone number 0812100012. SQLite finds that sale, while
            // the MySQL list is empty.
            QTest::addRow("%s digits of a phone number only", e)
                << en << QStringLiteral("2100") << none << none << QStringList()
                << QStringList { QStringLiteral("10001/budi/00001") } << QStringList();
            // Even a complete phone number is expected to find the sale on SQLite and nothing on
            // MySQL, as no invoice number contains 0877.
            QTest::addRow("%s phone number", e) << en << QStringLiteral("0877") << none << none << QStringList()
                                                << QStringList { QStringLiteral("77777/sari/00012") } << QStringList();
            // The stored name is "budi santoso", so a hit on both engines shows that letter case
            // is ignored.
            QTest::addRow("%s name in capitals", e) << en << QStringLiteral("BUDI") << none << none << QStringList()
                                                    << QStringList { QStringLiteral("10001/budi/00001") }
                                                    << QStringList { QStringLiteral("10001/budi/00001") };
            // If the percent sign reached LIKE as a wildcard, "gu%t" would match the three guest
            // sales. The empty lists require it to be taken as an ordinary character.
            QTest::addRow("%s wildcard is literal", e)
                << en << QStringLiteral("gu%t") << none << none << QStringList() << QStringList() << QStringList();
            // Covers 1 March 00:00 up to, but not including, 4 March 00:00. That drops
            // 00000/guest/00012 by one millisecond at the start and 00000/guest/00014 at the very
            // end.
            QTest::addRow("%s period 1 to 3 March, half open", e)
                << en << QString() << mar1 << mar3 << QStringList()
                << QStringList { QStringLiteral("00000/guest/00013"), QStringLiteral("77777/sari/00012"),
                       QStringLiteral("10001/budi/00001") }
                << QStringList { QStringLiteral("00000/guest/00013"), QStringLiteral("77777/sari/00012"),
                       QStringLiteral("10001/budi/00001") };
            // A start without an end is no filter at all, so the sale of 28 February is still
            // listed.
            QTest::addRow("%s only a start: no period", e)
                << en << QString() << mar1 << none << QStringList() << all << all;
            // Two seeded sales were paid by QRIS. An empty cash type list, as in the other rows,
            // means no restriction.
            QTest::addRow("%s cash types", e)
                << en << QString() << none << none << QStringList { QStringLiteral("QRIS") }
                << QStringList { QStringLiteral("77777/sari/00012"), QStringLiteral("10001/budi/00001") }
                << QStringList { QStringLiteral("77777/sari/00012"), QStringLiteral("10001/budi/00001") };
        }
    }
    void search()
    {
        // QFETCH finds a column by the variable's name and type, so these declarations must stay
        // in step with search_data.
        QFETCH(QString, engine);
        QFETCH(QString, keyword);
        QFETCH(QDateTime, awal);
        QFETCH(QDateTime, akhir);
        QFETCH(QStringList, kas);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedMysql);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        seedHistory(*repo);
        // The braces fill the filter in the order start, end, cash types.
        const Rows rows = repo->getRiwayatPenjualan(keyword, { awal, akhir, kas });
        QCOMPARE(numbers(rows), engine == QLatin1String("mysql") ? expectedMysql : expected);
    }

    void adjacentPeriodsNeverShareASale_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The seeded sales of 3 March 23:59:59.999 and 4 March 00:00 lie one millisecond apart, and
    // each must fall in one of two neighbouring periods without appearing in both.
    void adjacentPeriodsNeverShareASale()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        seedHistory(*repo);
        const QDateTime d1(QDate(2026, 3, 1), QTime(0, 0));
        const QDateTime d3(QDate(2026, 3, 3), QTime(0, 0));
        const QDateTime d4(QDate(2026, 3, 4), QTime(0, 0));
        const QStringList first = numbers(repo->getRiwayatPenjualan({}, { d1, d3, {} }));
        // The same day as start and end means that whole day, not an empty range.
        const QStringList second = numbers(repo->getRiwayatPenjualan({}, { d4, d4, {} }));
        QCOMPARE(second, QStringList { QStringLiteral("00000/guest/00014") });
        for (const QString &n : second)
            QVERIFY(!first.contains(n));
    }

    void saleAndLines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Checks what the reading side adds to stored rows: names looked up through ids, and a unit
    // chosen from the line or from the product.
    void saleAndLines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kg
            = db->insert(QStringLiteral("satuan_produk"), { { QStringLiteral("nama"), QStringLiteral("KGX") } });
        const qint64 beras = addProduct(*db, QStringLiteral("Beras"), 10, false);
        // Gives the product the unit KGX and a barcode, which the line itself does not carry and
        // the detail query has to fetch.
        db->exec(QStringLiteral("UPDATE produk SET satuan_id = ?, barcode = '899' WHERE id = ?"), { kg, beras });
        const qint64 pekerja
            = db->insert(QStringLiteral("pekerja"), { { QStringLiteral("nama"), QStringLiteral("Andi") } });
        const qint64 salesman
            = db->insert(QStringLiteral("salesman"), { { QStringLiteral("nama"), QStringLiteral("Rina") } });
        Row h = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        h.insert(QStringLiteral("id_salesman"), salesman);
        // Three lines of the same product differ in their unit and worker alone. The fourth names
        // product id 999, which this test does not create, so there is no product unit to fall
        // back on.
        Rows lines { saleLine(beras, QStringLiteral("Beras"), 1, 10), saleLine(beras, QStringLiteral("Beras"), 1, 10),
            saleLine(beras, QStringLiteral("Beras"), 1, 10), saleLine(999, QStringLiteral("Hilang"), 1, 10) };
        // The four unit cases: "PCS", a unit of its own, nothing set here, and an explicit null.
        lines[0].insert(QStringLiteral("satuan"), QStringLiteral("PCS"));
        lines[0].insert(QStringLiteral("id_pekerja"), pekerja);
        lines[1].insert(QStringLiteral("satuan"), QStringLiteral("BUNGKUS"));
        lines[3].insert(QStringLiteral("satuan"), QVariant());
        const qint64 id = repo->simpanPenjualan(h, lines);
        QCOMPARE(repo->getPenjualanById(id)->value(QStringLiteral("nama_salesman")).toString(), QStringLiteral("Rina"));
        // An id that matches no sale gives an empty result, which tests as false.
        QVERIFY(!repo->getPenjualanById(id + 50));
        const Rows d = repo->getPenjualanDetail(id);
        QCOMPARE(d.size(), 4);
        // "PCS" was stored on this line, but it counts as the default and gives way to the
        // product's KGX.
        QCOMPARE(d[0].value(QStringLiteral("satuan")).toString(), QStringLiteral("KGX"));
        QCOMPARE(d[0].value(QStringLiteral("nama_pekerja")).toString(), QStringLiteral("Andi"));
        QCOMPARE(d[0].value(QStringLiteral("barcode")).toString(), QStringLiteral("899"));
        // A unit other than "PCS" was chosen for the line and wins over the product's KGX.
        QCOMPARE(d[1].value(QStringLiteral("satuan")).toString(), QStringLiteral("BUNGKUS"));
        QCOMPARE(d[2].value(QStringLiteral("satuan")).toString(),
            QStringLiteral("KGX")); // the column default "PCS" gives way to the unit
        // Null unit and no product behind the line: "PCS" is the last resort.
        QCOMPARE(d[3].value(QStringLiteral("satuan")).toString(), QStringLiteral("PCS"));
        // The product's unit must not show up under this key in the rows handed to callers.
        QVERIFY(!d[0].contains(QStringLiteral("satuan_master")));
    }

    void deletingASalePutsEverythingBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // One sale touches tracked stock, a serial, an untracked service, a split payment and customer
    // savings. Deleting it must undo each of these, and a repeat must do nothing more.
    void deletingASalePutsEverythingBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // Five in stock at a cost of 700; the cost is looked for again on the movement that brings
        // the goods back.
        const qint64 hp = addProduct(*db, QStringLiteral("HP"), 5, true, 700);
        const qint64 jasa = addProduct(*db, QStringLiteral("Jasa"), 0, false);
        addSerial(*db, hp, QStringLiteral("S1"));
        // The balance of 20,000 is already the one after both savings movements inserted below:
        // 30,000 - 15,000 + 5,000.
        const qint64 budi = db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
                { QStringLiteral("saldo_tabungan"), 20000.0 } });
        SaleToSave sale;
        // One rupiah left owed: an instalment on it would keep the sale (the
        // shift that took it counted it).
        sale.header = saleHeader(QStringLiteral("0811/budi/00001"), 30, 29, QStringLiteral("Split"));
        // 2 x 10 for the phone and 1 x 10 for the service make the header total of 30.
        sale.lines = { saleLine(hp, QStringLiteral("HP"), 2, 10, QStringLiteral("S1")),
            saleLine(jasa, QStringLiteral("Jasa"), 1, 10) };
        // The split adds up to the 29 paid in the header.
        sale.splitPayments
            = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 29.0 } } };
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);
        // Savings spent on the sale (15,000) and change put into savings (5,000).
        db->insert(QStringLiteral("tabungan_mutasi"),
            { { QStringLiteral("id_konsumen"), budi }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("jenis"), QStringLiteral("PAKAI_BELANJA") }, { QStringLiteral("nominal"), 15000.0 },
                { QStringLiteral("saldo_sebelum"), 30000.0 }, { QStringLiteral("saldo_sesudah"), 15000.0 },
                { QStringLiteral("id_penjualan"), saved.id } });
        db->insert(QStringLiteral("tabungan_mutasi"),
            { { QStringLiteral("id_konsumen"), budi }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("jenis"), QStringLiteral("KEMBALIAN") }, { QStringLiteral("nominal"), 5000.0 },
                { QStringLiteral("saldo_sebelum"), 15000.0 }, { QStringLiteral("saldo_sesudah"), 20000.0 },
                { QStringLiteral("id_penjualan"), saved.id } });
        QCOMPARE(stockOf(*db, hp), 3.0);

        QVERIFY(repo->deletePenjualan(saved.id));
        QCOMPARE(stockOf(*db, hp), 5.0);
        // The service is not stock-tracked, so its quantity must not rise by the one that was
        // sold.
        QCOMPARE(stockOf(*db, jasa), 0.0);
        // The goods return through an IN movement that carries the sold quantity, the original
        // cost and the invoice number of the deleted sale.
        const Row in = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE jenis = 'IN'"));
        QCOMPARE(in.value(QStringLiteral("qty")).toDouble(), 2.0);
        QCOMPARE(in.value(QStringLiteral("harga_modal")).toDouble(), 700.0);
        QCOMPARE(in.value(QStringLiteral("no_faktur")).toString(), saved.noFaktur);
        // The serial must be for sale again and no longer point at the deleted sale.
        QCOMPARE(
            count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available' AND id_penjualan IS NULL")),
            1);
        // 20,000 plus the 15,000 spent, less the 5,000 of change, gives the balance from before
        // the sale.
        QCOMPARE(db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { budi }).toDouble(),
            30000.0);
        for (const char *t : { "penjualan", "penjualan_detail", "penjualan_pembayaran", "pembayaran_hutang" })
            QCOMPARE(count(*db, QString::fromLatin1(t)), 0);
        // Its savings movements stay, each with its reversal beside it.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"), QStringLiteral("jenis LIKE 'BATAL%'")),
            count(*db, QStringLiteral("tabungan_mutasi"), QStringLiteral("jenis NOT LIKE 'BATAL%'")));
        // The two original movements sum to -10,000, so the reversals have to contribute +10,000.
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SUM(saldo_sesudah - saldo_sebelum) FROM tabungan_mutasi")).toDouble(),
            0.0);
        // Gone is gone: a second delete changes nothing and is no error.
        const QByteArray after = digest(*db);
        QVERIFY(repo->deletePenjualan(saved.id));
        QCOMPARE(digest(*db), after);
    }

    void deletingAnActiveRentalPutsItsGoodsBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Goods still out with the customer come back when the contract is deleted, and the contract
    // leaves the active count.
    void deletingAnActiveRentalPutsItsGoodsBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 tenda = addProduct(*db, QStringLiteral("Tenda"), 4, true);
        addSerial(*db, tenda, QStringLiteral("T9"));
        SaleToSave rent;
        rent.header = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        // Both fields mark the sale as a running rental; the line needs is_sewa as well.
        rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
        rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
        Row line = saleLine(tenda, QStringLiteral("Tenda"), 3, 5, QStringLiteral("T9"));
        line.insert(QStringLiteral("is_sewa"), 1);
        rent.lines = { line };
        const qint64 id = repo->simpanPenjualanLengkap(rent).id;
        // 4 in stock less 3 rented out.
        QCOMPARE(stockOf(*db, tenda), 1.0);
        QVERIFY(repo->deletePenjualan(id));
        QCOMPARE(stockOf(*db, tenda), 4.0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available'")), 1);
        QCOMPARE(repo->countActiveSewa(), 0);
    }

    void deletingAReturnedRentalPutsNothingBackTwice_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The return already restocked the goods, so deleting the finished contract must leave stock
    // alone.
    void deletingAReturnedRentalPutsNothingBackTwice()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 tenda = addProduct(*db, QStringLiteral("Tenda"), 4, true);
        SaleToSave rent;
        rent.header = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
        rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
        Row line = saleLine(tenda, QStringLiteral("Tenda"), 2, 5);
        line.insert(QStringLiteral("is_sewa"), 1);
        rent.lines = { line };
        const qint64 id = repo->simpanPenjualanLengkap(rent).id;
        QCOMPARE(stockOf(*db, tenda), 2.0);
        PengembalianSewaInput back;
        back.idPenjualan = id;
        repo->prosesPengembalianSewa(back);
        QCOMPARE(stockOf(*db, tenda), 4.0);
        QVERIFY(repo->deletePenjualan(id));
        // Still 4. A delete that restocked without looking at the rental status would give 6.
        QCOMPARE(stockOf(*db, tenda), 4.0);
    }
};

// The class is declared in this source file, so the .moc file with its meta-object code has to be
// included after it, as below.
ZORVO_TEST(TstSalesHistory)
#include "tst_sales_history.moc"
