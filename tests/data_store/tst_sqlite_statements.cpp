/*
 * Holds SqliteDatabase to the behaviour of Qt's SQL driver in what it stores, reads, reports and
 * refuses. Two routes are compared: statements with positional values, or none, run on the
 * handle's own path, while those given a QVariantMap, and the QSqlQuery in storedByDriver(), go
 * through the driver. openFile() gives each test a table `t` in its home folder, and calling it
 * twice with one name gives two connections to one file. Statements are often run twice, so that a
 * reused one is checked as well as a fresh one. The later tests cover locks, savepoints, schema
 * changes, closing and threads.
 */
#include "database/sqlite_database.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace {

// The storage class as SQLite's typeof() names it, beside the value. The value alone could hide a
// difference: an integer 50000 and a real 50000.0 compare equal as QVariants.
struct Stored {
    QString type;
    QVariant value;
};

// Takes the id of a row just inserted, as the result of queryOne() is dereferenced directly.
Stored storedAt(SqliteDatabase &db, qint64 id)
{
    const Row r = *db.queryOne(QStringLiteral("SELECT typeof(v) AS t, v FROM t WHERE id = ?"), { id });
    return { r.value(QStringLiteral("t")).toString(), r.value(QStringLiteral("v")) };
}

// The reference: the same value through Qt's driver, as every statement ran
// before the handle ran them on SQLite itself.
Stored storedByDriver(SqliteDatabase &db, const QVariant &value)
{
    // Runs on the handle's own connection, so the row lands in the same table and storedAt() can
    // read it back. Just the write differs between the routes, not the read.
    QSqlQuery q(db.connection());
    if (!q.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)")))
        qFatal("prepare");
    q.bindValue(0, value);
    if (!q.exec())
        qFatal("exec");
    // Ends in the same read as the values written by the handle, which keeps a difference in
    // reading out of the comparison.
    return storedAt(db, q.lastInsertId().toLongLong());
}

// A value as a read hands it on, in full: its type, whether it or the text or
// bytes it holds is null, and the value itself.
void compareFully(const QVariant &got, const QVariant &want)
{
    // A QCOMPARE that fails here returns from this function alone: the test counts as failed, but
    // the calling slot goes on.
    QCOMPARE(got.isValid(), want.isValid());
    QCOMPARE(got.typeId(), want.typeId());
    QCOMPARE(got.isNull(), want.isNull());
    // A null and an empty QString compare equal, and in Qt 6 a variant holding a null string is
    // not itself null. The null state of the text therefore needs a check of its own.
    if (want.typeId() == QMetaType::QString) {
        QCOMPARE(got.toString().isNull(), want.toString().isNull());
        QCOMPARE(got.toString(), want.toString());
    } else if (want.typeId() == QMetaType::QByteArray) {
        // The same for bytes, where null and empty compare equal too.
        QCOMPARE(got.toByteArray().isNull(), want.toByteArray().isNull());
        QCOMPARE(got.toByteArray(), want.toByteArray());
    } else {
        QCOMPARE(got, want);
    }
}

// The handles of this process that hold `path` open.
int descriptorsOn(const QString &path)
{
    // The entries under /proc/self/fd point at real paths, so links in `path` are resolved first.
    // The file has to exist, since the canonical path of a missing one is empty.
    const QString target = QFileInfo(path).canonicalFilePath();
    int open = 0;
    // QDir::System brings in the links that do not lead to a regular file, such as pipes and
    // sockets. Just the exact path counts; a "-wal" file beside it is another path.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() == target)
            ++open;
    }
    return open;
}

} // namespace

// The shop's file runs its statements straight on SQLite: what they store,
// read and refuse must be what Qt's driver did.
class TstSqliteStatements : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<SqliteDatabase> openFile(const QString &name = QStringLiteral("s.db"))
    {
        // IF NOT EXISTS lets a second connection open the same file. `v` has no declared type, so
        // SQLite keeps each value in the class it was bound in; `u` is there to provoke conflicts;
        // `id` is the row id that an insert reports.
        auto db = SqliteDatabase::open(QDir(home().path()).filePath(name));
        db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v, u TEXT UNIQUE)"));
        return db;
    }

