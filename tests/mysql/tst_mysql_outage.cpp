/*
 * Starts a private MariaDB server through a shell script and stops it at chosen moments, to see
 * how MySQLHelper reports the outage and recovers. The server is set up once for the class, while
 * init makes sure it is running and gives each case a database of its own. The cases stop it
 * inside a unit of work or between two calls, check the error, start it again and count what was
 * stored. They share the helper's global pool, so they must run one after another.
 */
#include "engines.h"
#include "mysql_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs scripts/mariadb.sh with a command on the private server's folder.
bool runScript(const QString &command, const QString &folder, QString *output = nullptr)
{
    // The script is found through ZORVO_SOURCE_DIR; if that is not set, the path is taken from the
    // working directory.
    const QString script
        = QDir(qEnvironmentVariable("ZORVO_SOURCE_DIR")).filePath(QStringLiteral("scripts/mariadb.sh"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), { script, command, folder });
    // Waits up to two minutes. On a timeout the process is killed and waited for, so that it is
    // not destroyed while still running; output is then left as it was.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // Both are needed: the exit code means nothing if the process crashed.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The address that mariadb.sh wrote into the folder's env file.
MysqlConnectionSettings readEnv(const QString &folder)
{
    // If the file cannot be opened the defaults are returned, so the caller has to check the
    // result; initTestCase does so through the port.
    MysqlConnectionSettings s;
    QFile f(QDir(folder).filePath(QStringLiteral("env")));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // A line such as export ZORVO_TEST_MYSQL_PORT=3310 becomes a name and the value 3310. The
        // split is at the first equals sign, so a password may contain others; lines without one
        // are skipped.
        const QString text = QString::fromUtf8(line).remove(QStringLiteral("export "));
        const int eq = text.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = text.left(eq);
        const QString value = text.mid(eq + 1);
        if (key == QLatin1String("ZORVO_TEST_MYSQL_HOST"))
            s.host = value;
        else if (key == QLatin1String("ZORVO_TEST_MYSQL_PORT"))
            s.port = value.toInt();
        else if (key == QLatin1String("ZORVO_TEST_MYSQL_USER"))
            s.user = value;
        else if (key == QLatin1String("ZORVO_TEST_MYSQL_PASSWORD"))
            s.password = value;
    }
    // Keeps connection attempts short while the server is down.
    s.connectTimeoutSeconds = 5;
    return s;
}

// The query must name its figure n, since the value is looked up by that name. A plain COUNT
// yields a row even on an empty table, which first() relies on.
qint64 count(const QString &sql)
{
    return MySQLHelper::query(sql).first().value(QStringLiteral("n")).toLongLong();
}

} // namespace

// A private server of its own that the cases stop and start again, as a shop's
// server that goes down while the till works.
class TstMySQLOutage : public zt::TestCase {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_serverDir;
    MysqlConnectionSettings m_server;
    // Set only after a successful start, so a skipped or failed setup does not try to stop a
    // server that never ran.
    bool m_started = false;

