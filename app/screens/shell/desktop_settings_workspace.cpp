/*
 * Supplies the title, icon, sizes and item table of the settings workspace; the base class builds
 * the rows, handles selection and creates the screens from them. The table goes to the base
 * constructor once, so changing what itemDefs() returns affects only workspaces built afterwards.
 */
#include "desktop_settings_workspace.h"

DesktopSettingsWorkspace::DesktopSettingsWorkspace(QWidget *parent)
    : DesktopWorkspace(
        { QStringLiteral("Pengaturan"), QStringLiteral("settings_suggest"), 310, 820 }, itemDefs(), parent)
{
    setObjectName(QStringLiteral("DesktopSettingsWorkspace"));
}

// The order is the order of the rows, and the first entry, "info_toko", is the screen shown on
// opening. The fifth text is the name passed to ScreenCatalog, both to ask whether the row is
// locked and to create the screen. The closing false puts the screen in a DesktopPageWrapper.
QList<WorkspaceItemDef> DesktopSettingsWorkspace::itemDefs()
{
    return {
        { QStringLiteral("info_toko"), QStringLiteral("Profil & Info Toko"),
            QStringLiteral("Nama toko, alamat, logo, dan footer struk"), QStringLiteral("storefront"),
            QStringLiteral("InfoTokoPage"), false },
        { QStringLiteral("printer"), QStringLiteral("Printer Zorvo & Label"),
            QStringLiteral("Printer LAN, 58mm/80mm & cetak rangkap"), QStringLiteral("print"),
            QStringLiteral("PrinterPage"), false },
        { QStringLiteral("desain_struk"), QStringLiteral("Desain Struk Belanja"),
            QStringLiteral("Kustomisasi layout & template nota zorvo"), QStringLiteral("receipt_long"),
            QStringLiteral("ReceiptDesignPage"), false },
        { QStringLiteral("db_settings"), QStringLiteral("Konfigurasi Database"),
            QStringLiteral("Pilihan mesin SQLite Lokal vs MySQL Jaringan LAN"), QStringLiteral("storage"),
            QStringLiteral("DbSettingsPage"), false },
        { QStringLiteral("user_management"), QStringLiteral("Manajemen Pengguna"),
            QStringLiteral("Kelola akun zorvo, staf, dan admin toko"), QStringLiteral("people"),
            QStringLiteral("UserListPage"), false },
        { QStringLiteral("role_permissions"), QStringLiteral("Hak Akses & Role"),
            QStringLiteral("Atur izin menu & tindakan untuk setiap peran"), QStringLiteral("admin_panel_settings"),
            QStringLiteral("RolePermissionSettingsPage"), false },
        { QStringLiteral("poin"), QStringLiteral("Poin Loyalitas Member"),
            QStringLiteral("Aturan perolehan poin per nominal belanja"), QStringLiteral("stars"),
            QStringLiteral("PoinSettingsPage"), false },
        { QStringLiteral("promo_beli_tebus"), QStringLiteral("Promo Beli-Tebus"),
            QStringLiteral("Skema promosi tebus murah bersyarat"), QStringLiteral("sell"),
            QStringLiteral("PromoBeliTebusSettingsPage"), false },
        { QStringLiteral("backup_restore"), QStringLiteral("Cadangkan & Pulihkan"),
            QStringLiteral("Ekspor & pulihkan database lokal .db"), QStringLiteral("backup"),
            QStringLiteral("BackupRestorePage"), false },
    };
}
