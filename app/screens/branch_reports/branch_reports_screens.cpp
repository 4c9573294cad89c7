/*
 * Ties the screen names of the branch report menu and its reports to factories that build each
 * page for a given branch row.
 */
#include "branch_reports_screens.h"

#include "branch_report_pages.h"
#include "laporan_cabang_menu_page.h"
#include "screens/shell/screen_catalog.h"

// Page must have a constructor taking the branch row and a parent; the factory captures nothing,
// so name is needed only during this call.
template<class Page> static void add(const char *name)
{
    ScreenCatalog::registerScreenWithArgument(
        QString::fromLatin1(name), [](const QVariantMap &cabang, QWidget *parent) { return new Page(cabang, parent); });
}

void registerBranchReportsScreens()
{
    add<LaporanCabangMenuPage>("LaporanCabangMenuPage");
    add<LaporanOmzetCabangPage>("LaporanOmzetCabangPage");
    add<LaporanProdukTerlarisCabangPage>("LaporanProdukTerlarisCabangPage");
    add<LaporanStokCabangPage>("LaporanStokCabangPage");
    add<LaporanMutasiStokCabangPage>("LaporanMutasiStokCabangPage");
    add<LaporanKeuntunganCabangPage>("LaporanKeuntunganCabangPage");
    add<LaporanKasbonCabangPage>("LaporanKasbonCabangPage");
}
