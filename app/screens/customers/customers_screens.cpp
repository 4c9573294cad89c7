/*
 * Ties five page class names to functions that build the pages, so that a page can be opened by
 * its name without including its header.
 */
#include "customers_screens.h"

#include "pelanggan_hub_page.h"
#include "pelanggan_page.h"
#include "poin_settings_page.h"
#include "promo_beli_tebus_settings_page.h"
#include "screens/shell/screen_catalog.h"
#include "tabungan_pelanggan_page.h"

void registerCustomersScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("PelangganHubPage"), [](QWidget *parent) { return new PelangganHubPage(parent); });
    // The customer hub asks for this page and the savings page by these exact texts, so a renamed
    // entry must be changed there too.
    ScreenCatalog::registerScreen(
        QStringLiteral("PelangganPage"), [](QWidget *parent) { return new PelangganPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("TabunganPelangganPage"), [](QWidget *parent) { return new TabunganPelangganPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PoinSettingsPage"), [](QWidget *parent) { return new PoinSettingsPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("PromoBeliTebusSettingsPage"),
        [](QWidget *parent) { return new PromoBeliTebusSettingsPage(parent); });
}
