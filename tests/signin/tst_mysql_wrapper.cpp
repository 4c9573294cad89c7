/*
 * Runs the program against a real MariaDB server and checks what sign-in does when that server
 * rejects the password, and when it cannot be reached. init() gives each test a database name of
 * its own in m_server, and cleanup() drops that database again. The tests save connection settings
 * and the engine choice before they build MyApp, then follow the wrapper from its error view to
 * the set-up, or from the sign-in page to the shell. Without a test server they skip, or fail
 * where one is required.
 */
#include "commit_proxy.h"
#include "engines.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "screens/auth/login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/settings/db_settings_page.h"
#include "screenshot_ui.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QRandomGenerator>

using namespace zt_signin;

class TstMysqlWrapper : public zt::TestCase {
    Q_OBJECT

private:
    // Empty when there is no test server, so each test checks it before use.
    std::optional<MysqlConnectionSettings> m_server;

private slots:
    void init()
    {
        zt::TestCase::init();
        m_server = zt::testMysqlSettings();
        // The process id and 24 random bits keep parallel runs and successive tests apart: process
        // 4242 with the random value 0x12345678 keeps 0x345678 and gives zt_signin_4242_3430008.
        if (m_server)
            m_server->database = QStringLiteral("zt_signin_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate() & 0xffffff);
    }

    void cleanup()
    {
        // The pool goes before the drop, so none of its connections still uses the database.
        MySQLHelper::closePool();
        if (m_server) {
            try {
                // Connects with m_server and not with the saved settings, which may hold the wrong
                // password or lead through the proxy. IF EXISTS covers tests that ended before the
                // database was made.
                MysqlDatabase::openServer(*m_server)->exec(
                    QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(m_server->database));
            } catch (const DbError &e) {
                qWarning() << "drop failed:" << e.message();
            }
        }
        zt::TestCase::cleanup();
    }

    void wrongPasswordShowsErrorAndRetriesAfterSettings()
    {
        if (!m_server) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        // Only the password differs from m_server, and the suffix makes it wrong even if the real
        // one is empty. A later success therefore shows that the settings were read again.
        MysqlConnectionSettings wrong = *m_server;
        wrong.password = m_server->password + QStringLiteral("-salah");
        MySQLHelper::saveSettings(wrong);
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("mysql"));

        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        AuthWrapper *wrapper = nullptr;
        // The wrapper is not there at once, so each try fetches it anew, and && keeps isLoading()
        // off a null pointer.
        QTRY_VERIFY((wrapper = wrapperOf(app)) && !wrapper->isLoading());
        QCOMPARE(wrapper->view(), AuthWrapper::View::Error);
        // 1045 is the server's access-denied code: the server was reached and refused the login,
        // unlike in anUnreachableServerIsNoWrongPin().
        QVERIFY(wrapper->databaseError().contains(QLatin1String("1045")));
        auto *title = wrapper->findChild<QLabel *>(QStringLiteral("authDbErrorTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Koneksi Database Gagal"));
        QCOMPARE(wrapper->findChild<QLabel *>(QStringLiteral("authDbErrorText"))->text(), wrapper->databaseError());
        QPushButton *open = zt::ui::find<QPushButton>(wrapper, "openDbSettingsButton");
        QVERIFY(open && open->isVisible());
        QCOMPARE(open->text(), QStringLiteral("Buka Pengaturan Database"));
        // Nobody is signed in from a repository of another engine.
        QVERIFY(!AuthService::currentUser());
        zt::saveScreenshot(&app, QStringLiteral("signin_mysql_error"));

        QTest::mouseClick(open, Qt::LeftButton);
        auto *settings = qobject_cast<DbSettingsPage *>(app.currentScreen());
        QVERIFY(settings);
        QVERIFY(settings->isUnlocked());
        MySQLHelper::saveSettings(*m_server);
        // The good settings have to be saved before this click, since leaving the page starts the
        // pass that reads them.
        zt::ui::click(settings, "dbSettingsBack");

        // The pass runs again and reaches the new, empty server database.
        QTRY_VERIFY(!wrapper->isLoading() && wrapper->view() != AuthWrapper::View::Error);
        QCOMPARE(wrapper->view(), AuthWrapper::View::Setup);
        QCOMPARE(AuthService::authRepo().className(), QStringLiteral("MysqlAuthRepository"));

        // The first administrator is made on the server.
        auto *page = qobject_cast<PinSetupPage *>(wrapper->body());
        QVERIFY(page);
        zt::ui::type(page, "fullNameField", QStringLiteral("Sari Server"));
        zt::ui::type(page, "usernameField", QStringLiteral("sari"));
        zt::ui::type(page, "pinField", QStringLiteral("4321"));
        zt::ui::type(page, "pinConfirmField", QStringLiteral("4321"));
        zt::ui::type(page, "masterPinField", QStringLiteral("112233"));
        page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        zt::ui::click<QPushButton>(page, "createAdminButton");
        zt::ui::click<QPushButton>(page->findChild<SecurityWarningDialog *>(), "securityWarningConfirm");
        QTRY_VERIFY(isShell(app.currentScreen()));
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("sari"));
        QCOMPARE(
            MySQLHelper::pool()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = ?"), { QStringLiteral("sari") })
                .toLongLong(),
            1);
        // Not in the local file.
        QCOMPARE(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong(), 0);
    }

    // The shop's server drops off the network while the sign-in page is
    // up: the right PIN is no "Username atau PIN salah" (which sends the
    // cashier to "Lupa PIN?"), it says the server could not be reached.
    void anUnreachableServerIsNoWrongPin()
    {
        if (!m_server) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        // Stands between the program and the server, so the connection can be broken while the
        // server itself keeps running. Declared before the app, it is destroyed after it.
        zt::CommitProxy proxy(*m_server);
        MysqlConnectionSettings viaProxy = proxy.settings();
        // The same database name as in m_server, so cleanup() drops what is written through the
        // proxy.
        viaProxy.database = m_server->database;
        MySQLHelper::saveSettings(viaProxy);
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("mysql"));
        // No MyApp runs yet, so the pool is opened by hand for the two inserts and closed after
        // them; the program then has to connect by itself.
        MySQLHelper::initPool();
        // Two accounts: one alone would be signed in without the page.
        MysqlAuthRepository(mysqlDatabaseSource())
            .insertUser({ { QStringLiteral("username"), QStringLiteral("pemilik") },
                { QStringLiteral("full_name"), QStringLiteral("Pemilik") },
                { QStringLiteral("role"), QStringLiteral("owner") }, { QStringLiteral("pin"), QStringLiteral("1111") },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        MysqlAuthRepository(mysqlDatabaseSource())
            .insertUser({ { QStringLiteral("username"), QStringLiteral("kasir") },
                { QStringLiteral("full_name"), QStringLiteral("Kasir Depan") },
                { QStringLiteral("role"), QStringLiteral("zorvo") }, { QStringLiteral("pin"), QStringLiteral("2222") },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        MySQLHelper::closePool();

        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        AuthWrapper *wrapper = nullptr;
        QTRY_VERIFY((wrapper = wrapperOf(app)) && !wrapper->isLoading());
        auto *page = qobject_cast<LoginPage *>(shownScreen(app));
        QVERIFY(page);
        // Refusing comes before cutting: the other way round, a reconnect could slip in between
        // the two calls.
        proxy.setRefusing(true);
        proxy.cutAll();
        zt::ui::type(page, "usernameField", QStringLiteral("kasir"));
        zt::ui::type(page, "pinField", QStringLiteral("2222"));
        zt::ui::click<QPushButton>(page, "loginButton");
        // Read without waiting: the attempt has to be over, error included, when the click
        // returns.
        QCOMPARE(page->errorText(), QStringLiteral("Terjadi kesalahan: ") + AuthService::kServerUnreachableText);
        QVERIFY(zt::ui::need<QPushButton>(page, "fixDbButton")->isVisible());
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!page->isBusy());

        // The server back, the same PIN signs in.
        proxy.setRefusing(false);
        // Nothing is typed again: the failed attempt must have left both fields filled and the
        // button usable.
        zt::ui::click<QPushButton>(page, "loginButton");
        QTRY_VERIFY(isShell(app.currentScreen()));
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("kasir"));
    }
};

ZORVO_TEST(TstMysqlWrapper)
#include "tst_mysql_wrapper.moc"
