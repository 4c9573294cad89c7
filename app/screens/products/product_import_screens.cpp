/*
 * Puts a factory in the screen catalogue that builds KatalogHargaPage under a given parent.
 */
#include "product_import_screens.h"

#include "katalog_harga_page.h"
#include "screens/shell/screen_catalog.h"

void registerProductImportScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("KatalogHargaPage"), [](QWidget *parent) { return new KatalogHargaPage(parent); });
}
