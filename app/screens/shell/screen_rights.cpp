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
             "NeracaKeuanganPage", "CoaPage", "JurnalUmumPage" })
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
}

} // namespace

void registerScreenRights()
{
    reports();
    books();
    stock();
    menuPages();
}
