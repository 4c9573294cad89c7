/*
 * Checks the sign-in page and the decision made before it, on a local SQLite database: which
 * screen a start shows, what a rejected or failing login leaves on the page, and where its buttons
 * lead. Each test puts accounts and preferences in place and then builds MyApp, because the
 * wrapper makes its choice during the start; start() waits for that choice. With two active
 * accounts and no open session the sign-in page appears, while a single active account goes
 * straight to the shell if automatic sign-in is on and works. Tests that need the page therefore
 * add a second active user.
 */
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/login_page.h"
#include "screens/settings/db_settings_page.h"
#include "screenshot_ui.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace zt_signin;

class TstSignIn : public zt::TestCase {
    Q_OBJECT

private:
    // Starts the program and waits until the sign-in wrapper has decided.
    static void start(MyApp &app)
    {
        app.resize(1280, 720);
        app.show();
        QTRY_VERIFY(wrapperOf(app) && !wrapperOf(app)->isLoading());
    }

    // Null when another screen is up, so the result also tells whether the sign-in page is shown.
    static LoginPage *loginPage(MyApp &app) { return qobject_cast<LoginPage *>(shownScreen(app)); }

private slots:
    void restartDecidesTheFirstScreen_data()
    {
        QTest::addColumn<int>("activeUsers");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("toShell");
        // The first and last rows differ only in the preference, the first two only in the number
        // of accounts, so each condition is seen to matter by itself.
        QTest::newRow("auto on, one user") << 1 << true << true;
        QTest::newRow("auto on, two users") << 2 << true << false;
        QTest::newRow("auto off, one user") << 1 << false << false;
    }

