#include "screen_rights.h"

#include "screen_catalog.h"

namespace {

using Right = ScreenCatalog::Right;

const Right kViewLaporan { QStringLiteral("menu"), QStringLiteral("view_laporan") };

void reports()
{
    // Every report is behind the report menu's right; those the report menu
    // lists by their own right need that one as well.
    const QString refusal = QStringLiteral("Anda tidak memiliki izin akses menu Laporan.");
    struct Report {
        const char *screen;
        const char *module;
        const char *action;
    };
    static const Report list[] = {
        { "LaporanMenuPage", nullptr, nullptr },
        { "LaporanPenjualanPage", nullptr, nullptr },
        { "LaporanKeuntunganPage", nullptr, nullptr },
        { "LaporanOmzetPage", "laporan", "view_omzet" },
        { "LaporanProdukTerlarisPage", "laporan", "view_produk_terlaris" },
        { "LaporanBukuBesarZorvo", nullptr, nullptr },
        { "LaporanPembelianPage", "pembelian", "read" },
        { "LaporanBiayaPage", "biaya", "read" },
        { "LaporanSaldoStokPage", nullptr, nullptr },
        { "LaporanMutasiStokPage", nullptr, nullptr },
        { "LaporanHutangPage", "hutang", "read" },
        { "LaporanKonsumenPage", "laporan", "view_konsumen" },
        { "LaporanJamSibukPage", "laporan", "view_jam_sibuk" },
        { "LaporanFrekuensiPage", "laporan", "view_frekuensi" },
        { "LaporanKonsinyasiPage", nullptr, nullptr },
        { "LaporanKonversiPage", nullptr, nullptr },
        { "LaporanPekerjaPage", nullptr, nullptr },
        { "LaporanSalesmanPage", nullptr, nullptr },
        { "LaporanReturBeliPage", "retur", "view_beli" },
        { "LaporanReturJualPage", "retur", "view_jual" },
        { "LaporanSewaPage", nullptr, nullptr },
    };
    for (const Report &r : list) {
        QList<Right> rights { kViewLaporan };
        if (r.module)
            rights.append({ QString::fromLatin1(r.module), QString::fromLatin1(r.action) });
        ScreenCatalog::requireRights(QString::fromLatin1(r.screen), rights, refusal);
    }
}

void books()
{
    // The books follow the report menu's right, as the all-menu opens them.
    const QString refusal = QStringLiteral("Anda tidak memiliki izin akses menu Akuntansi.");
    for (const char *screen : { "AkuntansiHubPage", "BukuBesarPage", "NeracaSaldoPage", "LabaRugiPage",
             "NeracaKeuanganPage", "CoaPage", "JurnalUmumPage", "PanduanAkuntansiPage" })
        ScreenCatalog::requireRights(QString::fromLatin1(screen), { kViewLaporan }, refusal);
}

void stock()
{
    const QString refusal = QStringLiteral("Anda tidak memiliki akses ke menu stok ini.");
    const Right purchase { QStringLiteral("pembelian"), QStringLiteral("create") };
    // Purchases raise stock and cost prices; the suggestion list writes purchases.
    ScreenCatalog::requireRights(QStringLiteral("PembelianPage"), { purchase }, refusal);
    ScreenCatalog::requireRights(QStringLiteral("RekomendasiKulakanPage"), { purchase }, refusal);
    // These turn back by themselves without their right; their entries are marked.
    ScreenCatalog::requireRights(
        QStringLiteral("KonversiPage"), { { QStringLiteral("stok"), QStringLiteral("konversi") } }, refusal, true);
    ScreenCatalog::requireRights(QStringLiteral("PenyesuaianStokPage"),
        { { QStringLiteral("stok"), QStringLiteral("adjustment") } }, refusal, true);
    ScreenCatalog::requireRights(
        QStringLiteral("ReturBeliPage"), { { QStringLiteral("retur"), QStringLiteral("create_beli") } }, refusal, true);
    ScreenCatalog::requireRights(
        QStringLiteral("ReturJualPage"), { { QStringLiteral("retur"), QStringLiteral("create_jual") } }, refusal, true);
    // The stock menu and the consignment pages it lists go with the stock
    // menu's own right.
    for (const char *screen :
        { "StokMenuPage", "KonsinyasiTerimaPage", "KonsinyasiSetoranPage", "KonsinyasiReturPage" })
        ScreenCatalog::requireRights(QString::fromLatin1(screen),
            { { QStringLiteral("stok"), QStringLiteral("view_menu") } },
            QStringLiteral("Anda tidak memiliki izin akses menu Stok."));
}

void menuPages()
{
    // The pages the all-menu guards, so the rail, the workspaces and the
    // routes ask the same.
    ScreenCatalog::requireRights(QStringLiteral("RiwayatPenjualanPage"),
        { { QStringLiteral("penjualan"), QStringLiteral("read") } },
        QStringLiteral("Anda tidak memiliki izin melihat riwayat transaksi."));
    ScreenCatalog::requireRights(QStringLiteral("PelangganHubPage"),
        { { QStringLiteral("menu"), QStringLiteral("view_pelanggan") } },
        QStringLiteral("Anda tidak memiliki izin akses menu Pelanggan."));
    // These show their own refusal when they open.
    ScreenCatalog::requireRights(QStringLiteral("PoinSettingsPage"),
        { { QStringLiteral("poin"), QStringLiteral("manage_rules") } },
        QStringLiteral("Anda tidak memiliki izin untuk mengelola poin."), true);
    ScreenCatalog::requireRights(QStringLiteral("UserListPage"),
        { { QStringLiteral("settings"), QStringLiteral("manage_roles") } },
        QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user."), true);
    ScreenCatalog::requireRights(QStringLiteral("RolePermissionSettingsPage"),
        { { QStringLiteral("settings"), QStringLiteral("manage_roles") } },
        QStringLiteral("Akses ditolak! Hanya admin yang bisa mengatur permission."), true);
    ScreenCatalog::requireRights(QStringLiteral("HutangPage"), { { QStringLiteral("hutang"), QStringLiteral("read") } },
        QStringLiteral("Anda tidak memiliki izin melihat daftar hutang."));
    ScreenCatalog::requireRights(QStringLiteral("TabunganPelangganPage"),
        { { QStringLiteral("menu"), QStringLiteral("view_pelanggan") } },
        QStringLiteral("Anda tidak memiliki izin akses menu Pelanggan."));
    ScreenCatalog::requireRights(QStringLiteral("BiayaPage"), { { QStringLiteral("biaya"), QStringLiteral("read") } },
        QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola biaya operasional."), true);
    // The cash types page lets administrators and owners alone in; no role
    // can be granted this pair.
    ScreenCatalog::requireRights(QStringLiteral("JenisKasPage"),
        { { QStringLiteral("jenis_kas"), QStringLiteral("manage") } },
        QStringLiteral("Akses ditolak! Hanya Admin yang bisa mengelola jenis kas."), true);
}

void products()
{
    ScreenCatalog::requireRights(QStringLiteral("ProdukMasterTab"),
        { { QStringLiteral("menu"), QStringLiteral("view_produk") } },
        QStringLiteral("Anda tidak memiliki izin akses menu Produk."));
    // Opened by name it adds a product, and turns back without the right.
    ScreenCatalog::requireRights(QStringLiteral("ProdukFormPage"),
        { { QStringLiteral("produk"), QStringLiteral("create") } },
        QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah produk."), true);
}

void settingsPages()
{
    // The application settings, reached from the store profile, follow its
    // right; the profile turns back by itself.
    const Right updateInfo { QStringLiteral("settings"), QStringLiteral("update_info") };
    ScreenCatalog::requireRights(QStringLiteral("InfoTokoPage"), { updateInfo },
        QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah info toko."), true);
    ScreenCatalog::requireRights(QStringLiteral("PengaturanAplikasiPage"), { updateInfo },
        QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah pengaturan aplikasi."));
}

void adminOnly()
{
    // No catalogue entry grants these pairs, so only administrators and
    // owners pass, as with the supplier actions and the product import.
    const QString branchRefusal = QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola cabang.");
    for (const char *screen : { "PantauCabangPage", "KirimDataPusatPage", "LaporanCabangMenuPage",
             "LaporanOmzetCabangPage", "LaporanProdukTerlarisCabangPage", "LaporanStokCabangPage",
             "LaporanMutasiStokCabangPage", "LaporanKeuntunganCabangPage", "LaporanKasbonCabangPage" })
        ScreenCatalog::requireRights(
            QString::fromLatin1(screen), { { QStringLiteral("cabang"), QStringLiteral("manage") } }, branchRefusal);
    ScreenCatalog::requireRights(QStringLiteral("PromoBeliTebusSettingsPage"),
        { { QStringLiteral("promo"), QStringLiteral("manage") } },
        QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola promo."));
}

void openScreens()
{
    // Selling, the menus and workspaces (each entry asks for its own screen),
    // and the pages whose actions check their own rights or that the sign-in
    // needs: any signed-in user opens them. The database page asks for an
    // administrator's PIN by itself.
    for (const char *screen : { "HomePage", "MenuPage", "PenjualanLandscapePage", "PenjualanPage", "ScannerPage",
             "SewaAktifPage", "PelangganPage", "PrinterPage", "DesktopMasterDataWorkspace", "DesktopStokWorkspace",
             "DesktopReportsWorkspace", "DesktopSettingsWorkspace", "PemasokPage", "KategoriSatuanHubPage",
             "KategoriPage", "SatuanPage", "KatalogHargaPage", "ProdukTerlarisPage", "PekerjaSalesmanMenuPage",
             "PekerjaListPage", "SalesmanListPage", "LabelMenuPage", "CetakLabelProdukPage", "LabelSettingsPage",
             "ReceiptDesignPage", "PpobMenuPage", "PpobKatalogTab", "PpobDepositPage", "PpobDepositDetailPage",
             "PpobRiwayatPage", "MultiZorvoDisclaimerDialog", "MultiZorvoMenuPage", "MultiZorvoSyncClientPage",
             "BackupRestorePage", "DbSettingsPage" })
        ScreenCatalog::openToEveryone(QString::fromLatin1(screen));
}

} // namespace

void registerScreenRights()
{
    reports();
    books();
    stock();
    menuPages();
    products();
    settingsPages();
    adminOnly();
    openScreens();
}
