#include "screen_areas.h"

#include "screens/shell/shell_screens.h"

void registerScreenAreas()
{
    static const bool done = [] {
        registerShellScreens();
        return true;
    }();
    (void)done;
}
