/*
 * Answers whether the current user may perform an action and maintains the stored grants behind
 * that answer. A check passes the role test first, then a cache held by the single instance, and
 * only then asks the auth repository, whose answer is kept for later calls. The fixed table near
 * the top supplies both the first filling of the stored permissions and their reset. A reset, or
 * an edit of the signed-in user's role, is stored first and then empties the cache, which also
 * queues permissionChanged().
 */
#include "permission_service.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "models/user.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"

#include <QDebug>

namespace {

// The typed form of one permission, which catalogue() turns into a row with column names as keys.
// Module and action together identify an entry, because action names repeat: `read` appears under
// penjualan, produk and four other modules.
struct CatalogueEntry {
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
    // The trailing numbers count the entries from 1. An entry inserted in the middle shifts the
    // ones after it: a new one before produk.read, now 17, would make that 18 in a new database. A
    // pair renamed here must also be renamed in defaultCashierGrants() and in the calls of
    // hasPermission(), as nothing ties these texts together at compile time.
    static const QList<CatalogueEntry> list {
        { QStringLiteral("menu"), QStringLiteral("view_home"), QStringLiteral("Akses Menu Home/Dashboard"),
            QStringLiteral("Lihat dashboard ringkasan"), QStringLiteral("menu_access"), 0 }, // 1
        { QStringLiteral("menu"), QStringLiteral("view_penjualan"), QStringLiteral("Akses Menu Penjualan"),
            QStringLiteral("Buka halaman transaksi penjualan"), QStringLiteral("menu_access"), 0 }, // 2
        { QStringLiteral("menu"), QStringLiteral("view_produk"), QStringLiteral("Akses Menu Produk"),
            QStringLiteral("Lihat daftar produk"), QStringLiteral("menu_access"), 0 }, // 3
        { QStringLiteral("menu"), QStringLiteral("view_pelanggan"), QStringLiteral("Akses Menu Pelanggan"),
            QStringLiteral("Lihat daftar pelanggan"), QStringLiteral("menu_access"), 0 }, // 4
        { QStringLiteral("menu"), QStringLiteral("view_laporan"), QStringLiteral("Akses Menu Laporan"),
            QStringLiteral("Lihat menu laporan"), QStringLiteral("menu_access"), 0 }, // 5
        { QStringLiteral("menu"), QStringLiteral("view_info_toko"), QStringLiteral("Akses Menu Info Toko"),
            QStringLiteral("Buka pengaturan toko"), QStringLiteral("menu_access"), 0 }, // 6
        { QStringLiteral("penjualan"), QStringLiteral("create"), QStringLiteral("Buat Transaksi Baru"),
            QStringLiteral("Membuat transaksi penjualan baru"), QStringLiteral("transaksi"), 0 }, // 7
        { QStringLiteral("penjualan"), QStringLiteral("read"), QStringLiteral("Lihat Riwayat Transaksi"),
            QStringLiteral("Melihat daftar transaksi"), QStringLiteral("transaksi"), 0 }, // 8
        { QStringLiteral("penjualan"), QStringLiteral("view_detail"), QStringLiteral("Lihat Detail Transaksi"),
            QStringLiteral("Buka detail transaksi tertentu"), QStringLiteral("transaksi"), 0 }, // 9
        { QStringLiteral("penjualan"), QStringLiteral("edit_discount"), QStringLiteral("Edit Diskon di Transaksi"),
            QStringLiteral("Mengubah diskon item/faktur"), QStringLiteral("transaksi"), 1 }, // 10
        { QStringLiteral("penjualan"), QStringLiteral("edit_price"), QStringLiteral("Edit Harga Satuan"),
            QStringLiteral("Mengubah harga jual saat transaksi"), QStringLiteral("transaksi"), 1 }, // 11
        { QStringLiteral("penjualan"), QStringLiteral("void"), QStringLiteral("Void/Batalkan Transaksi"),
            QStringLiteral("Membatalkan transaksi"), QStringLiteral("transaksi"), 1 }, // 12
        { QStringLiteral("penjualan"), QStringLiteral("view_cost"), QStringLiteral("Lihat Harga Modal"),
            QStringLiteral("Melihat harga beli produk"), QStringLiteral("transaksi"), 1 }, // 13
        { QStringLiteral("penjualan"), QStringLiteral("print_receipt"), QStringLiteral("Cetak Struk"),
            QStringLiteral("Mencetak struk transaksi"), QStringLiteral("transaksi"), 0 }, // 14
        { QStringLiteral("penjualan"), QStringLiteral("reprint_receipt"), QStringLiteral("Cetak Ulang Struk Lama"),
            QStringLiteral("Cetak ulang struk lama"), QStringLiteral("transaksi"), 0 }, // 15
        { QStringLiteral("penjualan"), QStringLiteral("reload"), QStringLiteral("Reload Transaksi Lama"),
            QStringLiteral("Memuat kembali transaksi lama ke keranjang untuk diedit/cetak ulang"),
            QStringLiteral("transaksi"), 1 }, // 16
        { QStringLiteral("produk"), QStringLiteral("read"), QStringLiteral("Lihat Daftar Produk"),
            QStringLiteral("Melihat list produk"), QStringLiteral("master_data"), 0 }, // 17
        { QStringLiteral("produk"), QStringLiteral("create"), QStringLiteral("Tambah Produk Baru"),
            QStringLiteral("Menambah produk baru"), QStringLiteral("master_data"), 0 }, // 18
        { QStringLiteral("produk"), QStringLiteral("update"), QStringLiteral("Edit Data Produk"),
            QStringLiteral("Mengubah info produk"), QStringLiteral("master_data"), 0 }, // 19
        { QStringLiteral("produk"), QStringLiteral("delete"), QStringLiteral("Hapus Produk"),
            QStringLiteral("Menghapus produk"), QStringLiteral("master_data"), 1 }, // 20
        { QStringLiteral("produk"), QStringLiteral("update_price"), QStringLiteral("Ubah Harga Produk"),
            QStringLiteral("Mengubah harga jual produk"), QStringLiteral("master_data"), 1 }, // 21
        { QStringLiteral("pelanggan"), QStringLiteral("read"), QStringLiteral("Lihat Daftar Pelanggan"),
            QStringLiteral("Melihat list pelanggan"), QStringLiteral("master_data"), 0 }, // 22
        { QStringLiteral("pelanggan"), QStringLiteral("create"), QStringLiteral("Tambah Pelanggan Baru"),
            QStringLiteral("Menambah pelanggan"), QStringLiteral("master_data"), 0 }, // 23
        { QStringLiteral("pelanggan"), QStringLiteral("update"), QStringLiteral("Edit Data Pelanggan"),
            QStringLiteral("Mengubah info pelanggan"), QStringLiteral("master_data"), 0 }, // 24
        { QStringLiteral("pelanggan"), QStringLiteral("delete"), QStringLiteral("Hapus Pelanggan"),
            QStringLiteral("Menghapus pelanggan"), QStringLiteral("master_data"), 1 }, // 25
        { QStringLiteral("hutang"), QStringLiteral("read"), QStringLiteral("Lihat Daftar Hutang"),
            QStringLiteral("Melihat list hutang pelanggan"), QStringLiteral("keuangan"), 1 }, // 26
        { QStringLiteral("hutang"), QStringLiteral("create_payment"), QStringLiteral("Terima Pembayaran Hutang"),
            QStringLiteral("Mencatat pembayaran cicilan"), QStringLiteral("keuangan"), 1 }, // 27
        { QStringLiteral("hutang"), QStringLiteral("allow_credit_sale"), QStringLiteral("Ijinkan Penjualan Kredit"),
            QStringLiteral("Boleh jual dengan hutang"), QStringLiteral("keuangan"), 1 }, // 28
        { QStringLiteral("biaya"), QStringLiteral("read"), QStringLiteral("Lihat Daftar Biaya"),
            QStringLiteral("Melihat list biaya operasional"), QStringLiteral("keuangan"), 1 }, // 29
        { QStringLiteral("biaya"), QStringLiteral("create"), QStringLiteral("Tambah Biaya Baru"),
            QStringLiteral("Mencatat biaya baru"), QStringLiteral("keuangan"), 1 }, // 30
        { QStringLiteral("laporan"), QStringLiteral("view_omzet"), QStringLiteral("Lihat Laporan Omzet"),
            QStringLiteral("Melihat laporan penjualan"), QStringLiteral("laporan"), 1 }, // 31
        { QStringLiteral("laporan"), QStringLiteral("view_laba_rugi"), QStringLiteral("Lihat Laba Rugi"),
            QStringLiteral("Melihat profit/loss"), QStringLiteral("laporan"), 1 }, // 32
        { QStringLiteral("laporan"), QStringLiteral("view_produk_terlaris"), QStringLiteral("Lihat Produk Terlaris"),
            QStringLiteral("Melihat best seller"), QStringLiteral("laporan"), 0 }, // 33
        { QStringLiteral("laporan"), QStringLiteral("view_konsumen"), QStringLiteral("Lihat Konsumen Terbanyak"),
            QStringLiteral("Laporan aktivitas konsumen"), QStringLiteral("laporan"), 0 }, // 34
        { QStringLiteral("laporan"), QStringLiteral("view_frekuensi"), QStringLiteral("Lihat Frekuensi Belanja"),
            QStringLiteral("Laporan frekuensi"), QStringLiteral("laporan"), 0 }, // 35
        { QStringLiteral("laporan"), QStringLiteral("view_jam_sibuk"), QStringLiteral("Lihat Jam Sibuk"),
            QStringLiteral("Laporan waktu tersibuk"), QStringLiteral("laporan"), 0 }, // 36
        { QStringLiteral("poin"), QStringLiteral("view_balance"), QStringLiteral("Lihat Saldo Poin Customer"),
            QStringLiteral("Dapat melihat saldo poin customer"), QStringLiteral("points_management"), 0 }, // 37
        { QStringLiteral("poin"), QStringLiteral("manual_adjustment"), QStringLiteral("Adjustment Poin Manual"),
            QStringLiteral("Dapat menambah/kurangi poin secara manual"), QStringLiteral("points_management"), 1 }, // 38
        { QStringLiteral("poin"), QStringLiteral("transfer"), QStringLiteral("Transfer Poin Antar Customer"),
            QStringLiteral("Dapat transfer poin dari satu customer ke customer lain"),
            QStringLiteral("points_management"), 1 }, // 39
        { QStringLiteral("poin"), QStringLiteral("view_history"), QStringLiteral("Lihat Riwayat Poin"),
            QStringLiteral("Dapat melihat riwayat transaksi poin"), QStringLiteral("points_management"), 0 }, // 40
        { QStringLiteral("poin"), QStringLiteral("configure"), QStringLiteral("Konfigurasi Sistem Poin"),
            QStringLiteral("Dapat mengubah setting sistem poin"), QStringLiteral("points_management"), 1 }, // 41
        { QStringLiteral("poin"), QStringLiteral("manage_rules"), QStringLiteral("Kelola Aturan Pemberian Poin"),
            QStringLiteral("Dapat mengaktifkan/menonaktifkan rules"), QStringLiteral("points_management"), 1 }, // 42
        { QStringLiteral("settings"), QStringLiteral("update_info"), QStringLiteral("Ubah Info Toko"),
            QStringLiteral("Mengubah nama/alamat/logo toko"), QStringLiteral("settings"), 1 }, // 43
        { QStringLiteral("settings"), QStringLiteral("manage_roles"), QStringLiteral("Kelola Role & Izin"),
            QStringLiteral("Mengatur hak akses user"), QStringLiteral("settings"), 1 }, // 44
        { QStringLiteral("settings"), QStringLiteral("backup"), QStringLiteral("Backup Database"),
            QStringLiteral("Melakukan backup data"), QStringLiteral("settings"), 1 }, // 45
        { QStringLiteral("settings"), QStringLiteral("restore"), QStringLiteral("Restore Database"),
            QStringLiteral("Mengembalikan backup"), QStringLiteral("settings"), 1 }, // 46
        { QStringLiteral("stok"), QStringLiteral("konversi"), QStringLiteral("Lakukan Konversi Stok"),
            QStringLiteral("Pecah satuan barang (misal: Slop ke Bungkus)"), QStringLiteral("stok"), 1 }, // 47
        { QStringLiteral("stok"), QStringLiteral("view_menu"), QStringLiteral("Akses Menu Stok"),
            QStringLiteral("Membuka menu manajemen stok"), QStringLiteral("stok"), 0 }, // 48
        { QStringLiteral("stok"), QStringLiteral("adjustment"), QStringLiteral("Stok Opname / Penyesuaian"),
            QStringLiteral("Melakukan koreksi stok manual"), QStringLiteral("stok"), 1 }, // 49
        { QStringLiteral("stok"), QStringLiteral("view_history"), QStringLiteral("Lihat Kartu Stok"),
            QStringLiteral("Melihat riwayat keluar masuk barang"), QStringLiteral("stok"), 0 }, // 50
        { QStringLiteral("stok"), QStringLiteral("check_stock"), QStringLiteral("Cek Stok"),
            QStringLiteral("Membuka halaman cek stok cepat"), QStringLiteral("stok"), 0 }, // 51
        { QStringLiteral("pembelian"), QStringLiteral("create"), QStringLiteral("Input Pembelian Baru"),
            QStringLiteral("Mencatat pembelian stok dari supplier"), QStringLiteral("pembelian"), 0 }, // 52
        { QStringLiteral("pembelian"), QStringLiteral("read"), QStringLiteral("Lihat Riwayat Pembelian"),
            QStringLiteral("Melihat daftar faktur pembelian"), QStringLiteral("pembelian"), 0 }, // 53
        { QStringLiteral("pembelian"), QStringLiteral("view_detail"), QStringLiteral("Lihat Detail Pembelian"),
            QStringLiteral("Melihat rincian item pembelian"), QStringLiteral("pembelian"), 0 }, // 54
        { QStringLiteral("pembelian"), QStringLiteral("manage_supplier"), QStringLiteral("Kelola Supplier"),
            QStringLiteral("Tambah/Edit data pemasok"), QStringLiteral("pembelian"), 0 }, // 55
        { QStringLiteral("retur"), QStringLiteral("create_jual"), QStringLiteral("Input Retur Penjualan"),
            QStringLiteral("Desain untuk pengembalian barang pelanggan"), QStringLiteral("retur"), 1 }, // 56
        { QStringLiteral("retur"), QStringLiteral("create_beli"), QStringLiteral("Input Retur Pembelian"),
            QStringLiteral("Desain untuk pengembalian barang ke supplier"), QStringLiteral("retur"), 1 }, // 57
        { QStringLiteral("retur"), QStringLiteral("view_jual"), QStringLiteral("Lihat Laporan Retur Jual"),
            QStringLiteral("Melihat riwayat retur penjualan"), QStringLiteral("retur"), 0 }, // 58
        { QStringLiteral("retur"), QStringLiteral("view_beli"), QStringLiteral("Lihat Laporan Retur Beli"),
            QStringLiteral("Melihat riwayat retur pembelian"), QStringLiteral("retur"), 0 }, // 59
    };
    return list;
}

void permissionDebugLine(const QString &text)
{
    qDebug().noquote() << text;
}

} // namespace

