/*
 * Makes the stock screens known to the application by name. One call provides the shared purchase
 * controller and then gives the catalogue a factory for each screen, so no page is built here; a
 * page comes into being when its factory is run. The page names are plain strings, so a caller's
 * spelling has to match exactly.
 */
#include "stock_screens.h"

#include "konsinyasi_setoran_page.h"
#include "konsinyasi_terima_page.h"
#include "pemasok_page.h"
#include "pembelian_page.h"
#include "rekomendasi_kulakan_page.h"
#include "repositories/base/base_pembelian_repository.h"
#include "retur_beli_page.h"
#include "retur_jual_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "stock/pembelian_controller.h"
#include "stok_koreksi_pages.h"
#include "stok_menu_page.h"

void registerStockScreens()
{
    // The purchase cart outlives its screen: restocking hands items into it.
    AppRegistry::provide<PembelianController>("PembelianController", AppRegistry::Creation::Lazy, true,
        [](AppRegistry &r) { return std::make_shared<PembelianController>(r.shared<BasePembelianRepository>()); });
    // The factory passes the parent on to the new page, which ties the page's life to that parent
    // under Qt's ownership. The lambdas capture nothing, so they can be kept after this function
    // has returned.
    ScreenCatalog::registerScreen(
        QStringLiteral("StokMenuPage"), [](QWidget *parent) { return new StokMenuPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PemasokPage"), [](QWidget *parent) { return new PemasokPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PembelianPage"), [](QWidget *parent) { return new PembelianPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("KonsinyasiTerimaPage"), [](QWidget *parent) { return new KonsinyasiTerimaPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("KonsinyasiSetoranPage"), [](QWidget *parent) { return new KonsinyasiSetoranPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("KonsinyasiReturPage"), [](QWidget *parent) { return new KonsinyasiReturPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("RekomendasiKulakanPage"), [](QWidget *parent) { return new RekomendasiKulakanPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("ReturJualPage"), [](QWidget *parent) { return new ReturJualPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("ReturBeliPage"), [](QWidget *parent) { return new ReturBeliPage(parent); });
    // This page and the next share one header, stok_koreksi_pages.h, so there is no include under
    // either name.
    ScreenCatalog::registerScreen(
        QStringLiteral("KonversiPage"), [](QWidget *parent) { return new KonversiPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PenyesuaianStokPage"), [](QWidget *parent) { return new PenyesuaianStokPage(parent); });
}
