#include "database/sqlite_database.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace {

struct Stored {
    QString type;
    QVariant value;
};

Stored storedAt(SqliteDatabase &db, qint64 id)
{
    const Row r = *db.queryOne(QStringLiteral("SELECT typeof(v) AS t, v FROM t WHERE id = ?"), { id });
    return { r.value(QStringLiteral("t")).toString(), r.value(QStringLiteral("v")) };
}

// The reference: the same value through Qt's driver, as every statement ran
// before the handle ran them on SQLite itself.
Stored storedByDriver(SqliteDatabase &db, const QVariant &value)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)")))
        qFatal("prepare");
    q.bindValue(0, value);
    if (!q.exec())
        qFatal("exec");
    return storedAt(db, q.lastInsertId().toLongLong());
}

} // namespace

// The shop's file runs its statements straight on SQLite: what they store,
// read and refuse must be what Qt's driver did.
class TstSqliteStatements : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<SqliteDatabase> openFile(const QString &name = QStringLiteral("s.db"))
    {
        auto db = SqliteDatabase::open(QDir(home().path()).filePath(name));
        db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v, u TEXT UNIQUE)"));
        return db;
    }

private slots:
    void valuesAreStoredAsTheDriverStoresThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(42);
        QTest::newRow("negative int64") << QVariant(qint64(-9007199254740993LL));
        QTest::newRow("uint") << QVariant(4000000000U);
        QTest::newRow("ulonglong") << QVariant(quint64(18000000000000000000ULL));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("double") << QVariant(12500.5);
        QTest::newRow("whole double") << QVariant(50000.0);
        QTest::newRow("float") << QVariant(1.5f);
        QTest::newRow("text") << QVariant(QStringLiteral("Kopi ☕ susu"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01zz", 4));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("null") << QVariant();
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<qint64>());
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10), Qt::UTC));
        QTest::newRow("invalid date-time") << QVariant(QDateTime());
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5));
        QTest::newRow("time") << QVariant(QTime(7, 8, 9, 10));
    }
    void valuesAreStoredAsTheDriverStoresThem()
    {
        QFETCH(QVariant, value);
        auto db = openFile();
        const Stored expected = storedByDriver(*db, value);
        const qint64 id = db->exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), { value }).lastInsertId.toLongLong();
        const Stored got = storedAt(*db, id);
        QCOMPARE(got.type, expected.type);
        QCOMPARE(got.value, expected.value);
        // The long runs of inserts bind alike.
        const Stored direct = storedAt(*db, db->execDirect(QStringLiteral("INSERT INTO t (v) VALUES (?)"), { value }));
        QCOMPARE(direct.type, expected.type);
        QCOMPARE(direct.value, expected.value);
        // And a value found again by what was bound.
        if (expected.type != QLatin1String("null"))
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = ?"), { value }).toLongLong(), 3);
    }

    void readsGiveTheDriversTypes()
    {
        auto db = openFile();
        const QString sql = QStringLiteral(
            "SELECT 7 AS i, 2.5 AS r, 'teks' AS s, x'00ff' AS b, NULL AS n, ? AS bound, 1 AS dup, 2 AS dup");
        const Row r = *db->queryOne(sql, { 3 });
        QCOMPARE(r.value(QStringLiteral("i")).typeId(), QMetaType::LongLong);
        QCOMPARE(r.value(QStringLiteral("r")).typeId(), QMetaType::Double);
        QCOMPARE(r.value(QStringLiteral("s")), QVariant(QStringLiteral("teks")));
        QCOMPARE(r.value(QStringLiteral("b")), QVariant(QByteArray("\x00\xff", 2)));
        QVERIFY(r.contains(QStringLiteral("n")));
        QVERIFY(!r.value(QStringLiteral("n")).isValid());
        QCOMPARE(r.value(QStringLiteral("bound")).toLongLong(), 3);
        // As with a map built key by key: the last column of a name wins.
        QCOMPARE(r.value(QStringLiteral("dup")).toLongLong(), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT NULL")), QVariant());
        QCOMPARE(db->scalar(QStringLiteral("SELECT v FROM t WHERE id = ?"), { -1 }), QVariant());
        QVERIFY(db->query(QStringLiteral("SELECT v FROM t WHERE id = ?"), { -1 }).isEmpty());
        // What a write changed, as the driver counts it.
        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("a") });
        const Database::ExecResult ignored
            = db->exec(QStringLiteral("INSERT OR IGNORE INTO t (u) VALUES (?)"), { QStringLiteral("a") });
        QCOMPARE(ignored.rowsAffected, 0);
        const Database::ExecResult none
            = db->exec(QStringLiteral("UPDATE t SET v = ? WHERE id = ?"), { 1, -1 });
        QCOMPARE(none.rowsAffected, 0);
    }

    void failuresKeepTheDriversTextsAndCodes()
    {
        auto db = openFile();
        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("sama") });
        try {
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("sama") });
            QFAIL("a second row of the same unique text was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("UNIQUE constraint failed: t.u"));
            QCOMPARE(e.nativeCode(), QStringLiteral("2067"));
        }
        try {
            db->query(QStringLiteral("SELECT nope FROM t WHERE id = ?"), { 1 });
            QFAIL("a read of a missing column went through");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("no such column: nope"));
            QCOMPARE(e.nativeCode(), QStringLiteral("1"));
        }
        // A count of values that does not fit the statement, and two
        // statements in one text, are refused as the driver refuses them.
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec(QStringLiteral("UPDATE t SET v = ? WHERE id = ?"), { 1 }));
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec(QStringLiteral("SELECT 1; SELECT 2")));
        // The statement that failed runs again as usual afterwards.
        QCOMPARE(db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("lain") }).rowsAffected, 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
    }

    void aLockHeldElsewhereGivesTheBusyMessage()
    {
        auto till = openFile();
        auto other = openFile();
        // Short waits: the other connection keeps its lock throughout.
        till->exec(QStringLiteral("PRAGMA busy_timeout = 50"));
        other->beginTransaction(true);
        other->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("lain") });
        try {
            till->beginTransaction(true);
            QFAIL("the write lock was taken twice");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Database sedang dipakai proses lain, coba lagi"));
        }
        QCOMPARE(till->transactionDepth(), 0);
        other->commitTransaction();
        // The unit starts once the lock is free, on the same kept statement.
        till->transaction([&] { till->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("till") }); });
        QCOMPARE(till->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
    }

    void savepointsUndoOnlyTheirOwnPart()
    {
        auto db = openFile();
        {
            Transaction outer(*db);
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("luar") });
            for (int round = 0; round < 2; ++round) {
                try {
                    db->transaction([&] {
                        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("dalam") });
                        throw DbError(QStringLiteral("batal"));
                    });
                } catch (const DbError &) {
                }
            }
            db->transaction([&] { db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("ya") }); });
            outer.commit();
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT u FROM t ORDER BY id)")),
            QVariant(QStringLiteral("luar,ya")));
        {
            Transaction dropped(*db);
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("hilang") });
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
        QCOMPARE(db->transactionDepth(), 0);
    }
};

ZORVO_TEST(TstSqliteStatements)
#include "tst_sqlite_statements.moc"
