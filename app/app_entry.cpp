#include "app_entry.h"

#include "database/db_helper.h"
#include "helpers/branch_db_helper.h"
#include "my_app.h"
#include "platform/platform_plugins.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "widgets/busy_overlay.h"

#include <QApplication>
#include <QDebug>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>

namespace {

QPointer<MyApp> &runningApp()
{
    static QPointer<MyApp> app;
    return app;
}

} // namespace

AppEntry::AppEntry(AppEntryContext &context)
    : m_context(context)
{
}

QList<AppEntry::Step> AppEntry::steps()
{
    return {
        { QStringLiteral("prepareBinding"), [this] { prepareBinding(); } },
        { QStringLiteral("configLoading"), &AppEntry::configLoading },
        { QStringLiteral("ensureFfiInitialized"), &AppEntry::ensureSqlite },
        { QStringLiteral("readDbEngine"), &AppEntry::readEngine },
        { QStringLiteral("initAnalytics"), &AppEntry::initAnalytics },
        { QStringLiteral("runApp"), [this] { runApp(); } },
    };
}

int AppEntry::run()
{
    // Called by the host across the library boundary: nothing may escape.
    for (const Step &step : steps()) {
        try {
            step.run();
        } catch (const std::exception &e) {
            qWarning().noquote()
                << QStringLiteral("Aplikasi gagal dimulai (%1): %2").arg(step.name, QString::fromUtf8(e.what()));
            return 1;
        }
    }
    return 0;
}

MyApp *AppEntry::app() const
{
    return runningApp();
}

void AppEntry::prepareBinding()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("tidak ada QApplication");
    // Preferences live under these names; set only when the host did not.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    if (QCoreApplication::applicationName().isEmpty() || QCoreApplication::applicationName() == u"zorvo_offline")
        QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0+20250709"));
    PlatformPlugins::install(m_context.plugins);
}

void AppEntry::configLoading()
{
    BusyOverlay::configLoading();
}

void AppEntry::ensureSqlite()
{
    // A missing library is reported here and again, to the user, by the
    // start-up chain's database wait; the program still starts.
    try {
        DBHelper::ensureFfiInitialized();
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("DBHelper: ") + e.message();
    }
}

void AppEntry::readEngine()
{
    MyApp::desktopDbEngineNotifier().setValue(AppRegistry::storedEngine());
}

void AppEntry::initAnalytics()
{
    try {
        AnalyticsService::instance().init();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Analytics init error: ") + QString::fromUtf8(e.what());
    }
}

void AppEntry::runApp()
{
    auto *app = new MyApp(AppConfig {});
    if (auto *main = qobject_cast<QMainWindow *>(m_context.window)) {
        main->setCentralWidget(app);
    } else if (m_context.window) {
        app->setParent(m_context.window);
        if (QLayout *layout = m_context.window->layout())
            layout->addWidget(app);
    }
    runningApp() = app;
    m_context.shutdown = &AppEntry::shutdown;
}

void AppEntry::shutdown()
{
    delete runningApp().data();
    runningApp() = nullptr;
    // The host's plug-ins go with its window.
    PlatformPlugins::install(nullptr);
    // The local handle and the open branch copy must close while Qt's SQL
    // layer still exists; left to the static destructors at exit they would
    // outlive it.
    BranchDbHelper::closeDb();
    DBHelper::close();
}
