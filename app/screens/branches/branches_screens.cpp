/*
 * Registers factories for PantauCabangPage and KirimDataPusatPage in the screen catalogue by name;
 * each factory call builds a new page under the given parent.
 */
#include "branches_screens.h"

#include "kirim_data_pusat_page.h"
#include "pantau_cabang_page.h"
#include "screens/shell/screen_catalog.h"

void registerBranchesScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("PantauCabangPage"), [](QWidget *parent) { return new PantauCabangPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("KirimDataPusatPage"), [](QWidget *parent) { return new KirimDataPusatPage(parent); });
}
