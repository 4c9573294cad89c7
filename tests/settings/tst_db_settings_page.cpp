/*
 * Drives DbSettingsPage through its widgets, found by object name, and checks what the user sees
 * together with what reaches QSettings, the secret store and the connection pool. Most cases show
 * the page in a Session, choose the MySQL tile, fill the form and press either the test or the
 * save button. The two buttons differ on a failed connection: testing keeps the typed settings,
 * saving stores nothing. The last case runs a whole MyApp, switches it to a real server and back,
 * and leaves a database behind that cleanup() drops. Cases that need the server are skipped
 * without it, or fail where it is required.
 */
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "engines.h"
#include "my_app.h"
#include "screens/settings/db_settings_page.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

using zt_settings::Session;

namespace {

// Returns a local port on which nothing listens. Listening on port 0 lets the system pick a free
// one; the number is read while the socket is still open, and the socket closes when probe goes
// out of scope on return. A connection to that port is then refused at once instead of waiting for
// a timeout.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Types all five server fields through the interface. The callers choose the MySQL tile first, so
// that the form is showing. Nothing is trimmed or checked here, which lets a case pass stray
// spaces on to the page.
void fillServer(
    QWidget *page, const QString &host, int port, const QString &user, const QString &password, const QString &database)
{
    zt::ui::type(page, "mysqlHost", host);
    zt::ui::type(page, "mysqlPort", QString::number(port));
    zt::ui::type(page, "mysqlUser", user);
    zt::ui::type(page, "mysqlPassword", password);
    zt::ui::type(page, "mysqlDatabase", database);
}

// Returns the status text only if the user could see it; a hidden label gives an empty string, so
// text left in it cannot satisfy a check.
QString status(QWidget *page)
{
    auto *l = zt::ui::need<QLabel>(page, "dbStatus");
    return l->isVisible() ? l->text() : QString();
}

} // namespace

class TstDbSettingsPage : public zt::TestCase {
    Q_OBJECT

private:
    // Name of the database that switchToServerAndBack creates on the server. It is empty in every
    // other case, and cleanup() then leaves the server alone.
    QString m_database;

private slots:
    // Qt Test calls this after every test function, also after a failed or skipped one, so the
    // server database goes away even if the switch stops half way.
    void cleanup()
    {
        if (!m_database.isEmpty()) {
            try {
                // The case may end on the local engine with no pool open, so one is opened again
                // just to reach the server for the drop.
                if (!MySQLHelper::hasPool())
                    MySQLHelper::initPool();
                // An identifier cannot be bound as a parameter, so the name is quoted and joined
                // into the statement. IF EXISTS covers a run that stopped before the database was
                // created.
                MySQLHelper::execute(
                    QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(m_database));
            } catch (const std::exception &e) {
                // A failed drop is only logged, so it does not hide the result of the test itself.
                qWarning() << e.what();
            }
            // Stands outside the try block so that the pool is closed whether or not the drop
            // worked.
            MySQLHelper::closePool();
        }
        // Forgets the name so that the cleanup of the next case does not try to drop it again.
        m_database.clear();
        zt::TestCase::cleanup();
    }

    void firstUseShowsTheDefaults()
    {
        Session s;
        auto *page = s.show(new DbSettingsPage);
        QVERIFY(page->isUnlocked());
        QCOMPARE(page->selectedEngine(), QStringLiteral("sqlite"));
        QVERIFY(zt::ui::need(page, "applySqlite")->isVisible());
        // Only the file name is compared, because the folder depends on the machine and the test
        // environment.
        QVERIFY(zt::ui::need<QLabel>(page, "sqlitePath")->text().endsWith(QStringLiteral("zorvo.db")));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_db_sqlite"));
        // The server fields are read after this tile is chosen; nothing has been stored yet, so
        // they show the defaults.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "mysqlHost")->text(), QStringLiteral("localhost"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "mysqlPort")->text(), QStringLiteral("3306"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "mysqlUser")->text(), QStringLiteral("root"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "mysqlPassword")->text(), QString());
        QCOMPARE(zt::ui::need<QLineEdit>(page, "mysqlDatabase")->text(), QStringLiteral("zorvo_offline"));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_db_mysql"));
        // Choosing the tile stores nothing.
        QVERIFY(!QSettings().contains(QStringLiteral("desktop_db_engine")));
    }

