#include "permission_service.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "models/user.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

struct CatalogueEntry
{
    QString module;
    QString action;
    QString displayName;
    QString description;
    QString category;
    int isDangerous;
};

// In this order a new database numbers the rows.
const QList<CatalogueEntry> &entries()
{
    static const QList<CatalogueEntry> list{
        {u"menu"_s, u"view_home"_s, u"Akses Menu Home/Dashboard"_s, u"Lihat dashboard ringkasan"_s, u"menu_access"_s, 0}, // 1
        {u"menu"_s, u"view_penjualan"_s, u"Akses Menu Penjualan"_s, u"Buka halaman transaksi penjualan"_s, u"menu_access"_s, 0}, // 2
        {u"menu"_s, u"view_produk"_s, u"Akses Menu Produk"_s, u"Lihat daftar produk"_s, u"menu_access"_s, 0}, // 3
        {u"menu"_s, u"view_pelanggan"_s, u"Akses Menu Pelanggan"_s, u"Lihat daftar pelanggan"_s, u"menu_access"_s, 0}, // 4
        {u"menu"_s, u"view_laporan"_s, u"Akses Menu Laporan"_s, u"Lihat menu laporan"_s, u"menu_access"_s, 0}, // 5
        {u"menu"_s, u"view_info_toko"_s, u"Akses Menu Info Toko"_s, u"Buka pengaturan toko"_s, u"menu_access"_s, 0}, // 6
        {u"penjualan"_s, u"create"_s, u"Buat Transaksi Baru"_s, u"Membuat transaksi penjualan baru"_s, u"transaksi"_s, 0}, // 7
        {u"penjualan"_s, u"read"_s, u"Lihat Riwayat Transaksi"_s, u"Melihat daftar transaksi"_s, u"transaksi"_s, 0}, // 8
        {u"penjualan"_s, u"view_detail"_s, u"Lihat Detail Transaksi"_s, u"Buka detail transaksi tertentu"_s, u"transaksi"_s, 0}, // 9
        {u"penjualan"_s, u"edit_discount"_s, u"Edit Diskon di Transaksi"_s, u"Mengubah diskon item/faktur"_s, u"transaksi"_s, 1}, // 10
        {u"penjualan"_s, u"edit_price"_s, u"Edit Harga Satuan"_s, u"Mengubah harga jual saat transaksi"_s, u"transaksi"_s, 1}, // 11
        {u"penjualan"_s, u"void"_s, u"Void/Batalkan Transaksi"_s, u"Membatalkan transaksi"_s, u"transaksi"_s, 1}, // 12
        {u"penjualan"_s, u"view_cost"_s, u"Lihat Harga Modal"_s, u"Melihat harga beli produk"_s, u"transaksi"_s, 1}, // 13
        {u"penjualan"_s, u"print_receipt"_s, u"Cetak Struk"_s, u"Mencetak struk transaksi"_s, u"transaksi"_s, 0}, // 14
        {u"penjualan"_s, u"reprint_receipt"_s, u"Cetak Ulang Struk Lama"_s, u"Cetak ulang struk lama"_s, u"transaksi"_s, 0}, // 15
        {u"penjualan"_s, u"reload"_s, u"Reload Transaksi Lama"_s, u"Memuat kembali transaksi lama ke keranjang untuk diedit/cetak ulang"_s, u"transaksi"_s, 1}, // 16
        {u"produk"_s, u"read"_s, u"Lihat Daftar Produk"_s, u"Melihat list produk"_s, u"master_data"_s, 0}, // 17
        {u"produk"_s, u"create"_s, u"Tambah Produk Baru"_s, u"Menambah produk baru"_s, u"master_data"_s, 0}, // 18
        {u"produk"_s, u"update"_s, u"Edit Data Produk"_s, u"Mengubah info produk"_s, u"master_data"_s, 0}, // 19
        {u"produk"_s, u"delete"_s, u"Hapus Produk"_s, u"Menghapus produk"_s, u"master_data"_s, 1}, // 20
        {u"produk"_s, u"update_price"_s, u"Ubah Harga Produk"_s, u"Mengubah harga jual produk"_s, u"master_data"_s, 1}, // 21
        {u"pelanggan"_s, u"read"_s, u"Lihat Daftar Pelanggan"_s, u"Melihat list pelanggan"_s, u"master_data"_s, 0}, // 22
        {u"pelanggan"_s, u"create"_s, u"Tambah Pelanggan Baru"_s, u"Menambah pelanggan"_s, u"master_data"_s, 0}, // 23
        {u"pelanggan"_s, u"update"_s, u"Edit Data Pelanggan"_s, u"Mengubah info pelanggan"_s, u"master_data"_s, 0}, // 24
        {u"pelanggan"_s, u"delete"_s, u"Hapus Pelanggan"_s, u"Menghapus pelanggan"_s, u"master_data"_s, 1}, // 25
        {u"hutang"_s, u"read"_s, u"Lihat Daftar Hutang"_s, u"Melihat list hutang pelanggan"_s, u"keuangan"_s, 1}, // 26
        {u"hutang"_s, u"create_payment"_s, u"Terima Pembayaran Hutang"_s, u"Mencatat pembayaran cicilan"_s, u"keuangan"_s, 1}, // 27
        {u"hutang"_s, u"allow_credit_sale"_s, u"Ijinkan Penjualan Kredit"_s, u"Boleh jual dengan hutang"_s, u"keuangan"_s, 1}, // 28
        {u"biaya"_s, u"read"_s, u"Lihat Daftar Biaya"_s, u"Melihat list biaya operasional"_s, u"keuangan"_s, 1}, // 29
        {u"biaya"_s, u"create"_s, u"Tambah Biaya Baru"_s, u"Mencatat biaya baru"_s, u"keuangan"_s, 1}, // 30
        {u"laporan"_s, u"view_omzet"_s, u"Lihat Laporan Omzet"_s, u"Melihat laporan penjualan"_s, u"laporan"_s, 1}, // 31
        {u"laporan"_s, u"view_laba_rugi"_s, u"Lihat Laba Rugi"_s, u"Melihat profit/loss"_s, u"laporan"_s, 1}, // 32
        {u"laporan"_s, u"view_produk_terlaris"_s, u"Lihat Produk Terlaris"_s, u"Melihat best seller"_s, u"laporan"_s, 0}, // 33
        {u"laporan"_s, u"view_konsumen"_s, u"Lihat Konsumen Terbanyak"_s, u"Laporan aktivitas konsumen"_s, u"laporan"_s, 0}, // 34
        {u"laporan"_s, u"view_frekuensi"_s, u"Lihat Frekuensi Belanja"_s, u"Laporan frekuensi"_s, u"laporan"_s, 0}, // 35
        {u"laporan"_s, u"view_jam_sibuk"_s, u"Lihat Jam Sibuk"_s, u"Laporan waktu tersibuk"_s, u"laporan"_s, 0}, // 36
        {u"poin"_s, u"view_balance"_s, u"Lihat Saldo Poin Customer"_s, u"Dapat melihat saldo poin customer"_s, u"points_management"_s, 0}, // 37
        {u"poin"_s, u"manual_adjustment"_s, u"Adjustment Poin Manual"_s, u"Dapat menambah/kurangi poin secara manual"_s, u"points_management"_s, 1}, // 38
        {u"poin"_s, u"transfer"_s, u"Transfer Poin Antar Customer"_s, u"Dapat transfer poin dari satu customer ke customer lain"_s, u"points_management"_s, 1}, // 39
        {u"poin"_s, u"view_history"_s, u"Lihat Riwayat Poin"_s, u"Dapat melihat riwayat transaksi poin"_s, u"points_management"_s, 0}, // 40
        {u"poin"_s, u"configure"_s, u"Konfigurasi Sistem Poin"_s, u"Dapat mengubah setting sistem poin"_s, u"points_management"_s, 1}, // 41
        {u"poin"_s, u"manage_rules"_s, u"Kelola Aturan Pemberian Poin"_s, u"Dapat mengaktifkan/menonaktifkan rules"_s, u"points_management"_s, 1}, // 42
        {u"settings"_s, u"update_info"_s, u"Ubah Info Toko"_s, u"Mengubah nama/alamat/logo toko"_s, u"settings"_s, 1}, // 43
        {u"settings"_s, u"manage_roles"_s, u"Kelola Role & Izin"_s, u"Mengatur hak akses user"_s, u"settings"_s, 1}, // 44
        {u"settings"_s, u"backup"_s, u"Backup Database"_s, u"Melakukan backup data"_s, u"settings"_s, 1}, // 45
        {u"settings"_s, u"restore"_s, u"Restore Database"_s, u"Mengembalikan backup"_s, u"settings"_s, 1}, // 46
        {u"stok"_s, u"konversi"_s, u"Lakukan Konversi Stok"_s, u"Pecah satuan barang (misal: Slop ke Bungkus)"_s, u"stok"_s, 1}, // 47
        {u"stok"_s, u"view_menu"_s, u"Akses Menu Stok"_s, u"Membuka menu manajemen stok"_s, u"stok"_s, 0}, // 48
        {u"stok"_s, u"adjustment"_s, u"Stok Opname / Penyesuaian"_s, u"Melakukan koreksi stok manual"_s, u"stok"_s, 1}, // 49
        {u"stok"_s, u"view_history"_s, u"Lihat Kartu Stok"_s, u"Melihat riwayat keluar masuk barang"_s, u"stok"_s, 0}, // 50
        {u"stok"_s, u"check_stock"_s, u"Cek Stok"_s, u"Membuka halaman cek stok cepat"_s, u"stok"_s, 0}, // 51
        {u"pembelian"_s, u"create"_s, u"Input Pembelian Baru"_s, u"Mencatat pembelian stok dari supplier"_s, u"pembelian"_s, 0}, // 52
        {u"pembelian"_s, u"read"_s, u"Lihat Riwayat Pembelian"_s, u"Melihat daftar faktur pembelian"_s, u"pembelian"_s, 0}, // 53
        {u"pembelian"_s, u"view_detail"_s, u"Lihat Detail Pembelian"_s, u"Melihat rincian item pembelian"_s, u"pembelian"_s, 0}, // 54
        {u"pembelian"_s, u"manage_supplier"_s, u"Kelola Supplier"_s, u"Tambah/Edit data pemasok"_s, u"pembelian"_s, 0}, // 55
        {u"retur"_s, u"create_jual"_s, u"Input Retur Penjualan"_s, u"Desain untuk pengembalian barang pelanggan"_s, u"retur"_s, 1}, // 56
        {u"retur"_s, u"create_beli"_s, u"Input Retur Pembelian"_s, u"Desain untuk pengembalian barang ke supplier"_s, u"retur"_s, 1}, // 57
        {u"retur"_s, u"view_jual"_s, u"Lihat Laporan Retur Jual"_s, u"Melihat riwayat retur penjualan"_s, u"retur"_s, 0}, // 58
        {u"retur"_s, u"view_beli"_s, u"Lihat Laporan Retur Beli"_s, u"Melihat riwayat retur pembelian"_s, u"retur"_s, 0}, // 59
    };
    return list;
}

