/*
 * Tests PembelianController, which holds the cart, supplier, note and search results of a purchase
 * and saves them through a repository. A controller is built on the repository, initIfNeeded loads
 * products and suppliers, lines are added to the cart, and simpanPembelian stores the purchase and
 * reports back with a flag and a message. A successful save empties the cart, while a failed or
 * uncertain one keeps it for another try. The tests follow this path through a lost server answer,
 * faults during the save, a blocked table, repeated cart lines and the searches, and compare the
 * controller's state with the stored rows.
 */
#include "commit_proxy.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "helpers/faktur_helper.h"
#include "stock/pembelian_controller.h"

#include <QSignalSpy>
#include <QTest>

using stock_test::reposFor;

namespace {

// The tables a purchase can change, handed to the fault helper. Compared with a consignment
// receipt it also has produk_imei, because a purchase line may carry serial numbers.
const QStringList kStockTables { QStringLiteral("pembelian"), QStringLiteral("pembelian_detail"),
    QStringLiteral("inventory"), QStringLiteral("produk_imei"), QStringLiteral("produk") };

// Finds a loaded product by exact name and returns its row in the form that the cart takes. The
// first match wins, so names must differ within a test. Before initIfNeeded, or for an unknown
// name, the map is empty.
QVariantMap produkRow(PembelianController &c, const QString &nama)
{
    for (qsizetype r = 0; r < c.semuaProduk().rowCount(); ++r) {
        if (c.semuaProduk().value(r, QStringLiteral("nama")).toString() == nama)
            return c.semuaProduk().row(r);
    }
    return {};
}

// The same lookup among the loaded suppliers; setSupplier takes the returned map.
QVariantMap pemasokRow(PembelianController &c, const QString &nama)
{
    for (qsizetype r = 0; r < c.daftarPemasok().rowCount(); ++r) {
        if (c.daftarPemasok().value(r, QStringLiteral("nama")).toString() == nama)
            return c.daftarPemasok().row(r);
    }
    return {};
}

// Search results are row indexes into the loaded table, not copies of rows. This turns them into
// names in result order, so the comparison checks the order as well.
QStringList names(const RowTable &table, const QList<int> &rows)
{
    QStringList out;
    for (int r : rows)
        out << table.value(r, QStringLiteral("nama")).toString();
    return out;
}

} // namespace

class TstPembelianController : public zt::TestCase {
    Q_OBJECT

private slots:
    // The helper's repository is global and belongs to the test that has just ended, so it is
    // cleared before the base cleanup.
    void cleanup()
    {
        FakturHelper::setRepo(nullptr);
        zt::TestCase::cleanup();
    }

    // The server took the purchase's COMMIT but its answer never came and
    // the server could not be asked again: the page says it is not known,
    // keeps the cart, and the next press stores nothing twice.
    void lostAnswerThenSecondPress()
    {
        const QString engine = QStringLiteral("mysql");
        // This connection goes straight to the server, around the proxy. It prepares the data and
        // later reads what was really stored, whatever happens to the other connection.
        auto direct = ZT_OPEN_ENGINE(engine);
        // The cast holds because the engine is fixed to "mysql" above. The proxy needs the
        // settings of the direct connection to reach the same server and database.
        zt::CommitProxy proxy(static_cast<MysqlDatabase &>(*direct).settings());
        // The controller's repository works on this second connection, so its COMMIT passes
        // through the proxy.
        auto db = MysqlDatabase::open(proxy.settings());
        auto repos = reposFor(engine, *db);
        const qint64 cup = ct::addProduk(*direct,
            { { QStringLiteral("nama"), QStringLiteral("Cup Plastik") }, { QStringLiteral("current_stock"), 0.0 },
                { QStringLiteral("harga_modal"), 300.0 } });
        PembelianController c(repos.pembelian);
        c.initIfNeeded();
        // The arguments start with the product, its price and then the quantity: 100 cups at 300.
        c.tambahProdukKeKeranjang(produkRow(c, QStringLiteral("Cup Plastik")), 300, 100, QString(), 0, {});

        // Both settings are needed. The cut loses the answer to the COMMIT, and refusing new
        // connections keeps the controller from finding out afterwards that the purchase was
        // stored.
        proxy.armCommitCut();
        proxy.setRefusing(true);
        const PembelianSaveResult first = c.simpanPembelian();
        QVERIFY(!first.ok);
        QVERIFY2(first.message.contains(QStringLiteral("belum pasti tersimpan")), qPrintable(first.message));
        // The cart must stay, as the purchase may not have been stored; throwing it away could
        // lose it.
        QCOMPARE(c.keranjang().size(), 1);

        // The server can be reached again, so the second press can learn how the first one ended
        // and report it as already saved.
        proxy.setRefusing(false);
        const PembelianSaveResult second = c.simpanPembelian();
        QVERIFY2(second.ok, qPrintable(second.message));
        QVERIFY2(second.message.contains(QStringLiteral("sudah tersimpan")), qPrintable(second.message));
        QVERIFY(c.keranjang().isEmpty());
        // Read over the direct connection: one header and a stock of 100. A purchase stored twice
        // would show two headers and 200.
        QCOMPARE(direct->scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian")).toLongLong(), qint64(1));
        QCOMPARE(
            direct->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { cup }).toDouble(), 100.0);
    }