    void formIsRefusedFieldByField_data()
    {
        // The field column holds the object name of the input. The test adds "Error" to it to find
        // the matching message label, so mysqlHost leads to mysqlHostError.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Two spaces must count as empty, so the host is judged after trimming.
        QTest::newRow("empty host") << QStringLiteral("mysqlHost") << QStringLiteral("  ")
                                    << QStringLiteral("Host tidak boleh kosong");
        // The third character is the letter o, not a zero, so the text looks like a port but is no
        // number.
        QTest::newRow("port with a letter")
            << QStringLiteral("mysqlPort") << QStringLiteral("33o6") << QStringLiteral("Port harus angka");
        QTest::newRow("empty user") << QStringLiteral("mysqlUser") << QString()
                                    << QStringLiteral("Username tidak boleh kosong");
        QTest::newRow("empty database") << QStringLiteral("mysqlDatabase") << QString()
                                        << QStringLiteral("Database tidak boleh kosong");
    }

    void formIsRefusedFieldByField()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Session s;
        auto *page = s.show(new DbSettingsPage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        // Replaces the whole default text of this one field; the others keep their valid defaults,
        // so only the field under test can cause the refusal.
        zt::ui::need<QLineEdit>(page, field)->setText(typed);
        // Testing and saving must both apply the same checks before they do anything else.
        for (const char *button : { "testMysql", "saveMysql" }) {
            zt::ui::tap(zt::ui::need<QPushButton>(page, button));
            auto *error = zt::ui::need<QLabel>(page, field + QStringLiteral("Error"));
            QVERIFY(error->isVisible());
            QCOMPARE(error->text(), message);
        }
        // After both buttons neither the server settings nor the engine may be stored, and the
        // running program must still be on sqlite.
        QVERIFY(!QSettings().contains(MySQLHelper::kHostKey));
        QVERIFY(!QSettings().contains(QStringLiteral("desktop_db_engine")));
        QCOMPARE(MyApp::desktopDbEngineNotifier().value(), QStringLiteral("sqlite"));
    }

