#include "printing_screens.h"

#include "print_toasts.h"

void registerPrintingScreens()
{
    PrintToasts::install();
}
