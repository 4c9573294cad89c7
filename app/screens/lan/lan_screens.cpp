#include "lan_screens.h"

#include "multi_zorvo_menu_page.h"
#include "multi_zorvo_sync_client_page.h"
#include "screens/shell/screen_catalog.h"

void registerLanScreens()
{
    // The all-menu entry opens the disclaimer; it stands over the settings
    // page, which it leaves again when the user declines.
    ScreenCatalog::registerScreen(QStringLiteral("MultiZorvoDisclaimerDialog"),
        [](QWidget *parent) { return new MultiZorvoMenuPage(parent, true); });
    ScreenCatalog::registerScreen(
        QStringLiteral("MultiZorvoMenuPage"), [](QWidget *parent) { return new MultiZorvoMenuPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("MultiZorvoSyncClientPage"),
        [](QWidget *parent) { return new MultiZorvoSyncClientPage(parent); });
}