    // The password goes to the secret store as typed, spaces and all, and
    // never to the preferences; a failed test still keeps the settings.
    void failedTestKeepsSettingsPasswordInTheSecretStore()
    {
        Session s;
        auto *page = s.show(new DbSettingsPage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        fillServer(page, QStringLiteral(" 127.0.0.1 "), closedPort(), QStringLiteral("kasir"),
            QStringLiteral("  rahasia "), QStringLiteral("toko"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "testMysql"));
        QVERIFY2(status(page).startsWith(QStringLiteral("Koneksi Gagal: ")), qPrintable(status(page)));
        QCOMPARE(SecretStore::instance().read(MySQLHelper::kPasswordKey),
            std::optional<QString>(QStringLiteral("  rahasia ")));
        QSettings st;
        QCOMPARE(st.value(MySQLHelper::kHostKey).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(st.value(MySQLHelper::kUserKey).toString(), QStringLiteral("kasir"));
        // Searches every stored value for the bare word without its spaces, so a trimmed copy of
        // the password under an unexpected key is found too.
        for (const QString &key : st.allKeys())
            QVERIFY2(!st.value(key).toString().contains(QStringLiteral("rahasia")), qPrintable(key));
        // Testing a connection stores the server settings but does not choose the engine.
        QVERIFY(!st.contains(QStringLiteral("desktop_db_engine")));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_db_failed_test"));
    }

    void wrongServerPasswordIsReported()
    {
        const auto server = zt::testMysqlSettings();
        // Without a server the case is skipped, unless the environment demands one, in which case
        // it fails. Both macros return from the function, so server can be dereferenced below.
        if (!server) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing");
            QSKIP("MariaDB test server not running");
        }
        Session s;
        auto *page = s.show(new DbSettingsPage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        // Adding a character to the real password makes it wrong whatever it is, while host, port
        // and user stay right. Only the login can then fail.
        fillServer(page, server->host, server->port, server->user, server->password + QStringLiteral("x"),
            QStringLiteral("zt_wrong_pw"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "testMysql"));
        QVERIFY2(status(page).startsWith(QStringLiteral("Koneksi Gagal: ")), qPrintable(status(page)));
        QVERIFY(!MySQLHelper::hasPool());
    }

    // "Simpan & Terapkan" tries the connection first: a failing one is told
    // in Indonesian and nothing is stored or applied.
    void failingServerIsNotApplied_data()
    {
        // The reasons hold {user} and {port} as placeholders, because the account and the closed
        // port are known only when the test runs.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << QStringLiteral("password")
                                        << QStringLiteral(
                                               "Nama pengguna atau kata sandi MySQL salah (pengguna \"{user}\" "
                                               "ditolak server).");
        QTest::newRow("server unreachable")
            << QStringLiteral("port")
            << QStringLiteral("Server MySQL di 127.0.0.1:{port} tidak dapat dihubungi. Periksa alamat host, port, "
                              "jaringan, dan pastikan server MySQL/MariaDB menyala.");
    }
    void failingServerIsNotApplied()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        auto server = zt::testMysqlSettings();
        // Only the wrong password needs a real server to reject it. The unreachable case runs
        // without one, on default settings with host and port replaced below.
        if (!server && fault == QLatin1String("password")) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing");
            QSKIP("MariaDB test server not running");
        }
        MysqlConnectionSettings target = server.value_or(MysqlConnectionSettings {});
        target.host = server ? server->host : QStringLiteral("127.0.0.1");
        if (fault == QLatin1String("password"))
            target.password += QStringLiteral("x");
        else {
            target.host = QStringLiteral("127.0.0.1");
            target.port = closedPort();
        }
        Session s;
        auto *page = s.show(new DbSettingsPage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        fillServer(page, target.host, target.port, target.user, target.password, QStringLiteral("zt_not_applied"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "saveMysql"));
        zt::ui::settle();
        QCOMPARE(status(page),
            QStringLiteral("Koneksi Gagal: ")
                + QString(reason)
                      .replace(QStringLiteral("{user}"), target.user)
                      .replace(QStringLiteral("{port}"), QString::number(target.port))
                + QStringLiteral("\nPengaturan tidak diterapkan; database yang dipakai tetap seperti sebelumnya."));
        // The server's own English error text must not reach the user.
        QVERIFY(!status(page).contains(QStringLiteral("Access denied")));
        // The button has to be usable again, so that the user can correct the form and retry.
        QVERIFY(zt::ui::need<QPushButton>(page, "saveMysql")->isEnabled());
        // Unlike the test button, a failed save keeps not even the host, and it leaves no pool
        // open.
        QSettings st;
        QVERIFY(!st.contains(QStringLiteral("desktop_db_engine")));
        QVERIFY(!st.contains(MySQLHelper::kHostKey));
        QVERIFY(!MySQLHelper::hasPool());
        zt::saveScreenshot(&s.host, QStringLiteral("settings_db_not_applied_") + fault);
    }

    // With a working database and users, only an administrator gets in.
    void nonAdminNeedsAnAdministratorPin()
    {
        Session s(QStringLiteral("zorvo"));
        // Signs an administrator in and out again so that an account with PIN 9876 exists. The
        // cashier who signs in next is the one facing the gate.
        Session::signIn(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("9876"));
        AuthService::logout();
        Session::signIn(QStringLiteral("kasir2"), QStringLiteral("zorvo"), QStringLiteral("1111"));
        auto *page = s.show(new DbSettingsPage);
        QVERIFY(!page->isUnlocked());
        QVERIFY(zt::ui::need(page, "dbSettingsGate")->isVisible());
        zt::saveScreenshot(&s.host, QStringLiteral("settings_db_gate"));
        // The cashier's own PIN belongs to a real user but not to an administrator, so it must be
        // refused just like an unknown one.
        zt::ui::type(page, "dbSettingsPin", QStringLiteral("1111"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "dbSettingsUnlock"));
        QVERIFY(!page->isUnlocked());
        QCOMPARE(zt::ui::need<QLabel>(page, "dbSettingsPinError")->text(), QStringLiteral("PIN administrator salah."));
        // The administrator's PIN opens the page while the cashier remains the one signed in.
        zt::ui::type(page, "dbSettingsPin", QStringLiteral("9876"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "dbSettingsUnlock"));
        QVERIFY(page->isUnlocked());
        QVERIFY(zt::ui::need(page, "applySqlite")->isVisible());
    }

    // The failure screens lead here before anyone can sign in.
    void failingEngineOpensWithoutPin()
    {
        Session s { QString() };
        // An administrator with a PIN exists here as well, so the missing gate cannot be explained
        // by there being nobody who could unlock it.
        Session::signIn(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("9876"));
        AuthService::logout();
        MysqlConnectionSettings bad;
        bad.host = QStringLiteral("127.0.0.1");
        bad.port = closedPort();
        // Stores a server that cannot be reached and makes mysql the stored engine, the state in
        // which the program cannot open its database.
        MySQLHelper::saveSettings(bad);
        AppRegistry::storeEngine(QStringLiteral("mysql"));
        {
            // The registry for the failing engine lives only in this block, and the page is
            // created while it exists.
            AppRegistry failing(QStringLiteral("mysql"));
            auto *page = s.show(new DbSettingsPage);
            QVERIFY(page->isUnlocked());
            QCOMPARE(page->selectedEngine(), QStringLiteral("mysql"));
            // Deleted by hand so that the page is gone before the registry is destroyed at the end
            // of the block.
            delete page;
        }
    }

    // Applying the other engine returns the program to its first screen with
    // the repositories of that engine; and back again.
    void switchToServerAndBack()
    {
        const auto server = zt::testMysqlSettings();
        if (!server) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing");
            QSKIP("MariaDB test server not running");
        }
        // Process id and a random number up to 16777215 keep parallel or repeated runs from
        // sharing a database, for example zt_settings_4242_65535. The name is set before the
        // switch, so cleanup() knows it even if a check below fails.
        m_database = QStringLiteral("zt_settings_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->generate() & 0xffffff);
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        zt::ui::settle();
        // The program must begin on the local engine, or the first switch would prove nothing.
        QCOMPARE(app.registryKey(), QStringLiteral("provider_sqlite"));
        PermissionService::initializeDefaultPermissions();
        Session::signIn(QStringLiteral("pemilik"), QStringLiteral("owner"));
        QVERIFY(app.pushNamed(QStringLiteral("/db-settings")));
        zt::ui::settle();
        QWidget *page = app.currentScreen();
        QCOMPARE(ScreenCatalog::classNameOf(page), QStringLiteral("DbSettingsPage"));
        // A QPointer turns null when its widget is deleted. It shows that the switch destroyed the
        // old page, after which the raw page pointer must not be used until it is set again.
        QPointer<QWidget> alive(page);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileMysql"));
        fillServer(page, server->host, server->port, server->user, server->password, m_database);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "saveMysql"));
        zt::ui::settle();
        QVERIFY(!alive);
        QCOMPARE(app.registryKey(), QStringLiteral("provider_mysql"));
        // A depth of one means that the settings page pushed above is gone and only the first
        // screen is left.
        QCOMPARE(app.depth(), 1);
        // The page said it before the switch: the server database is new.
        QVERIFY(!alive);
        QCOMPARE(AppRegistry::storedEngine(), QStringLiteral("mysql"));
        // The new repositories reach the server.
        app.registry()->openEngine();
        QVERIFY(MySQLHelper::hasPool());

