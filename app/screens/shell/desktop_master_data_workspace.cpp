/*
 * Supplies the fixed content of the product and master data workspace: a heading, an icon name and
 * seven entries. Layout and behaviour come from the DesktopWorkspace base, which receives all of
 * it through its constructor.
 */
#include "desktop_master_data_workspace.h"

// itemDefs() is evaluated as an argument before the base constructor runs, so it must not rely on
// any state of the object.
DesktopMasterDataWorkspace::DesktopMasterDataWorkspace(QWidget *parent)
    : DesktopWorkspace(
        { QStringLiteral("Produk & Data Induk"), QStringLiteral("layers"), 300, 860 }, itemDefs(), parent)
{
    setObjectName(QStringLiteral("DesktopMasterDataWorkspace"));
}

// Fields are filled by position: a key, a title, a subtitle, an icon name, a screen name and a
// flag. Swapping two texts still compiles, so keep the order when adding an entry. The keys differ
// from one another, and the flag is true for the first and last entries only. Each call builds a
// new list.
QList<WorkspaceItemDef> DesktopMasterDataWorkspace::itemDefs()
{
    return {
        { QStringLiteral("produk_katalog"), QStringLiteral("Katalog Master Produk"),
            QStringLiteral("Kelola barang fisik & katalog PPOB"), QStringLiteral("inventory_2"),
            QStringLiteral("ProdukMasterTab"), true },
        { QStringLiteral("kategori"), QStringLiteral("Kategori Produk"), QStringLiteral("Pengelompokan barang toko"),
            QStringLiteral("category"), QStringLiteral("KategoriPage"), false },
        { QStringLiteral("satuan"), QStringLiteral("Satuan Produk"),
            QStringLiteral("Satuan unit jual (PCS, KG, DUS, dll)"), QStringLiteral("straighten"),
            QStringLiteral("SatuanPage"), false },
        { QStringLiteral("pelanggan"), QStringLiteral("Data Pelanggan (Member)"),
            QStringLiteral("Daftar konsumen & poin loyalitas"), QStringLiteral("people"),
            QStringLiteral("PelangganPage"), false },
        { QStringLiteral("tabungan_pelanggan"), QStringLiteral("Tabungan Pelanggan"),
            QStringLiteral("Setor, tarik tunai & mutasi deposit member"), QStringLiteral("savings"),
            QStringLiteral("TabunganPelangganPage"), false },
        { QStringLiteral("pemasok"), QStringLiteral("Data Pemasok (Supplier)"),
            QStringLiteral("Daftar distributor & kontak kulakan"), QStringLiteral("local_shipping"),
            QStringLiteral("PemasokPage"), false },
        { QStringLiteral("katalog_wa"), QStringLiteral("Katalog & Brosur WhatsApp"),
            QStringLiteral("Generator pricelist poster promo HD"), QStringLiteral("photo_library"),
            QStringLiteral("KatalogHargaPage"), true },
    };
}
