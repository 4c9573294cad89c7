/*
 * Checks how MyApp moves between screens, rebuilds itself when the database engine changes, and
 * starts up on a good or a broken database file. The test bodies each build their own MyApp, whose
 * page stack starts with the home screen at depth 1; a push adds a page, a replacement keeps the
 * depth and a pop goes back. The engine text sits in a static notifier shared by the instances,
 * and a new value there replaces the registry and the screens. sameEngineValueRebuildsNothing and
 * engineChangeRebuildsRegistryAndScreens need that text to be "sqlite" when they begin.
 */
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "my_app.h"
#include "repositories/base/base_auth_repository.h"
#include "screens/auth/auth_wrapper.h"
#include "screens/auth/login_page.h"
#include "screens/auth/startup_page.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/placeholder_page.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Null when the current screen is of another type, so checking the result for null also checks the
// type.
PlaceholderPage *currentPlaceholder(const MyApp &app)
{
    return qobject_cast<PlaceholderPage *>(app.currentScreen());
}

// The page the start-up screen shows once it is done waiting.
QWidget *startupContent(StartupPage *page)
{
    // Only direct children count, so a label nested inside a page is not taken for the page
    // itself. isVisible needs the parents shown as well: before app.show() this finds nothing and
    // returns null.
    for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

class TstMyApp : public zt::TestCase {
    Q_OBJECT

private slots:
    void namedRoutesShowTheirScreens_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("info-toko") << QStringLiteral("/info-toko") << QStringLiteral("InfoTokoPage");
        QTest::newRow("backup") << QStringLiteral("/backup") << QStringLiteral("BackupRestorePage");
        QTest::newRow("hutang") << QStringLiteral("/hutang") << QStringLiteral("HutangPage");
        QTest::newRow("db-settings") << QStringLiteral("/db-settings") << QStringLiteral("DbSettingsPage");
    }

    // Works for a route whether or not its screen is built. ScreenCatalog decides which half runs:
    // a registered screen is checked by class name and left with pop(), any other must appear as a
    // placeholder carrying the route's names and is left through its button.
    void namedRoutesShowTheirScreens()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        // The shop's owner, whom no screen's right turns back.
        AuthService::authRepo().insertUser({ { QStringLiteral("username"), QStringLiteral("pemilik") },
            { QStringLiteral("full_name"), QStringLiteral("Pemilik") },
            { QStringLiteral("role"), QStringLiteral("owner") }, { QStringLiteral("pin"), QStringLiteral("4321") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("pemilik"), QStringLiteral("4321")));
        // Kept from before the push, so going back can be shown to return to the same object and
        // not to a newly made home.
        QWidget *home = app.homeScreen();
        QVERIFY(app.pushNamed(route));
        QCOMPARE(app.depth(), 2);
        if (ScreenCatalog::isRegistered(screen)) {
            // A built screen: the route shows it, and back leads home.
            QCOMPARE(ScreenCatalog::classNameOf(app.currentScreen()), screen);
            QVERIFY(app.pop());
            QCOMPARE(app.currentScreen(), home);
            return;
        }
        PlaceholderPage *page = currentPlaceholder(app);
        QVERIFY(page);
        QCOMPARE(page->screenName(), screen);
        QCOMPARE(page->routeName(), route);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("placeholderScreenName"))->text(), screen);
        auto *back = page->findChild<QPushButton *>(QStringLiteral("placeholderBackButton"));
        // The null test comes first, so a missing button fails the check here and is not
        // dereferenced.
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(app.depth(), 1);
        QCOMPARE(app.currentScreen(), home);
    }

    // Looks at both sides of the route: the table names the screen, and pushing it gives a real
    // LoginPage, not a placeholder.
    void loginRouteShowsTheSignInPage()
    {
        MyApp app { AppConfig {} };
        QCOMPARE(MyApp::findRoute(QStringLiteral("/login"))->screen, QStringLiteral("LoginPage"));
        QVERIFY(app.pushNamed(QStringLiteral("/login")));
        QCOMPARE(app.depth(), 2);
        QVERIFY(qobject_cast<LoginPage *>(app.currentScreen()));
    }

    void homeAndMainAreTheSameScreen()
    {
        // Fixes the size of the route table, so adding or removing a route means changing this
        // number too.
        QCOMPARE(MyApp::routes().size(), 8);
        QCOMPARE(MyApp::findRoute(QStringLiteral("/home"))->screen, MyApp::findRoute(QStringLiteral("/main"))->screen);
        MyApp app { AppConfig {} };
        QVERIFY(app.pushReplacementNamed(QStringLiteral("/home")));
        QVERIFY(qobject_cast<MainNavigation *>(app.currentScreen()));
        QVERIFY(app.pushReplacementNamed(QStringLiteral("/main")));
        // Two replacements leave the depth at 1, where two pushes would have made it 3.
        QCOMPARE(app.depth(), 1);
        QVERIFY(qobject_cast<MainNavigation *>(app.currentScreen()));
        // Replacing the only page leaves no way back.
        QVERIFY(!app.pop());
    }

    void unknownRouteChangesNothing()
    {
        MyApp app { AppConfig {} };
        QWidget *home = app.homeScreen();
        // Has to be set before the call that warns. It also makes the warning part of the test,
        // which fails if exactly this text does not come.
        QTest::ignoreMessage(QtWarningMsg, "MyApp: rute tidak dikenal: /tidak-ada");
        QVERIFY(!app.pushNamed(QStringLiteral("/tidak-ada")));
        QCOMPARE(app.depth(), 1);
        QCOMPARE(app.currentScreen(), home);
    }

    // The key is "provider_" followed by the engine text as given. Case is kept, so "MySQL" and
    // "mysql" give two different keys, and a text such as "postgres" is taken over in the same
    // way.
    void registryKeyFollowsTheEngineText_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("key");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << QStringLiteral("provider_sqlite");
        QTest::newRow("mysql") << QStringLiteral("mysql") << QStringLiteral("provider_mysql");
        QTest::newRow("other case") << QStringLiteral("MySQL") << QStringLiteral("provider_MySQL");
        QTest::newRow("any text") << QStringLiteral("postgres") << QStringLiteral("provider_postgres");
    }

    void registryKeyFollowsTheEngineText()
    {
        QFETCH(QString, engine);
        QFETCH(QString, key);
        // Set before the app is built, so this covers the value read at construction;
        // engineChangeRebuildsRegistryAndScreens covers a change while the app is alive.
        MyApp::desktopDbEngineNotifier().setValue(engine);
        MyApp app { AppConfig {} };
        QCOMPARE(app.registryKey(), key);
        QCOMPARE(app.registry()->engine(), engine);
    }

    void sameEngineValueRebuildsNothing()
    {
        MyApp app { AppConfig {} };
        QVERIFY(app.pushNamed(QStringLiteral("/hutang")));
        // A QPointer turns null when its object is deleted, so a new object that happens to get
        // the old address cannot pass for the old one.
        QPointer<AppRegistry> registry = app.registry();
        QPointer<QWidget> home = app.homeScreen();
        QPointer<QWidget> pushed = app.currentScreen();
        QSignalSpy changed(&MyApp::desktopDbEngineNotifier(), &DbEngineNotifier::valueChanged);
        QSignalSpy rebuilt(&app, &MyApp::shellRebuilt);

        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("sqlite"));
        // Gives a queued rebuild the chance to run; without this turn the zero counts below would
        // only cover direct calls.
        QCoreApplication::processEvents();

        QCOMPARE(changed.count(), 0);
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(app.registry(), registry.data());
        QCOMPARE(app.homeScreen(), home.data());
        QCOMPARE(app.currentScreen(), pushed.data());
        QCOMPARE(app.depth(), 2);
    }

    void engineChangeRebuildsRegistryAndScreens()
    {
        MyApp app { AppConfig {} };
        // The extra page brings the depth to 2, so the later depth of 1 shows that the whole stack
        // was dropped and not only the home screen exchanged.
        QVERIFY(app.pushNamed(QStringLiteral("/db-settings")));
        QPointer<AppRegistry> first = app.registry();
        QPointer<QWidget> firstHome = app.homeScreen();
        QPointer<QWidget> settingsPage = app.currentScreen();
        QSignalSpy changed(&MyApp::desktopDbEngineNotifier(), &DbEngineNotifier::valueChanged);
        QSignalSpy rebuilt(&app, &MyApp::shellRebuilt);

        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("mysql"));
        // No event loop turn lies between setValue and these checks. The rebuild therefore has to
        // finish inside the call, and the old registry and pages must be gone by then, not merely
        // marked for later deletion.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("mysql"));
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(!first);
        QVERIFY(!firstHome);
        QVERIFY(!settingsPage);
        QCOMPARE(app.registryKey(), QStringLiteral("provider_mysql"));
        QCOMPARE(app.depth(), 1);
        QVERIFY(qobject_cast<StartupPage *>(app.homeScreen()));
        // Taken after the first rebuild, so that the switch back to sqlite can be seen to delete
        // this registry as well.
        QPointer<AppRegistry> second = app.registry();

        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("sqlite"));
        QCOMPARE(rebuilt.count(), 2);
        QVERIFY(!second);
        QCOMPARE(app.registryKey(), QStringLiteral("provider_sqlite"));
    }

    void startupWaitsForTheLocalDatabase()
    {
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        auto *startup = qobject_cast<StartupPage *>(app.homeScreen());
        QVERIFY(startup);
        QCOMPARE(startup->state(), StartupPage::State::Waiting);
        auto *waiting = startup->findChild<QLabel *>(QStringLiteral("startupWaitingText"));
        QVERIFY(waiting && waiting->isVisible());
        QCOMPARE(waiting->text(), QStringLiteral("Menyiapkan data lokal..."));
        // After the checks: the picture runs the event loop, which may finish the start.
        zt::saveScreenshot(&app, QStringLiteral("startup_waiting"));

        // Keeps running the event loop until the state matches or the macro's time limit is over;
        // the start cannot move on while the test blocks.
        QTRY_COMPARE(startup->state(), StartupPage::State::Ready);
        // A new file has the users table: the sign-in wrapper comes next.
        QVERIFY(qobject_cast<AuthWrapper *>(startupContent(startup)));
        // The page's own accessor must agree with what is really visible on screen.
        QCOMPARE(startup->content(), startupContent(startup));
        QVERIFY(!waiting->isVisible());
        QVERIFY(QFile::exists(DBHelper::databasePath()));
        zt::saveScreenshot(&app, QStringLiteral("startup_ready"));
    }

    void startupShowsWhyTheDatabaseFailed()
    {
        // Not a database at all: the open must fail, and say so.
        const QString path = DBHelper::databasePath();
        // The folder may not exist yet in a fresh home, and the file below could not be created
        // without it.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content matters: SQLite takes an empty file for a new database, but refuses one
        // whose first bytes are not its own header.
        f.write(QByteArray(4096, 'x'));
        // Closing writes the buffered bytes out before the app opens the same path.
        f.close();

        MyApp app { AppConfig {} };
        app.show();
        auto *startup = qobject_cast<StartupPage *>(app.homeScreen());
        QTRY_COMPARE(startup->state(), StartupPage::State::Failed);
        // Checked apart from the label, because two empty texts would pass the comparison further
        // down.
        QVERIFY(!startup->errorText().isEmpty());
        auto *error = startup->findChild<QLabel *>(QStringLiteral("startupErrorText"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), startup->errorText());
        app.resize(1280, 720);
        zt::saveScreenshot(&app, QStringLiteral("startup_failed"));
    }
};

ZORVO_TEST(TstMyApp)
#include "tst_my_app.moc"