void debugLine(const QString &text)
{
    qDebug().noquote() << text;
}

} // namespace

PermissionItem PermissionItem::fromMap(const QVariantMap &row)
{
    PermissionItem p;
    p.id = rowval::strictIntOrText(row.value(u"id"_s), u"id"_s);
    p.module = row.value(u"module"_s).toString();
    p.action = row.value(u"action"_s).toString();
    p.displayName = row.value(u"display_name"_s).toString();
    const QVariant description = row.value(u"description"_s);
    if (!description.isNull())
        p.description = description.toString();
    p.category = row.value(u"category"_s).toString();
    p.isDangerous = rowval::strictIntOrText(row.value(u"is_dangerous"_s), u"is_dangerous"_s) == 1;
    p.isGranted = rowval::strictIntOrText(row.value(u"is_granted"_s), u"is_granted"_s) == 1;
    p.isCustom = row.contains(u"is_custom"_s) && !row.value(u"is_custom"_s).isNull()
                 && rowval::strictIntOrText(row.value(u"is_custom"_s), u"is_custom"_s) == 1;
    return p;
}

PermissionItem PermissionItem::withGranted(bool granted) const
{
    PermissionItem copy = *this;
    copy.isGranted = granted;
    return copy;
}

PermissionService &PermissionService::instance()
{
    static PermissionService *service = new PermissionService;
    return *service;
}

