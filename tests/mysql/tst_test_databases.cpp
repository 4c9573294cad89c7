#include "engines.h"
#include "mysql_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

namespace {

bool serverHasDatabase(const QString &name)
{
    return zt::mysql::connect(*zt::testMysqlSettings())
               ->scalar(
                   QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), { name })
               .toLongLong()
        == 1;
}

} // namespace

// The test support itself: what every server suite relies on.
class TstTestDatabases : public zt::TestCase {
    Q_OBJECT

private slots:
    // A run must leave no databases behind on the server.
    void serverDatabaseGoesWithItsHandle()
    {
        ZT_REQUIRE_MYSQL();
        QString name;
        {
            zt::EngineHandle db = zt::openEngine(QStringLiteral("mysql"));
            QVERIFY(db);
            name = db->connection().databaseName();
            QVERIFY(name.startsWith(QLatin1String("zt_")));
            QVERIFY(db->tableExists(QStringLiteral("produk")));
            QVERIFY(serverHasDatabase(name));
        }
        QVERIFY2(!serverHasDatabase(name), qPrintable(name));

        // Moved on, it goes with its last owner.
        zt::EngineHandle moved;
        {
            zt::EngineHandle db = zt::openEngine(QStringLiteral("mysql"));
            name = db->connection().databaseName();
            moved = std::move(db);
        }
        QVERIFY(serverHasDatabase(name));
        moved.reset();
        QVERIFY(!serverHasDatabase(name));
    }

    void missingServerFailsUnlessSkipAsked_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("required");
        QTest::newRow("not set") << QByteArray() << false << true;
        QTest::newRow("skip asked") << QByteArray("1") << true << false;
        QTest::newRow("zero") << QByteArray("0") << true << true;
        QTest::newRow("empty") << QByteArray() << true << true;
    }
    void missingServerFailsUnlessSkipAsked()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(bool, required);
        const QByteArray old = qgetenv("ZORVO_SKIP_MYSQL");
        const bool hadOld = qEnvironmentVariableIsSet("ZORVO_SKIP_MYSQL");
        if (set)
            qputenv("ZORVO_SKIP_MYSQL", value);
        else
            qunsetenv("ZORVO_SKIP_MYSQL");
        const bool result = zt::mysqlRequired();
        if (hadOld)
            qputenv("ZORVO_SKIP_MYSQL", old);
        else
            qunsetenv("ZORVO_SKIP_MYSQL");
        QCOMPARE(result, required);
    }
};

ZORVO_TEST(TstTestDatabases)
#include "tst_test_databases.moc"
