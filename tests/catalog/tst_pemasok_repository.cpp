/*
 * Runs the supplier repository against SQLite and MySQL, with one test body for both engines. Qt
 * Test calls the slot ending in _data first, then the test once per row, and the engine name from
 * that row selects both the database and the repository class. The tests write through the
 * repository and check the result through its own lists or with direct SQL. Expected counts assume
 * that the supplier table starts empty.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_pemasok_repository.h"
#include "repositories/sqlite/sqlite_pemasok_repository.h"

#include <QTest>

namespace {

std::unique_ptr<BasePemasokRepository> pemasokRepo(const QString &engine, Database &db)
{
    return ct::repository<BasePemasokRepository, SqlitePemasokRepository, MysqlPemasokRepository>(engine, db);
}

} // namespace

class TstPemasokRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void suppliers_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void suppliers()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pemasokRepo(engine, *db);
        const qint64 a = repo->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("CV Maju_Jaya") },
            { QStringLiteral("no_hp"), QStringLiteral("0812-555") } });
        repo->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("CV MajuXJaya") },
            { QStringLiteral("no_hp"), QStringLiteral("0813") } });
        // This supplier brings its own created_at, which must be stored unchanged. The first one
        // has none and must still end up with a timestamp that has a 'T' between date and time.
        const qint64 c = repo->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Toko 'Abadi'") },
            { QStringLiteral("created_at"), QStringLiteral("2020-01-01T00:00:00") } });
        // With the three suppliers above this makes 38 rows, enough to tell the default limit of
        // 30 from an explicit limit of 100.
        for (int i = 0; i < 35; ++i)
            repo->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')) } });
        QVERIFY(
            db->scalar(QStringLiteral("SELECT created_at FROM pemasok WHERE id = ?"), { a }).toString().contains(u'T'));
        QCOMPARE(db->scalar(QStringLiteral("SELECT created_at FROM pemasok WHERE id = ?"), { c }).toString(),
            QStringLiteral("2020-01-01T00:00:00"));

        QCOMPARE(repo->getPemasok().size(), 30);
        QCOMPARE(repo->getPemasok(100).size(), 38);
        QCOMPARE(repo->getPemasok(30, QStringLiteral("555")).size(), 1); // by phone
        // As a LIKE wildcard the underscore would match every name here and fill the limit of 30.
        // Taken literally it finds CV Maju_Jaya and not CV MajuXJaya.
        QCOMPARE(repo->getPemasok(30, QStringLiteral("_")).size(), 1); // literal underscore
        QCOMPARE(repo->getPemasok(30, QStringLiteral("%")).size(), 0);
        QCOMPARE(repo->getPemasok(30, QStringLiteral("'Abadi'")).size(), 1);
        QCOMPARE(repo->getPemasok(30, QStringLiteral("' OR ''='")).size(), 0);
        QCOMPARE(repo->updatePemasok(a, { { QStringLiteral("alamat"), QStringLiteral("Jl. Mawar") } }), 1);
        QCOMPARE(repo->deletePemasok(a), 1);
        // Deleting an id that is already gone reports 0 rows and does not throw.
        QCOMPARE(repo->deletePemasok(a), 0);
        QCOMPARE(repo->getPemasok(100).size(), 37);
    }

    void deleteOfSupplierWithPayouts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deleteOfSupplierWithPayouts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pemasokRepo(engine, *db);
        const qint64 id = repo->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Bu Tini") } });
        // The payout row goes in through the database directly, since all the test needs is a row
        // that refers to the supplier.
        db->insert(QStringLiteral("konsinyasi_setoran"),
            { { QStringLiteral("id_pemasok"), id },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00") },
                { QStringLiteral("total_setoran"), 1000.0 } });
        // The server keeps the supplier its payouts refer to; the local file does not check.
        if (engine == QLatin1String("mysql")) {
            QVERIFY_THROWS_EXCEPTION(DbError, repo->deletePemasok(id));
            QCOMPARE(repo->getPemasok().size(), 1);
        } else {
            QCOMPARE(repo->deletePemasok(id), 1);
            QCOMPARE(repo->getPemasok().size(), 0);
        }
    }
};

ZORVO_TEST(TstPemasokRepository)
#include "tst_pemasok_repository.moc"
