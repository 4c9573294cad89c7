/*
 * Enters the screen rights and then the factories for the all-menu page and the four workspaces,
 * so that the catalogue can build them by class name.
 */
#include "shell_screens.h"

#include "desktop_master_data_workspace.h"
#include "desktop_reports_workspace.h"
#include "desktop_settings_workspace.h"
#include "desktop_stok_workspace.h"
#include "menu_page.h"
#include "screen_catalog.h"
#include "screen_rights.h"

void registerShellScreens()
{
    registerScreenRights();
    // The name must be spelled as in the rights entry, since both are kept under it. A factory
    // makes a new page per call, owned by the given parent.
    ScreenCatalog::registerScreen(QStringLiteral("MenuPage"), [](QWidget *parent) { return new MenuPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("DesktopMasterDataWorkspace"),
        [](QWidget *parent) { return new DesktopMasterDataWorkspace(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("DesktopStokWorkspace"), [](QWidget *parent) { return new DesktopStokWorkspace(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("DesktopReportsWorkspace"), [](QWidget *parent) { return new DesktopReportsWorkspace(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("DesktopSettingsWorkspace"),
        [](QWidget *parent) { return new DesktopSettingsWorkspace(parent); });
}