// Reads the row column by column. A text column that is missing turns into an empty string, as an
// invalid QVariant does in toString(), while the number columns go through strictIntOrText(), so a
// bad number stops the conversion with an exception instead of becoming 0.
PermissionItem PermissionItem::fromMap(const QVariantMap &row)
{
    PermissionItem p;
    p.id = rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id"));
    p.module = row.value(QStringLiteral("module")).toString();
    p.action = row.value(QStringLiteral("action")).toString();
    p.displayName = row.value(QStringLiteral("display_name")).toString();
    // A missing or null value leaves the optional unset, so a permission without a description
    // stays distinct from one with an empty text.
    const QVariant description = row.value(QStringLiteral("description"));
    if (!description.isNull())
        p.description = description.toString();
    p.category = row.value(QStringLiteral("category")).toString();
    // Only the exact value 1 sets the flag: 0 gives false, and so would 2.
    p.isDangerous
        = rowval::strictIntOrText(row.value(QStringLiteral("is_dangerous")), QStringLiteral("is_dangerous")) == 1;
    p.isGranted = rowval::strictIntOrText(row.value(QStringLiteral("is_granted")), QStringLiteral("is_granted")) == 1;
    // This column may be absent from the row. The two tests in front stop the && chain before the
    // conversion, so a missing or null value gives false and never reaches strictIntOrText().
    p.isCustom = row.contains(QStringLiteral("is_custom")) && !row.value(QStringLiteral("is_custom")).isNull()
        && rowval::strictIntOrText(row.value(QStringLiteral("is_custom")), QStringLiteral("is_custom")) == 1;
    return p;
}

