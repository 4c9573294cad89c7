#include "cash_screens.h"

#include "biaya_page.h"
#include "jenis_kas_page.h"
#include "screens/shell/screen_catalog.h"

void registerCashScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("JenisKasPage"), [](QWidget *parent) { return new JenisKasPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("BiayaPage"), [](QWidget *parent) { return new BiayaPage(parent); });
}
