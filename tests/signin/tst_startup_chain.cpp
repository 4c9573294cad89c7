/*
 * Checks the step before sign-in, which opens the local database file, and the older sign-in with
 * a single PIN kept in the preferences under user_pin. A start on a file that does not open must
 * stop at StartupPage with a reason and a way to try again; no PIN page may appear, since a failed
 * check says nothing about whether users exist. The legacy PIN tests skip that path: they build
 * the legacy screen directly or push PinLoginPage onto the app. The two writers below prepare the
 * bad files and must run before MyApp is built.
 */
#include "engines.h"
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/pin_login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/settings/db_settings_page.h"
#include "screenshot_ui.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>

using namespace zt_signin;

namespace {

// 4096 bytes of x lack the header that marks an SQLite file, so opening fails on the content and
// not on a missing file, which would simply be created.
void writeGarbageDatabase()
{
    const QString path = DBHelper::databasePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
}

// A sound file written by a later version of the program.
void writeNewerDatabase()
{
    QVERIFY(QDir().mkpath(QFileInfo(DBHelper::databasePath()).absolutePath()));
    {
        std::unique_ptr<SqliteDatabase> db = DBHelper::openFile(DBHelper::databasePath());
        // The number SQLite keeps in the file for the application's own use; 99 must stay above
        // the program's own, or the file no longer counts as newer.
        db->exec(QStringLiteral("PRAGMA user_version = 99"));
    }
    // The inner block has closed db by now, so nothing holds the file when the program opens it.
    DBHelper::closeForTests();
}

} // namespace

class TstStartupChain : public zt::TestCase {
    Q_OBJECT

private slots:
    void unopenableDatabaseShowsReasonNotSetup_data()
    {
        QTest::addColumn<bool>("legacyPin");
        QTest::addColumn<bool>("newer");
        QTest::newRow("not a database") << false << false;
        QTest::newRow("not a database, legacy pin stored") << true << false;
        QTest::newRow("newer version") << false << true;
    }

    void unopenableDatabaseShowsReasonNotSetup()
    {
        QFETCH(bool, legacyPin);
        QFETCH(bool, newer);
        // With a PIN stored the legacy flow would show PinLoginPage, without one PinSetupPage
        // (legacyFlowFollowsStoredPin()). Both cases are needed to show that neither page slips in
        // after a failed check.
        if (legacyPin)
            QSettings().setValue(QStringLiteral("user_pin"), QStringLiteral("1234"));
        if (newer)
            writeNewerDatabase();
        else
            writeGarbageDatabase();
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        auto *startup = qobject_cast<StartupPage *>(app.homeScreen());
        QTRY_COMPARE(startup->state(), StartupPage::State::Failed);
        QVERIFY(!startup->content());
        QVERIFY(!app.findChild<PinSetupPage *>());
        QVERIFY(!app.findChild<PinLoginPage *>());
        QVERIFY(!startup->errorText().isEmpty());
        if (newer)
            QVERIFY(startup->errorText().contains(QLatin1String("lebih baru")));
        QVERIFY(zt::ui::need<QPushButton>(startup, "startupRetryButton")->isVisible());
        QVERIFY(zt::ui::need<QPushButton>(startup, "startupDbSettingsButton")->isVisible());
        if (!legacyPin && !newer)
            zt::saveScreenshot(&app, QStringLiteral("signin_startup_failed"));

        // Back from the database settings it is tried again; with the file
        // moved away, a new one is made and the wrapper follows.
        zt::ui::click<QPushButton>(startup, "startupDbSettingsButton");
        // The database does not open: the page needs no sign-in.
        auto *settings = qobject_cast<DbSettingsPage *>(app.currentScreen());
        QVERIFY(settings);
        QVERIFY(settings->isUnlocked());
        // The file is moved only once the settings page is open, so the retry set off by going
        // back is the first to find it gone.
        QVERIFY(QFile::rename(DBHelper::databasePath(), DBHelper::databasePath() + QStringLiteral(".rusak")));
        zt::ui::click(settings, "dbSettingsBack");
        QTRY_COMPARE(startup->state(), StartupPage::State::Ready);
        QVERIFY(qobject_cast<AuthWrapper *>(startup->content()));
    }

    void retryAfterFailure()
    {
        writeGarbageDatabase();
        MyApp app { AppConfig {} };
        app.show();
        auto *startup = qobject_cast<StartupPage *>(app.homeScreen());
        QTRY_COMPARE(startup->state(), StartupPage::State::Failed);
        zt::ui::click<QPushButton>(startup, "startupRetryButton");
        QTRY_COMPARE(startup->state(), StartupPage::State::Failed);
        QVERIFY(QFile::remove(DBHelper::databasePath()));
        // The spy is made after the failures, so it counts only the last retry, which must go from
        // Failed to Ready in one change.
        QSignalSpy changed(startup, &StartupPage::stateChanged);
        zt::ui::click<QPushButton>(startup, "startupRetryButton");
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(startup->state(), StartupPage::State::Ready);
        QTRY_VERIFY(qobject_cast<PinSetupPage *>(shownScreen(app)));
    }