const Rows &PermissionService::catalogue()
{
    static const Rows rows = [] {
        Rows list;
        for (const CatalogueEntry &e : entries()) {
            list.append({{u"module"_s, e.module},
                         {u"action"_s, e.action},
                         {u"display_name"_s, e.displayName},
                         {u"description"_s, e.description},
                         {u"category"_s, e.category},
                         {u"is_dangerous"_s, e.isDangerous}});
        }
        return list;
    }();
    return rows;
}

const QStringList &PermissionService::defaultCashierGrants()
{
    static const QStringList grants{
        u"menu.view_home"_s,        u"menu.view_penjualan"_s,    u"penjualan.create"_s,
        u"penjualan.read"_s,        u"penjualan.view_detail"_s,  u"penjualan.print_receipt"_s,
        u"produk.read"_s,           u"pelanggan.read"_s,         u"poin.view_balance"_s,
        u"poin.view_history"_s,     u"penjualan.reload"_s,
    };
    return grants;
}

bool PermissionService::hasPermission(const QString &module, const QString &action)
{
    try {
        const std::optional<User> &user = AuthService::currentUser();
        const QString &role = user ? user->role : kCashierRole;
        if (role == QLatin1String("admin") || role == QLatin1String("owner"))
            return true;
        PermissionService &self = instance();
        const QString key = module + u'.' + action;
        const auto cached = self.m_cache.constFind(key);
        if (cached != self.m_cache.constEnd())
            return *cached;
        const std::optional<qint64> userId = user ? std::optional<qint64>(user->id) : std::nullopt;
        const bool answer = AuthService::authRepo().hasPermission(userId, role, module, action);
        self.m_cache.insert(key, answer);
        return answer;
    } catch (const std::exception &e) {
        debugLine(u"❌ Permission check error: "_s + errorText(e));
        return false;
    }
}

