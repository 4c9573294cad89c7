#include "screen_areas.h"

#include "screens/cash/cash_screens.h"
#include "screens/shell/shell_screens.h"
#include "screens/users/users_screens.h"

void registerScreenAreas()
{
    static const bool done = [] {
        registerShellScreens();
        registerCashScreens();
        registerUsersScreens();
        return true;
    }();
    (void)done;
}
