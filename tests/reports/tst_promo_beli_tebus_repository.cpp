/*
 * Checks how promotion rules are stored, ordered, switched on and off, changed and removed,
 * through the SQLite repository and then the MySQL one. Three slots build a SQLite repository
 * without arguments and count its rows from zero, so they pass only if no rule is left over from
 * an earlier slot. The last slot hands two MySQL repositories the same server database and looks
 * at the local one on the side.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_helper.h"
#include "repositories/mysql/mysql_promo_beli_tebus_repository.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"

#include <QTest>

namespace {

// Leaves harga_tebus out, so a test can set it later through updateRule and see a column change
// that the insert never named.
QVariantMap rule(const char *nama, int urutan, int active = 1)
{
    return { { S("nama"), S(nama) }, { S("trigger_mode"), S("QTY") }, { S("id_produk_trigger"), 1 },
        { S("trigger_qty"), 2.0 }, { S("id_produk_reward"), 2 }, { S("reward_type"), S("GRATIS") },
        { S("urutan"), urutan }, { S("is_active"), active }, { S("created_at"), S("2026-03-01T10:00:00.000") } };
}

} // namespace

class TstPromoBeliTebusRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void rulesInOrder()
    {
        SqlitePromoBeliTebusRepository repo;
        QCOMPARE(repo.countRules(), 0);
        // Inserted out of order on purpose: B comes first but has urutan 2, so a listing by id
        // alone would fail the comparison below.
        const qint64 a = repo.insertRule(rule("B", 2));
        const qint64 b = repo.insertRule(rule("A1", 1));
        const qint64 c = repo.insertRule(rule("A2", 1));
        QVERIFY(a > 0 && b > a && c > b);
        // Same urutan: by id.
        QCOMPARE(zt::render(repo.getAllRules(), { S("nama") }), (QStringList { S("A1"), S("A2"), S("B") }));

        repo.toggleActive(b, false);
        QCOMPARE(zt::render(repo.getActiveRules(), { S("nama") }), (QStringList { S("A2"), S("B") }));
        QCOMPARE(zt::render(repo.getAllRules(), { S("nama"), S("is_active") }),
            (QStringList { S("A1|0"), S("A2|1"), S("B|1") }));
        QCOMPARE(repo.countRules(), 3);
        repo.toggleActive(b, true);
        QCOMPARE(repo.getActiveRules().size(), 3);

        // An urutan of 0 puts B ahead of A1 and A2, which both have 1; the returned 1 is the
        // number of rows changed.
        QCOMPARE(repo.updateRule(a, { { S("harga_tebus"), 5000.0 }, { S("urutan"), 0 } }), 1);
        const Rows all = repo.getAllRules();
        QCOMPARE(all.first().value(S("nama")).toString(), S("B"));
        QCOMPARE(all.first().value(S("harga_tebus")).toDouble(), 5000.0);
        QCOMPARE(all.first().value(S("trigger_mode")).toString(), S("QTY")); // columns not named stay

        QCOMPARE(repo.deleteRule(a), 1);
        QCOMPARE(repo.countRules(), 2);
    }

    void missingIdsChangeNothing()
    {
        SqlitePromoBeliTebusRepository repo;
        repo.insertRule(rule("A", 1));
        // An id without a row is reported as 0 rows changed, not as an exception.
        QCOMPARE(repo.updateRule(999, { { S("nama"), S("X") } }), 0);
        QCOMPARE(repo.deleteRule(999), 0);
        QCOMPARE(repo.countRules(), 1);
    }

    void unknownColumnIsRefused()
    {
        SqlitePromoBeliTebusRepository repo;
        QVariantMap bad = rule("A", 1);
        // The key is SQL text instead of a column name. The insert has to throw DbError and leave
        // the table empty, since column names cannot be bound like values.
        bad.insert(S("nama) VALUES ('x'); --"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, repo.insertRule(bad));
        QCOMPARE(repo.countRules(), 0);
    }

    // Rules live in the local file whatever engine the shop works on: the
    // server has no promotion table, and another device's file sees none of them.
    // On a shop server the rules price every PC's sales alike: a rule made
    // on one PC is the server's, read by the next; the local file keeps none.
    void onAShopServerEveryPcReadsTheServersRules()
    {
        auto server = zt::freshMysqlDatabase();
        if (!server) {
            // Without a server the test skips, unless the run demands MySQL, in which case it
            // fails so the gap is noticed.
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        Database *raw = server.get();
        // The source hands out a bare pointer, so server must outlive both repositories; being
        // declared before them, it is destroyed after them.
        const DatabaseSource onServer = [raw]() -> Database & { return *raw; };
        MysqlPromoBeliTebusRepository backOffice(onServer);
        backOffice.insertRule(rule("Beli 2 Gratis 1", 1));
        QCOMPARE(DBHelper::database().scalar(S("SELECT COUNT(*) FROM promo_beli_tebus")).toLongLong(), 0);

        zt::TempHome till;
        // Shares nothing with backOffice but the source, so the rule it finds was read from the
        // server database.
        MysqlPromoBeliTebusRepository other(onServer);
        QCOMPARE(other.countRules(), 1);
        QCOMPARE(other.getActiveRules().value(0).value(S("nama")).toString(), S("Beli 2 Gratis 1"));
    }
};

ZORVO_TEST(TstPromoBeliTebusRepository)
#include "tst_promo_beli_tebus_repository.moc"
