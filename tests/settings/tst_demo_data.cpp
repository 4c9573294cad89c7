/*
 * Checks that demo data can be generated and removed without touching a shop's own rows, and that
 * neither runs for a cashier. The _data slots supply the engine names, and Qt Test runs the
 * matching slot once per row against a database opened for that engine. The cases call DemoData
 * directly, then judge the outcome by counting rows and reading some back. Removal depends on a
 * record that generating leaves behind, so a case generates first and later asks hasRecorded().
 */
#include "engines.h"
#include "settings/demo_data.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

namespace {

// An answer that does not convert to a number reads as 0, so pass a query that returns a single
// count.
qint64 count(Database &db, const QString &sql)
{
    return db.scalar(sql).toLongLong();
}

// Matches the word anywhere in nama, so a real row that carries it is counted too. The table name
// is pasted in because SQL cannot bind one as a parameter. The percent signs around Simulasi
// survive arg(), which replaces only a percent sign followed by a number.
qint64 countLike(Database &db, const char *table)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE nama LIKE '%Simulasi%'").arg(QLatin1String(table)));
}

} // namespace

// Each case runs signed in as an administrator (AdminCase).
class TstDemoData : public zt_settings::AdminCase {
    Q_OBJECT

private slots:
    // Called directly, past every page, neither adding nor removing demo
    // rows runs for a cashier: what is there stays, recorded.
    void refusedForACashier_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void refusedForACashier()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Must run while the administrator is still signed in, or there would be no rows for the
        // cashier to lose.
        DemoData::generate(*db);
        const qint64 products = countLike(*db, "produk");
        const qint64 sales = countLike(*db, "penjualan");
        signOutAdmin();
        zt_settings::Session cashier(PermissionService::kCashierRole);
        QVERIFY(!DemoData::permitted());
        // Both directions must throw. Without an exception QFAIL ends the case, and a DbError with
        // another text fails the comparison.
        for (bool add : { true, false }) {
            try {
                if (add)
                    DemoData::generate(*db);
                else
                    DemoData::remove(*db);
                QFAIL("demo data changed by a cashier");
            } catch (const DbError &e) {
                QCOMPARE(errorText(e), DemoData::kRefusal);
            }
        }
        QCOMPARE(countLike(*db, "produk"), products);
        QCOMPARE(countLike(*db, "penjualan"), sales);
        QVERIFY(DemoData::hasRecorded());
    }

    void generateGivesTheDemoRows_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }

    void generateGivesTheDemoRows()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // A shop that already has products: the demo lines must not point at them.
        db->insert(QStringLiteral("produk"), { { QStringLiteral("nama"), QStringLiteral("Beras 5kg") } });
        DemoData::generate(*db);
        // The counts go by name, so Beras 5kg is left out and products come to 20, not 21.
        QCOMPARE(countLike(*db, "kategori_produk"), 5);
        QCOMPARE(countLike(*db, "produk"), 20);
        QCOMPARE(countLike(*db, "konsumen"), 10);
        QCOMPARE(countLike(*db, "penjualan"), 5);
        const Row p1 = *db->queryOne(QStringLiteral(
            "SELECT barcode, harga_jual, harga_jual2, harga_jual3, harga_modal, kategori_id, current_stock "
            "FROM produk WHERE nama = 'Produk Simulasi 1'"));
        QCOMPARE(p1.value(QStringLiteral("barcode")).toString(), QStringLiteral("8991234567801"));
        QCOMPARE(p1.value(QStringLiteral("harga_jual")).toDouble(), 11000.0);
        QCOMPARE(p1.value(QStringLiteral("harga_jual2")).toDouble(), 10500.0);
        QCOMPARE(p1.value(QStringLiteral("harga_jual3")).toDouble(), 10000.0);
        QCOMPARE(p1.value(QStringLiteral("harga_modal")).toDouble(), 9000.0);
        // The expected id is a literal, so the demo categories must receive the same ids on every
        // run and engine.
        QCOMPARE(p1.value(QStringLiteral("kategori_id")).toLongLong(), 2);
        QCOMPARE(p1.value(QStringLiteral("current_stock")).toDouble(), 51.0);
        QCOMPARE(db->queryOne(QStringLiteral("SELECT level_harga FROM konsumen WHERE nama = 'Pelanggan Simulasi 3'"))
                     ->value(QStringLiteral("level_harga"))
                     .toLongLong(),
            1);
        // Each sale line points at the demo product it names.
        const Rows lines = db->query(QStringLiteral("SELECT d.nama_produk, p.nama, d.subtotal, s.total, s.bayar "
                                                    "FROM penjualan_detail d JOIN produk p ON p.id = d.id_produk "
                                                    "JOIN penjualan s ON s.id = d.id_penjualan ORDER BY d.subtotal"));
        // The inner joins drop a line whose product or sale id matches nothing, so getting 5 rows
        // back also proves both links.
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(lines[i].value(QStringLiteral("nama")).toString(),
                lines[i].value(QStringLiteral("nama_produk")).toString());
            // Ordered by subtotal, the lines run from 11000 to 15000 and the amounts paid from
            // 21000 to 25000, which is 10000 more on each.
            QCOMPARE(lines[i].value(QStringLiteral("subtotal")).toDouble(), 11000.0 + 1000 * i);
            QCOMPARE(lines[i].value(QStringLiteral("bayar")).toDouble(), 21000.0 + 1000 * i);
        }
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan_pembayaran")), 5);
        // The stock of 51 seen above sits on the product itself, with no inventory row behind it.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM inventory")), 0);
    }

    void secondRunAddsProductsAndSalesOnly_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }

    void secondRunAddsProductsAndSalesOnly()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        DemoData::generate(*db);
        DemoData::generate(*db);
        // Categories and customers stay at one run's 5 and 10, while products go from 20 to 40 and
        // sales from 5 to 10.
        QCOMPARE(countLike(*db, "kategori_produk"), 5);
        QCOMPARE(countLike(*db, "konsumen"), 10);
        QCOMPARE(countLike(*db, "produk"), 40);
        QCOMPARE(countLike(*db, "penjualan"), 10);
        // Removal takes both runs' rows.
        DemoData::remove(*db);
        QCOMPARE(countLike(*db, "produk"), 0);
        QCOMPARE(countLike(*db, "penjualan"), 0);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail")), 0);
    }

    // Real rows that carry the word keep living; only what the demo made goes.
    void removeTakesOnlyWhatTheDemoMade_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }

    void removeTakesOnlyWhatTheDemoMade()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The name contains the demo word, so a removal that went by name would take this product.
        const qint64 realProduct = db->insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Mainan Simulasi Dokter") },
                { QStringLiteral("current_stock"), 3.0 } });
        // The capitals matter: LIKE ignores ASCII case in SQLite, so this name would match a
        // pattern as well.
        const qint64 realCustomer = db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Bu SIMULASI") },
                { QStringLiteral("no_hp"), QStringLiteral("0899") } });
        const qint64 realSale = db->insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-REAL") },
                { QStringLiteral("nama"), QStringLiteral("Pelanggan Simulasi 1") },
                { QStringLiteral("total"), 5000.0 } });
        db->insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), realSale }, { QStringLiteral("id_produk"), realProduct },
                { QStringLiteral("nama_produk"), QStringLiteral("Mainan") } });
        DemoData::generate(*db);
        // A demo product renamed by the shop is now theirs.
        db->exec(QStringLiteral("UPDATE produk SET nama = 'Kopi Kapal Api' WHERE nama = 'Produk Simulasi 7'"));
        DemoData::remove(*db);
        QVERIFY(db->queryOne(QStringLiteral("SELECT id FROM produk WHERE id = ?"), { realProduct }));
        QVERIFY(db->queryOne(QStringLiteral("SELECT id FROM konsumen WHERE id = ?"), { realCustomer }));
        QVERIFY(db->queryOne(QStringLiteral("SELECT id FROM penjualan WHERE id = ?"), { realSale }));
        // The line left is the real sale's own; the demo sales must take theirs along.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail")), 1);
        QVERIFY(db->queryOne(QStringLiteral("SELECT id FROM produk WHERE nama = 'Kopi Kapal Api'")));
        // The one match is Mainan Simulasi Dokter, since the renamed product no longer carries the
        // word.
        QCOMPARE(countLike(*db, "produk"), 1);
        QCOMPARE(countLike(*db, "kategori_produk"), 0);
        // The record is emptied even though the renamed product was left in place, so a later run
        // cannot come back for it.
        QVERIFY(!DemoData::hasRecorded());
        // Nothing recorded: nothing more goes.
        DemoData::remove(*db);
        QCOMPARE(countLike(*db, "produk"), 1);
    }
};

// The class is declared in a .cpp file, so moc's output is included here, after the full
// definition it needs.
ZORVO_TEST(TstDemoData)
#include "tst_demo_data.moc"