void PermissionService::clearCache()
{
    PermissionService &self = instance();
    self.m_cache.clear();
    debugLine(u"🧹 Permission cache cleared"_s);
    // Delivered after the current step, so a listener checks again against
    // the emptied cache.
    QMetaObject::invokeMethod(
        &self, [&self] { emit self.permissionChanged(); }, Qt::QueuedConnection);
}

void PermissionService::initializeDefaultPermissions()
{
    try {
        debugLine(u"🔧 Initializing default permissions (if needed)..."_s);
        AuthService::authRepo().initializeDefaultPermissions(catalogue(), defaultCashierGrants());
        debugLine(u"✅ Default permissions check complete"_s);
    } catch (const std::exception &e) {
        debugLine(u"❌ Initialize permissions error: "_s + errorText(e));
    }
}

QList<PermissionItem> PermissionService::getRolePermissions(const QString &role)
{
    try {
        QList<PermissionItem> items;
        for (const Row &row : AuthService::authRepo().getRolePermissions(role))
            items.append(PermissionItem::fromMap(row));
        return items;
    } catch (const std::exception &e) {
        debugLine(u"❌ Get role permissions error: "_s + errorText(e));
        return {};
    }
}

void PermissionService::resetAllPermissions()
{
    try {
        debugLine(u"🔥 HARD RESET PERMISSIONS INITIATED..."_s);
        AuthService::authRepo().resetAllPermissions(catalogue(), defaultCashierGrants());
        clearCache();
        debugLine(u"✅ Permissions successfully reset and synced."_s);
    } catch (const std::exception &e) {
        debugLine(u"❌ Reset permissions error: "_s + errorText(e));
        throw;
    }
}

void PermissionService::bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants)
{
    try {
        AuthService::authRepo().bulkUpdateRolePermissions(role, grants);
        const QString count = QString::number(grants.size());
        AuditLogger::log(u"bulk_update_role_permissions"_s,
                         u"Updated "_s + count + u" permissions for role "_s + role, u"user_management"_s);
        const std::optional<User> &user = AuthService::currentUser();
        if (user && user->role == role)
            clearCache();
        debugLine(u"✅ Bulk role permissions updated: "_s + role + u" ("_s + count + u" items)"_s);
    } catch (const std::exception &e) {
        debugLine(u"❌ Bulk update role permissions error: "_s + errorText(e));
        throw;
    }
}
