/*
 * Tests the loyalty point repository: points booked in and out, transfers between customers, and
 * the reward rules. A balance is the sum of a customer's rows in poin_in less the sum in poin_out,
 * so a transfer has to write one row to each table or none at all. The tests seed customers and a
 * starting credit, act through the repository, then check balances and row counts. Most run on
 * both engines; the locking test needs the server, and the rule error test uses SQLite.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_poin_repository.h"
#include "repositories/sqlite/sqlite_poin_repository.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

// Picks the repository for the database's engine. It works on the caller's database through a
// reference, so the database has to live longer than the repository.
std::unique_ptr<BasePoinRepository> poinFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlPoinRepository>(source);
    return std::make_unique<SqlitePoinRepository>(source);
}

// Point rows refer to customers by id, so the tests that book points call this first.
void addCustomers(Database &db)
{
    for (int id : { 1, 2, 3 })
        zt::put(db, S("konsumen"),
            { { S("id"), id }, { S("nama"), QStringLiteral("Pelanggan %1").arg(id) },
                { S("no_hp"), QStringLiteral("08%1").arg(id) } });
}

// Builds a row that serves for points in either direction; the method it is passed to decides the
// table. It has no nilai_rupiah, which the caller adds for points going out.
QVariantMap pointRow(qint64 konsumen, qint64 points, const char *jenis)
{
    return { { S("id_konsumen"), konsumen }, { S("tanggal"), S("2026-03-01T10:00:00.000") },
        { S("jumlah_poin"), points }, { S("jenis"), S(jenis) }, { S("created_at"), S("2026-03-01T10:00:00.000") },
        { S("keterangan"), S("uji") } };
}

// The table name becomes part of the SQL text, as a name can't be bound like a value. Callers pass
// literals.
qint64 rowCount(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
}

// Rules differ only in id and priority. The fixed values, reward 1, base 10000 and minimum 5000,
// are what the rules test expects to find where an update left them alone.
void addRule(Database &db, int id, int priority)
{
    zt::put(db, S("poin_rules"),
        { { S("id"), id }, { S("nama_rule"), QStringLiteral("Aturan %1").arg(id) }, { S("priority"), priority },
            { S("trigger_type"), S("NOMINAL") }, { S("reward_type"), S("FIXED") }, { S("reward_value"), 1.0 },
            { S("cumulative_base"), 10000.0 }, { S("min_transaction_amount"), 5000.0 },
            { S("created_at"), S("2026-01-01T00:00:00.000") } });
}

} // namespace

class TstPoinRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void balances_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Customer 1 gets 100 + 50 and spends 40, which leaves 110. The 7 points of customer 2 show
    // that sums are kept apart by customer.
    void balances()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        addCustomers(*db);
        auto repo = poinFor(*db);
        QCOMPARE(repo->getPoinBalance(1), 0);
        QVERIFY(repo->addPoinIn(pointRow(1, 100, "MANUAL")) > 0);
        repo->addPoinIn(pointRow(1, 50, "EARN"));
        QVariantMap out = pointRow(1, 40, "REDEEM");
        out.insert(S("nilai_rupiah"), 0);
        QVERIFY(repo->addPoinOut(out) > 0);
        repo->addPoinIn(pointRow(2, 7, "MANUAL"));
        QCOMPARE(repo->getTotalPoinIn(1), 150);
        QCOMPARE(repo->getTotalPoinOut(1), 40);
        QCOMPARE(repo->getPoinBalance(1), 110);
        QCOMPARE(repo->getPoinBalance(2), 7);
    }

    // The sender starts with 100 points in every case. Sending all 100 is allowed and 101 is not;
    // zero, negative amounts and a transfer to oneself are refused and leave the balance as it
    // was.
    void transfers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<qint64>("senderAfter");
        QTest::addColumn<qint64>("receiverAfter");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(e + S(" part")))
                << e << qint64(1) << qint64(30) << qint64(2) << true << qint64(70) << qint64(30);
            QTest::newRow(qPrintable(e + S(" all")))
                << e << qint64(1) << qint64(100) << qint64(2) << true << qint64(0) << qint64(100);
            QTest::newRow(qPrintable(e + S(" zero")))
                << e << qint64(1) << qint64(0) << qint64(2) << false << qint64(100) << qint64(0);
            QTest::newRow(qPrintable(e + S(" negative")))
                << e << qint64(1) << qint64(-5) << qint64(2) << false << qint64(100) << qint64(0);
            QTest::newRow(qPrintable(e + S(" to self")))
                << e << qint64(1) << qint64(10) << qint64(1) << false << qint64(100) << qint64(100);
            QTest::newRow(qPrintable(e + S(" too many")))
                << e << qint64(1) << qint64(101) << qint64(2) << false << qint64(100) << qint64(0);
        }
    }
    void transfers()
    {
        QFETCH(QString, engine);
        QFETCH(qint64, from);
        QFETCH(qint64, points);
        QFETCH(qint64, to);
        QFETCH(bool, moved);
        QFETCH(qint64, senderAfter);
        QFETCH(qint64, receiverAfter);
        auto db = ZT_OPEN_ENGINE(engine);
        addCustomers(*db);
        auto repo = poinFor(*db);
        repo->addPoinIn(pointRow(1, 100, "MANUAL"));
        // Counts both tables together: a transfer adds exactly two rows, a refused one adds none.
        // Balances alone would not show a pair of rows that cancel out.
        const qint64 rowsBefore = rowCount(*db, "poin_in") + rowCount(*db, "poin_out");
        // Designated initializers must follow the order in which the struct declares its members.
        // A refusal comes back as false, not as an exception.
        QCOMPARE(repo->transferPoints(
                     { .createdBy = QVariant(), .fromKonsumenId = from, .points = points, .toKonsumenId = to }),
            moved);
        QCOMPARE(repo->getPoinBalance(from), senderAfter);
        QCOMPARE(repo->getPoinBalance(to), receiverAfter);
        QCOMPARE(rowCount(*db, "poin_in") + rowCount(*db, "poin_out"), rowsBefore + (moved ? 2 : 0));
        // The rest reads the two rows a transfer wrote, and a refused one has none to read.
        if (!moved)
            return;
        const Row out = *db->queryOne(S("SELECT * FROM poin_out WHERE jenis = 'TRANSFER_OUT'"));
        const Row in = *db->queryOne(S("SELECT * FROM poin_in WHERE jenis = 'TRANSFER_IN'"));
        QCOMPARE(out.value(S("keterangan")).toString(), S("Transfer ke Customer #2"));
        QCOMPARE(in.value(S("keterangan")).toString(), S("Transfer dari Customer #1"));
        QCOMPARE(out.value(S("nilai_rupiah")).toDouble(), 0.0);
        QVERIFY(out.value(S("created_by")).isNull());
        // One moment for both rows.
        const QString t = out.value(S("tanggal")).toString();
        // Checked before the comparison, since four unreadable values could also be equal to each
        // other.
        QVERIFY(IsoDateIsReadable(t));
        for (const QVariant &v : { out.value(S("created_at")), in.value(S("tanggal")), in.value(S("created_at")) })
            QCOMPARE(v.toString(), t);
    }

    void failedTransferWritesNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failedTransferWritesNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        addCustomers(*db);
        auto repo = poinFor(*db);
        repo->addPoinIn(pointRow(1, 100, "MANUAL"));
        // The second insert fails: the first one must go too.
        const int statementsBeforeSecondInsert = engine == QLatin1String("mysql") ? 6 : 5;
        // The number depends on how many statements transferPoints runs, and the server needs one
        // more than SQLite. Adding or removing a statement there moves the failure to another
        // place, so these counts have to follow.
        db->failStatementForTests(statementsBeforeSecondInsert);
        // A failure is reported as one, never as "not enough points".
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->transferPoints({ .fromKonsumenId = 1, .points = 10, .toKonsumenId = 2 }));
        // Switches the forced failure off again, so that the checks below can run their own
        // queries.
        db->failStatementForTests(0);
        QCOMPARE(rowCount(*db, "poin_out"), 0);
        // The one row left is the starting credit of 100 points, not a part of the transfer.
        QCOMPARE(rowCount(*db, "poin_in"), 1);
        QCOMPARE(repo->getPoinBalance(1), 100);
    }

    // On the server the transfer holds the sender's row from the start: while
    // another connection holds it, the transfer waits, fails and writes nothing.
    void serverTransferWaitsForTheSender()
    {
        auto db = zt::freshMysqlDatabase();
        if (!db) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        addCustomers(*db);
        auto repo = poinFor(*db);
        repo->addPoinIn(pointRow(1, 100, "MANUAL"));
        // A second connection to the same database is needed, because a transaction does not wait
        // for its own locks.
        auto other = MysqlDatabase::open(static_cast<MysqlDatabase &>(*db).settings());
        // The lock taken by the query below lasts until this transaction ends, so it has to stay
        // open across the failing transfer.
        Transaction holding(*other);
        // A shared hold: it lets the inserts' own key checks through, so only
        // the transfer's locking read of the sender can make it wait.
        other->query(S("SELECT id FROM konsumen WHERE id = 1 LOCK IN SHARE MODE"));
        // Lets the waiting statement give up after one second. The setting holds for this
        // connection only.
        db->exec(S("SET SESSION innodb_lock_wait_timeout = 1"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->transferPoints({ .fromKonsumenId = 1, .points = 60, .toKonsumenId = 2 }));
        QCOMPARE(rowCount(*db, "poin_out"), 0);
        // With the lock released, the same transfer goes through on the same repository: 100 - 60
        // leaves 40.
        holding.commit();
        QVERIFY(repo->transferPoints({ .fromKonsumenId = 1, .points = 60, .toKonsumenId = 2 }));
        QCOMPARE(repo->getPoinBalance(1), 40);
    }

    void rules_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rules()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Removes rules that may already be there, since the order and the final count of 3 are
        // checked.
        db->exec(S("DELETE FROM poin_rules"));
        addRule(*db, 1, 2);
        addRule(*db, 2, 1);
        addRule(*db, 3, 1);
        auto repo = poinFor(*db);
        // Lowest priority number first, then by id: rules 2 and 3 share priority 1, rule 1 has
        // priority 2.
        QCOMPARE(zt::render(repo->getAllRules(), { S("id") }), (QStringList { S("2"), S("3"), S("1") }));

        QVERIFY(repo->toggleRule(3, false));
        QVERIFY(repo->toggleRule(999, true)); // no such rule: runs, changes nothing
        // Leaving out the last two arguments keeps the stored base and minimum, so rule 2 still
        // has 10000 and 5000. The next call passes 0.0 as minimum, which must be stored as a real
        // zero and not taken as "not given".
        QVERIFY(repo->updateRuleConfig(2, { { S("min_nominal"), 25000 } }, 2.5));
        QVERIFY(repo->updateRuleConfig(1, {}, 3.0, 20000.0, 0.0));

        const Rows rules = repo->getAllRules();
        QCOMPARE(zt::render(rules,
                     { S("id"), S("is_active"), S("reward_value"), S("cumulative_base"), S("min_transaction_amount") }),
            (QStringList {
                S("2|1|2.50|10000.00|5000.00"), S("3|0|1.00|10000.00|5000.00"), S("1|1|3.00|20000.00|0.00") }));
        const QVariantMap config
            = QJsonDocument::fromJson(rules.at(0).value(S("trigger_config")).toString().toUtf8()).toVariant().toMap();
        QCOMPARE(config.value(S("min_nominal")).toInt(), 25000);
        // Each of the three rules was changed once, rule 3 by the toggle and the others by an
        // update, so each must carry a time of change.
        for (const Row &r : rules)
            QVERIFY(!r.value(S("updated_at")).isNull());
        QCOMPARE(rowCount(*db, "poin_rules"), 3);
    }

    // Unlike a transfer, which throws, a failed rule change logs a warning and returns false.
    // Callers have to look at the result.
    void ruleWriteErrorsBecomeFalse()
    {
        auto db = zt::freshSqliteDatabase();
        db->exec(S("DROP TABLE poin_rules"));
        auto repo = poinFor(*db);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(S("^toggleRule error:")));
        QVERIFY(!repo->toggleRule(1, true));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(S("^updateRuleConfig error:")));
        QVERIFY(!repo->updateRuleConfig(1, {}, 1.0));
    }

private:
    // Accepts text shaped like "2026-03-01T10:00:00", 19 characters with the T at index 10. The
    // length is tested first, so the index is always within the text.
    static bool IsoDateIsReadable(const QString &t) { return t.size() >= 19 && t.at(10) == u'T'; }
};

ZORVO_TEST(TstPoinRepository)
#include "tst_poin_repository.moc"
