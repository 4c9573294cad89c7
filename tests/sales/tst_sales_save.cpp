/*
 * Stores sales through the repository and checks what reaches the tables: header, lines, payment
 * parts, serials, stock movements and the invoice number. Most tests are pairs, in which the _data
 * slot lists the engines and the test opens a database for the one fetched, builds a repository on
 * it, seeds products and acts. Results are read back mainly with direct queries, so a wrong row
 * shows even when the repository call returns normally. Several tests make a call fail halfway and
 * then require the tables to look as they did before it.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"

#include <QTest>

using namespace sales;

// Qt Test runs every private slot as a test, except that X_data runs before X and feeds it rows.
// The row counts below have no filter for older data, so each test relies on starting with no
// sales or movements in its database.
class TstSalesSave : public zt::TestCase {
    Q_OBJECT

private slots:
    void wholeSaleStoresExactlyItsRows_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The figures agree with each other: 2 x 2000000 + 3 x 10000 + 1 x 30000 = 4060000, and the
    // two payments 3000000 + 1060000 give the same total. Change one and the others must follow.
    void wholeSaleStoresExactlyItsRows()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, QStringLiteral("HP Android"), 5, true, 1500000);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 40, true, 3000);
        const qint64 jasa = addProduct(*db, QStringLiteral("Jasa Pasang"), 0, false);
        addSerial(*db, hp, QStringLiteral("IMEI-1"));
        addSerial(*db, hp, QStringLiteral("IMEI-2"));
        addSerial(*db, hp, QStringLiteral("IMEI-3"));
        addSerial(*db, kopi, QStringLiteral("IMEI-1")); // same text, another product: untouched

        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("00000/guest/00001"), 4060000, 4060000, QStringLiteral("Split"));
        // One line sells two serials, written as a single comma-separated text. The save has to
        // split it, since two separate produk_imei rows are expected to change.
        sale.lines = { saleLine(hp, QStringLiteral("HP Android"), 2, 2000000, QStringLiteral("IMEI-1, IMEI-2")),
            saleLine(kopi, QStringLiteral("Kopi"), 3, 10000), saleLine(jasa, QStringLiteral("Jasa Pasang"), 1, 30000) };
        sale.splitPayments = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                                   { QStringLiteral("nominal"), 3000000.0 } },
            { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 1060000.0 } } };
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);

        QCOMPARE(saved.noFaktur, QStringLiteral("00000/guest/00001"));
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 1);
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { saved.id }), 3);
        QCOMPARE(
            count(*db, QStringLiteral("penjualan_pembayaran"), QStringLiteral("id_penjualan = ?"), { saved.id }), 2);
        // The sum needs no filter by sale because this is the one sale stored. Together with the
        // count of 2 above, it shows that both parts arrived with their full amounts.
        QCOMPARE(db->scalar(QStringLiteral("SELECT SUM(nominal) FROM penjualan_pembayaran")).toDouble(), 4060000.0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'sold' AND id_penjualan = ?"),
                     { saved.id }),
            2);
        // Kopi owns a serial with the same text as one sold for the phone. It stays available only
        // if serials are matched by product as well as by text.
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("id_produk = ? AND status = 'available'"),
                     { kopi }),
            1);
        // IMEI-3 belongs to the phone but is not named in the line, so selling two of the product
        // must not use up its other serials.
        QCOMPARE(
            count(*db, QStringLiteral("produk_imei"), QStringLiteral("imei = 'IMEI-3' AND status = 'available'")), 1);
        // Only the stock-tracked products move, each with one OUT row carrying the sale id.
        QCOMPARE(count(*db, QStringLiteral("inventory")), 2);
        QCOMPARE(count(*db, QStringLiteral("inventory"),
                     QStringLiteral("jenis = 'OUT' AND id_transaksi = ? AND referensi = 'Penjualan'"), { saved.id }),
            2);
        // Phone 5 - 2 = 3 and coffee 40 - 3 = 37. The service does not track stock, so its 0 must
        // not turn into -1.
        QCOMPARE(stockOf(*db, hp), 3.0);
        QCOMPARE(stockOf(*db, kopi), 37.0);
        QCOMPARE(stockOf(*db, jasa), 0.0);
        // The result is dereferenced without a check. That works because a failed QCOMPARE leaves
        // the test, so the counts above have already established that movements were written.
        const Row move = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE id_produk = ?"), { hp });
        // The movement carries the product's cost of 1500000, not the selling price of 2000000
        // from the line.
        QCOMPARE(move.value(QStringLiteral("harga_modal")).toDouble(), 1500000.0);
        QCOMPARE(move.value(QStringLiteral("keterangan")).toString(), QStringLiteral("Penjualan #%1").arg(saved.id));
        QCOMPARE(move.value(QStringLiteral("no_faktur")).toString(), saved.noFaktur);

        const Row header = *repo->getPenjualanById(saved.id);
        // The engines differ here on purpose: the local file stores a kup_source that this test
        // does not set itself, while the server leaves the column NULL.
        if (engine == QLatin1String("sqlite")) {
            QCOMPARE(header.value(QStringLiteral("kup_source")).toString(), QStringLiteral("C-0042"));
        } else {
            QVERIFY(header.value(QStringLiteral("kup_source")).isNull());
        }
        QCOMPARE(header.value(QStringLiteral("is_synced")).toLongLong(), 0);
    }

    // The stock of each product falls by the sum of its lines, and only the
    // products sold move (the local file updates them one by one, the server
    // in one statement).
    void stockFallsByEachProductsLines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Sugar is sold on two separate lines, 2 and 3, so an update that applied just one line per
    // product would leave 8 or 7 instead of 10 - 5 = 5. Coffee is not sold and shows whether the
    // update reaches products outside the sale.
    void stockFallsByEachProductsLines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 gula = addProduct(*db, QStringLiteral("Gula"), 10, true, 12000);
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 10, true, 800);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true, 3000);
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("00000/guest/00001"), 92000, 92000);
        sale.lines = { saleLine(gula, QStringLiteral("Gula"), 2, 15000), saleLine(teh, QStringLiteral("Teh"), 1, 2000),
            saleLine(gula, QStringLiteral("Gula"), 3, 15000) };
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);
        QCOMPARE(stockOf(*db, gula), 5.0);
        QCOMPARE(stockOf(*db, teh), 9.0);
        QCOMPARE(stockOf(*db, kopi), 10.0);
        // Movements are written per line, not per product: two products on three lines give three
        // rows.
        QCOMPARE(count(*db, QStringLiteral("inventory"), QStringLiteral("id_transaksi = ?"), { saved.id }), 3);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SUM(qty) FROM inventory WHERE id_produk = ?"), { gula }).toDouble(), 5.0);
    }

    // Values the caller puts in the header win over those filled in on saving, which the first
    // test sees as C-0042 and 0 on this engine. There is no _data slot, so it runs once, on
    // SQLite.
    void headerKeepsGivenSyncKeys()
    {
        auto db = zt::freshSqliteDatabase();
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        Row header = saleHeader(QStringLiteral("00000/guest/00001"), 10, 10);
        header.insert(QStringLiteral("kup_source"), QStringLiteral("C-7777"));
        header.insert(QStringLiteral("is_synced"), 1);
        Rows lines;
        // An empty line list is accepted: the header is stored alone and its id comes back.
        const qint64 id = repo->simpanPenjualan(header, lines);
        const Row stored = *repo->getPenjualanById(id);
        QCOMPARE(stored.value(QStringLiteral("kup_source")).toString(), QStringLiteral("C-7777"));
        QCOMPARE(stored.value(QStringLiteral("is_synced")).toLongLong(), 1);
    }

    // Each row names a kind of item and what must follow from it. The product starts at 10 and the
    // item asks for 3, so a line that moves stock ends at 7 and a line that is skipped leaves 10.
    void stockOutRules_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("movements");
        QTest::addColumn<double>("stockAfter");
        QTest::addColumn<double>("cost");
        // The engine names are written out here because every row must also fill the four extra
        // columns. Eight kinds on two engines give 16 rows.
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s tracked", e) << en << QStringLiteral("tracked") << 1 << 7.0 << 1000.0;
            QTest::addRow("%s untracked", e) << en << QStringLiteral("untracked") << 0 << 10.0 << 0.0;
            // The goods leave at the cost the store holds them at, never at a
            // cost the page read (it may be stale, or none for a gift).
            QTest::addRow("%s item cost and flag", e) << en << QStringLiteral("itemBoth") << 1 << 7.0 << 1000.0;
            QTest::addRow("%s item cost only", e) << en << QStringLiteral("itemCostOnly") << 1 << 7.0 << 1000.0;
            QTest::addRow("%s digital line", e) << en << QStringLiteral("digital") << 0 << 10.0 << 0.0;
            QTest::addRow("%s missing product", e) << en << QStringLiteral("missing") << 0 << 10.0 << 0.0;
            QTest::addRow("%s negated voucher id", e) << en << QStringLiteral("voucher") << 0 << 10.0 << 0.0;
            // A missing quantity counts as zero: the movement row is still written, but the stock
            // stays at 10.
            QTest::addRow("%s cart keys and no quantity", e)
                << en << QStringLiteral("cartNoQty") << 1 << 10.0 << 1000.0;
        }
    }
    // Calls the stock step directly, with no sale stored first. The sale id 9 is therefore just a
    // number that has to come back unchanged in the movement.
    void stockOutRules()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(int, movements);
        QFETCH(double, stockAfter);
        QFETCH(double, cost);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 id = addProduct(*db, QStringLiteral("Barang"), 10, kind != QLatin1String("untracked"));
        Row item { { QStringLiteral("id_produk"), id }, { QStringLiteral("nama_produk"), QStringLiteral("Barang") },
            { QStringLiteral("jumlah"), 3.0 } };
        if (kind == QLatin1String("itemBoth")) {
            // 555 differs from the expected 1000 so that a movement costed from the item, rather
            // than from the product, would show.
            item.insert(QStringLiteral("harga_modal_per_unit"), 555.0);
            item.insert(QStringLiteral("use_stock"), 1);
        } else if (kind == QLatin1String("itemCostOnly")) {
            item.insert(QStringLiteral("harga_modal_per_unit"), 555.0);
        } else if (kind == QLatin1String("digital")) {
            item.insert(QStringLiteral("is_digital"), 1);
        } else if (kind == QLatin1String("missing")) {
            // Replaces the id set above with one beyond the single product added here. The unknown
            // product must be passed over without an error, and the real product must not change.
            item.insert(QStringLiteral("id_produk"), id + 100);
        } else if (kind == QLatin1String("voucher")) {
            item.insert(QStringLiteral("id_produk"), -17);
        } else if (kind == QLatin1String("cartNoQty")) {
            // The whole item is replaced, because cart rows use the keys id and nama where sale
            // lines use id_produk and nama_produk. Both spellings have to find the product.
            item = { { QStringLiteral("id"), id }, { QStringLiteral("nama"), QStringLiteral("Barang") } };
        }
        repo->reduceStockFromSale(9, QStringLiteral("X/y/00001"), { item });
        QCOMPARE(count(*db, QStringLiteral("inventory")), movements);
        QCOMPARE(stockOf(*db, id), stockAfter);
        // Kinds without a movement have no row to dereference, so their cost of 0.0 in the data
        // table is a filler that is not compared.
        if (movements) {
            const Row m = *db->queryOne(QStringLiteral("SELECT * FROM inventory"));
            QCOMPARE(m.value(QStringLiteral("harga_modal")).toDouble(), cost);
            QCOMPARE(m.value(QStringLiteral("id_transaksi")).toLongLong(), 9);
            QCOMPARE(m.value(QStringLiteral("jenis")).toString(), QStringLiteral("OUT"));
        }
    }

    void badItemRollsBackWholeStockOut_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The first item is valid and the second has the text "dua" as its quantity. All items must
    // share one transaction: if each were committed alone, the first would leave one movement and
    // a stock of 8.
    void badItemRollsBackWholeStockOut()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 id = addProduct(*db, QStringLiteral("Barang"), 10, true);
        const Rows items { { { QStringLiteral("id_produk"), id },
                               { QStringLiteral("nama_produk"), QStringLiteral("Barang") },
                               { QStringLiteral("jumlah"), 2.0 } },
            { { QStringLiteral("id_produk"), id }, { QStringLiteral("nama_produk"), QStringLiteral("Barang") },
                { QStringLiteral("jumlah"), QStringLiteral("dua") } } };
        QVERIFY_THROWS_EXCEPTION(DbError, repo->reduceStockFromSale(1, QStringLiteral("A/b/00001"), items));
        QCOMPARE(count(*db, QStringLiteral("inventory")), 0);
        QCOMPARE(stockOf(*db, id), 10.0);
    }

    void stockRepair_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one database through several states: nothing to repair, a sale that already has its
    // movements, a sale stored without them, and a product that starts tracking stock later. The
    // order matters, since each expected stock builds on the step before.
    void stockRepair()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 20, true, 3000);
        const qint64 gula = addProduct(*db, QStringLiteral("Gula"), 20, false, 1000);
        QCOMPARE(repo->syncMissingStock(), 0);

        // Done with its movements: left alone.
        SaleToSave done;
        done.header = saleHeader(QStringLiteral("A/a/00001"), 10, 10);
        done.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, 10) };
        repo->simpanPenjualanLengkap(done);
        // Received without movements, e.g. by a LAN master.
        Row header = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        // A fixed past date lets the check below tell the date of the sale from the time of the
        // repair. The repaired movement must carry the former.
        header.insert(QStringLiteral("tanggal"), QStringLiteral("2026-01-02T08:00:00.000"));
        // Three lines for three cases: a tracked product, an untracked one, and an id that belongs
        // to no product. Just the first can be repaired at this point.
        Rows lines { saleLine(kopi, QStringLiteral("Kopi"), 2, 10), saleLine(gula, QStringLiteral("Gula"), 5, 10),
            saleLine(kopi + 50, QStringLiteral("Hilang"), 1, 10) };
        const qint64 received = repo->simpanPenjualan(header, lines);
        // simpanPenjualan stores the header and lines but does not move stock, so 20 - 1 = 19
        // reflects the finished sale alone. This is the state the repair is meant to find.
        QCOMPARE(stockOf(*db, kopi), 19.0);

        QCOMPARE(repo->syncMissingStock(), 1);
        QCOMPARE(stockOf(*db, kopi), 17.0);
        QCOMPARE(stockOf(*db, gula), 20.0);
        // Repaired movements have their own referensi, which keeps them apart from the 'Penjualan'
        // row written for the finished sale.
        const Row m = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE referensi = 'Penjualan (Sync)'"));
        QCOMPARE(m.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2026-01-02T08:00:00.000"));
        QCOMPARE(m.value(QStringLiteral("id_transaksi")).toLongLong(), received);
        QCOMPARE(m.value(QStringLiteral("harga_modal")).toDouble(), 3000.0);
        QCOMPARE(m.value(QStringLiteral("keterangan")).toString(),
            QStringLiteral("Sync Stok dari Transaksi Lama #%1").arg(received));
        // A second run must find nothing, otherwise each repair would take the same goods out
        // again.
        QCOMPARE(repo->syncMissingStock(), 0);

        // A product that starts tracking stock has its old sales repaired.
        db->exec(QStringLiteral("UPDATE produk SET use_stock = 1 WHERE id = ?"), { gula });
        // This sale already has a movement for coffee, so a check per sale would pass it over. The
        // repair has to look at each product of the sale: 20 - 5 = 15 for sugar.
        QCOMPARE(repo->syncMissingStock(), 1);
        QCOMPARE(stockOf(*db, gula), 15.0);
    }

    // The stored list is in order of insertion, so its last entry is the newest sale. The expected
    // value is the highest number of the prefix plus one, or 1 when there is none.
    void invoiceCounter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("expected");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s two stored", e)
                << en << QStringList { QStringLiteral("12345/toko/00001"), QStringLiteral("12345/toko/00002") } << 3;
            QTest::addRow("%s none", e) << en << QStringList {} << 1;
            QTest::addRow("%s other prefix not counted", e)
                << en << QStringList { QStringLiteral("12345/tokobaru/00001") } << 1;
            // Counting rows would give 2 + 1 = 3, which is already taken; the highest number gives
            // 3 + 1 = 4.
            QTest::addRow("%s gap after deletion", e)
                << en << QStringList { QStringLiteral("12345/toko/00001"), QStringLiteral("12345/toko/00003") } << 4;
            // Numbers have to be compared as numbers. As text "99999" sorts after "100000", and
            // the next number would come out as 100000 a second time.
            QTest::addRow("%s past five digits", e)
                << en << QStringList { QStringLiteral("12345/toko/99999"), QStringLiteral("12345/toko/100000") }
                << 100001;
            QTest::addRow("%s unpadded tail", e)
                << en << QStringList { QStringLiteral("12345/toko/00007"), QStringLiteral("12345/toko/9") } << 10;
            // The newest sale holds an older number (an edited sale is stored
            // again under its own).
            QTest::addRow("%s newest holds an older number", e)
                << en << QStringList { QStringLiteral("12345/toko/00003"), QStringLiteral("12345/toko/00001") } << 4;
            QTest::addRow("%s newest is the last five-digit number", e)
                << en << QStringList { QStringLiteral("12345/toko/100000"), QStringLiteral("12345/toko/99999") }
                << 100001;
            // Both other prefixes begin with the text 12345/toko, so the match must include the
            // slash that follows it. In SQL LIKE an underscore is also a wildcard, which makes
            // toko_ a useful neighbour. Just 00004 counts, giving 5.
            QTest::addRow("%s newest of another prefix", e)
                << en
                << QStringList { QStringLiteral("12345/toko/00004"), QStringLiteral("12345/tokobaru/00009"),
                       QStringLiteral("12345/toko_/00010") }
                << 5;
        }
    }
    void invoiceCounter()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, stored);
        QFETCH(int, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        for (const QString &n : stored)
            db->insert(QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), n } });
        QCOMPARE(repo->countFakturByPrefix(QStringLiteral("penjualan"), QStringLiteral("12345/toko")), expected);
        // Each table has its own sequence: no purchase is stored, so the same prefix starts at 1
        // there.
        QCOMPARE(repo->countFakturByPrefix(QStringLiteral("pembelian"), QStringLiteral("12345/toko")), 1);
        // A table name cannot be bound as a query parameter, so a name that is not accepted must
        // end in DbError instead of reaching the statement.
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->countFakturByPrefix(QStringLiteral("users; DROP TABLE x"), QStringLiteral("a")));
    }

    void numberPastFiveDigitsIsFree_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The stored numbers cross from five to six digits and leave a gap at 100002. The test asks
    // for a free number and leaves open which one, so both 100002 and 100005 would pass.
    void numberPastFiveDigitsIsFree()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        for (const char *n : { "9/a/99998", "9/a/99999", "9/a/100000", "9/a/100001", "9/a/100003", "9/a/100004" })
            db->insert(QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), QString::fromLatin1(n) } });
        const int next = repo->countFakturByPrefix(QStringLiteral("penjualan"), QStringLiteral("9/a"));
        // Also needed for the lookup below: from six digits on there is no zero padding, so the
        // plain %1 gives exactly the text that would be stored.
        QVERIFY(next > 99999);
        QCOMPARE(count(*db, QStringLiteral("penjualan"), QStringLiteral("no_faktur = ?"),
                     { QStringLiteral("9/a/%1").arg(next) }),
            0);
    }

    void staleNumberIsRenumberedWhenStored_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Generating a number does not reserve it. Both calls see no stored sale and return 00001, so
    // the clash has to be settled on saving, where the second sale moves on to 00002. The prefix
    // is the last five digits of the phone number and the name in lower case without spaces.
    void staleNumberIsRenumberedWhenStored()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        FakturHelper::setRepo(repo.get());
        // Two sales numbered before either is stored.
        const QString first
            = FakturHelper::generateFaktur(QStringLiteral("Warung Mawar 2"), QStringLiteral("0812-3456-7890"));
        const QString second
            = FakturHelper::generateFaktur(QStringLiteral("Warung Mawar 2"), QStringLiteral("0812-3456-7890"));
        QCOMPARE(first, QStringLiteral("67890/warungmawar2/00001"));
        QCOMPARE(second, first);
        SaleToSave a;
        a.header = saleHeader(first, 10, 10);
        SaleToSave b;
        b.header = saleHeader(second, 10, 10);
        QCOMPARE(repo->simpanPenjualanLengkap(a).noFaktur, QStringLiteral("67890/warungmawar2/00001"));
        QCOMPARE(repo->simpanPenjualanLengkap(b).noFaktur, QStringLiteral("67890/warungmawar2/00002"));
        // The save writes the new number back into the caller's header, so code that goes on using
        // the header must read it again after the call.
        QCOMPARE(b.header.value(QStringLiteral("no_faktur")).toString(), QStringLiteral("67890/warungmawar2/00002"));
        // The helper holds a plain pointer to the repository, which is destroyed when this test
        // ends, so it is cleared first.
        FakturHelper::setRepo(nullptr);
    }

    void splitPaymentEntries_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // An empty list stores nothing, and missing fields get defaults: the name becomes "Unknown"
    // and the note an empty text.
    void splitPaymentEntries()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        Row header = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        Rows none;
        const qint64 id = repo->simpanPenjualan(header, none);
        repo->simpanSplitPayment(id, {});
        QCOMPARE(count(*db, QStringLiteral("penjualan_pembayaran")), 0);
        repo->simpanSplitPayment(id, { { { QStringLiteral("nominal"), 5 }, { QStringLiteral("jenis_kas_id"), 3 } } });
        const Row part = *db->queryOne(QStringLiteral("SELECT * FROM penjualan_pembayaran"));
        QCOMPARE(part.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Unknown"));
        QCOMPARE(part.value(QStringLiteral("nominal")).toDouble(), 5.0);
        QCOMPARE(part.value(QStringLiteral("catatan")).toString(), QString());
        // The comparison above cannot tell NULL from an empty text, since both turn into an empty
        // QString. This line requires the stored value to be an empty text.
        QVERIFY(!part.value(QStringLiteral("catatan")).isNull());
        // A part that is no number stores nothing of the call.
        QVERIFY_THROWS_EXCEPTION(DbError,
            repo->simpanSplitPayment(id,
                { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 1 } },
                    { { QStringLiteral("nominal"), QStringLiteral("x") } } }));
        // The one row left is the part stored earlier. The valid Kas part of the failing call must
        // be undone along with the bad one.
        QCOMPARE(count(*db, QStringLiteral("penjualan_pembayaran")), 1);
    }

    void customerAddedOnlyWhenNew_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The phone number decides whether a customer is known. The second call brings a new name for
    // 0811 and neither adds a row nor changes the stored name.
    void customerAddedOnlyWhenNew()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        repo->insertKonsumenIfNotExist(QStringLiteral("Budi"), QStringLiteral("0811"));
        repo->insertKonsumenIfNotExist(QStringLiteral("Budi Baru"), QStringLiteral("0811"));
        QCOMPARE(count(*db, QStringLiteral("konsumen")), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM konsumen")).toString(), QStringLiteral("Budi"));
    }

    void failingLineLeavesNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failingLineLeavesNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, QStringLiteral("HP"), 2, true);
        addSerial(*db, hp, QStringLiteral("S1"));
        // Taken after the product and serial are added, so the state to return to includes them.
        // Comparing a digest spares a separate check for each kind of leftover.
        const QByteArray before = digest(*db);
        Row header = saleHeader(QStringLiteral("A/b/00001"), 10, 10);
        // The first line is valid and names a serial, so there is real work to undo when the
        // second line is refused.
        Rows lines { saleLine(hp, QStringLiteral("HP"), 1, 10, QStringLiteral("S1")),
            saleLine(hp, QStringLiteral("HP"), 1, 10) };
        lines[1].insert(QStringLiteral("kolom_asing"), 1); // refused by the column check
        QVERIFY_THROWS_EXCEPTION(DbError, repo->simpanPenjualan(header, lines));
        QCOMPARE(digest(*db), before);
    }
};

ZORVO_TEST(TstSalesSave)
#include "tst_sales_save.moc"
