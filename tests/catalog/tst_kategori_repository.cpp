/*
 * Runs the category repository of each engine through deletion, listing and search. Every test
 * opens its own database, makes sure category 1 exists, seeds rows and then compares repository
 * results with direct queries. The deletion tests also use the shared table list kTables, either
 * for a before and after comparison or for the run with injected faults. Where the engines differ
 * on purpose, in order and in how archived rows are treated, the last test branches on the engine
 * name.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_kategori_repository.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"

#include <QTest>

namespace {

// Names the two engine classes once, so the tests work only with the base interface.
std::unique_ptr<BaseKategoriRepository> kategoriRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseKategoriRepository, SqliteKategoriRepository, MysqlKategoriRepository>(engine, db);
}

// The server starts without the default category.
void ensureDefaultCategory(Database &db)
{
    // Looks for id 1 and not for the name, because the tests address the default category by that
    // id and expect moved products to land there.
    if (!db.queryOne(QStringLiteral("SELECT id FROM kategori_produk WHERE id = 1")))
        db.insert(QStringLiteral("kategori_produk"),
            { { QStringLiteral("id"), 1 }, { QStringLiteral("nama"), QStringLiteral("Non Kategori") } });
}

// Keeps the order of the rows, so comparing the result also checks the sorting.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out.append(r.value(QStringLiteral("nama")).toString());
    return out;
}

// Units are included although these tests change only categories and products, so a stray write to
// them would show up too.
const QStringList kTables { QStringLiteral("produk"), QStringLiteral("kategori_produk"),
    QStringLiteral("satuan_produk") };

} // namespace

class TstKategoriRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void defaultCategoryCannotBeDeleted_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The refusal has to be decided from the id alone: both calls return false without running a
    // statement.
    void defaultCategoryCannotBeDeleted()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        ct::addProduk(*db, {});
        auto repo = kategoriRepo(engine, *db);
        const ct::Snapshot before = ct::snapshot(*db, kTables);
        // Read after the snapshot and compared before the next one, because snapshots run queries
        // that would raise the count.
        const qint64 statements = db->statementCount();
        QVERIFY(!repo->deleteKategori(1));
        QVERIFY(!repo->deleteKategoriAndMoveProducts(1));
        QCOMPARE(db->statementCount(), statements);
        QVERIFY(ct::snapshot(*db, kTables) == before);
    }

    void deletingCategoryMovesProductsToDefault_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingCategoryMovesProductsToDefault()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        auto repo = kategoriRepo(engine, *db);
        const qint64 minuman = repo->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Minuman") } });
        const qint64 snack = repo->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Snack") } });
        // Two products sit in the category to be deleted; the third, in Snack, shows that other
        // categories are left alone.
        const qint64 a = ct::addProduk(*db, { { QStringLiteral("kategori_id"), minuman } });
        const qint64 b = ct::addProduk(*db, { { QStringLiteral("kategori_id"), minuman } });
        const qint64 c = ct::addProduk(*db, { { QStringLiteral("kategori_id"), snack } });

        // The lambda runs many times. Each failed run must be rolled back completely, or the next
        // would start from a half-moved state; the last run, without a fault, does the real move
        // and delete.
        QString error
            = ct::faultAtEveryStatement(*db, kTables, [&] { QVERIFY(repo->deleteKategoriAndMoveProducts(minuman)); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!repo->getKategoriById(minuman));
        for (qint64 id : { a, b })
            QCOMPARE(db->scalar(QStringLiteral("SELECT kategori_id FROM produk WHERE id = ?"), { id }).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT kategori_id FROM produk WHERE id = ?"), { c }).toLongLong(), snack);
        // The category is already gone, so a repeated delete reports false.
        QVERIFY(!repo->deleteKategoriAndMoveProducts(minuman));
        // The plain delete succeeds although product c was still in Snack; a second one finds
        // nothing to delete.
        QVERIFY(repo->deleteKategori(snack));
        QVERIFY(!repo->deleteKategori(snack));
    }

    void categoryListsAndSearch_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void categoryListsAndSearch()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ensureDefaultCategory(*db);
        auto repo = kategoriRepo(engine, *db);
        // The names contain % and _, which are wildcards in SQL LIKE, to test that a search takes
        // them literally.
        const qint64 alat = repo->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Alat 100%") } });
        const qint64 arsip = repo->insertKategori(
            { { QStringLiteral("nama"), QStringLiteral("Arsip_Lama") }, { QStringLiteral("is_active"), 0 } });
        repo->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Buah") } });
        ct::addProduk(*db, { { QStringLiteral("kategori_id"), alat } });
        ct::addProduk(*db, { { QStringLiteral("kategori_id"), alat }, { QStringLiteral("is_active"), 0 } });
        ct::addProduk(*db, { { QStringLiteral("kategori_id"), arsip } });

        // As a wildcard, _ would match all four names; taken literally it finds just Arsip_Lama.
        QCOMPARE(repo->searchCategories(QStringLiteral("_")).size(), 1);
        QCOMPARE(repo->searchCategories(QStringLiteral("0%")).size(), 1);
        QCOMPARE(repo->searchCategories(QStringLiteral("' OR 1=1 --")).size(), 0);
        // An empty search returns all four categories, including the inactive Arsip_Lama.
        QCOMPARE(repo->searchCategories(QString()).size(), 4);
        QCOMPARE(repo->getKategoriById(alat)->value(QStringLiteral("nama")).toString(), QStringLiteral("Alat 100%"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Alat 100%") } }));
        QCOMPARE(repo->updateKategori(alat, { { QStringLiteral("warna"), QStringLiteral("#ff0000") } }), 1);

        const Rows counted = repo->getCategoriesWithProductCount();
        QCOMPARE(counted.size(), 4);
        // Keyed by name because the engines return the counted rows in different orders.
        QHash<QString, qint64> count;
        for (const Row &r : counted)
            count.insert(
                r.value(QStringLiteral("nama")).toString(), r.value(QStringLiteral("product_count")).toLongLong());
        if (engine == QLatin1String("mysql")) {
            // The server counts archived products too and lists by name.
            QCOMPARE(names(repo->getKategori()), ct::texts({ "Alat 100%", "Arsip_Lama", "Buah", "Non Kategori" }));
            QCOMPARE(count.value(QStringLiteral("Alat 100%")), 2);
            QCOMPARE(names(counted).first(), QStringLiteral("Alat 100%"));
        } else {
            // The local file leaves the inactive category out of the list, counts only the product
            // that is not archived (1 of 2), and puts the default category first.
            QCOMPARE(names(repo->getKategori()), ct::texts({ "Alat 100%", "Buah", "Non Kategori" }));
            QCOMPARE(count.value(QStringLiteral("Alat 100%")), 1);
            QCOMPARE(names(counted).first(), QStringLiteral("Non Kategori"));
        }
        // On both engines the inactive category still appears in the counted list with its one
        // product.
        QCOMPARE(count.value(QStringLiteral("Arsip_Lama")), 1);
    }
};

ZORVO_TEST(TstKategoriRepository)
#include "tst_kategori_repository.moc"
