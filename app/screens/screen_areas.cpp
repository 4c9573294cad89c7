#include "screen_areas.h"

#include "screens/cash/cash_screens.h"
#include "screens/shell/shell_screens.h"
#include "screens/stock/stock_screens.h"

void registerScreenAreas()
{
    static const bool done = [] {
        registerShellScreens();
        registerCashScreens();
        registerStockScreens();
        return true;
    }();
    (void)done;
}