        // The owner stays signed in across the switch.
        QVERIFY(AuthService::isAdmin());
        // Opens a new settings page under the server engine; both the raw pointer and the guard
        // are set to it, as the first page no longer exists.
        QVERIFY(app.pushNamed(QStringLiteral("/db-settings")));
        zt::ui::settle();
        page = app.currentScreen();
        alive = page;
        QCOMPARE(qobject_cast<DbSettingsPage *>(page)->selectedEngine(), QStringLiteral("mysql"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "tileSqlite"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "applySqlite"));
        // Back on the local file, she is told where the server's sales are,
        // as the switch the other way tells her.
        auto *bar = SnackBar::current(&app);
        // Checked first because the lookup below needs a bar to search in. Only the end of the
        // text is compared, as the notice about the server data closes a longer message.
        QVERIFY(bar);
        QVERIFY2(zt::ui::need<QLabel>(bar, "snackBarText")->text().endsWith(DbSettingsPage::kServerDataStays),
            qPrintable(zt::ui::need<QLabel>(bar, "snackBarText")->text()));
        // The message is read before this call, and the removal of the page and the new registry
        // are checked after it, once pending events have been handled.
        zt::ui::settle();
        QVERIFY(!alive);
        QCOMPARE(app.registryKey(), QStringLiteral("provider_sqlite"));
        QCOMPARE(app.depth(), 1);
        QCOMPARE(AppRegistry::storedEngine(), QStringLiteral("sqlite"));
        // The sign-in outlives an engine switch, so it is reset here and does not carry over into
        // a later case.
        AuthService::resetForTests();
    }
};

ZORVO_TEST(TstDbSettingsPage)
#include "tst_db_settings_page.moc"
