/*
 * Adds RiwayatPenjualanPage and HutangPage to the screen catalogue, each by name with a factory
 * that builds a new page under the given parent.
 */
#include "sales_screens.h"

#include "hutang_page.h"
#include "riwayat_penjualan_page.h"
#include "screens/shell/screen_catalog.h"

void registerSalesScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("RiwayatPenjualanPage"), [](QWidget *parent) { return new RiwayatPenjualanPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("HutangPage"), [](QWidget *parent) { return new HutangPage(parent); });
}