// Changes a copy and leaves the item itself as it was. Nothing is stored and no cached answer
// changes; to store the change, pass the id and the new state to bulkUpdateRolePermissions().
PermissionItem PermissionItem::withGranted(bool granted) const
{
    PermissionItem copy = *this;
    copy.isGranted = granted;
    return copy;
}

// Created on the first call and never deleted, so the reference stays valid until the process
// ends. The object belongs to the thread of that first call, and the queued permissionChanged() is
// emitted there, so that thread needs an event loop. m_cache has no lock: keep checks and
// clearCache() on one thread.
PermissionService &PermissionService::instance()
{
    static PermissionService *service = new PermissionService;
    return *service;
}

// The same rows for the whole run, built from entries() on the first call. They hold no id,
// is_granted or is_custom, so they serve as input for the repository and are not complete rows for
// PermissionItem::fromMap().
const Rows &PermissionService::catalogue()
{
    static const Rows rows = [] {
        Rows list;
        for (const CatalogueEntry &e : entries()) {
            list.append({ { QStringLiteral("module"), e.module }, { QStringLiteral("action"), e.action },
                { QStringLiteral("display_name"), e.displayName }, { QStringLiteral("description"), e.description },
                { QStringLiteral("category"), e.category }, { QStringLiteral("is_dangerous"), e.isDangerous } });
        }
        return list;
    }();
    return rows;
}

