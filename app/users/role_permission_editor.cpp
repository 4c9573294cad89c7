/*
 * Keeps one role's permissions in memory while they are switched, then writes the switches through
 * PermissionService. load() fills the items, setGranted() changes an item and records it in
 * m_pending, groups() builds the filtered view afresh on each call, and save() sends m_pending for
 * m_role. load() has to come first, since setGranted() ignores an id that is not among the loaded
 * items. Loading, saving and resetting check the manage_roles right themselves; switching in
 * memory does not.
 */
#include "role_permission_editor.h"

#include "database/db_error.h"
#include "services/auth_service.h"

const QStringList &RolePermissionEditor::roles()
{
    static const QStringList list { PermissionService::kCashierRole, QStringLiteral("admin") };
    return list;
}

QString RolePermissionEditor::roleLabel(const QString &role)
{
    return QStringLiteral("Role: ") + role.toUpper();
}

RolePermissionEditor::Category RolePermissionEditor::category(const QString &key)
{
    static const QList<Category> named {
        { QStringLiteral("menu_access"), QStringLiteral("Akses Menu"),
            QStringLiteral("Mengatur menu apa saja yang terlihat di sidebar/home."), QStringLiteral("apps") },
        { QStringLiteral("transaksi"), QStringLiteral("Transaksi Penjualan"),
            QStringLiteral("Izin terkait zorvo, diskon, dan struk."), QStringLiteral("point_of_sale") },
        { QStringLiteral("master_data"), QStringLiteral("Master Data"),
            QStringLiteral("Hak akses kelola produk dan pelanggan."), QStringLiteral("inventory_2") },
        { QStringLiteral("keuangan"), QStringLiteral("Keuangan & Biaya"),
            QStringLiteral("Manajemen hutang, piutang, dan biaya operasional."),
            QStringLiteral("account_balance_wallet") },
        { QStringLiteral("laporan"), QStringLiteral("Laporan & Statistik"),
            QStringLiteral("Akses untuk melihat performa toko."), QStringLiteral("analytics") },
        { QStringLiteral("settings"), QStringLiteral("Pengaturan Sistem"),
            QStringLiteral("Konfigurasi toko, backup, dan role."), QStringLiteral("settings") },
    };
    for (const Category &c : named) {
        if (c.key == key)
            return c;
    }
    // An unnamed key is no error: "gudang" would get the label "GUDANG", no description and the
    // generic icon.
    return { key, key.toUpper(), QString(), QStringLiteral("category") };
}

void RolePermissionEditor::load(const QString &role)
{
    if (!PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles")))
        throw DbError(QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role."));
    // Read from the repository itself: the service's list answers a failure
    // with an empty list, and the page must keep what it showed and say why.
    QList<PermissionItem> items;
    for (const Row &row : AuthService::authRepo().getRolePermissions(role))
        items.append(PermissionItem::fromMap(row));
    // The members change only once the whole read has succeeded, so a throw leaves the old role,
    // items and switches matching one another.
    m_role = role;
    m_items = std::move(items);
    m_pending.clear();
}

QList<RolePermissionEditor::Group> RolePermissionEditor::groups() const
{
    const QString needle = m_search.toLower();
    QList<Group> out;
    for (const PermissionItem &item : m_items) {
        if (!needle.isEmpty() && !item.displayName.toLower().contains(needle)
            && !item.module.toLower().contains(needle))
            continue;
        // Groups come out in the order their first kept item has in m_items, not in the order of
        // the named categories.
        auto it = std::find_if(out.begin(), out.end(), [&](const Group &g) { return g.category.key == item.category; });
        if (it == out.end()) {
            out.append(Group { category(item.category), {}, 0 });
            it = out.end() - 1;
        }
        it->items.append(item);
        // Counts kept items only: if the search keeps 2 of 5 items and 1 of them is granted, the
        // counter is 1.
        if (item.isGranted)
            ++it->granted;
    }
    return out;
}

void RolePermissionEditor::setGranted(qint64 permissionId, bool granted)
{
    for (PermissionItem &item : m_items) {
        if (item.id == permissionId) {
            item = item.withGranted(granted);
            // insert() replaces an earlier entry, so a permission switched on and off again is one
            // pending switch with the value false, not two.
            m_pending.insert(permissionId, granted);
            return;
        }
    }
}

int RolePermissionEditor::save()
{
    if (!PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles")))
        throw DbError(QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role."));
    const int count = pendingCount();
    if (count == 0)
        return 0;
    PermissionService::bulkUpdateRolePermissions(m_role, m_pending);
    return count;
}

void RolePermissionEditor::resetAll()
{
    if (!PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles")))
        throw DbError(QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role."));
    // Takes no role and leaves m_items and m_pending as they are; the new state shows after the
    // next load().
    PermissionService::resetAllPermissions();
}
