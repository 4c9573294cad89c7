/*
 * Gives ScreenCatalog a factory for each accounting page under the page's class name, so that
 * AkuntansiHubPage can open the others by name without including their headers.
 */
#include "accounting_screens.h"

#include "akuntansi_hub_page.h"
#include "coa_page.h"
#include "jurnal_umum_page.h"
#include "panduan_akuntansi_page.h"
#include "screens/shell/screen_catalog.h"
#include "statement_pages.h"

// Registering builds no page: each lambda constructs one only when it is called, with the parent
// it is given. The strings must match those passed to ScreenCatalog::create(), such as "CoaPage"
// in the hub's menu entries, and this has to run before the first of those calls.
void registerAccountingScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("AkuntansiHubPage"), [](QWidget *parent) { return new AkuntansiHubPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("BukuBesarPage"), [](QWidget *parent) { return new BukuBesarPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("NeracaSaldoPage"), [](QWidget *parent) { return new NeracaSaldoPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("LabaRugiPage"), [](QWidget *parent) { return new LabaRugiPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("NeracaKeuanganPage"), [](QWidget *parent) { return new NeracaKeuanganPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("CoaPage"), [](QWidget *parent) { return new CoaPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("JurnalUmumPage"), [](QWidget *parent) { return new JurnalUmumPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PanduanAkuntansiPage"), [](QWidget *parent) { return new PanduanAkuntansiPage(parent); });
}