    bool startServer()
    {
        QString out;
        const bool ok = runScript(QStringLiteral("start"), m_serverDir, &out);
        if (!ok)
            qWarning().noquote() << out;
        return ok;
    }
    bool stopServer() { return runScript(QStringLiteral("stop"), m_serverDir); }

private slots:
    void initTestCase()
    {
        // The shared test server shows that MariaDB is installed here.
        if (!zt::testMysqlSettings()) {
            // A missing server is a failure where MySQL tests are required, and a skip elsewhere.
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set; ZORVO_SKIP_MYSQL=1 skips)");
            QSKIP("MariaDB test server not running");
        }
        m_folder = std::make_unique<QTemporaryDir>();
        m_serverDir = QDir(m_folder->path()).filePath(QStringLiteral("server"));
        QVERIFY(startServer());
        m_started = true;
        // Can only be read after the start, because the script writes the env file then.
        m_server = readEnv(m_serverDir);
        QVERIFY(m_server.port > 0);
    }

    void cleanupTestCase()
    {
        // The pool is closed first, so its connections end while the server is still there.
        MySQLHelper::closePool();
        if (m_started)
            stopServer();
    }

    void init()
    {
        // The start below is needed after a case that failed with the server stopped. It also runs
        // when the server is already up, so the script's start must succeed then too.
        zt::TestCase::init();
        // Every case starts with the server running.
        QVERIFY(startServer());
        MysqlConnectionSettings s = m_server;
        // A fresh database name for each case, so the counts of 0 and 1 are not upset by rows from
        // an earlier one.
        s.database = zt::mysql::uniqueName(QStringLiteral("zt_outage"));
        zt::mysql::useSettings(s);
        // Called for its effect: the pool is set up before a case stops the server.
        MySQLHelper::pool();
    }

    void serverStopsDuringUnitOfWork()
    {
        std::optional<DbError> error;
        try {
            MySQLHelper::transactional([&](Database &db) {
                const qint64 sale
                    = db.exec(QStringLiteral("INSERT INTO penjualan (no_faktur, total) VALUES (:f, 25000)"),
                            QVariantMap { { QStringLiteral("f"), QStringLiteral("INV-PUTUS") } })
                          .lastInsertId.toLongLong();
                // The first insert has gone through but is not committed, so the outage falls in
                // the middle of the sale and the next insert is the one that meets it.
                QVERIFY(stopServer());
                db.exec(QStringLiteral("INSERT INTO penjualan_pembayaran (id_penjualan, jenis_kas, nominal) "
                                       "VALUES (:id, 'Kas', 25000)"),
                    QVariantMap { { QStringLiteral("id"), sale } });
            });
        } catch (const DbError &e) {
            error = e;
        }
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(QStringLiteral("Koneksi ke server MySQL terputus")),
            qPrintable(error->message()));
        // The failed unit of work must be closed on the client too, or the calls below would count
        // as part of it.
        QCOMPARE(MySQLHelper::pool().transactionDepth(), 0);

        // While the server is down each call fails the same clear way.
        std::optional<DbError> down;
        try {
            MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan"));
        } catch (const DbError &e) {
            down = e;
        }
        QVERIFY(down);
        QVERIFY2(down->message().startsWith(QStringLiteral("Koneksi ke server MySQL terputus")),
            qPrintable(down->message()));
        QVERIFY2(down->message().contains(QStringLiteral("Gagal menyambung kembali")), qPrintable(down->message()));
        // What the till reads to say the sale was not stored.
        QVERIFY(isServerOutage(*error));
        QVERIFY(isServerOutage(*down));
        // The counterexample: an ordinary constraint error must not be taken for an outage.
        QVERIFY(!isServerOutage(DbError(QStringLiteral("UNIQUE constraint failed: penjualan.no_faktur"))));

        // Back up: the same handle connects again, and nothing of the sale is there.
        QVERIFY(startServer());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_pembayaran")), 0);
        // A whole unit of work must succeed again, not just a single read; its one row is all the
        // table holds.
        MySQLHelper::transactional([](Database &db) {
            db.exec(QStringLiteral("INSERT INTO penjualan (no_faktur, total) VALUES ('INV-LAGI', 25000)"));
        });
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan")), 1);
    }

    void serverStopsBetweenCalls_data()
    {
        // Both forms insert the same name, so one count serves for either.
        QTest::addColumn<bool>("withParameters");
        QTest::newRow("plain statement") << false;
        QTest::newRow("statement with parameters") << true;
    }
    void serverStopsBetweenCalls()
    {
        QFETCH(bool, withParameters);
        const QVariantMap params { { QStringLiteral("nama"), QStringLiteral("Teh") } };
        const QString insert = withParameters ? QStringLiteral("INSERT INTO kategori_produk (nama) VALUES (:nama)")
                                              : QStringLiteral("INSERT INTO kategori_produk (nama) VALUES ('Teh')");
        // No transaction is open here: the connection made in init simply goes dead before its
        // next use.
        QVERIFY(stopServer());
        bool failed = false;
        try {
            MySQLHelper::execute(insert, withParameters ? params : QVariantMap());
        } catch (const DbError &e) {
            // Another error also ends with failed false, so its text is printed to show what came
            // instead.
            failed = e.message().startsWith(QStringLiteral("Koneksi ke server MySQL terputus"));
            if (!failed)
                qWarning().noquote() << e.message();
        }
        QVERIFY(failed);
        QVERIFY(startServer());
        // Outside a unit of work the statement goes through once the server is back.
        MySQLHelper::execute(insert, withParameters ? params : QVariantMap());
        // Exactly one row: the failed attempt stored nothing, and the repeat was stored once.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM kategori_produk WHERE nama = 'Teh'")), 1);
    }
};

ZORVO_TEST(TstMySQLOutage)
#include "tst_mysql_outage.moc"