    void restartDecidesTheFirstScreen()
    {
        QFETCH(int, activeUsers);
        QFETCH(bool, autoLogin);
        QFETCH(bool, toShell);
        const qint64 admin = addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        if (activeUsers > 1)
            addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        // The last argument stores the account as inactive. In the first row the table thus holds
        // two users, yet admin is still signed in automatically.
        addUser(QStringLiteral("lama"), QStringLiteral("zorvo"), QStringLiteral("3333"), QVariant(), 0);
        AuthService::setAutoLoginEnabled(autoLogin);
        restart();

        MyApp app { AppConfig {} };
        start(app);
        if (toShell) {
            QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::Main);
            QVERIFY(isShell(shownScreen(app)));
            QVERIFY(AuthService::currentUser());
            QCOMPARE(AuthService::currentUser()->id, admin);
            zt::saveScreenshot(&app, QStringLiteral("signin_auto_shell"));
        } else {
            QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::SignIn);
            QVERIFY(loginPage(app));
            QVERIFY(!AuthService::currentUser());
            QCOMPARE(
                loginPage(app)->findChild<QCheckBox *>(QStringLiteral("autoLoginCheckBox"))->isChecked(), autoLogin);
        }
    }

    void autoLoginOffIgnoresAnOpenSession()
    {
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        // No MyApp is running yet to choose a repository, so the test sets one before it logs in.
        AuthService::setAuthRepo(std::make_shared<SqliteAuthRepository>());
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("2222")));
        const qint64 kasir = AuthService::currentUser()->id;

        // Automatic sign-in on: the last user's open session is taken up.
        restart();
        {
            MyApp app { AppConfig {} };
            start(app);
            // Two accounts are active, so without the session the start would stop at the sign-in
            // page, as in the two-user row of restartDecidesTheFirstScreen(). Reaching the shell
            // therefore shows that the session was used.
            QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::Main);
            QCOMPARE(AuthService::currentUser()->id, kasir);
        }
        // Off: the sign-in page, although the session is still open.
        AuthService::setAutoLoginEnabled(false);
        restart();
        MyApp app { AppConfig {} };
        start(app);
        QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::SignIn);
        QVERIFY(!AuthService::currentUser());
    }

    void failedAutoLoginShowsSignInPage()
    {
        // The only active account cannot be signed in (its row is damaged):
        // the sign-in page, never the shell without a user.
        DBHelper::database().insert(QStringLiteral("users"),
            { { QStringLiteral("username"), QStringLiteral("admin") },
                { QStringLiteral("full_name"), QStringLiteral("Admin") },
                { QStringLiteral("role"), QStringLiteral("admin") },
                { QStringLiteral("pin"), User::hashPin(QStringLiteral("1111")) }, { QStringLiteral("is_active"), 1 },
                { QStringLiteral("created_at"), QStringLiteral("bukan tanggal") } });
        // Automatic sign-in keeps its default, on, and admin is the only account, so the start
        // does try to sign in and the damaged created_at is what stops it.
        MyApp app { AppConfig {} };
        start(app);
        QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::SignIn);
        QVERIFY(loginPage(app));
        QVERIFY(!AuthService::currentUser());
    }

    // An empty error text means that the place must stay empty. Each row expects its message in
    // exactly one of three places: at the user name, at the PIN, or in the box.
    void loginChecks_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("pinError");
        QTest::addColumn<QString>("boxError");
        // A name of spaces counts as empty, although the PIN beside it is one in use.
        QTest::newRow("user name of spaces") << "   "
                                             << "1111"
                                             << "Username tidak boleh kosong"
                                             << ""
                                             << "";
        QTest::newRow("empty pin") << "admin"
                                   << ""
                                   << ""
                                   << "PIN tidak boleh kosong"
                                   << "";
        QTest::newRow("wrong pin") << "admin"
                                   << "9999"
                                   << ""
                                   << ""
                                   << "Username atau PIN salah";
        // The same text as for a wrong PIN, so the message does not tell whether the user name
        // exists.
        QTest::newRow("unknown user") << "siapa"
                                      << "1111"
                                      << ""
                                      << ""
                                      << "Username atau PIN salah";
        // The PIN is compared as typed: 1111 with a trailing space is not 1111, whereas spaces
        // around a user name are dropped (loginSignsInAndStoresChoice()).
        QTest::newRow("pin with a space") << "admin"
                                          << "1111 "
                                          << ""
                                          << ""
                                          << "Username atau PIN salah";
        // 3333 is this account's right PIN, so being inactive is the only reason for the refusal.
        QTest::newRow("inactive user") << "lama"
                                       << "3333"
                                       << ""
                                       << ""
                                       << "Username atau PIN salah";
    }

    void loginChecks()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        QFETCH(QString, usernameError);
        QFETCH(QString, pinError);
        QFETCH(QString, boxError);
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        addUser(QStringLiteral("lama"), QStringLiteral("zorvo"), QStringLiteral("3333"), QVariant(), 0);
        MyApp app { AppConfig {} };
        start(app);
        LoginPage *page = loginPage(app);
        QVERIFY(page);
        zt::ui::type(page, "usernameField", username);
        zt::ui::type(page, "pinField", pin);
        // Return in the PIN field submits the form as the button does. The results are read right
        // after it, without waiting, so the attempt must be over when the key press returns.
        zt::ui::press(page, "pinField", Qt::Key_Return);
        QCOMPARE(fieldError(page, "usernameField"), usernameError);
        QCOMPARE(fieldError(page, "pinField"), pinError);
        QCOMPARE(page->errorText(), boxError);
        QCOMPARE(page->findChild<QFrame *>(QStringLiteral("loginErrorBox"))->isVisible(), !boxError.isEmpty());
        // The repair button belongs to errors about the server, as in
        // TstMysqlWrapper::anUnreachableServerIsNoWrongPin(); a rejected login leaves it hidden.
        QVERIFY(!zt::ui::need<QPushButton>(page, "fixDbButton")->isVisible());
        QVERIFY(!page->isBusy());
        QVERIFY(!AuthService::currentUser());
        QCOMPARE(zt::ui::need<QLineEdit>(page, "pinField")->text(), pin);
        if (QTest::currentDataTag() == QByteArray("wrong pin"))
            zt::saveScreenshot(&app, QStringLiteral("signin_login_wrong_pin"));
    }

    void loginSignsInAndStoresChoice()
    {
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        MyApp app { AppConfig {} };
        start(app);
        LoginPage *page = loginPage(app);
        QVERIFY(page);
        zt::saveScreenshot(&app, QStringLiteral("signin_login"));
        auto *autoLogin = page->findChild<QCheckBox *>(QStringLiteral("autoLoginCheckBox"));
        QVERIFY(autoLogin->isChecked());
        autoLogin->setChecked(false);
        // A failed attempt still stores the choice shown.
        zt::ui::type(page, "usernameField", QStringLiteral("kasir"));
        zt::ui::type(page, "pinField", QStringLiteral("0000"));
        zt::ui::click<QPushButton>(page, "loginButton");
        QCOMPARE(page->errorText(), QStringLiteral("Username atau PIN salah"));
        QVERIFY(!AuthService::isAutoLoginEnabled());

        // The eye button shows the PIN without losing it.
        QLineEdit *pin = zt::ui::find<QLineEdit>(page, "pinField");
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        page->findChild<QAction *>(QStringLiteral("pinFieldToggle"))->trigger();
        QCOMPARE(pin->echoMode(), QLineEdit::Normal);
        QCOMPARE(pin->text(), QStringLiteral("0000"));

        // The spaces around the name are dropped for the lookup, so this still signs in kasir.
        zt::ui::type(page, "usernameField", QStringLiteral("  kasir "));
        zt::ui::type(page, "pinField", QStringLiteral("2222"));
        zt::ui::click<QPushButton>(page, "loginButton");
        QTRY_VERIFY(isShell(app.currentScreen()));
        // depth() counts the home screen too, so 1 means that the shell has nothing beneath it and
        // going back cannot lead to the sign-in page.
        QCOMPARE(app.depth(), 1);
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("kasir"));
    }

    void errorReachingThePageIsShown()
    {
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        MyApp app { AppConfig {} };
        start(app);
        LoginPage *page = loginPage(app);
        QVERIFY(page);
        // A preference store that cannot be written: storing the choice fails.
        const QString conf = QSettings().fileName();
        // remove() succeeds only on an existing file, so the preferences must have been written by
        // now. A directory of the same name then takes its place, and QSettings can no longer
        // write there.
        QVERIFY(QFile::remove(conf));
        QVERIFY(QDir().mkpath(conf));
        zt::ui::type(page, "usernameField", QStringLiteral("kasir"));
        // The PIN is right, so the failure can only come from storing the choice, and it must keep
        // the user signed out.
        zt::ui::type(page, "pinField", QStringLiteral("2222"));
        zt::ui::click<QPushButton>(page, "loginButton");
        QVERIFY2(page->errorText().startsWith(QStringLiteral("Terjadi kesalahan: ")), qPrintable(page->errorText()));
        // The text names no server: no repair button.
        QVERIFY(!zt::ui::need<QPushButton>(page, "fixDbButton")->isVisible());
        QVERIFY(!page->isBusy());
        QVERIFY(!AuthService::currentUser());
        // Left in place, the directory would block the preference file for whatever runs next.
        QVERIFY(QDir(conf).removeRecursively());
    }

    void forgetPinAndDbSettingsArePushed()
    {
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        MyApp app { AppConfig {} };
        start(app);
        LoginPage *page = loginPage(app);
        zt::ui::click<QPushButton>(page, "forgetPinButton");
        QVERIFY(qobject_cast<ForgetPinPage *>(app.currentScreen()));
        // pop() returns to the same page object, so page can still be used for the second button.
        QVERIFY(app.pop());
        zt::ui::click<QPushButton>(page, "dbSettingsButton");
        // The database works and users exist: an administrator's PIN comes first.
        auto *settings = qobject_cast<DbSettingsPage *>(app.currentScreen());
        QVERIFY(settings);
        QVERIFY(!settings->isUnlocked());
    }
};

ZORVO_TEST(TstSignIn)
#include "tst_sign_in.moc"
