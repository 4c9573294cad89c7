/*
 * Supplies the title, icon, sizes and item table of the stock workspace, and leaves rows,
 * selection and screens to the base class. The table mixes framed pages with one that fills the
 * detail pane.
 */
#include "desktop_stok_workspace.h"

DesktopStokWorkspace::DesktopStokWorkspace(QWidget *parent)
    : DesktopWorkspace(
        { QStringLiteral("Stok & Inventori"), QStringLiteral("inventory"), 310, 880 }, itemDefs(), parent)
{
    setObjectName(QStringLiteral("DesktopStokWorkspace"));
}

// Rows follow this order and "pembelian" opens first. "rekomendasi_kulakan" is the one entry
// ending in true, so its screen goes into the detail pane without a wrapper. Some ids, such as
// "pembelian" and "retur_beli", also occur in the reports workspace with other screens: here
// "pembelian" creates PembelianPage, there LaporanPembelianPage. An id therefore identifies an
// item only together with its workspace.
QList<WorkspaceItemDef> DesktopStokWorkspace::itemDefs()
{
    return {
        { QStringLiteral("pembelian"), QStringLiteral("Pembelian & Restok Barang"),
            QStringLiteral("Faktur belanja modal masuk dari supplier"), QStringLiteral("add_shopping_cart"),
            QStringLiteral("PembelianPage"), false },
        { QStringLiteral("penyesuaian"), QStringLiteral("Stock Opname (Penyesuaian)"),
            QStringLiteral("Sinkronisasi stok fisik vs data sistem"), QStringLiteral("checklist"),
            QStringLiteral("PenyesuaianStokPage"), false },
        { QStringLiteral("rekomendasi_kulakan"), QStringLiteral("Rekomendasi Kulakan (Auto-PO)"),
            QStringLiteral("Analisis stok menipis & pesan supplier via WA"), QStringLiteral("auto_graph"),
            QStringLiteral("RekomendasiKulakanPage"), true },
        { QStringLiteral("konversi"), QStringLiteral("Konversi Satuan Bertingkat"),
            QStringLiteral("Bongkar kemasan besar ke kemasan eceran"), QStringLiteral("transform"),
            QStringLiteral("KonversiPage"), false },
        { QStringLiteral("konsinyasi_terima"), QStringLiteral("Penerimaan Konsinyasi"),
            QStringLiteral("Catat barang titip jual masuk dari pemasok"), QStringLiteral("move_to_inbox"),
            QStringLiteral("KonsinyasiTerimaPage"), false },
        { QStringLiteral("konsinyasi_setoran"), QStringLiteral("Setoran Konsinyasi"),
            QStringLiteral("Pembayaran omzet laku barang titipan"), QStringLiteral("payments"),
            QStringLiteral("KonsinyasiSetoranPage"), false },
        { QStringLiteral("konsinyasi_retur"), QStringLiteral("Retur Konsinyasi"),
            QStringLiteral("Pengembalian sisa produk titipan ke pemilik"), QStringLiteral("assignment_return"),
            QStringLiteral("KonsinyasiReturPage"), false },
        { QStringLiteral("retur_beli"), QStringLiteral("Retur Beli ke Distributor"),
            QStringLiteral("Pengembalian barang rusak/kadaluarsa"), QStringLiteral("undo"),
            QStringLiteral("ReturBeliPage"), false },
        { QStringLiteral("retur_jual"), QStringLiteral("Retur Jual dari Konsumen"),
            QStringLiteral("Komplain & tukar barang dari pelanggan"), QStringLiteral("replay"),
            QStringLiteral("ReturJualPage"), false },
    };
}
