/*
 * Takes one running MyApp from SQLite to MySQL and back, and checks after each switch that the old
 * object tree is gone and the new one works. QPointers to the registry, navigation, screen and
 * controller turn null when their objects are deleted, which is how the teardown is seen. Sign-ins
 * are the probe for the new registry: each writes a login row, and counting those rows in both
 * databases shows which engine received it. The test needs a MariaDB server and makes up its own
 * database name there, which cleanup() drops.
 */
#include "checkout/penjualan_controller.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "engines.h"
#include "my_app.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "screens/auth/startup_page.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/main_navigation.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

// The engine switch of the database settings: everything below MyApp is
// discarded and built again for the other engine, and the static holders
// follow the live registry.
class TstEngineSwitch : public zt::TestCase {
    Q_OBJECT

private:
    // Name of this run's database on the server; empty until the test has got past the server
    // check, so a skipped run drops nothing.
    QString m_database;

    // Reads the SQLite file directly through DBHelper, whichever engine the app is using, so both
    // counts can be checked after each switch.
    static qint64 localLogins()
    {
        return DBHelper::database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM user_activities WHERE action_type = 'login'"))
            .toLongLong();
    }

    static qint64 serverLogins()
    {
        const Rows rows
            = MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM user_activities WHERE action_type = :kind"),
                { { QStringLiteral("kind"), QStringLiteral("login") } });
        // An empty result gives a default row and so counts as 0.
        return rows.value(0).value(QStringLiteral("n")).toLongLong();
    }

    // The setting is stored before the notifier changes, so code that reacts to the notifier and
    // reads the setting sees the new engine. Settling lets the rebuild finish before the caller
    // looks at its pointers.
    void switchTo(const QString &engine)
    {
        QSettings().setValue(QStringLiteral("desktop_db_engine"), engine);
        MyApp::desktopDbEngineNotifier().setValue(engine);
        zt_shell::ShellSession::settle();
    }

private slots:
    void cleanup()
    {
        // Dropping needs a live pool; a run that ended before connecting has none.
        if (!m_database.isEmpty() && MySQLHelper::hasPool()) {
            try {
                MySQLHelper::execute(
                    QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(m_database));
            } catch (const DbError &e) {
                // Only logged, so that the base class still gets to clean up when the drop fails.
                qWarning().noquote() << e.message();
            }
        }
        m_database.clear();
        zt::TestCase::cleanup();
    }

    void sqliteMysqlSqliteRebuildsEverything()
    {
        const auto server = zt::testMysqlSettings();
        if (!server) {
            // Where the server is required its absence is a failure; elsewhere the test is
            // skipped.
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        zt_shell::ShellSession session(false);
        // The process id and a random number below 16,777,216 (24 bits) keep runs on the same
        // server apart.
        m_database = QStringLiteral("zt_shell_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->generate() & 0xffffff);
        MysqlConnectionSettings settings = *server;
        settings.database = m_database;
        // Installed before the settings are saved, so that a password stored by the save stays in
        // memory.
        SecretStore::install(std::make_unique<MemorySecretStore>());
        MySQLHelper::saveSettings(settings);
        // Drops a pool that may still be connected with earlier settings, so the next connection
        // uses the new database.
        MySQLHelper::closePool();

        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        QPointer<AppRegistry> first = app.registry();
        QVERIFY(first);
        QCOMPARE(first->key(), QStringLiteral("provider_sqlite"));
        QVERIFY(zt_shell::holdersPointInto(*first, false));
        QVERIFY(dynamic_cast<SqliteAuthRepository *>(&AuthService::authRepo()));
        zt_shell::ShellSession::preparePermissions();
        QVERIFY(zt_shell::ShellSession::signIn(
            QStringLiteral("pemilik"), QStringLiteral("owner"), QStringLiteral("Pak Pemilik")));
        // The starting point for the later counts: one login in SQLite, by "pemilik".
        QCOMPARE(localLogins(), 1);

        QVERIFY(app.pushReplacementNamed(QStringLiteral("/main")));
        QPointer<MainNavigation> nav = qobject_cast<MainNavigation *>(app.currentScreen());
        QVERIFY(nav);
        // Opens "Semua Menu", so that a screen inside the shell is alive when the engine changes.
        nav->shell()->select(9);
        QPointer<QWidget> menu = nav->shell()->contentScreen();
        QPointer<PenjualanController> firstController = &first->get<PenjualanController>();

        switchTo(QStringLiteral("mysql"));
        // The registry, the navigation, the open screen and the controller must all be deleted;
        // one left alive could still use the repositories of the old engine.
        QVERIFY(!first);
        QVERIFY(!nav);
        QVERIFY(!menu);
        QVERIFY(!firstController);
        QPointer<AppRegistry> second = app.registry();
        QVERIFY(second);
        QCOMPARE(second->key(), QStringLiteral("provider_mysql"));
        QVERIFY(zt_shell::holdersPointInto(*second, false));
        QVERIFY(dynamic_cast<MysqlAuthRepository *>(&AuthService::authRepo()));
        // Start-up chain again; the signed-in user survives the switch.
        QCOMPARE(app.depth(), 1);
        QVERIFY(qobject_cast<StartupPage *>(app.currentScreen()));
        QVERIFY(AuthService::currentUser());
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("pemilik"));

        // A sign-in on the server is logged on the server, through the new
        // registry's audit repository.
        QVERIFY(zt_shell::ShellSession::signIn(
            QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("Kasir Satu")));
        // The server has its first login while the local count stays at 1, so nothing was written
        // to both.
        QCOMPARE(serverLogins(), 1);
        QCOMPARE(localLogins(), 1);
        QVERIFY(app.pushReplacementNamed(QStringLiteral("/main")));
        nav = qobject_cast<MainNavigation *>(app.currentScreen());
        QVERIFY(nav);
        QPointer<PenjualanController> secondController = &second->get<PenjualanController>();

        switchTo(QStringLiteral("sqlite"));
        QVERIFY(!second && !nav && !secondController);
        QPointer<AppRegistry> third = app.registry();
        QVERIFY(third);
        QCOMPARE(third->key(), QStringLiteral("provider_sqlite"));
        QVERIFY(zt_shell::holdersPointInto(*third, false));
        QVERIFY(dynamic_cast<SqliteAuthRepository *>(&AuthService::authRepo()));
        QVERIFY(&third->get<PenjualanController>() != nullptr);
        QVERIFY(qobject_cast<StartupPage *>(app.currentScreen()));

        QVERIFY(zt_shell::ShellSession::signIn(
            QStringLiteral("kasir2"), QStringLiteral("zorvo"), QStringLiteral("Kasir Dua")));
        // "pemilik" and "kasir2" make 2, so the local rows outlived the time on MySQL, and the
        // sign-in after the switch back added nothing to the server's count of 1.
        QCOMPARE(localLogins(), 2);
        QCOMPARE(serverLogins(), 1);
    }
};

ZORVO_TEST(TstEngineSwitch)
#include "tst_engine_switch.moc"