    void checkUsesTheLocalFileWhateverTheEngine()
    {
        // The server is never asked here: an unreachable one does not matter.
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        QVERIFY(MyApp::checkMultiUserMigration());
        QVERIFY(!MySQLHelper::hasPool());
    }

    void legacyFlowFollowsStoredPin_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("page");
        QTest::newRow("pin stored") << true << "PinLoginPage";
        QTest::newRow("none stored") << false << "PinSetupPage";
    }

    void legacyFlowFollowsStoredPin()
    {
        QFETCH(bool, stored);
        QFETCH(QString, page);
        if (stored)
            QSettings().setValue(QStringLiteral("user_pin"), QStringLiteral("1234"));
        QCOMPARE(MyApp::isPinTersimpan(), stored);
        // Built without a parent, so the test owns the screen and has to delete it.
        std::unique_ptr<QWidget> screen(MyApp::buildLegacyPinFlow(nullptr));
        QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), page);
    }

    // An invalid QVariant in the stored column means that the key is removed before the click.
    void legacyPinSignIn_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("as typed, match") << QVariant(QStringLiteral("1234")) << "1234" << true;
        // user_pin may hold the PIN itself or its hash; typing 1234 matches either.
        QTest::newRow("hashed, match") << QVariant(User::hashPin(QStringLiteral("1234"))) << "1234" << true;
        QTest::newRow("wrong") << QVariant(QStringLiteral("1234")) << "4321" << false;
        QTest::newRow("trailing space") << QVariant(QStringLiteral("1234")) << "1234 " << false;
        QTest::newRow("removed meanwhile") << QVariant() << "1234" << false;
        // Nothing stored and nothing typed must not count as a match: the empty field is reported
        // instead.
        QTest::newRow("removed, empty typed") << QVariant() << "" << false;
    }

    void legacyPinSignIn()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, signsIn);
        // The page is built while 1234 is stored, and the row's value replaces it afterwards. So
        // the click has to compare with what is stored at that moment: in the "removed meanwhile"
        // row 1234 is refused, although it was right when the page was made.
        QSettings().setValue(QStringLiteral("user_pin"), QStringLiteral("1234"));
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        auto *page = new PinLoginPage;
        app.push(page);
        app.show();
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("user_pin"), stored);
        else
            QSettings().remove(QStringLiteral("user_pin"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("pinLoginHeading"))->text(),
            QStringLiteral("Selamat Datang Kembali!"));
        zt::ui::type(page, "pinField", typed);
        QSignalSpy signedIn(page, &PinLoginPage::signedIn);
        zt::ui::click<QPushButton>(page, "pinLoginButton");
        if (typed.isEmpty()) {
            QCOMPARE(fieldError(page, "pinField"), QStringLiteral("PIN tidak boleh kosong"));
            QVERIFY(!SnackBar::current(page));
        } else if (signsIn) {
            QCOMPARE(signedIn.count(), 1);
            QVERIFY(isShell(app.currentScreen()));
        } else {
            QCOMPARE(signedIn.count(), 0);
            SnackBar *bar = SnackBar::current(page);
            QVERIFY(bar);
            QCOMPARE(bar->text(), QStringLiteral("PIN salah"));
            QCOMPARE(bar->durationMs(), 4000);
            QCOMPARE(zt::ui::need<QLineEdit>(page, "pinField")->text(), typed);
            if (QTest::currentDataTag() == QByteArray("wrong"))
                zt::saveScreenshot(&app, QStringLiteral("signin_legacy_pin_wrong"));
        }
        // The page never rewrites the stored value.
        QCOMPARE(QSettings().value(QStringLiteral("user_pin")), stored);
    }

    void legacyPageLeadsToForgetPin()
    {
        MyApp app { AppConfig {} };
        auto *page = new PinLoginPage;
        app.push(page);
        app.show();
        zt::ui::click<QPushButton>(page, "forgetPinButton");
        QVERIFY(qobject_cast<ForgetPinPage *>(app.currentScreen()));
        // Home screen, PinLoginPage and ForgetPinPage: the pages are stacked, so going back leads
        // to the PIN page.
        QCOMPARE(app.depth(), 3);
    }
};

ZORVO_TEST(TstStartupChain)
#include "tst_startup_chain.moc"
