#include "screen_areas.h"

#include "screens/cash/cash_screens.h"
#include "screens/settings/settings_screens.h"
#include "screens/shell/shell_screens.h"

void registerScreenAreas()
{
    static const bool done = [] {
        registerShellScreens();
        registerCashScreens();
        registerSettingsScreens();
        return true;
    }();
    (void)done;
}
