#pragma once

#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "my_app.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "screens/auth/auth_wrapper.h"
#include "screens/auth/startup_page.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/placeholder_page.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "test_case.h"
#include "ui_driver_ui.h"
#include "widgets/auth_ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

// The tests of this area derive from zt::TestCase: a signed-out process on a
// fresh HOME, the local engine chosen, secrets in memory, and no server
// connection kept from an earlier case.
namespace zt_signin {

// A program start later on the same machine: same files and preferences,
// nobody signed in in memory.
inline void restart()
{
    AuthService::resetForTests();
    PermissionService::clearCache();
}

// An account in the shop's own file, PINs hashed as the repository stores them.
inline qint64 addUser(const QString &username, const QString &role, const QString &pin,
    const QVariant &masterPin = QVariant(), int active = 1)
{
    SqliteAuthRepository repo;
    QVariantMap row { { QStringLiteral("username"), username },
        { QStringLiteral("full_name"), QString(QStringLiteral("Nama ") + username) }, { QStringLiteral("role"), role },
        { QStringLiteral("pin"), pin }, { QStringLiteral("is_active"), active },
        { QStringLiteral("created_at"), IsoDate::now() } };
    if (masterPin.isValid())
        row.insert(QStringLiteral("master_pin"), masterPin);
    return repo.insertUser(row);
}

// What the shell shows now, looking through the start-up chain and the
// sign-in wrapper.
inline QWidget *shownScreen(const MyApp &app)
{
    QWidget *w = app.currentScreen();
    if (auto *startup = qobject_cast<StartupPage *>(w)) {
        if (!startup->content())
            return startup;
        w = startup->content();
    }
    if (auto *wrapper = qobject_cast<AuthWrapper *>(w))
        return wrapper->body() ? wrapper->body() : wrapper;
    return w;
}

inline AuthWrapper *wrapperOf(const MyApp &app)
{
    auto *startup = qobject_cast<StartupPage *>(app.homeScreen());
    return startup ? qobject_cast<AuthWrapper *>(startup->content()) : nullptr;
}

inline bool isShell(QWidget *w)
{
    return qobject_cast<MainNavigation *>(w) != nullptr;
}

inline QString fieldError(QWidget *root, const char *name)
{
    auto *field = root->findChild<auth_ui::FormField *>(QLatin1String(name) + QStringLiteral("Box"));
    return field ? field->errorText() : QStringLiteral("<no field>");
}

} // namespace zt_signin
