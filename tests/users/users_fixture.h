/*
 * Runs user and permission tests against a whole application window, on either SQLite or a
 * MySQL-type server. A test's data function calls addEngines, the test body runs ZT_USERS_ENGINE
 * on the fetched name, and only then builds a UsersSession with it. The session constructor stores
 * the engine choice in process-wide settings before it creates the window, and the destructor
 * takes the window, the static services and the server database down in turn. In between, signIn
 * comes first, then push opens the screen under test and toast reads back the message shown.
 */
#pragma once

#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "engines.h"
#include "formats/iso_date.h"
#include "my_app.h"
#include "repositories/base/base_auth_repository.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

#include <memory>
#include <optional>

// In a test function: skips (or fails when the server is required) a case of
// the "mysql" engine when no test server runs.
#define ZT_USERS_ENGINE(engine)                                                                                        \
    if ((engine) == QLatin1String("mysql") && !zt::testMysqlSettings()) {                                              \
        if (zt::mysqlRequired())                                                                                       \
            QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set; ZORVO_SKIP_MYSQL=1 skips)");               \
        QSKIP("MariaDB test server not running");                                                                      \
    }

namespace zt_users {

inline void settle()
{
    zt::ui::settle();
}

// Deletion goes through deleteLater because one dialog may be the child of another in the list,
// and deleting it at once could leave a dangling pointer for a later pass. The final
// sendPostedEvents carries out those deletions before the function returns.
inline void closeDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w)) {
            d->hide();
            d->deleteLater();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The application on the chosen engine (a fresh server database for
// "mysql", dropped at the end), the permission catalogue seeded, nobody
// signed in. On the fresh HOME of a zt::TestCase.
class UsersSession {
public:
    explicit UsersSession(const QString &engine = QStringLiteral("sqlite"))
        : m_engine(engine)
    {
        if (engine == QLatin1String("mysql")) {
            m_server = zt::testMysqlSettings();
            // Process id plus a random number below 16777216 keeps parallel or repeated runs
            // apart: pid 4242 and 255 give zt_users_4242_255. The dereference needs settings to be
            // present, which ZT_USERS_ENGINE checks beforehand.
            m_server->database = QStringLiteral("zt_users_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate() & 0xffffff);
            SecretStore::install(std::make_unique<MemorySecretStore>());
            MySQLHelper::saveSettings(*m_server);
            MySQLHelper::closePool();
            QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
            MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("mysql"));
        }
        app = std::make_unique<MyApp>(AppConfig {});
        app->resize(1280, 720);
        app->show();
        settle();
        PermissionService::initializeDefaultPermissions();
        // Drops whatever was cached before the defaults were seeded, so later checks load the
        // seeded grants.
        PermissionService::clearCache();
        settle();
    }

    ~UsersSession()
    {
        // Dialogs go before the window, and the window before the static services are reset.
        closeDialogs();
        app.reset();
        AuthService::resetForTests();
        AuditLogger::resetForTests();
        PermissionService::clearCache();
        settle();
        if (m_server) {
            // The pool is closed before the drop, since a connection still holding a lock on a
            // table would make DROP DATABASE wait.
            MySQLHelper::closePool();
            try {
                MysqlDatabase::openServer(*m_server)->exec(
                    QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(m_server->database));
            } catch (const DbError &e) {
                // Only logged, because an exception leaving a destructor ends the process.
                qWarning() << "drop failed:" << e.message();
            }
        }
    }

    bool isMysql() const { return m_engine == QLatin1String("mysql"); }
    // The handle of the engine in use.
    Database &db() const { return isMysql() ? MySQLHelper::pool() : DBHelper::database(); }
    BaseAuthRepository &auth() const { return AuthService::authRepo(); }

    // Adds an active user with PIN "4321" and signs them in, then shows the
    // main screen under whatever the test pushes.
    bool signIn(const QString &role, const QString &fullName = {})
    {
        // The name follows from the role, so "cashier" gives user_cashier, and a second call with
        // the same role inserts the same username again.
        const QString username = QStringLiteral("user_") + role;
        auth().insertUser({ { QStringLiteral("username"), username },
            { QStringLiteral("full_name"), fullName.isEmpty() ? QStringLiteral("Pengguna ") + role : fullName },
            { QStringLiteral("role"), role }, { QStringLiteral("pin"), QStringLiteral("4321") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        const bool ok = AuthService::loginWithUsernameAndPIN(username, QStringLiteral("4321"));
        settle();
        // Runs even when the login failed, so a test has to check the returned value.
        app->pushReplacementNamed(QStringLiteral("/main"));
        settle();
        return ok;
    }

    // Gives the cashier role one more grant, as the role editor would.
    static void grantToCashier(const QString &module, const QString &action)
    {
        // The grant is found by module and action among the role's listed permissions; if none
        // matches, nothing is changed and no error is raised.
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole)) {
            if (p.module == module && p.action == action)
                PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, { { p.id, true } });
        }
        PermissionService::clearCache();
    }

    // Returns null when the screen now on top is not a T, so check the result before use.
    template<class T> T *push(const QString &className)
    {
        app->push(ScreenCatalog::create(className));
        settle();
        return qobject_cast<T *>(app->currentScreen());
    }

    // An empty string means that no toast is showing.
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(app.get()));
        return t ? t->message() : QString();
    }

    std::unique_ptr<MyApp> app;

private:
    QString m_engine;
    // Set only for "mysql"; the destructor drops a database only when this holds a value.
    std::optional<MysqlConnectionSettings> m_server;
};

inline void addEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("mysql") << QStringLiteral("mysql");
}

} // namespace zt_users
