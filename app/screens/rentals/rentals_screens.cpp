/*
 * Registers a factory that builds the SewaAktifPage under the parent it is given.
 */
#include "rentals_screens.h"

#include "screens/shell/screen_catalog.h"
#include "sewa_aktif_page.h"

void registerRentalsScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("SewaAktifPage"), [](QWidget *parent) { return new SewaAktifPage(parent); });
}
