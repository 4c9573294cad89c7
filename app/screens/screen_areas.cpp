#include "screen_areas.h"

#include "screens/cash/cash_screens.h"
#include "screens/products/products_screens.h"
#include "screens/shell/shell_screens.h"

void registerScreenAreas()
{
    static const bool done = [] {
        registerShellScreens();
        registerCashScreens();
        registerProductsScreens();
        return true;
    }();
    (void)done;
}
