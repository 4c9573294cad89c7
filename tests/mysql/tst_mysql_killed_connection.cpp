#include "engines.h"
#include "mysql_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <thread>

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

qint64 connectionId(Database &db)
{
    return db.scalar(S("SELECT CONNECTION_ID()")).toLongLong();
}

// Waits until the server reports the connection in this state (any state
// when empty, none at all when `gone`).
bool waitForConnection(Database &admin, qint64 id, const QString &state, bool gone = false)
{
    QString sql = S("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?");
    QVariantList args { id };
    if (!state.isEmpty()) {
        sql += S(" AND STATE = ?");
        args << state;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if ((admin.scalar(sql, args).toLongLong() == 0) == gone)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Ends the connection from a second, admin connection (as a server restart
// or a network drop would), once the server has dropped it.
bool killConnection(const MysqlConnectionSettings &settings, qint64 id, const QString &whenInState = {})
{
    auto admin = MysqlDatabase::open(settings);
    if (!whenInState.isEmpty() && !waitForConnection(*admin, id, whenInState))
        return false;
    admin->exec(S("KILL CONNECTION ") + QString::number(id));
    return waitForConnection(*admin, id, {}, true);
}

enum class Form { Plain, Positional, Named };

qint64 run(Database &db, Form form, const QString &plain, const QString &positional, const QString &named,
    const QVariant &value)
{
    switch (form) {
    case Form::Plain:
        return db.exec(plain).rowsAffected;
    case Form::Positional:
        return db.exec(positional, QVariantList { value }).rowsAffected;
    case Form::Named:
        return db.exec(named, QVariantMap { { S("v"), value } }).rowsAffected;
    }
    return 0;
}

// A table of the test's own: a name may repeat, so a write run twice shows.
void createNotes(Database &db, const char *engine = "InnoDB")
{
    db.exec(S("CREATE TABLE zt_catatan (id INT AUTO_INCREMENT PRIMARY KEY, nama VARCHAR(20) NOT NULL, "
              "tunda INT NOT NULL DEFAULT 0) ENGINE=")
        + S(engine));
}

qint64 countTeh(Database &db)
{
    return db.scalar(S("SELECT COUNT(*) FROM zt_catatan WHERE nama = 'Teh'")).toLongLong();
}

} // namespace

// The server ends the till's connection (KILL CONNECTION) between two
// statements or in the middle of one: reads go on through a new connection,
// a write is never run twice.
class TstMySQLKilledConnection : public zt::TestCase {
    Q_OBJECT

    static void addForms()
    {
        QTest::addColumn<Form>("form");
        QTest::newRow("plain statement") << Form::Plain;
        QTest::newRow("positional parameters") << Form::Positional;
        QTest::newRow("named parameters") << Form::Named;
    }

private slots:
    void readAfterTheKillGoesThrough_data() { addForms(); }
    void readAfterTheKillGoesThrough()
    {
        QFETCH(Form, form);
        ZT_REQUIRE_MYSQL();
        auto db = zt::freshMysqlDatabase();
        const auto &settings = static_cast<MysqlDatabase &>(*db).settings();
        createNotes(*db);
        db->exec(S("INSERT INTO zt_catatan (nama) VALUES ('Teh')"));
        auto read = [&] {
            switch (form) {
            case Form::Plain:
                return countTeh(*db);
            case Form::Positional:
                return db->scalar(S("SELECT COUNT(*) FROM zt_catatan WHERE nama = ?"), { S("Teh") }).toLongLong();
            case Form::Named:
                return db
                    ->query(
                        S("SELECT COUNT(*) AS n FROM zt_catatan WHERE nama = :v"), QVariantMap { { S("v"), S("Teh") } })
                    .first()
                    .value(S("n"))
                    .toLongLong();
            }
            return qint64(-1);
        };
        QCOMPARE(read(), 1); // a statement prepared on the old connection
        const qint64 before = connectionId(*db);
        QVERIFY(killConnection(settings, before));
        QCOMPARE(read(), 1);
        QVERIFY(connectionId(*db) != before);
    }

    void writeAfterTheKillIsNotRunAgain_data() { addForms(); }
    void writeAfterTheKillIsNotRunAgain()
    {
        QFETCH(Form, form);
        ZT_REQUIRE_MYSQL();
        auto db = zt::freshMysqlDatabase();
        const auto &settings = static_cast<MysqlDatabase &>(*db).settings();
        createNotes(*db);
        auto insert = [&] {
            return run(*db, form, S("INSERT INTO zt_catatan (nama) VALUES ('Teh')"),
                S("INSERT INTO zt_catatan (nama) VALUES (?)"), S("INSERT INTO zt_catatan (nama) VALUES (:v)"),
                S("Teh"));
        };
        insert();
        QVERIFY(killConnection(settings, connectionId(*db)));
        std::optional<DbError> error;
        try {
            insert();
        } catch (const DbError &e) {
            error = e;
        }
        // The till cannot know whether the server stored it: it says so
        // rather than sending it again.
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(S("Koneksi ke server MySQL terputus")), qPrintable(error->message()));
        QVERIFY2(error->message().contains(S("periksa apakah data sudah tersimpan")), qPrintable(error->message()));
        const qint64 afterFailure = countTeh(*db);
        QVERIFY(afterFailure == 1 || afterFailure == 2);
        // The connection is back for the next statement.
        QCOMPARE(insert(), 1);
        QCOMPARE(countTeh(*db), afterFailure + 1);
    }

    // The write reaches the server, which stores part of it before the
    // connection is killed: sent again it would be stored twice.
    void writeKilledWhileRunningIsStoredOnce_data() { addForms(); }
    void writeKilledWhileRunningIsStoredOnce()
    {
        QFETCH(Form, form);
        ZT_REQUIRE_MYSQL();
        auto db = zt::freshMysqlDatabase();
        const MysqlConnectionSettings settings = static_cast<MysqlDatabase &>(*db).settings();
        // Without transactions, as the rows a statement stored before it
        // failed stay stored.
        createNotes(*db, "MyISAM");
        const qint64 id = connectionId(*db);
        bool killed = false;
        std::thread killer([&] { killed = killConnection(settings, id, S("User sleep")); });
        std::optional<DbError> error;
        try {
            run(*db, form, S("INSERT INTO zt_catatan (nama, tunda) VALUES ('Teh', 0), ('Kopi', SLEEP(10))"),
                S("INSERT INTO zt_catatan (nama, tunda) VALUES (?, 0), ('Kopi', SLEEP(10))"),
                S("INSERT INTO zt_catatan (nama, tunda) VALUES (:v, 0), ('Kopi', SLEEP(10))"), S("Teh"));
        } catch (const DbError &e) {
            error = e;
        }
        killer.join();
        QVERIFY(killed);
        QCOMPARE(db->scalar(S("SELECT COUNT(*) FROM zt_catatan WHERE nama = 'Teh'")).toLongLong(), 1);
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(S("Koneksi ke server MySQL terputus")), qPrintable(error->message()));
    }

    void killInsideUnitOfWork_data() { addForms(); }
    void killInsideUnitOfWork()
    {
        QFETCH(Form, form);
        ZT_REQUIRE_MYSQL();
        auto db = zt::freshMysqlDatabase();
        const auto &settings = static_cast<MysqlDatabase &>(*db).settings();
        createNotes(*db);
        std::optional<DbError> error;
        try {
            db->transaction([&] {
                db->exec(S("INSERT INTO zt_catatan (nama) VALUES ('Teh')"));
                if (!killConnection(settings, connectionId(*db)))
                    throw std::runtime_error("kill failed");
                run(*db, form, S("INSERT INTO zt_catatan (nama) VALUES ('Kopi')"),
                    S("INSERT INTO zt_catatan (nama) VALUES (?)"), S("INSERT INTO zt_catatan (nama) VALUES (:v)"),
                    S("Kopi"));
            });
        } catch (const DbError &e) {
            error = e;
        }
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(S("Koneksi ke server MySQL terputus")), qPrintable(error->message()));
        QCOMPARE(db->transactionDepth(), 0);
        // The unit of work is gone whole; the next write goes straight through.
        QCOMPARE(run(*db, form, S("INSERT INTO zt_catatan (nama) VALUES ('Teh')"),
                     S("INSERT INTO zt_catatan (nama) VALUES (?)"), S("INSERT INTO zt_catatan (nama) VALUES (:v)"),
                     S("Teh")),
            1);
        QCOMPARE(countTeh(*db), 1);
        QCOMPARE(db->scalar(S("SELECT COUNT(*) FROM zt_catatan WHERE nama = 'Kopi'")).toLongLong(), 0);
    }
};

ZORVO_TEST(TstMySQLKilledConnection)
#include "tst_mysql_killed_connection.moc"
