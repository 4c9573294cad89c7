/*
 * Ties each report screen's name to a factory in ScreenCatalog, so a page is built only when its
 * factory runs. Pages whose constructor needs nothing but a parent go through one template. The
 * return and commission classes each serve two names, so their factories also fix the kind the
 * page is built with.
 */
#include "report_screens.h"

#include "finance_report_pages.h"
#include "laporan_menu_page.h"
#include "report_pages.h"
#include "screens/shell/screen_catalog.h"
#include "trade_report_pages.h"

// The lambda captures nothing; Page is settled when the template is instantiated, so each
// registration gets its own factory from a plain name.
template<class Page> static void add(const char *name)
{
    ScreenCatalog::registerScreen(QString::fromLatin1(name), [](QWidget *parent) { return new Page(parent); });
}

static void addWith(const char *name, ScreenCatalog::Factory factory)
{
    ScreenCatalog::registerScreen(QString::fromLatin1(name), std::move(factory));
}

void registerReportScreens()
{
    add<LaporanMenuPage>("LaporanMenuPage");
    add<LaporanPenjualanPage>("LaporanPenjualanPage");
    add<LaporanOmzetPage>("LaporanOmzetPage");
    add<LaporanProdukTerlarisPage>("LaporanProdukTerlarisPage");
    add<LaporanKonsumenPage>("LaporanKonsumenPage");
    add<LaporanSaldoStokPage>("LaporanSaldoStokPage");
    add<LaporanMutasiStokPage>("LaporanMutasiStokPage");
    add<LaporanBukuBesarZorvo>("LaporanBukuBesarZorvo");
    add<LaporanHutangPage>("LaporanHutangPage");
    add<LaporanBiayaPage>("LaporanBiayaPage");
    add<LaporanFrekuensiPage>("LaporanFrekuensiPage");
    add<LaporanJamSibukPage>("LaporanJamSibukPage");
    add<LaporanKeuntunganPage>("LaporanKeuntunganPage");
    add<LaporanKonsinyasiPage>("LaporanKonsinyasiPage");
    add<LaporanKonversiPage>("LaporanKonversiPage");
    add<LaporanPembelianPage>("LaporanPembelianPage");
    // Both names build the same class. The kind given here stays for the page's life and selects
    // its title, columns and query.
    addWith("LaporanReturJualPage", [](QWidget *p) { return new LaporanReturPage(ReportData::ReturKind::Jual, p); });
    addWith("LaporanReturBeliPage", [](QWidget *p) { return new LaporanReturPage(ReportData::ReturKind::Beli, p); });
    addWith("LaporanPekerjaPage", [](QWidget *p) { return new LaporanKomisiPage(ReportData::StaffKind::Pekerja, p); });
    addWith(
        "LaporanSalesmanPage", [](QWidget *p) { return new LaporanKomisiPage(ReportData::StaffKind::Salesman, p); });
    add<LaporanSewaPage>("LaporanSewaPage");
}
