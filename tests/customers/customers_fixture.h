/*
 * Lets customer tests prepare rows and cashier rights directly in the local database, then open a
 * screen and read its toast without going through the menus.
 */
#pragma once

#include "../shell/menu_fixture.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_toast.h"

#include <QDialog>
#include <QLineEdit>

namespace customers_test {

inline Database &localDb()
{
    return DatabaseProvider::instance().database();
}

inline qint64 addKonsumen(const QString &nama, const QString &hp, double saldo = 0)
{
    return localDb().insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
            { QStringLiteral("saldo_tabungan"), saldo }, { QStringLiteral("created_at"), IsoDate::now() } });
}

inline QString toastOn(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    // No toast gives an empty string, so a comparison with an expected message fails instead of
    // crashing.
    return t ? t->message() : QString();
}

inline void grantToCashier(const QStringList &keys)
{
    QMap<qint64, bool> grants;
    // Visits the role's whole permission list: whatever keys does not name, as module.action, is
    // set to false, so earlier grants do not linger.
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
        grants.insert(p.id, keys.contains(p.module + u'.' + p.action));
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    PermissionService::clearCache();
}

// Pushes a screen straight onto the shell, as a menu entry would.
template<class T> T *pushScreen(zt_shell::MenuSession &s, const QString &className)
{
    AppNavigator *nav = AppNavigator::of(s.page());
    if (!nav)
        return nullptr;
    nav->push(ScreenCatalog::create(className));
    zt_shell::ShellSession::settle();
    // Null if a different screen ended up on top.
    return qobject_cast<T *>(s.app.currentScreen());
}

} // namespace customers_test
