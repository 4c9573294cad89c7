#include "screens/auth/login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "settings/backup_restore.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QDir>
#include <QStandardPaths>

using namespace zt_signin;

// What the next start shows after a sign-out, and when nobody can sign in as
// an administrator any more.
class TstStartAfterSignOut : public zt::TestCase {
    Q_OBJECT

private:
    static void start(MyApp &app)
    {
        app.resize(1280, 720);
        app.show();
        QTRY_VERIFY(wrapperOf(app) && !wrapperOf(app)->isLoading());
    }

private slots:
    // Signed in twice without signing out in between, then signed out: the
    // next start asks for the PIN again.
    void signOutAfterASecondSignInShowsTheSignInPage()
    {
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        AuthService::setAuthRepo(std::make_shared<SqliteAuthRepository>());
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("2222")));
        restart(); // the program was closed
        AuthService::setAuthRepo(std::make_shared<SqliteAuthRepository>());
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("2222")));
        AuthService::logout();
        restart();

        MyApp app { AppConfig {} };
        start(app);
        QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::SignIn);
        QVERIFY(qobject_cast<LoginPage *>(shownScreen(app)));
        QVERIFY(!AuthService::currentUser());
    }

    // A backup is taken while someone is signed in, so it holds that open
    // session. Restored, the file's users sign in with their own PINs; only
    // a file with one user signs in by itself, as at any start.
    void restoreLeadsToTheRestoredFilesSignIn_data()
    {
        QTest::addColumn<bool>("secondUser");
        QTest::addColumn<int>("view");
        QTest::newRow("two users: the sign-in page") << true << int(AuthWrapper::View::SignIn);
        QTest::newRow("one user: automatic sign-in") << false << int(AuthWrapper::View::Main);
    }

    void restoreLeadsToTheRestoredFilesSignIn()
    {
        QFETCH(bool, secondUser);
        QFETCH(int, view);
        addUser(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("1111"));
        if (secondUser)
            addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        AuthService::setAuthRepo(std::make_shared<SqliteAuthRepository>());
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("admin"), QStringLiteral("1111")));
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString backup = QDir(docs).filePath(QStringLiteral("Backup_Toko_1.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        BackupRestore::restoreFrom(backup);
        restart(); // the program starts again on the restored file

        MyApp app { AppConfig {} };
        start(app);
        QCOMPARE(int(wrapperOf(app)->view()), view);
        if (secondUser) {
            QVERIFY(qobject_cast<LoginPage *>(shownScreen(app)));
            QVERIFY(!AuthService::currentUser());
        } else {
            QVERIFY(isShell(shownScreen(app)));
            QCOMPARE(AuthService::currentUser()->username, QStringLiteral("admin"));
        }
    }

    // Only deactivated administrators left (from an earlier version): the
    // start offers the first-administrator set-up, whose new administrator
    // then signs in.
    void noActiveAdministratorOffersTheSetUp()
    {
        addUser(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("1111"), QStringLiteral("9999"), 0);
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222"));
        MyApp app { AppConfig {} };
        start(app);
        QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::Setup);
        auto *page = qobject_cast<PinSetupPage *>(shownScreen(app));
        QVERIFY(page);
        zt::ui::type(page, "fullNameField", QStringLiteral("Pemilik Baru"));
        zt::ui::type(page, "usernameField", QStringLiteral("pemilik"));
        zt::ui::type(page, "pinField", QStringLiteral("4321"));
        zt::ui::type(page, "pinConfirmField", QStringLiteral("4321"));
        zt::ui::type(page, "masterPinField", QStringLiteral("8765"));
        page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        zt::ui::click<QPushButton>(page, "createAdminButton");
        auto *warning = page->findChild<SecurityWarningDialog *>();
        QVERIFY(warning);
        zt::ui::click<QPushButton>(warning, "securityWarningConfirm");
        QTRY_VERIFY(isShell(app.currentScreen()));
        QVERIFY(AuthService::isAdmin());
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("pemilik"));
    }
};

ZORVO_TEST(TstStartAfterSignOut)
#include "tst_start_after_sign_out.moc"
