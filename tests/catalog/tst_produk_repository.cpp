/*
 * Checks product listing, filtering, sorting, low-stock warnings and writes, on SQLite and MySQL.
 * Most tests add a small set of products, call the repository and compare the returned names in
 * order, so a wrong filter and a wrong sort both show up. Products are added past the repository
 * when special values such as nulls or unknown units are needed. Two tests go further and remove a
 * table or a column, to fix how a missing unit table and a failed stock query are handled.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"

#include <QTest>

namespace {

std::unique_ptr<BaseProdukRepository> produkRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseProdukRepository, SqliteProdukRepository, MysqlProdukRepository>(engine, db);
}

// Reduces rows to their names and keeps the order, so one comparison covers which products came
// back and how they were sorted.
QStringList namesProdukRepository(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out.append(r.value(QStringLiteral("nama")).toString());
    return out;
}

// Five products covering the filters: rentals, archived, categories, prices.
void addCatalogue(Database &db)
{
    // sewa is a QVariant so that Apel can be stored with a null rental flag, which the filter must
    // treat as "not a rental".
    auto add = [&](const char *nama, double harga, QVariant sewa, int active, int kategori) {
        ct::addProduk(db,
            { { QStringLiteral("nama"), QString::fromLatin1(nama) }, { QStringLiteral("harga_jual"), harga },
                { QStringLiteral("is_sewa"), sewa }, { QStringLiteral("is_active"), active },
                { QStringLiteral("kategori_id"), kategori } });
    };
    // The order of these calls matters, because "newest" expects the last one added first. Gula is
    // the one archived product, and each price is used once, so sorting by price has a single
    // right answer.
    add("Beras", 12000, 0, 1, 1);
    add("Kamera", 150000, 1, 1, 2);
    add("Apel", 5000, QVariant(), 1, 2);
    add("Gula", 14000, 0, 0, 1);
    add("Tenda", 80000, 1, 1, 1);
}

} // namespace

class TstProdukRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    // The int columns use values outside the real range to say "no filter", since a test column
    // cannot be left empty. For rentals that is -1, because 0 is a real choice there.
    void queryProducts_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("kategori"); // 0: none
        QTest::addColumn<int>("sewa"); // -1: none
        QTest::addColumn<QString>("sortBy");
        QTest::addColumn<QStringList>("expected");
        struct Case {
            const char *name;
            int active, kategori, sewa;
            const char *sortBy;
            QList<const char *> expected;
        };
        // The sort text is a key and never SQL, so an unknown one falls back to newest. Rental
        // filter 0 must return Apel, whose flag is null, along with Beras, and a value of 2 gives
        // the same list. Category 1 holds Beras, Gula and Tenda, of which only Tenda is both
        // active and a rental.
        const QList<Case> cases = {
            { "newest", 1, 0, -1, "newest", { "Tenda", "Apel", "Kamera", "Beras" } },
            { "unknown order is newest", 1, 0, -1, "nama; DROP TABLE produk", { "Tenda", "Apel", "Kamera", "Beras" } },
            { "archived", 0, 0, -1, "newest", { "Gula" } },
            { "name asc", 1, 0, -1, "name_asc", { "Apel", "Beras", "Kamera", "Tenda" } },
            { "name desc", 1, 0, -1, "name_desc", { "Tenda", "Kamera", "Beras", "Apel" } },
            { "price asc", 1, 0, -1, "price_asc", { "Apel", "Beras", "Tenda", "Kamera" } },
            { "price desc", 1, 0, -1, "price_desc", { "Kamera", "Tenda", "Beras", "Apel" } },
            { "category", 1, 2, -1, "name_asc", { "Apel", "Kamera" } },
            { "rentals", 1, 0, 1, "name_asc", { "Kamera", "Tenda" } },
            { "no rentals, null counts", 1, 0, 0, "name_asc", { "Apel", "Beras" } },
            { "sewa 2 as 0", 1, 0, 2, "name_asc", { "Apel", "Beras" } },
            { "category and rentals", 1, 1, 1, "newest", { "Tenda" } },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const Case &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.name).constData())
                    << QString::fromLatin1(engine) << c.active << c.kategori << c.sewa << QString::fromLatin1(c.sortBy)
                    << ct::texts(c.expected);
        }
    }
    void queryProducts()
    {
        QFETCH(QString, engine);
        QFETCH(int, active);
        QFETCH(int, kategori);
        QFETCH(int, sewa);
        QFETCH(QString, sortBy);
        QFETCH(QStringList, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        addCatalogue(*db);
        ProdukQuery q;
        q.isActive = active;
        // Filters are set only when the row asks for one; otherwise the field keeps the default of
        // ProdukQuery.
        if (kategori)
            q.kategoriId = kategori;
        // Compares with 0 and does not just test for nonzero, or the cases asking for no rentals
        // would run without the filter and list Kamera and Tenda too.
        if (sewa >= 0)
            q.isSewa = sewa;
        q.sortBy = sortBy;
        const Rows rows = repo->queryProducts(q);
        QCOMPARE(namesProdukRepository(rows), expected);
        // The unit name must be present in every listed row, whatever the filter or order.
        for (const Row &r : rows)
            QVERIFY(r.contains(QStringLiteral("satuan_nama")));
        // All five products are still stored, including after the sort text that contains a DROP
        // TABLE.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 5);
    }

    void mostSold_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void mostSold()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        const qint64 kopi = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        const qint64 teh = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Teh") } });
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Zaitun") } });
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Air") } });
        auto line = [](qint64 id, double qty) {
            return Row { { QStringLiteral("id_produk"), id }, { QStringLiteral("jumlah"), qty } };
        };
        // An ordinary sale with 2 Kopi and 3 Teh. On this sale alone Teh would lead, so the order
        // checked below depends on the second one.
        ct::addSale(*db, {}, { line(kopi, 2), line(teh, 3) });
        // A held bill's lines count too.
        ct::addSale(*db, { { QStringLiteral("status"), QStringLiteral("pending") } }, { line(kopi, 4) });
        ProdukQuery q;
        q.sortBy = QStringLiteral("most_sold");
        const Rows rows = repo->queryProducts(q);
        // Kopi reaches 2 + 4 = 6 and passes Teh with 3. Air and Zaitun were never sold but must
        // still be listed, so the sales may only add to the product list and not restrict it.
        QCOMPARE(namesProdukRepository(rows), ct::texts({ "Kopi", "Teh", "Air", "Zaitun" }));
        QCOMPARE(rows.at(0).value(QStringLiteral("total_terjual")).toDouble(), 6.0);
        QCOMPARE(rows.at(1).value(QStringLiteral("total_terjual")).toDouble(), 3.0);
        // A product without sales reports a total of 0.
        QCOMPARE(rows.at(2).value(QStringLiteral("total_terjual")).toDouble(), 0.0);
    }

    void unitNames_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void unitNames()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The default units have to exist before products refer to them: the product "kg" below
        // uses unit id 2 and expects the name KG.
        ct::ensureDefaultUnits(*db);
        auto repo = produkRepo(engine, *db);
        // An inactive unit. Products that already use it must keep showing its name.
        const qint64 box = db->insert(QStringLiteral("satuan_produk"),
            { { QStringLiteral("nama"), QStringLiteral("DUS") }, { QStringLiteral("is_active"), 0 } });
        auto add = [&](const char *barcode, QVariant satuan) {
            ct::addProduk(*db,
                { { QStringLiteral("barcode"), QString::fromLatin1(barcode) },
                    { QStringLiteral("satuan_id"), satuan } });
        };
        add("null", QVariant());
        add("zero", 0);
        add("gone", 999);
        add("inactive", box);
        add("kg", 2);
        // A unit id that is null, 0 or matches no row falls back to PCS. An existing unit gives
        // its own name, active or not.
        const QList<QPair<const char *, const char *>> expected
            = { { "null", "PCS" }, { "zero", "PCS" }, { "gone", "PCS" }, { "inactive", "DUS" }, { "kg", "KG" } };
        for (const auto &[barcode, unit] : expected) {
            const std::optional<Row> r = repo->getProdukByBarcode(QString::fromLatin1(barcode));
            QVERIFY2(r, barcode);
            QCOMPARE(r->value(QStringLiteral("satuan_nama")).toString(), QString::fromLatin1(unit));
            // The name is expected under both keys, satuan and satuan_nama, so either can be read
            // with the same result.
            QCOMPARE(r->value(QStringLiteral("satuan")).toString(), QString::fromLatin1(unit));
        }
        // An unknown barcode gives an empty result and no error. The barcode with quotes below is
        // compared as plain text and finds nothing either.
        QVERIFY(!repo->getProdukByBarcode(QStringLiteral("missing")));
        QVERIFY(!repo->getProdukByBarcode(QStringLiteral("' OR ''='")));
        QCOMPARE(repo->getProduk(2000).size(), 5);

        // Without a readable unit table every product still lists, as "PCS".
        db->exec(QStringLiteral("DROP TABLE satuan_produk"));
        // Products that showed KG and DUS a moment ago now show PCS as well.
        const Rows rows = repo->getProduk(10);
        QCOMPARE(rows.size(), 5);
        for (const Row &r : rows)
            QCOMPARE(r.value(QStringLiteral("satuan_nama")).toString(), QStringLiteral("PCS"));
    }

    void listsAndLowStock_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void listsAndLowStock()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        // The helper sets every column the low-stock rule looks at, so each product below can
        // differ from a plain low-stock case in one respect.
        auto add = [&](const char *nama, double stock, double batas, int useStock, QVariant active, int sewa) {
            ct::addProduk(*db,
                { { QStringLiteral("nama"), QString::fromLatin1(nama) }, { QStringLiteral("current_stock"), stock },
                    { QStringLiteral("batas_stok"), batas }, { QStringLiteral("use_stock"), useStock },
                    { QStringLiteral("is_active"), active }, { QStringLiteral("is_sewa"), sewa } });
        };
        add("Habis", 0, 0, 1, 1, 0);
        add("Sedikit", 3, 5, 1, 1, 0);
        add("Cukup", 8, 5, 1, 1, 0);
        add("Minus", -2, 0, 1, 1, 0);
        add("Sewa", 0, 5, 1, 1, 1);
        add("TanpaStok", 0, 5, 0, 1, 0);
        add("Arsip", 0, 5, 1, 0, 0);
        add("NullAktif", 1, 5, 1, QVariant(), 0);
        // In global mode the number passed is the limit for all products and is inclusive: Sedikit
        // with exactly 3 is listed. Rentals, products without stock tracking and archived ones are
        // skipped even at 0. NullAktif has 1 unit but a null active flag, and that keeps it out
        // here. The lowest stock comes first.
        QCOMPARE(namesProdukRepository(repo->getLowStockProducts(QStringLiteral("global"), 3)),
            ct::texts({ "Minus", "Habis", "Sedikit" }));
        // In this mode each product is measured against its own batas_stok: Sedikit has 3 of 5 and
        // is low, Cukup has 8 of 5 and is not. The 0 passed in must be ignored, or Sedikit would
        // drop out.
        QCOMPARE(namesProdukRepository(repo->getLowStockProducts(QStringLiteral("per_produk"), 0)),
            ct::texts({ "Minus", "Habis", "Sedikit" }));
        // getProduk: active or null, newest first, limited.
        QCOMPARE(namesProdukRepository(repo->getProduk(3)), ct::texts({ "NullAktif", "TanpaStok", "Sewa" }));
        // Eight products were added and only Arsip is left out. A null active flag counts as
        // active here, unlike in the low-stock list.
        QCOMPARE(repo->getProduk(100).size(), 7);
    }

    void writes_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void writes()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        const qint64 id = repo->insertProduk({ { QStringLiteral("nama"), QStringLiteral("Sabun") },
            { QStringLiteral("barcode"), QStringLiteral("899") }, { QStringLiteral("harga_jual"), 3500.0 } });
        QVERIFY(id > 0);
        const Row stored = *repo->getProdukByBarcode(QStringLiteral("899"));
        // No category or unit was given at insert, and both must come out as 1.
        QCOMPARE(stored.value(QStringLiteral("kategori_id")).toLongLong(), 1);
        QCOMPARE(stored.value(QStringLiteral("satuan_id")).toLongLong(), 1);
        QCOMPARE(repo->updateProduk(id, { { QStringLiteral("harga_jual"), 4000.0 } }), 1);
        QCOMPARE(
            repo->getProdukByBarcode(QStringLiteral("899"))->value(QStringLiteral("harga_jual")).toDouble(), 4000.0);
        // The server reports an update as done whatever it changed.
        QCOMPARE(repo->updateProduk(id + 100, { { QStringLiteral("harga_jual"), 1.0 } }),
            engine == QLatin1String("mysql") ? 1 : 0);
        // A column name cannot be bound as a parameter the way a value can, so one that is not a
        // real column has to end in DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->updateProduk(id, { { QStringLiteral("harga = 0 --"), 1 } }));

        // Archiving moves the product between the two lists without deleting it: it shows up under
        // isActive 0 and is found by the default query again once restored.
        QVERIFY(repo->archiveProduk(id));
        ProdukQuery archived;
        archived.isActive = 0;
        QCOMPARE(repo->queryProducts(archived).size(), 1);
        QVERIFY(repo->restoreProduk(id));
        QCOMPARE(repo->queryProducts({}).size(), 1);
        // Unlike updateProduk(), archiving must report a missing product as false on both engines.
        QVERIFY(!repo->archiveProduk(id + 100));

        // Checked before and after the sale, so the later true can only come from the sale line.
        QVERIFY(!repo->produkHasTransactions(id));
        ct::addSale(*db, {}, { { { QStringLiteral("id_produk"), id }, { QStringLiteral("jumlah"), 1.0 } } });
        QVERIFY(repo->produkHasTransactions(id));
        // A sold product is archived, never deleted: the delete refuses it.
        QVERIFY(!repo->deleteProduk(id));
        const qint64 unsold = repo->insertProduk({ { QStringLiteral("nama"), QStringLiteral("Sikat") } });
        QVERIFY(repo->deleteProduk(unsold));
        // The second delete finds no row and returns false, so true always means that a product
        // was removed.
        QVERIFY(!repo->deleteProduk(unsold));
    }

    void lowStockListWhenTheQueryFails_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void lowStockListWhenTheQueryFails()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        ct::addProduk(*db, { { QStringLiteral("current_stock"), 0.0 } });
        // per_produk mode compares with batas_stok, so without the column the query itself must
        // fail. The product at zero stock shows what would be hidden if that failure turned into
        // an empty list.
        db->exec(QStringLiteral("ALTER TABLE produk DROP COLUMN batas_stok"));
        // Both engines report the error: an empty list would read as "all stock is fine".
        QVERIFY_THROWS_EXCEPTION(DbError, repo->getLowStockProducts(QStringLiteral("per_produk"), 0));
    }

    // Has no _data slot because it concerns MySQL alone; the engine is fixed in the body.
    void serverDeleteOfReferencedProductIsRefused()
    {
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        const qint64 id = ct::addProduk(*db, {});
        // The product has a stock movement but no sale, so this covers a second kind of reference
        // that must block the delete.
        db->insert(QStringLiteral("inventory"),
            { { QStringLiteral("id_produk"), id }, { QStringLiteral("nama_produk"), QStringLiteral("x") },
                { QStringLiteral("jenis"), QStringLiteral("IN") }, { QStringLiteral("qty"), 1.0 },
                { QStringLiteral("harga_modal"), 1.0 }, { QStringLiteral("no_faktur"), QStringLiteral("PB1") },
                { QStringLiteral("timestamp"), QStringLiteral("2026-12-01T00:00:00") } });
        // Refused before the server's foreign key speaks, in the screen's words.
        QVERIFY(!repo->deleteProduk(id));
        // The refusal must leave the product in place, not just return false.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 1);
    }
};

ZORVO_TEST(TstProdukRepository)
#include "tst_produk_repository.moc"
