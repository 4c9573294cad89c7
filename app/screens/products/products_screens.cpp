/*
 * Fills the screen catalogue with one factory per product screen, each under a string equal to its
 * class name. A page is built when its lambda runs, and the parent handed to the lambda then owns
 * it. The two master lists go in as separate entries although they share one base class.
 */
#include "products_screens.h"

#include "kategori_satuan_hub_page.h"
#include "master_list_page.h"
#include "produk_form_page.h"
#include "produk_master_tab.h"
#include "produk_terlaris_page.h"
#include "scanner_page.h"
#include "screens/shell/screen_catalog.h"

void registerProductsScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("ProdukMasterTab"), [](QWidget *parent) { return new ProdukMasterTab(parent); });
    // A new product with the signed-in user's grants and the shop's
    // settings; an opener that needs other presets builds the page itself.
    ScreenCatalog::registerScreen(QStringLiteral("ProdukFormPage"),
        [](QWidget *parent) { return new ProdukFormPage(ProdukFormPage::Params::fromSettings(), parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("KategoriSatuanHubPage"), [](QWidget *parent) { return new KategoriSatuanHubPage(parent); });
    // KategoriPage and SatuanPage fix the Kind in their constructors, so these factories need only
    // a parent.
    ScreenCatalog::registerScreen(
        QStringLiteral("KategoriPage"), [](QWidget *parent) { return new KategoriPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("SatuanPage"), [](QWidget *parent) { return new SatuanPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("ProdukTerlarisPage"), [](QWidget *parent) { return new ProdukTerlarisPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("ScannerPage"), [](QWidget *parent) { return new ScannerPage(parent); });
}