// Each text joins a module and an action with a dot, and each has its pair in entries(). The
// is_dangerous flag does not keep a permission out of this list: penjualan.reload, entry 16, is
// marked 1 and is granted all the same.
const QStringList &PermissionService::defaultCashierGrants()
{
    static const QStringList grants {
        QStringLiteral("menu.view_home"),
        QStringLiteral("menu.view_penjualan"),
        QStringLiteral("penjualan.create"),
        QStringLiteral("penjualan.read"),
        QStringLiteral("penjualan.view_detail"),
        QStringLiteral("penjualan.print_receipt"),
        QStringLiteral("produk.read"),
        QStringLiteral("pelanggan.read"),
        QStringLiteral("poin.view_balance"),
        QStringLiteral("poin.view_history"),
        QStringLiteral("penjualan.reload"),
    };
    return grants;
}

// Goes from the cheapest source to the dearest: the role, the cache, then the repository. The
// whole path runs inside the try block, so a std::exception from reading the user or from the
// repository ends as false, and the insert is skipped. The next call for the same pair then asks
// the repository again.
bool PermissionService::hasPermission(const QString &module, const QString &action)
{
    try {
        const std::optional<User> &user = AuthService::currentUser();
        // Without a signed-in user the check runs under kCashierRole, and userId further down is
        // empty, so the repository is asked with a role but no user.
        const QString &role = user ? user->role : kCashierRole;
        // These roles return before the cache is read or written, so their blanket yes is never
        // stored and cannot be served to another user later. The comparison is case-sensitive:
        // `Admin` takes the normal path.
        if (role == QLatin1String("admin") || role == QLatin1String("owner"))
            return true;
        PermissionService &self = instance();
        // The key names neither user nor role: produk and update_price give `produk.update_price`
        // for everyone. A cached answer therefore holds only for the user it was asked for, and
        // clearCache() has to run at each sign-in, sign-out and grant change before the next
        // check.
        const QString key = module + u'.' + action;
        const auto cached = self.m_cache.constFind(key);
        if (cached != self.m_cache.constEnd())
            return *cached;
        const std::optional<qint64> userId = user ? std::optional<qint64>(user->id) : std::nullopt;
        const bool answer = AuthService::authRepo().hasPermission(userId, role, module, action);
        self.m_cache.insert(key, answer);
        return answer;
    } catch (const std::exception &e) {
        permissionDebugLine(QStringLiteral("❌ Permission check error: ") + errorText(e));
        return false;
    }
}

