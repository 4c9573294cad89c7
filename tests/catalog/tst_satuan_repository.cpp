/*
 * Tests the unit repositories of both engines: removing units, listing, searching and counting
 * products per unit. Unit 1 (PCS) is the fixed fallback: it cannot be removed, and products of a
 * removed unit can be moved to it. Each test first makes sure the default units exist, then works
 * through the repository and checks the outcome with its lists or with direct SQL.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_satuan_repository.h"
#include "repositories/sqlite/sqlite_satuan_repository.h"

#include <QTest>

namespace {

std::unique_ptr<BaseSatuanRepository> satuanRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseSatuanRepository, SqliteSatuanRepository, MysqlSatuanRepository>(engine, db);
}

// Keeps the order of the rows, so comparing the result with a list also checks the sorting.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out.append(r.value(QStringLiteral("nama")).toString());
    return out;
}

// Compared as a whole around a delete. Categories are included although units are the subject, so
// a change that strayed there would be noticed.
const QStringList kTables { QStringLiteral("produk"), QStringLiteral("kategori_produk"),
    QStringLiteral("satuan_produk") };

} // namespace

class TstSatuanRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void defaultUnitCannotBeRemoved_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void defaultUnitCannotBeRemoved()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        ct::addProduk(*db, {});
        auto repo = satuanRepo(engine, *db);
        const ct::Snapshot before = ct::snapshot(*db, kTables);
        // Read after the first snapshot and compared before the second, so only the two delete
        // calls lie in between. An equal count means the refusal happens before any SQL is sent.
        const qint64 statements = db->statementCount();
        QVERIFY(!repo->deleteSatuan(1));
        QVERIFY(!repo->deleteSatuanAndMoveProducts(1));
        QCOMPARE(db->statementCount(), statements);
        QVERIFY(ct::snapshot(*db, kTables) == before);
    }

    void deletingUnitMovesProductsToDefault_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingUnitMovesProductsToDefault()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        auto repo = satuanRepo(engine, *db);
        const qint64 a = ct::addProduk(*db, { { QStringLiteral("satuan_id"), 2 } });
        const qint64 b = ct::addProduk(*db, { { QStringLiteral("satuan_id"), 3 } });
        // A failing QVERIFY inside the lambda records the failure but by default returns only from
        // the lambda, so the test itself carries on to the next check.
        QString error = ct::faultAtEveryStatement(*db, kTables, [&] { QVERIFY(repo->deleteSatuanAndMoveProducts(2)); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Only products of the removed unit move: a goes from 2 to 1, b stays on 3.
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), { a }).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), { b }).toLongLong(), 3);
        // The unit row stays, deactivated.
        QCOMPARE(db->scalar(QStringLiteral("SELECT is_active FROM satuan_produk WHERE id = 2")).toLongLong(), 0);
        // The plain delete moves nothing, so b still refers to unit 3 after that unit is gone from
        // the lists.
        QVERIFY(repo->deleteSatuan(3));
        QCOMPARE(db->scalar(QStringLiteral("SELECT satuan_id FROM produk WHERE id = ?"), { b }).toLongLong(), 3);
        // Three default units less the two removed ones; the count covers active units only.
        QCOMPARE(repo->getSatuanCount(), 1);
        QCOMPARE(names(repo->getSatuan()), QStringList { QStringLiteral("PCS") });
    }

    void unitListsAndCounts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void unitListsAndCounts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        auto repo = satuanRepo(engine, *db);
        // The underscore in the name is there for the search below, where "_" has to be matched
        // literally and not as a LIKE wildcard.
        const qint64 lusin = repo->insertSatuan({ { QStringLiteral("nama"), QStringLiteral("LUSIN_12") } });
        repo->insertSatuan({ { QStringLiteral("nama"), QStringLiteral("ALAT") }, { QStringLiteral("is_active"), 0 } });
        // PCS comes first as the default and the rest follow by name: BUNGKUS (id 3) precedes KG
        // (id 2). The inactive ALAT is missing.
        QCOMPARE(names(repo->getSatuan()), ct::texts({ "PCS", "BUNGKUS", "KG", "LUSIN_12" }));
        QCOMPARE(names(repo->searchSatuan(QStringLiteral("_"))), QStringList { QStringLiteral("LUSIN_12") });
        // Lower-case input finds upper-case names.
        QCOMPARE(names(repo->searchSatuan(QStringLiteral("us"))), ct::texts({ "BUNGKUS", "LUSIN_12" }));
        QCOMPARE(repo->getSatuanCount(), 4);
        QCOMPARE(repo->updateSatuan(lusin, { { QStringLiteral("deskripsi"), QStringLiteral("12 biji") } }), 1);

        // Takes QVariants so that a unit or an active flag can be NULL, which the counts below
        // must cope with.
        auto add = [&](QVariant satuan, QVariant active) {
            ct::addProduk(*db, { { QStringLiteral("satuan_id"), satuan }, { QStringLiteral("is_active"), active } });
        };
        add(1, 1);
        add(QVariant(), 1);
        add(0, QVariant());
        add(1, 0); // archived: not counted
        add(lusin, 1);
        add(2, QVariant());
        QHash<QString, qint64> count;
        for (const Row &r : repo->getSatuanWithProductCount())
            count.insert(
                r.value(QStringLiteral("nama")).toString(), r.value(QStringLiteral("product_count")).toLongLong());
        // PCS gets the product with unit 1, the one with NULL and the one with 0, so 3. The
        // archived product on unit 1 is left out, while a NULL active flag counts as active, as KG
        // shows.
        QCOMPARE(count.value(QStringLiteral("PCS")), 3);
        QCOMPARE(count.value(QStringLiteral("KG")), 1);
        QCOMPARE(count.value(QStringLiteral("LUSIN_12")), 1);
        QCOMPARE(count.value(QStringLiteral("BUNGKUS")), 0);
        // Tested with contains(), because value() would return 0 for a missing unit as well.
        QVERIFY(!count.contains(QStringLiteral("ALAT")));
    }
};

ZORVO_TEST(TstSatuanRepository)
#include "tst_satuan_repository.moc"
