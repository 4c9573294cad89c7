/*
 * Gives the catalogue a factory that builds a new HomePage under the given parent.
 */
#include "home_screens.h"

#include "home_page.h"
#include "screens/shell/screen_catalog.h"

void registerHomeScreens()
{
    ScreenCatalog::registerScreen(QStringLiteral("HomePage"), [](QWidget *parent) { return new HomePage(parent); });
}
