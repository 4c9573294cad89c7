#include "report_screens.h"

#include "finance_report_pages.h"
#include "laporan_menu_page.h"
#include "report_pages.h"
#include "screens/shell/screen_catalog.h"

template<class Page> static void add(const char *name)
{
    ScreenCatalog::registerScreen(QString::fromLatin1(name), [](QWidget *parent) { return new Page(parent); });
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
}
