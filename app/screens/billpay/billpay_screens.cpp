#include "billpay_screens.h"

#include "ppob_pages.h"
#include "screens/shell/screen_catalog.h"

void registerBillpayScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("PpobMenuPage"), [](QWidget *parent) { return new PpobMenuPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PpobKatalogTab"), [](QWidget *parent) { return new PpobKatalogTab(parent); });
}
