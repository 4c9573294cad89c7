/*
 * Hands the screen catalogue five screens, each as a name and a factory lambda. A factory builds
 * its page under the parent it is given, so no page exists merely because it was registered.
 */
#include "users_screens.h"

#include "role_permission_settings_page.h"
#include "screens/shell/screen_catalog.h"
#include "staff_pages.h"
#include "user_list_page.h"

void registerUsersScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("UserListPage"), [](QWidget *parent) { return new UserListPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("RolePermissionSettingsPage"),
        [](QWidget *parent) { return new RolePermissionSettingsPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PekerjaSalesmanMenuPage"), [](QWidget *parent) { return new PekerjaSalesmanMenuPage(parent); });
    // The worker and salesman lists share one page class; the kind passed to it, and the catalogue
    // name read from that kind, keep the two entries apart.
    ScreenCatalog::registerScreen(StaffKind::pekerja().screenClass,
        [](QWidget *parent) { return new StaffListPage(StaffKind::pekerja(), parent); });
    ScreenCatalog::registerScreen(StaffKind::salesman().screenClass,
        [](QWidget *parent) { return new StaffListPage(StaffKind::salesman(), parent); });
}