    void purchaseStoresEverythingInOneGo_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void purchaseStoresEverythingInOneGo()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = reposFor(engine, *db);
        const qint64 hp = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("HP Lipat") }, { QStringLiteral("current_stock"), 10.0 },
                { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("barcode"), QStringLiteral("hp-01") } });
        // A service without stock. It must be missing from the product list below, since a
        // purchase has nothing to add to it.
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Jasa") }, { QStringLiteral("use_stock"), 0 } });
        stock_test::addPemasok(*db, QStringLiteral("CV. Sumber Air"), QStringLiteral("0812"));

        PembelianController c(repos.pembelian);
        // Loading counts as pending from construction until initIfNeeded has run, so a page can
        // show that its lists are not there yet.
        QVERIFY(c.isLoading());
        c.initIfNeeded();
        QVERIFY(!c.isLoading());
        QCOMPARE(names(c.semuaProduk(), c.hasilPencarian()), QStringList { QStringLiteral("HP Lipat") });
        c.setSupplier(pemasokRow(c, QStringLiteral("CV. Sumber Air")));
        QCOMPARE(c.supplierText(), QStringLiteral("CV. Sumber Air"));
        // Three serials for a line of ten units: the number of serials does not have to match the
        // quantity.
        const QStringList serials { QStringLiteral("IMEI-1"), QStringLiteral("IMEI-2"), QStringLiteral("IMEI-3") };
        c.tambahProdukKeKeranjang(
            produkRow(c, QStringLiteral("HP Lipat")), 2000, 10, QStringLiteral("dus penyok"), 1500, serials);
        // 10 x 2.000 is 20.000, less the line discount of 1.500. The discount is for the whole
        // line, not for each unit.
        QCOMPARE(c.total(), 18500.0);
        c.setCatatan(QStringLiteral("  FK-77  "));

        int statements = 0;
        const QString error = ct::faultAtEveryStatement(
            *db, kStockTables,
            [&] {
                // The controller reports a failure in its result and does not throw, so the lambda
                // turns it back into the DbError the helper listens for. It does not fill the cart
                // again; a repeated run relies on the failed save having left the cart in place.
                const PembelianSaveResult r = c.simpanPembelian();
                // The helper wants the store's own text, without "Error: ".
                if (!r.ok)
                    throw DbError(r.message.mid(QStringLiteral("Error: ").size()));
            },
            &statements);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // 10 @ 1.000 plus 10 @ 2.000 less the line's discount of 1.500 (18.500
        // paid, 1.850 a unit) is 20 @ 1.425: a unit costs what was paid.
        const Row p
            = *db->queryOne(QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { hp });
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), 20.0);
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1425.0);
        const Rows headers = db->query(QStringLiteral("SELECT * FROM pembelian"));
        QCOMPARE(headers.size(), 1);
        const Row h = headers.first();
        // The supplier part is the name in lower case without the point and the blanks: "CV.
        // Sumber Air" becomes "cvsumberair".
        QCOMPARE(h.value(QStringLiteral("no_faktur")).toString(), QStringLiteral("PB/cvsumberair/00001"));
        QCOMPARE(h.value(QStringLiteral("supplier")).toString(), QStringLiteral("CV. Sumber Air"));
        QCOMPARE(h.value(QStringLiteral("total")).toDouble(), 18500.0);
        QCOMPARE(h.value(QStringLiteral("catatan")).toString(), QStringLiteral("FK-77"));
        // Both columns must hold the same moment, so the time is not taken separately for each.
        QCOMPARE(h.value(QStringLiteral("tanggal")), h.value(QStringLiteral("created_at")));
        const Rows lines = db->query(QStringLiteral("SELECT * FROM pembelian_detail"));
        QCOMPARE(lines.size(), 1);
        // The line keeps the price before discount and the discount beside it, so both can be
        // shown again; the net cost per unit goes to the movement and the product.
        QCOMPARE(lines.first().value(QStringLiteral("harga_modal_per_unit")).toDouble(), 2000.0);
        QCOMPARE(lines.first().value(QStringLiteral("diskon")).toDouble(), 1500.0);
        QCOMPARE(lines.first().value(QStringLiteral("subtotal")).toDouble(), 18500.0);
        // The product was added without naming a unit, and the line is stored with PCS.
        QCOMPARE(lines.first().value(QStringLiteral("satuan")).toString(), QStringLiteral("PCS"));
        const Rows moves = db->query(QStringLiteral("SELECT * FROM inventory"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().value(QStringLiteral("jenis")).toString(), QStringLiteral("IN"));
        QCOMPARE(moves.first().value(QStringLiteral("qty")).toDouble(), 10.0);
        // The movement carries what one unit cost after the line's discount.
        QCOMPARE(moves.first().value(QStringLiteral("harga_modal")).toDouble(), 1850.0);
        QCOMPARE(
            moves.first().value(QStringLiteral("no_referensi")).toString(), QStringLiteral("PB/cvsumberair/00001"));
        QCOMPARE(moves.first().value(QStringLiteral("keterangan")).toString(),
            QStringLiteral("Pembelian dari CV. Sumber Air"));
        // Each serial is linked to this purchase by its id and starts as available, so all three
        // must be counted.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk_imei WHERE id_pembelian = ? AND status = "
                                           "'available'"),
                       { h.value(QStringLiteral("id")) })
                     .toInt(),
            3);
        // Saved: cart, supplier and note empty.
        QVERIFY(c.keranjang().isEmpty());
        QCOMPARE(c.total(), 0.0);
        QVERIFY(!c.pemasokTerpilih());
        QCOMPARE(c.supplierText(), QString());
        QCOMPARE(c.catatan(), QString());
    }

    // Runs on SQLite alone, because the trigger that causes the failure is written in SQLite's own
    // syntax.
    void failedSaveKeepsTheCartAndSaysWhy()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repos = reposFor(QStringLiteral("sqlite"), *db);
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Gula") } });
        PembelianController c(repos.pembelian);
        c.initIfNeeded();
        // An empty cart is answered with a message and stores nothing.
        QCOMPARE(c.simpanPembelian().message, QStringLiteral("Keranjang masih kosong"));
        // Two units at 12.000; discount and serials are left to their defaults.
        c.tambahProdukKeKeranjang(produkRow(c, QStringLiteral("Gula")), 12000, 2);
        c.setCatatan(QStringLiteral("nota 5"));
        // Blocks the stock movement and nothing else. RAISE(ABORT) undoes just the failing
        // statement, so the empty pembelian table checked below shows that the save as a whole
        // leaves no header behind.
        db->exec(QStringLiteral("CREATE TRIGGER uji_gagal BEFORE INSERT ON inventory "
                                "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        const PembelianSaveResult r = c.simpanPembelian();
        QVERIFY(!r.ok);
        // The database's own text reaches the user, with "Error: " in front.
        QCOMPARE(r.message, QStringLiteral("Error: disk penuh"));
        QCOMPARE(c.keranjang().size(), 1);
        QCOMPARE(c.catatan(), QStringLiteral("nota 5"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian")).toInt(), 0);
        // With the trigger gone, the kept cart is saved without being filled again. Its number is
        // 00001, so the failed try used none up.
        db->exec(QStringLiteral("DROP TRIGGER uji_gagal"));
        // No supplier: the number and the movement name "Supplier".
        const PembelianSaveResult ok = c.simpanPembelian();
        QVERIFY(ok.ok);
        QCOMPARE(ok.message, QStringLiteral("Pembelian PB/supplier/00001 berhasil disimpan"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT keterangan FROM inventory")).toString(),
            QStringLiteral("Pembelian dari Supplier"));
        // The word "Supplier" stands in for the name in texts, but the column itself stays empty,
        // so such a purchase is not linked to a supplier of that name.
        QCOMPARE(db->scalar(QStringLiteral("SELECT supplier FROM pembelian")).toString(), QString());
    }

    void cartLinesAreReplacedNotAddedUp()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repos = reposFor(QStringLiteral("sqlite"), *db);
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Beras") } });
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        PembelianController c(repos.pembelian);
        c.initIfNeeded();
        // Created after initIfNeeded, so signals sent while loading are not counted.
        QSignalSpy changed(&c, &PembelianController::changed);
        c.tambahProdukKeKeranjang(produkRow(c, QStringLiteral("Beras")), 10000, 2);
        c.tambahProdukKeKeranjang(produkRow(c, QStringLiteral("Kopi")), 5000, 1);
        // The same product a second time. The new quantity 3 replaces the 2 and the line keeps its
        // first place; added up it would be 5 units.
        c.tambahProdukKeKeranjang(produkRow(c, QStringLiteral("Beras")), 10000, 3);
        QCOMPARE(c.keranjang().size(), 2);
        QCOMPARE(c.keranjang().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Beras"));
        QCOMPARE(c.keranjang().first().value(QStringLiteral("qty")).toDouble(), 3.0);
        // 3 x 10.000 plus 1 x 5.000; with quantities added up the total would be 55.000.
        QCOMPARE(c.total(), 35000.0);
        // The argument is a position in the cart, so this removes Beras and leaves the 5.000 of
        // Kopi.
        c.hapusDariKeranjang(0);
        QCOMPARE(c.total(), 5000.0);
        // Three calls to add and one to remove, each announced once; replacing a line also counts
        // as one change.
        QCOMPARE(changed.size(), 4);
    }

    void searchesFilterTheLoadedLists_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty shows all") << QString()
                                         << QStringList { QStringLiteral("Beras Pulen"), QStringLiteral("Kopi Hitam") };
        QTest::newRow("name, any case") << QStringLiteral("KOPI") << QStringList { QStringLiteral("Kopi Hitam") };
        // Matches through the barcode "brs-5", as neither name contains these letters; the barcode
        // is compared without regard to case.
        QTest::newRow("barcode letters in upper case")
            << QStringLiteral("BRS") << QStringList { QStringLiteral("Beras Pulen") };
        QTest::newRow("spaces are not trimmed")
            << QStringLiteral(" hitam") << QStringList { QStringLiteral("Kopi Hitam") };
        QTest::newRow("nothing") << QStringLiteral("teh") << QStringList {};
    }
    void searchesFilterTheLoadedLists()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repos = reposFor(QStringLiteral("sqlite"), *db);
        // Kopi is inserted before Beras, but the expected full list starts with Beras, so the
        // order comes from the names and not from insertion.
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kopi Hitam") },
                { QStringLiteral("barcode"), QStringLiteral("899") } });
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Beras Pulen") },
                { QStringLiteral("barcode"), QStringLiteral("brs-5") } });
        stock_test::addPemasok(*db, QStringLiteral("Agen Kopi"), QStringLiteral("0899"));
        PembelianController c(repos.pembelian);
        c.initIfNeeded();
        // The search works on the rows that initIfNeeded loaded, so it has to come after that
        // call.
        c.cariProduk(query);
        QCOMPARE(names(c.semuaProduk(), c.hasilPencarian()), expected);
        // Supplier suggestions: by name or phone; empty text shows none.
        c.cariSupplier(QStringLiteral("089"));
        // "089" is part of the phone 0899 and not of the name, so this match can come from the
        // phone alone.
        QCOMPARE(names(c.daftarPemasok(), c.saranPemasok()), QStringList { QStringLiteral("Agen Kopi") });
        c.cariSupplier(QString());
        QVERIFY(c.saranPemasok().isEmpty());
    }
};

ZORVO_TEST(TstPembelianController)
#include "tst_pembelian_controller.moc"