// Drops all answers at once, because a sign-in or a reset can change the answer for any pair. The
// cache is already empty when this returns, while the signal waits for the event loop, so a check
// made in between asks the repository. Two calls in the same step queue two signals.
void PermissionService::clearCache()
{
    PermissionService &self = instance();
    self.m_cache.clear();
    permissionDebugLine(QStringLiteral("🧹 Permission cache cleared"));
    // Delivered after the current step, so a listener checks again against
    // the emptied cache.
    QMetaObject::invokeMethod(
        &self, [&self] { emit self.permissionChanged(); }, Qt::QueuedConnection);
}

// The repository does the storing; this method supplies the catalogue and the default grants. An
// error is logged and swallowed, so a caller gets no sign of it. Answers cached before this call
// stay cached, so it belongs ahead of the first checks.
void PermissionService::initializeDefaultPermissions()
{
    try {
        permissionDebugLine(QStringLiteral("🔧 Initializing default permissions (if needed)..."));
        AuthService::authRepo().initializeDefaultPermissions(catalogue(), defaultCashierGrants());
        permissionDebugLine(QStringLiteral("✅ Default permissions check complete"));
    } catch (const std::exception &e) {
        permissionDebugLine(QStringLiteral("❌ Initialize permissions error: ") + errorText(e));
    }
}

