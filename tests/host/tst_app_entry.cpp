/*
 * Runs the application's start-up steps in this process, against a plain QMainWindow and a
 * registry holding one fake SQLite plugin. init() builds a new context, a test hands it to an
 * AppEntry, and cleanup() shuts the application down before the window goes. The results are read
 * from shared state such as the engine notifier, the overlay's configuration and the analytics
 * instance, so a test relies on both hooks having run around the one before it.
 */
#include "app_entry.h"
#include "broken_preferences.h"
#include "my_app.h"
#include "platform/platform_plugins.h"
#include "screens/auth/startup_page.h"
#include "services/analytics_service.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/busy_overlay.h"

#include <QDir>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

class FakeSqlite : public SqlitePlugin {
public:
    bool isDriverAvailable() const override { return true; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
};

} // namespace

class TstAppEntry : public zt::TestCase {
    Q_OBJECT

private:
    std::unique_ptr<QMainWindow> m_window;
    PluginRegistry m_plugins;
    // Holds plain pointers to the window and registry above, which must outlive its use. AppEntry
    // also writes to this object: the shutdown callback appears in it once runApp has run.
    AppEntryContext m_context;

private slots:
    void init()
    {
        zt::TestCase::init();
        m_window = std::make_unique<QMainWindow>();
        m_plugins.clear();
        m_plugins.add(std::make_unique<FakeSqlite>());
        // Starting from an empty context drops the shutdown callback left by the previous test,
        // which stepsRunInOrder() expects to be unset.
        m_context = AppEntryContext {};
        m_context.window = m_window.get();
        m_context.plugins = &m_plugins;
    }

    void cleanup()
    {
        // Must come before the reset: the application is the window's central widget, and
        // destroying the window would delete it first.
        AppEntry::shutdown();
        m_window.reset();
        zt::TestCase::cleanup();
    }

    void stepsRunInOrder()
    {
        // Stored as mysql so that reading the preference shows as a change from the sqlite
        // default.
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        AppEntry entry(m_context);
        const QList<AppEntry::Step> steps = entry.steps();
        QStringList names;
        for (const AppEntry::Step &s : steps)
            names << s.name;
        QCOMPARE(names,
            (QStringList { QStringLiteral("prepareBinding"), QStringLiteral("configLoading"),
                QStringLiteral("ensureFfiInitialized"), QStringLiteral("readDbEngine"), QStringLiteral("initAnalytics"),
                QStringLiteral("runApp") }));

        // Each step's effect appears only once that step has run.
        QVERIFY(!PlatformPlugins::get<SqlitePlugin>());
        steps[0].run();
        QVERIFY(PlatformPlugins::get<SqlitePlugin>());
        QVERIFY(!BusyOverlay::isConfigured());
        steps[1].run();
        QVERIFY(BusyOverlay::isConfigured());
        steps[2].run();
        // Still sqlite although mysql is already stored, because only the next step, readDbEngine,
        // copies the preference into the notifier.
        QCOMPARE(MyApp::desktopDbEngineNotifier().value(), QStringLiteral("sqlite"));
        steps[3].run();
        QCOMPARE(MyApp::desktopDbEngineNotifier().value(), QStringLiteral("mysql"));
        QVERIFY(!AnalyticsService::instance().initialized());
        steps[4].run();
        QVERIFY(AnalyticsService::instance().initialized());
        QVERIFY(!entry.app());
        QVERIFY(!m_context.shutdown);
        steps[5].run();
        QVERIFY(entry.app());
        QCOMPARE(m_window->centralWidget(), entry.app());
        QCOMPARE(entry.app()->registryKey(), QStringLiteral("provider_mysql"));
        QCOMPARE(entry.app()->config().title, QStringLiteral("Zorvo Offline Pro"));
        QVERIFY(m_context.shutdown);
    }

    void engineComesFromThePreference_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("engine");
        QTest::newRow("absent") << QVariant() << QStringLiteral("sqlite");
        QTest::newRow("sqlite") << QVariant(QStringLiteral("sqlite")) << QStringLiteral("sqlite");
        QTest::newRow("mysql") << QVariant(QStringLiteral("mysql")) << QStringLiteral("mysql");
        // The stored text passes through unchanged, so MySQL gives the registry key
        // provider_MySQL, not provider_mysql.
        QTest::newRow("other case") << QVariant(QStringLiteral("MySQL")) << QStringLiteral("MySQL");
    }

    void engineComesFromThePreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, engine);
        // A value no row expects, so the absent row passes only if run() itself writes the
        // default.
        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("tidak diketahui"));
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("desktop_db_engine"), stored);
        QCOMPARE(AppEntry(m_context).run(), 0);
        QCOMPARE(MyApp::desktopDbEngineNotifier().value(), engine);
        // The entry that ran was a temporary and is gone; a second one on the same context still
        // finds the application without running anything.
        QCOMPARE(AppEntry(m_context).app()->registryKey(), QStringLiteral("provider_") + engine);
    }

    void failingAnalyticsStillShowsTheFirstScreen()
    {
        BrokenPreferences broken;
        QVERIFY(broken.ok());
        // Has to be set before run(). The test also fails if the message never arrives, so this
        // proves the error was reported.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Analytics init error: .+")));
        AppEntry entry(m_context);
        QCOMPARE(entry.run(), 0);
        QVERIFY(!AnalyticsService::instance().initialized());
        // An unreadable preference store leaves the engine at its default.
        QCOMPARE(MyApp::desktopDbEngineNotifier().value(), QStringLiteral("sqlite"));
        QVERIFY(entry.app());
        m_window->show();
        auto *home = qobject_cast<StartupPage *>(entry.app()->currentScreen());
        QVERIFY(home);
        QVERIFY(home->isVisible());
        QTRY_VERIFY(home->state() != StartupPage::State::Waiting);
    }

    void shutdownRemovesTheScreens()
    {
        AppEntry entry(m_context);
        QCOMPARE(entry.run(), 0);
        // QPointer turns null when the widget is deleted, which is how the deletion is seen below.
        // cleanup() still calls AppEntry::shutdown() afterwards, so that call must cope with an
        // application already gone.
        QPointer<MyApp> app = entry.app();
        QVERIFY(app);
        QVERIFY(PlatformPlugins::registry());
        m_context.shutdown();
        QVERIFY(!app);
        QVERIFY(!m_window->centralWidget());
        QVERIFY(!PlatformPlugins::registry());
    }
};

ZORVO_TEST(TstAppEntry)
#include "tst_app_entry.moc"