private slots:
    void valuesAreStoredAsTheDriverStoresThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << QVariant(42);
        // One past 2^53 in size: a detour through double would turn the final 3 into a 2.
        QTest::newRow("negative int64") << QVariant(qint64(-9007199254740993LL));
        // Above 2147483647, so binding it as a signed 32-bit integer would change it.
        QTest::newRow("uint") << QVariant(4000000000U);
        // Beyond the largest signed 64-bit integer, which is SQLite's own limit. What becomes of
        // it is taken from the driver, not fixed here.
        QTest::newRow("ulonglong") << QVariant(quint64(18000000000000000000ULL));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("double") << QVariant(12500.5);
        // Has to stay a real, although its value would fit an integer.
        QTest::newRow("whole double") << QVariant(50000.0);
        QTest::newRow("float") << QVariant(1.5f);
        QTest::newRow("text") << QVariant(QStringLiteral("Kopi ☕ susu"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        // The length is given because the first byte is a zero, at which a plain C string would
        // end.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01zz", 4));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("null") << QVariant();
        // A variant that has a type but no value, unlike the one above, which has neither.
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
        // The value is stored three times: by the driver here, by exec() and by execDirect()
        // below. That is why the final search by the same value expects 3 rows. Nulls are left out
        // of that search, since `v = NULL` is never true.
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
        // One row with each storage class as a literal, one bound value, and one column name used
        // twice.
        const QString sql = QStringLiteral(
            "SELECT 7 AS i, 2.5 AS r, 'teks' AS s, x'00ff' AS b, NULL AS n, ? AS bound, 1 AS dup, 2 AS dup");
        const Row r = *db->queryOne(sql, { 3 });
        // SQLite integers come back as 64-bit even when small, so a 7 is a LongLong and not an
        // Int.
        QCOMPARE(r.value(QStringLiteral("i")).typeId(), QMetaType::LongLong);
        QCOMPARE(r.value(QStringLiteral("r")).typeId(), QMetaType::Double);
        QCOMPARE(r.value(QStringLiteral("s")), QVariant(QStringLiteral("teks")));
        QCOMPARE(r.value(QStringLiteral("b")), QVariant(QByteArray("\x00\xff", 2)));
        // A NULL column is still in the row, with an invalid value, so contains() tells it from a
        // column that was not selected.
        QVERIFY(r.contains(QStringLiteral("n")));
        QVERIFY(!r.value(QStringLiteral("n")).isValid());
        QCOMPARE(r.value(QStringLiteral("bound")).toLongLong(), 3);
        // As with a map built key by key: the last column of a name wins.
        QCOMPARE(r.value(QStringLiteral("dup")).toLongLong(), 2);
        // scalar() gives an invalid variant for a NULL and, on the next line, for no row at all; a
        // caller cannot tell the two apart by it.
        QCOMPARE(db->scalar(QStringLiteral("SELECT NULL")), QVariant());
        QCOMPARE(db->scalar(QStringLiteral("SELECT v FROM t WHERE id = ?"), { -1 }), QVariant());
        QVERIFY(db->query(QStringLiteral("SELECT v FROM t WHERE id = ?"), { -1 }).isEmpty());
        // What a write changed, as the driver counts it.
        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("a") });
        // The insert before this one changed one row; that count must not be carried over to the
        // ignored one.
        const Database::ExecResult ignored
            = db->exec(QStringLiteral("INSERT OR IGNORE INTO t (u) VALUES (?)"), { QStringLiteral("a") });
        QCOMPARE(ignored.rowsAffected, 0);
        // An update that matches no row is a success with 0 rows, not an error.
        const Database::ExecResult none = db->exec(QStringLiteral("UPDATE t SET v = ? WHERE id = ?"), { 1, -1 });
        QCOMPARE(none.rowsAffected, 0);
    }

    void failuresKeepTheDriversTextsAndCodes()
    {
        auto db = openFile();
        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("sama") });
        try {
            // Refused while the statement runs, unlike the missing column below, which SQLite
            // already refuses when preparing it. Both have to arrive as a DbError with SQLite's
            // plain text.
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("sama") });
            QFAIL("a second row of the same unique text was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("UNIQUE constraint failed: t.u"));
            // The extended code for a unique conflict, 19 + 8 * 256, and not the general
            // constraint code 19.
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
        // "sama" and "lain": none of the refused statements left a row behind.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
    }

    void aLockHeldElsewhereGivesTheBusyMessage()
    {
        // Both connections are opened before the lock is taken, because openFile() itself runs a
        // CREATE TABLE.
        auto till = openFile();
        auto other = openFile();
        // Short waits: the other connection keeps its lock throughout.
        till->exec(QStringLiteral("PRAGMA busy_timeout = 50"));
        // With true the write lock is taken at the start and not at the first write, so the second
        // connection fails in beginTransaction() and not halfway through its work.
        other->beginTransaction(true);
        other->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("lain") });
        try {
            till->beginTransaction(true);
            QFAIL("the write lock was taken twice");
        } catch (const DbError &e) {
            // The program's own text, shown in place of SQLite's.
            QCOMPARE(e.message(), QStringLiteral("Database sedang dipakai proses lain, coba lagi"));
        }
        // The failed start must not count as an open level, or the next transaction would be taken
        // for a nested one.
        QCOMPARE(till->transactionDepth(), 0);
        // Frees the lock, which the transaction below needs.
        other->commitTransaction();
        // The unit starts once the lock is free, on the same kept statement.
        till->transaction(
            [&] { till->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("till") }); });
        QCOMPARE(till->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
    }

    void savepointsUndoOnlyTheirOwnPart()
    {
        auto db = openFile();
        {
            // While this one is open, each transaction() call below is a nested part that can be
            // undone on its own.
            Transaction outer(*db);
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("luar") });
            // Two rounds with the same text, so a nested part is opened, undone, and opened again
            // after an undo.
            for (int round = 0; round < 2; ++round) {
                try {
                    db->transaction([&] {
                        db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("dalam") });
                        // The exception leaves the nested unit, which undoes its insert and passes
                        // the error on to the catch outside; "luar" and the outer transaction
                        // stay.
                        throw DbError(QStringLiteral("batal"));
                    });
                } catch (const DbError &) {
                }
            }
            // A nested part that succeeds after two that were undone is kept once the outer one
            // commits.
            db->transaction(
                [&] { db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("ya") }); });
            outer.commit();
        }
        // Both "dalam" rows are gone. The inner SELECT sets the order in which the names are
        // joined.
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT u FROM t ORDER BY id)")),
            QVariant(QStringLiteral("luar,ya")));
        {
            // Leaves its scope without commit(), which rolls the insert back.
            Transaction dropped(*db);
            db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("hilang") });
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
        // Each level opened above, committed or undone, has been counted down again.
        QCOMPARE(db->transactionDepth(), 0);
    }

    // Every stored kind read back on a kept statement (with a value), on a
    // read of its own (without) and as a single value, against the same
    // read through the driver (named values still go through it).
    void readsGiveTheDriversRows_data()
    {
        // Put into the statement text as it stands, so each entry is an SQL expression and not a
        // bound value.
        QTest::addColumn<QString>("expression");
        QTest::newRow("integer") << QStringLiteral("7");
        // 2^63 - 1, which a double cannot hold exactly.
        QTest::newRow("largest integer") << QStringLiteral("9223372036854775807");
        QTest::newRow("real") << QStringLiteral("2.5");
        QTest::newRow("whole real") << QStringLiteral("50000.0");
        QTest::newRow("text") << QStringLiteral("'Kopi \u2615 susu'");
        QTest::newRow("empty text") << QStringLiteral("''");
        QTest::newRow("null") << QStringLiteral("NULL");
        QTest::newRow("bytes") << QStringLiteral("x'00ff'");
        // SQLite hands out a null pointer for a blob of no length, so an empty value is easily
        // mistaken for NULL; compareFully() tells them apart.
        QTest::newRow("empty bytes") << QStringLiteral("x''");
        // c3 opens a two-byte character but 28 does not continue it, and ff occurs nowhere in
        // UTF-8. The replacement characters must be those the driver gives.
        QTest::newRow("text not well-formed UTF-8") << QStringLiteral("CAST(x'41c328ff42' AS TEXT)");
        // These three bytes would spell U+D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("text with a lone surrogate") << QStringLiteral("CAST(x'eda080' AS TEXT)");
        // The zero sits between two letters, so the length has to come from SQLite's byte count;
        // stopping at the zero would leave just "a".
        QTest::newRow("text with a zero") << QStringLiteral("CAST(x'610062' AS TEXT)");
    }
    void readsGiveTheDriversRows()
    {
        QFETCH(QString, expression);
        auto db = openFile();
        const QString bare = QStringLiteral("SELECT %1 AS v, 'x' AS k").arg(expression);
        // The empty map is what sends this read through the driver; without it the same text takes
        // the handle's own path, as below.
        const Rows byDriver = db->query(bare, QVariantMap {});
        QCOMPARE(byDriver.size(), 1);
        const QVariant want = byDriver.first().value(QStringLiteral("v"));

        const Rows alone = db->query(bare);
        QCOMPARE(alone.size(), 1);
        // The names of the columns have to agree as well as the values.
        QCOMPARE(alone.first().keys(), byDriver.first().keys());
        compareFully(alone.first().value(QStringLiteral("v")), want);

        // The bound 'x' takes the place of the literal one, so the row is the same but the read
        // now has a value.
        const QString withValue = QStringLiteral("SELECT %1 AS v, ? AS k").arg(expression);
        const Rows kept = db->query(withValue, { QStringLiteral("x") });
        QCOMPARE(kept.size(), 1);
        compareFully(kept.first().value(QStringLiteral("v")), want);
        compareFully(kept.first().value(QStringLiteral("k")), byDriver.first().value(QStringLiteral("k")));

        compareFully(db->scalar(QStringLiteral("SELECT %1").arg(expression)), want);
        // The condition is true with the 1 given; it is there to give the single-value read
        // something to bind.
        compareFully(db->scalar(QStringLiteral("SELECT %1 WHERE ? = 1").arg(expression), { 1 }), want);
    }

    // What a write reports, on two files alike: one written on kept
    // statements, the other through the driver.
    void writesReportAsTheDriverReports_data()
    {
        // Written with :a for the driver; the positional text is made from it by putting ? in its
        // place. Each statement has a single :a, so one value fits both.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("insert") << QStringLiteral("INSERT INTO t (u) VALUES (:a)") << QVariant(QStringLiteral("baru"));
        QTest::newRow("insert ignored") << QStringLiteral("INSERT OR IGNORE INTO t (u) VALUES (:a)")
                                        << QVariant(QStringLiteral("ada"));
        // Row 1 exists from the seed, so this replaces "ada" with "ganti" in the first round and
        // replaces that row again in the second.
        QTest::newRow("insert replacing")
            << QStringLiteral("INSERT OR REPLACE INTO t (id, u) VALUES (:a, 'ganti')") << QVariant(1);
        // "ada" is there already, so the row is updated and nothing inserted, which puts the
        // reported id to the test.
        QTest::newRow("upsert") << QStringLiteral("INSERT INTO t (u) VALUES (:a) ON CONFLICT (u) DO UPDATE SET v = 9")
                                << QVariant(QStringLiteral("ada"));
        QTest::newRow("update of two rows") << QStringLiteral("UPDATE t SET v = :a WHERE id <= 2") << QVariant(5);
        QTest::newRow("update of none") << QStringLiteral("UPDATE t SET v = :a WHERE id < 0") << QVariant(5);
        // Finds a row in both rounds: with id 2 deleted, the insert at the end of the first round
        // is given id 2 again.
        QTest::newRow("delete") << QStringLiteral("DELETE FROM t WHERE id = :a") << QVariant(2);
        // Not a write at all, yet exec() has to report on it as the driver does.
        QTest::newRow("read") << QStringLiteral("SELECT COUNT(*) FROM t WHERE id > :a") << QVariant(0);
    }
    void writesReportAsTheDriverReports()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        // Rows written before by another connection: neither handle has
        // inserted a row of its own yet.
        for (const QString &name : { QStringLiteral("kept.db"), QStringLiteral("driver.db") }) {
            // The handle closes at the end of each pass, before the two connections under test are
            // opened.
            auto seed = openFile(name);
            seed->exec(QStringLiteral("INSERT INTO t (u) VALUES ('ada'), ('lain')"));
        }
        auto kept = openFile(QStringLiteral("kept.db"));
        auto driver = openFile(QStringLiteral("driver.db"));
        // What came of a run: the rows changed and the id, or the refusal (a
        // second run of an insert meets the row of the first).
        const auto outcome = [](const auto &run) -> std::pair<Database::ExecResult, QString> {
            try {
                return { run(), QString() };
            } catch (const DbError &e) {
                return { {}, e.message() + u'/' + e.nativeCode() };
            }
        };
        for (int round = 0; round < 2; ++round) {
            // Works on a copy, since replace() changes the string in place and the driver still
            // needs the :a.
            const auto got = outcome(
                [&] { return kept->exec(QString(sql).replace(QStringLiteral(":a"), QStringLiteral("?")), { value }); });
            const auto want = outcome([&] {
                return driver->exec(sql, QVariantMap { { QStringLiteral("a"), value } });
            });
            // A refusal leaves the result at its defaults, so the texts are compared first;
            // otherwise two different errors would look the same.
            QCOMPARE(got.second, want.second);
            QCOMPARE(got.first.rowsAffected, want.first.rowsAffected);
            compareFully(got.first.lastInsertId, want.first.lastInsertId);
            // Again after an insert of the handle's own: the id it reports
            // after a statement that inserted nothing is the last one.
            kept->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("sendiri %1").arg(round) });
            // The text carries the round, so the second insert does not meet the UNIQUE of the
            // first.
            driver->exec(QStringLiteral("INSERT INTO t (u) VALUES (:a)"),
                QVariantMap { { QStringLiteral("a"), QStringLiteral("sendiri %1").arg(round) } });
        }
        // Compares the whole tables at the end, to catch a difference in the data that neither
        // handle reported.
        QCOMPARE(kept->query(QStringLiteral("SELECT * FROM t ORDER BY id")),
            driver->query(QStringLiteral("SELECT * FROM t ORDER BY id"), QVariantMap {}));
    }

    // The refusals the program tells apart (a number or key stored twice, a
    // missing value, a damaged statement) with the driver's texts and codes.
    void failuresMatchTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unique") << QStringLiteral("INSERT INTO r (u, n, c) VALUES (:a, 'x', 1)")
                                << QVariant(QStringLiteral("sama"));
        // Row 2 is "dua", so it would take on the text of row 1.
        QTest::newRow("unique on update") << QStringLiteral("UPDATE r SET u = 'sama' WHERE id = :a") << QVariant(2);
        QTest::newRow("not null") << QStringLiteral("INSERT INTO r (u, n, c) VALUES ('b', :a, 1)") << QVariant();
        // A null QString is bound as NULL and not as an empty text, so it has to be refused like
        // the row above.
        QTest::newRow("null text into not null")
            << QStringLiteral("INSERT INTO r (u, n, c) VALUES ('b', :a, 1)") << QVariant(QString());
        // 0 fails the check c > 0, while the text and the other column are fine.
        QTest::newRow("check") << QStringLiteral("INSERT INTO r (u, n, c) VALUES ('b', 'x', :a)") << QVariant(0);
        // An INTEGER PRIMARY KEY takes nothing but integers, and "abc" cannot be turned into one.
        QTest::newRow("datatype") << QStringLiteral("INSERT INTO r (id, u, n, c) VALUES (:a, 'b', 'x', 1)")
                                  << QVariant(QStringLiteral("abc"));
        QTest::newRow("missing column") << QStringLiteral("SELECT nope FROM r WHERE id = :a") << QVariant(1);
        QTest::newRow("missing table") << QStringLiteral("SELECT * FROM nope WHERE id = :a") << QVariant(1);
        // The bracket is left open, so the statement fails before the value could be bound.
        QTest::newRow("syntax") << QStringLiteral("INSERT INTO r (u) VALUES (:a") << QVariant(1);
    }
    void failuresMatchTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        auto db = openFile();
        db->exec(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, u TEXT UNIQUE, n TEXT NOT NULL, "
                                "c INTEGER CHECK (c > 0))"));
        db->exec(QStringLiteral("INSERT INTO r (u, n, c) VALUES ('sama', 'x', 1), ('dua', 'x', 1)"));
        // Turns a run into the error it ended in, or into one reading "stored" if it went through.
        const auto failure = [](const auto &run) -> DbError {
            try {
                run();
            } catch (const DbError &e) {
                return e;
            }
            return DbError(QStringLiteral("stored"));
        };
        const DbError want = failure([&] { db->exec(sql, QVariantMap { { QStringLiteral("a"), value } }); });
        // Makes sure the reference really failed; otherwise two runs that both succeed could pass
        // as matching failures.
        QVERIFY(want.message() != QLatin1String("stored"));
        const QString positional = QString(sql).replace(QStringLiteral(":a"), QStringLiteral("?"));
        // The second round shows that a statement that has failed once fails again with the same
        // text and code.
        for (int round = 0; round < 2; ++round) {
            const DbError got = failure([&] { db->exec(positional, { value }); });
            QCOMPARE(got.message(), want.message());
            QCOMPARE(got.nativeCode(), want.nativeCode());
        }
        // The two rows of the setup and no more.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM r")).toLongLong(), 2);
    }

    // Kept statements follow the table when the schema changes under them,
    // on this connection or on another one (an upgrade, a repair).
    void keptStatementsFollowSchemaChanges()
    {
        auto db = openFile();
        auto other = openFile();
        // The same two texts are used to the end, so that statements prepared before a schema
        // change are run again after it.
        const QString insert = QStringLiteral("INSERT INTO t (u) VALUES (?)");
        const QString read = QStringLiteral("SELECT * FROM t WHERE u = ?");
        db->exec(insert, { QStringLiteral("satu") });
        // The keys come sorted by name, not in the table's order, which is id, v, u.
        QCOMPARE(db->query(read, { QStringLiteral("satu") }).first().keys(),
            (QStringList { QStringLiteral("id"), QStringLiteral("u"), QStringLiteral("v") }));
        // Done on the other connection, so `db` first meets the change when it next runs a
        // statement. The `*` must then take in the new column.
        other->exec(QStringLiteral("ALTER TABLE t ADD COLUMN w INTEGER DEFAULT 7"));
        db->exec(insert, { QStringLiteral("dua") });
        QCOMPARE(db->query(read, { QStringLiteral("dua") }).first().value(QStringLiteral("w")).toLongLong(), 7);
        db->exec(QStringLiteral("ALTER TABLE t ADD COLUMN x TEXT DEFAULT 'y'"));
        // "satu" was written before the column existed and still reads its default.
        QCOMPARE(db->query(read, { QStringLiteral("satu") }).first().value(QStringLiteral("x")).toString(),
            QStringLiteral("y"));
        // Gone, with the driver's message, and back in another shape.
        other->exec(QStringLiteral("DROP TABLE t"));
        try {
            db->exec(insert, { QStringLiteral("tiga") });
            QFAIL("a row went into a dropped table");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("no such table: t"));
        }
        other->exec(QStringLiteral("CREATE TABLE t (u TEXT, id INTEGER PRIMARY KEY)"));
        // A new table starts at id 1 again. The old insert text still fits, although the columns
        // now stand in another order.
        QCOMPARE(db->exec(insert, { QStringLiteral("empat") }).lastInsertId, QVariant(qint64(1)));
        // Just the two columns of the new table: `v`, `w` and `x` must not linger from the earlier
        // shape.
        QCOMPARE(db->query(read, { QStringLiteral("empat") }),
            (Rows { { { QStringLiteral("u"), QStringLiteral("empat") }, { QStringLiteral("id"), qint64(1) } } }));
    }

    // A handle that ran statements of every kind closes the file for real
    // when it goes (as the restore closes it): nothing of it keeps the file
    // or its log open, and the file settles into one.
    void aClosedHandleLeavesTheFileFree()
    {
        // The list of open files is read from /proc, which not every system has.
        if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
            QSKIP("no descriptor list to look at");
        // The same path that openFile() uses by default.
        const QString path = QDir(home().path()).filePath(QStringLiteral("s.db"));
        {
            auto db = openFile();
            db->useWriteAheadLog();
            // Covers an outer transaction, a nested one and both ways of inserting; the two reads
            // after it run without and with a value. Any of these could leave a statement that
            // keeps the file open.
            db->transaction([&] {
                db->exec(QStringLiteral("INSERT INTO t (u) VALUES (?)"), { QStringLiteral("a") });
                db->transaction([&] { db->execDirect(QStringLiteral("INSERT INTO t (v) VALUES (?)"), { 1 }); });
            });
            QCOMPARE(db->query(QStringLiteral("SELECT * FROM t")).size(), 2);
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE id > ?"), { 0 }).toLongLong(), 2);
            // Shows that the count can see the file at all; without it the 0 below would prove
            // nothing.
            QVERIFY(descriptorsOn(path) > 0);
        }
        QCOMPARE(descriptorsOn(path), 0);
        QVERIFY(SqliteDatabase::settleIntoOneFile(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        // Both rows must still be there after the log has been folded into the file.
        auto again = SqliteDatabase::open(path);
        QCOMPARE(again->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong(), 2);
    }

    // Each thread writes on a connection of its own, on statements of its own.
    void connectionsOnTheirOwnThreadsWriteTogether()
    {
        const QString path = QDir(home().path()).filePath(QStringLiteral("s.db"));
        // A passing handle creates the table and sets the journal mode, then closes at once. The
        // mode is kept in the file, so the threads' connections find it there.
        openFile()->useWriteAheadLog();
        constexpr int kUnits = 25;
        constexpr int kRows = 4;
        QStringList failures;
        // Guards `failures`, which both threads may append to.
        QMutex failuresLock;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 2; ++t) {
            // `t` is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and outlives the threads, which are waited for below.
            threads.emplace_back(QThread::create([&, t] {
                try {
                    // Opened inside the thread, since a Qt database connection may only be used by
                    // the thread that created it.
                    auto db = SqliteDatabase::open(path);
                    for (int unit = 0; unit < kUnits; ++unit) {
                        // One transaction per unit, so the write lock is let go between units and
                        // the other thread gets its turn.
                        db->transaction([&] {
                            for (int row = 0; row < kRows; ++row)
                                db->exec(QStringLiteral("INSERT INTO t (u, v) VALUES (?, ?)"),
                                    { QStringLiteral("%1-%2-%3").arg(t).arg(unit).arg(row), t });
                        });
                    }
                } catch (const DbError &e) {
                    // The error is noted, not passed on: an exception that leaves the thread's
                    // function would end the whole process.
                    const QMutexLocker locked(&failuresLock);
                    failures.append(e.message());
                }
            }));
            threads.back()->start();
        }
        // Has to come before `failures` is read without the lock. A thread still stuck after a
        // minute fails the test.
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        // Compared with an empty list and not just counted, so a failure prints the messages.
        QCOMPARE(failures, QStringList());
        auto db = openFile();
        // 25 units of 4 rows give 100 different texts per thread, and `v` holds the thread's
        // number, so a lost unit shows up in the group of its thread.
        QCOMPARE(db->query(QStringLiteral("SELECT v, COUNT(DISTINCT u) AS n FROM t GROUP BY v ORDER BY v")),
            (Rows { { { QStringLiteral("v"), qint64(0) }, { QStringLiteral("n"), qint64(kUnits * kRows) } },
                { { QStringLiteral("v"), qint64(1) }, { QStringLiteral("n"), qint64(kUnits * kRows) } } }));
    }
};

ZORVO_TEST(TstSqliteStatements)
#include "tst_sqlite_statements.moc"
