#include "engines.h"
#include "mysql_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_helper.h"

#include <QRegularExpression>
#include <QTest>

// The server's start-up brings an older database up to date; a step the
// server refuses stops it with the reason, rather than leaving a database
// that later fails on a missing column.
class TstMySQLStartupErrors : public zt::TestCase {
    Q_OBJECT

private:
    MysqlConnectionSettings m_server;
    QString m_database;

private slots:
    void init()
    {
        zt::TestCase::init();
        if (auto s = zt::testMysqlSettings())
            m_server = *s;
    }

    void cleanup()
    {
        MySQLHelper::closePool();
        if (!m_database.isEmpty())
            zt::mysql::dropDatabase(m_server, m_database);
        m_database.clear();
        zt::TestCase::cleanup();
    }

    // The default rows are what products and sales point at: a group the
    // server refuses stops the start with its reason instead of a log line.
    void refusedSeedStopsTheStartUp_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        QTest::newRow("cash types") << QStringLiteral("jenis_kas") << QStringLiteral("jenis_kas");
        QTest::newRow("chart of accounts") << QStringLiteral("coa") << QStringLiteral("coa");
    }
    void refusedSeedStopsTheStartUp()
    {
        QFETCH(QString, table);
        QFETCH(QString, what);
        ZT_REQUIRE_MYSQL();
        m_database = zt::mysql::uniqueName(QStringLiteral("zt_seed"));
        zt::mysql::connect(m_server)->exec(QStringLiteral("CREATE DATABASE ") + m_database);
        {
            auto old = zt::mysql::connect(m_server, m_database);
            createServerSchema(*old);
            old->exec(QStringLiteral("CREATE TRIGGER zt_refuse BEFORE INSERT ON ") + table
                + QStringLiteral(" FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ditolak uji'"));
        }
        MysqlConnectionSettings s = m_server;
        s.database = m_database;
        zt::mysql::useSettings(s);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^❌ \\[MySQL\\] Data awal ") + what));
        std::optional<DbError> error;
        try {
            MySQLHelper::pool();
        } catch (const DbError &e) {
            error = e;
        }
        QVERIFY2(error, "a failed seed was reported as a finished start");
        QVERIFY2(error->message().startsWith(
                     QStringLiteral("Data awal ") + what + QStringLiteral(" tidak dapat dibuat di server MySQL: ")),
            qPrintable(error->message()));
        QVERIFY2(error->message().contains(QStringLiteral("ditolak uji")), qPrintable(error->message()));
        QVERIFY(!MySQLHelper::hasPool());

        // Put right, the next start seeds the rows.
        zt::mysql::connect(m_server, m_database)->exec(QStringLiteral("DROP TRIGGER zt_refuse"));
        MySQLHelper::pool();
        auto db = zt::mysql::connect(m_server, m_database);
        QVERIFY(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong() > 0);
    }

    void refusedColumnStopsTheStartUp()
    {
        ZT_REQUIRE_MYSQL();
        m_database = zt::mysql::uniqueName(QStringLiteral("zt_start"));
        zt::mysql::connect(m_server)->exec(QStringLiteral("CREATE DATABASE ") + m_database);
        {
            // Returns kept as a view of an older shape: the server refuses to
            // add the cash-type column to it.
            auto old = zt::mysql::connect(m_server, m_database);
            createServerSchema(*old);
            old->exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
            old->exec(QStringLiteral("DROP TABLE retur"));
            old->exec(QStringLiteral("CREATE VIEW retur AS SELECT 1 AS id"));
            old->exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        }
        MysqlConnectionSettings s = m_server;
        s.database = m_database;
        zt::mysql::useSettings(s);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^❌ Kolom retur.jenis_kas")));
        std::optional<DbError> error;
        try {
            MySQLHelper::pool();
        } catch (const DbError &e) {
            error = e;
        }
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(
                     QStringLiteral("Kolom retur.jenis_kas tidak dapat ditambahkan di server MySQL (1347)")),
            qPrintable(error->message()));
        QVERIFY(!MySQLHelper::hasPool());

        // Put right, the next start goes through.
        {
            auto db = zt::mysql::connect(m_server, m_database);
            db->exec(QStringLiteral("DROP VIEW retur"));
            db->exec(QStringLiteral("DROP TABLE retur_detail"));
        }
        MySQLHelper::pool();
        auto db = zt::mysql::connect(m_server, m_database);
        QCOMPARE(zt::mysql::tablesOf(*db), zt::mysql::expectedServerTables());
        QVERIFY(db->columnsOf(QStringLiteral("retur")).contains(QStringLiteral("jenis_kas")));
    }
};

ZORVO_TEST(TstMySQLStartupErrors)
#include "tst_mysql_startup_errors.moc"