// All or nothing: if one row of ten fails in fromMap(), the nine good ones are dropped too and the
// empty list is returned. An empty result can thus mean a failure or a role without rows, and only
// the log tells them apart.
QList<PermissionItem> PermissionService::getRolePermissions(const QString &role)
{
    try {
        QList<PermissionItem> items;
        for (const Row &row : AuthService::authRepo().getRolePermissions(role))
            items.append(PermissionItem::fromMap(row));
        return items;
    } catch (const std::exception &e) {
        permissionDebugLine(QStringLiteral("❌ Get role permissions error: ") + errorText(e));
        return {};
    }
}

void PermissionService::resetAllPermissions()
{
    try {
        permissionDebugLine(QStringLiteral("🔥 HARD RESET PERMISSIONS INITIATED..."));
        AuthService::authRepo().resetAllPermissions(catalogue(), defaultCashierGrants());
        // Must follow the repository call: cleared earlier, the cache could fill again with
        // answers from the old grants. If the reset throws, this line is skipped and the cached
        // answers stay.
        clearCache();
        permissionDebugLine(QStringLiteral("✅ Permissions successfully reset and synced."));
    } catch (const std::exception &e) {
        permissionDebugLine(QStringLiteral("❌ Reset permissions error: ") + errorText(e));
        // A bare throw passes on the original exception with its own type; `throw e` would cut it
        // down to std::exception.
        throw;
    }
}

// The map goes from permission id to the wanted state, true for granted and false for refused, and
// the ids are those found in PermissionItem::id. The order is store, record, then clear, so
// neither the audit entry nor the signal speaks of an update the repository refused.
void PermissionService::bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants)
{
    try {
        AuthService::authRepo().bulkUpdateRolePermissions(role, grants);
        // Counts the entries handed in, not the grants that changed: a map with three true and two
        // false values is logged as 5.
        const QString count = QString::number(grants.size());
        AuditLogger::log(QStringLiteral("bulk_update_role_permissions"),
            QStringLiteral("Updated ") + count + QStringLiteral(" permissions for role ") + role,
            QStringLiteral("user_management"));
        // The cache holds answers for the signed-in user, so it is emptied when that user's own
        // role was edited. An owner who edits kCashierRole keeps the cache, and no
        // permissionChanged() is sent.
        const std::optional<User> &user = AuthService::currentUser();
        if (user && user->role == role)
            clearCache();
        permissionDebugLine(QStringLiteral("✅ Bulk role permissions updated: ") + role + QStringLiteral(" (") + count
            + QStringLiteral(" items)"));
    } catch (const std::exception &e) {
        permissionDebugLine(QStringLiteral("❌ Bulk update role permissions error: ") + errorText(e));
        throw;
    }
}
