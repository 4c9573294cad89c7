/*
 * Tests the category and unit repositories side by side on each engine, with a temporary home
 * created before and dropped after every test run. Each test seeds the default rows it needs,
 * calls the repository, and checks the outcome with direct queries, snapshots or name lists.
 * Deletion is the main concern: default entries are refused, moves to entry 1 must survive a fault
 * at any statement, and a deleted unit is kept as an inactive row while a deleted category
 * disappears. The list tests fix the sort order, the literal treatment of wildcards and which
 * products are counted.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_env.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_kategori_repository.h"
#include "repositories/mysql/mysql_satuan_repository.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"
#include "repositories/sqlite/sqlite_satuan_repository.h"

#include <QTest>

namespace {

std::unique_ptr<BaseKategoriRepository> kategoriRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseKategoriRepository, SqliteKategoriRepository, MysqlKategoriRepository>(engine, db);
}

// Same pattern as kategoriRepo: the engine name picks the class, and the tests see only the base
// interface.
std::unique_ptr<BaseSatuanRepository> satuanRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseSatuanRepository, SqliteSatuanRepository, MysqlSatuanRepository>(engine, db);
}

// The server starts without the default category.
void ensureDefaultCategory(Database &db)
{
    // Skips the insert when id 1 is present, so the function can be called on either engine
    // without creating a second default.
    if (!db.queryOne(QStringLiteral("SELECT id FROM kategori_produk WHERE id = 1")))
        db.insert(QStringLiteral("kategori_produk"), {{QStringLiteral("id"), 1}, {QStringLiteral("nama"), QStringLiteral("Non Kategori")}});
}

// Row order is kept, so the comparisons below check sorting as well as content.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out.append(r.value(QStringLiteral("nama")).toString());
    return out;
}

// The tables a category or unit deletion could touch; the fault runs and the refusal test compare
// all three.
const QStringList kTables{QStringLiteral("produk"), QStringLiteral("kategori_produk"), QStringLiteral("satuan_produk")};

} // namespace

// Derives directly from QObject, so it manages its temporary home itself through init and cleanup.
class TstKategoriSatuanRepository : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object and replaced for each run, so nothing kept in the home carries over
    // from one data row to the next.
    std::unique_ptr<zt::TempHome> m_home;

private slots:
    // Qt Test calls init before and cleanup after each data row of each test. The database handle
    // is a local of the test function, so it is released before cleanup drops the home.
    void init() { m_home = std::make_unique<zt::TempHome>(); }
    void cleanup() { m_home.reset(); }

    void defaultEntriesCannotBeDeleted_data() { zt::addEngineColumn(); zt::addEngineRows(); }
    // Covers both delete variants of both repositories for id 1, which must return false without
    // sending a statement.
    void defaultEntriesCannotBeDeleted()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        ct::ensureDefaultUnits(*db);
        ct::addProduk(*db, {});
        auto kategori = kategoriRepo(engine, *db);
        auto satuan = satuanRepo(engine, *db);
        const ct::Snapshot before = ct::snapshot(*db, kTables);
        // Taken after the first snapshot, since that runs one query per table; the comparison
        // below comes before the second snapshot for the same reason.
        const qint64 statements = db->statementCount();
        QVERIFY(!kategori->deleteKategori(1));
        QVERIFY(!kategori->deleteKategoriAndMoveProducts(1));
        QVERIFY(!satuan->deleteSatuan(1));
        QVERIFY(!satuan->deleteSatuanAndMoveProducts(1));
        QCOMPARE(db->statementCount(), statements);
        QVERIFY(ct::snapshot(*db, kTables) == before);
    }

    void deletingCategoryMovesProductsToDefault_data() { zt::addEngineColumn(); zt::addEngineRows(); }
    void deletingCategoryMovesProductsToDefault()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        auto repo = kategoriRepo(engine, *db);
        const qint64 minuman = repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Minuman")}});
        const qint64 snack = repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Snack")}});
        // a and b are to be moved, while c in another category must keep its kategori_id.
        const qint64 a = ct::addProduk(*db, {{QStringLiteral("kategori_id"), minuman}});
        const qint64 b = ct::addProduk(*db, {{QStringLiteral("kategori_id"), minuman}});
        const qint64 c = ct::addProduk(*db, {{QStringLiteral("kategori_id"), snack}});

        // Runs that hit the fault must leave products and categories unchanged, so the same id can
        // be deleted again on the next run. Only the run that completes moves a and b.
        QString error = ct::faultAtEveryStatement(*db, kTables, [&] { QVERIFY(repo->deleteKategoriAndMoveProducts(minuman)); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!repo->getKategoriById(minuman));
        for (qint64 id : {a, b})
            QCOMPARE(db->scalar(QStringLiteral("SELECT kategori_id FROM produk WHERE id = ?"), {id}).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT kategori_id FROM produk WHERE id = ?"), {c}).toLongLong(), snack);
        QVERIFY(!repo->deleteKategoriAndMoveProducts(minuman));
        // Deleting without a move is accepted even though c was in this category; the second call
        // returns false because the row is gone.
        QVERIFY(repo->deleteKategori(snack));
        QVERIFY(!repo->deleteKategori(snack));
    }

    void categoryListsAndSearch_data() { zt::addEngineColumn(); zt::addEngineRows(); }
    void categoryListsAndSearch()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        auto repo = kategoriRepo(engine, *db);
        const qint64 alat = repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Alat 100%")}});
        // Inactive on purpose: the engines disagree on whether getKategori lists it, while search
        // and the counted list include it on both.
        const qint64 arsip = repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Arsip_Lama")}, {QStringLiteral("is_active"), 0}});
        repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Buah")}});
        ct::addProduk(*db, {{QStringLiteral("kategori_id"), alat}});
        // The archived product makes the engines' counts differ: 2 on the server, 1 on the local
        // file.
        ct::addProduk(*db, {{QStringLiteral("kategori_id"), alat}, {QStringLiteral("is_active"), 0}});
        ct::addProduk(*db, {{QStringLiteral("kategori_id"), arsip}});

        // A search for _ finds one name, not all four, so the character is matched literally.
        QCOMPARE(repo->searchCategories(QStringLiteral("_")).size(), 1);
        QCOMPARE(repo->searchCategories(QStringLiteral("0%")).size(), 1);
        // Quotes and SQL words in the search text are treated as plain text, which no category
        // name contains.
        QCOMPARE(repo->searchCategories(QStringLiteral("' OR 1=1 --")).size(), 0);
        QCOMPARE(repo->searchCategories(QString()).size(), 4);
        QCOMPARE(repo->getKategoriById(alat)->value(QStringLiteral("nama")).toString(), QStringLiteral("Alat 100%"));
        // A second category with a taken name must raise DbError instead of creating a row.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertKategori({{QStringLiteral("nama"), QStringLiteral("Alat 100%")}}));
        QCOMPARE(repo->updateKategori(alat, {{QStringLiteral("warna"), QStringLiteral("#ff0000")}}), 1);

        const Rows counted = repo->getCategoriesWithProductCount();
        QCOMPARE(counted.size(), 4);
        // A lookup by name makes the count checks independent of the row order, which is checked
        // separately through names(counted).
        QHash<QString, qint64> count;
        for (const Row &r : counted)
            count.insert(r.value(QStringLiteral("nama")).toString(), r.value(QStringLiteral("product_count")).toLongLong());
        if (engine == QLatin1String("mysql")) {
            // The server counts archived products too and lists by name.
            QCOMPARE(names(repo->getKategori()), ct::texts({"Alat 100%", "Arsip_Lama", "Buah", "Non Kategori"}));
            QCOMPARE(count.value(QStringLiteral("Alat 100%")), 2);
            QCOMPARE(names(counted).first(), QStringLiteral("Alat 100%"));
        } else {
            // Here the inactive category is missing from the plain list, and the default comes
            // first in the counted list although it is last by name.
            QCOMPARE(names(repo->getKategori()), ct::texts({"Alat 100%", "Buah", "Non Kategori"}));
            QCOMPARE(count.value(QStringLiteral("Alat 100%")), 1);
            QCOMPARE(names(counted).first(), QStringLiteral("Non Kategori"));
        }
        QCOMPARE(count.value(QStringLiteral("Arsip_Lama")), 1);
    }

    void deletingUnitMovesProductsToDefault_data() { zt::addEngineColumn(); zt::addEngineRows(); }
    // Compares the two ways to delete a unit: one moves its products to unit 1, the other leaves
    // their satuan_id alone. Both take the unit out of the active list.
    void deletingUnitMovesProductsToDefault()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        auto repo = satuanRepo(engine, *db);
        // a uses KG (2), the unit deleted with a move; b uses BUNGKUS (3) and must not be affected
        // by it.
        const qint64 a = ct::addProduk(*db, {{QStringLiteral("satuan_id"), 2}});
        const qint64 b = ct::addProduk(*db, {{QStringLiteral("satuan_id"), 3}});
        // satuan_produk is among the compared tables, so a fault between the product update and
        // the deactivation must undo both.
        QString error = ct::faultAtEveryStatement(*db, kTables, [&] { QVERIFY(repo->deleteSatuanAndMoveProducts(2)); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), {a}).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), {b}).toLongLong(), 3);
        // The unit row stays, deactivated.
        QCOMPARE(db->scalar(QStringLiteral("SELECT is_active FROM satuan_produk WHERE id = 2")).toLongLong(), 0);
        // The plain delete does not touch products: b still points at unit 3 afterwards.
        QVERIFY(repo->deleteSatuan(3));
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), {b}).toLongLong(), 3);
        // KG and BUNGKUS are both deleted by now, so PCS is the only unit counted and listed.
        QCOMPARE(repo->getSatuanCount(), 1);
        QCOMPARE(names(repo->getSatuan()), QStringList{QStringLiteral("PCS")});
    }

    void unitListsAndCounts_data() { zt::addEngineColumn(); zt::addEngineRows(); }
    void unitListsAndCounts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        auto repo = satuanRepo(engine, *db);
        // Inserted without is_active and still expected in the list, so a unit is active unless
        // told otherwise.
        const qint64 lusin = repo->insertSatuan({{QStringLiteral("nama"), QStringLiteral("LUSIN_12")}});
        repo->insertSatuan({{QStringLiteral("nama"), QStringLiteral("ALAT")}, {QStringLiteral("is_active"), 0}});
        // PCS leads as the default unit although it sorts last by name; the others follow by name,
        // and the inactive ALAT is left out.
        QCOMPARE(names(repo->getSatuan()), ct::texts({"PCS", "BUNGKUS", "KG", "LUSIN_12"}));
        QCOMPARE(names(repo->searchSatuan(QStringLiteral("_"))), QStringList{QStringLiteral("LUSIN_12")});
        // The lower-case text finds upper-case names, so the search ignores letter case; both
        // BUNGKUS and LUSIN_12 contain US.
        QCOMPARE(names(repo->searchSatuan(QStringLiteral("us"))), ct::texts({"BUNGKUS", "LUSIN_12"}));
        // PCS, KG, BUNGKUS and LUSIN_12 make 4; the inactive ALAT is not counted.
        QCOMPARE(repo->getSatuanCount(), 4);
        QCOMPARE(repo->updateSatuan(lusin, {{QStringLiteral("deskripsi"), QStringLiteral("12 biji")}}), 1);

        // QVariant parameters let a case store a null unit or a null is_active, which an integer
        // could not express.
        auto add = [&](QVariant satuan, QVariant active) {
            ct::addProduk(*db, {{QStringLiteral("satuan_id"), satuan}, {QStringLiteral("is_active"), active}});
        };
        add(1, 1);
        // A product with a null unit, or with unit 0 as in the next call, is counted under the
        // default unit.
        add(QVariant(), 1);
        add(0, QVariant());
        add(1, 0);       // archived: not counted
        add(lusin, 1);
        // A null is_active counts as active, so this product gives KG its count of 1.
        add(2, QVariant());
        QHash<QString, qint64> count;
        for (const Row &r : repo->getSatuanWithProductCount())
            count.insert(r.value(QStringLiteral("nama")).toString(), r.value(QStringLiteral("product_count")).toLongLong());
        // Three products count for PCS: the one with unit 1, the one with a null unit and the one
        // with unit 0. The archived product with unit 1 would have made it 4.
        QCOMPARE(count.value(QStringLiteral("PCS")), 3);
        QCOMPARE(count.value(QStringLiteral("KG")), 1);
        QCOMPARE(count.value(QStringLiteral("LUSIN_12")), 1);
        QCOMPARE(count.value(QStringLiteral("BUNGKUS")), 0);
        // An inactive unit is absent from the counted list altogether, not shown with a count of
        // 0.
        QVERIFY(!count.contains(QStringLiteral("ALAT")));
    }
};

ZORVO_TEST(TstKategoriSatuanRepository)
#include "tst_kategori_satuan_repository.moc"
