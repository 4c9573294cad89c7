/*
 * Turns a table of menu entries into cards, with each entry's wording, look and action worked out
 * from permission and branch-pairing flags. The constructor lays out the fixed parts and shows a
 * progress bar, and two queued calls then fill in the flags. Changes of permission, preference,
 * theme, search text or view end in rebuild(), which drops the old cards and makes new ones from
 * visibleItems(). A tap runs the entry's action through runGuarded(). Entries opened by class name
 * go on to push(), which gets the page from ScreenCatalog and hands it to the navigator.
 */
#include "menu_page.h"

#include "branches/cloud_branch_sync_service.h"
#include "helpers/theme_provider.h"
#include "screens/cash/cash_screens.h"
#include "screens/shell/screen_catalog.h"
#include "screens/shell/shell_dialog.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// loadPreferences() reads this key and toggleView() writes it, so both must use the same name.
// Changing the string makes the page forget the view users have chosen.
const char *const kGridKey = "menu_grid_view";

// Marks locked entries, the chevron and the empty-result icon. Both card builders write the same
// grey as #9E9E9E in their title styles, so change them together.
QColor greyed()
{
    return QColor(0x9E, 0x9E, 0x9E);
}

// The radius is half the side, which rounds the square label into a circle, and the icon measures
// size / 2 + 4. A 40 px list badge gets a 24 px icon and a 20 px radius, a 44 px grid badge 26 and
// 22. The colour is read once, so a badge keeps it until the next rebuild.
QLabel *iconBadge(const MenuItemData &item, int size, QWidget *parent)
{
    const QColor colour = item.enabled ? LiveTheme::primary() : greyed();
    auto *badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("menuItemIcon"));
    badge->setFixedSize(size, size);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(item.icon, colour, size / 2 + 4));
    // Alpha runs from 0 to 255 here, so 40 gives a tint of about 16 percent behind an icon drawn
    // in the full colour.
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,40); border-radius: %4px;")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(size / 2));
    return badge;
}

} // namespace

// The bar, both stacked pages and the search row must exist before the rebuild() near the end,
// which uses them without null checks. Widgets get a parent as they are made, so Qt deletes them
// with the page.
MenuPage::MenuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MenuPage"));
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("menuAppBar"));
    m_bar = bar;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 10, 10);
    auto *title = new QLabel(QStringLiteral("Menu"), bar);
    title->setObjectName(QStringLiteral("menuTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    // Scales whatever the platform font is instead of fixing a size: 10 pt becomes 13 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    m_title = title;
    m_toggle = new QToolButton(bar);
    m_toggle->setObjectName(QStringLiteral("menuViewToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(22, 22));
    connect(m_toggle, &QToolButton::clicked, this, [this] { runGuarded([this] { toggleView(); }); });
    barLayout->addWidget(title, 1);
    barLayout->addWidget(m_toggle);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new QProgressBar(loading);
    progress->setObjectName(QStringLiteral("menuLoading"));
    // A range of 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    loadingLayout->addStretch();
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    // This page must be added before m_ready, because rebuild() picks them by index: 0 while
    // loading, 1 afterwards.
    m_body->addWidget(loading);

    m_ready = new QWidget(m_body);
    auto *readyLayout = new QVBoxLayout(m_ready);
    readyLayout->setContentsMargins(16, 12, 16, 12);
    m_search = new QLineEdit(m_ready);
    m_search->setObjectName(QStringLiteral("menuSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari menu..."));
    m_search->setMinimumHeight(38);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    m_clear = new QToolButton(m_search);
    m_clear->setObjectName(QStringLiteral("menuSearchClear"));
    m_clear->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 18));
    m_clear->setToolTip(QStringLiteral("Hapus"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    // The row layout places the button beside the field, not inside it, although it was created
    // with the field as its parent.
    searchRow->addWidget(m_clear);
    // Typing and the clear button both arrive here, so neither needs its own path to rebuild().
    // The field sits outside the part that is rebuilt and so keeps its cursor and focus between
    // keystrokes.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    readyLayout->addLayout(searchRow);
    // Holds just the current list, grid or empty notice, so rebuild() can swap that widget without
    // touching the search row above it.
    m_entriesLayout = new QVBoxLayout;
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->addLayout(m_entriesLayout, 1);
    m_body->addWidget(m_ready);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // m_loading is still true at this point, so this call sets up the bar and the loading page and
    // returns before any card is built.
    rebuild();
    // First frame first; the readings follow.
    QTimer::singleShot(0, this, [this] { runGuarded([this] { checkPermissions(); }); });
    // The two queued calls may finish in either order. If the preferences came first, rebuild()
    // would stop at the loading page and the values would wait in the members until
    // checkPermissions() builds the cards.
    QTimer::singleShot(0, this, [this] { runGuarded([this] { loadPreferences(); }); });
    // Giving this as the context ends the connection when the page is destroyed, so the lambda
    // can't run on a dead page.
    connect(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged, this,
        [this] { runGuarded([this] { checkPermissions(); }); });
    if (AppRegistry *registry = AppRegistry::current())
        registry->watch<ThemeProvider>(this, [this] {
            // The bar is repainted first, outside the guarded call, so it follows the theme even
            // if reading the preferences fails. Cards carry their colours in style sheets fixed at
            // build time, and the rebuild() at the end of loadPreferences() is what recolours
            // them.
            applyBarTheme();
            runGuarded([this] { loadPreferences(); });
        });
}

MenuPage::~MenuPage() = default;

// The queued start-up calls, permission changes, the view toggle and card taps enter through here.
// New callbacks that read services or run an entry's action should do the same.
void MenuPage::runGuarded(const std::function<void()> &action)
{
    ScreenGuard::run(this, action);
}

// Reads each right into a local before changing a member, so an exception part way leaves the
// earlier flags and the loading state as they were. It runs once after start-up and again whenever
// permissions change.
void MenuPage::checkPermissions()
{
    const bool salesHistory = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read"));
    const bool customers = PermissionService::hasPermission(QStringLiteral("menu"), QStringLiteral("view_pelanggan"));
    const bool reports = PermissionService::hasPermission(QStringLiteral("menu"), QStringLiteral("view_laporan"));
    const bool cashTypes = PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("update_info"));
    // One right feeds two flags, so the user management and role settings entries lock and unlock
    // together.
    const bool roles = PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles"));
    const bool points = PermissionService::hasPermission(QStringLiteral("poin"), QStringLiteral("manage_rules"));
    m_canSalesHistory = salesHistory;
    m_canCustomers = customers;
    m_canReports = reports;
    m_canCashTypes = cashTypes;
    m_canUserManagement = roles;
    m_canRoleSettings = roles;
    m_canPoints = points;
    // This is the only place that ends the loading state, and it must come before rebuild(), which
    // otherwise stops at the progress bar.
    m_loading = false;
    rebuild();
}

// Runs after start-up, on a theme change and when a branch page is destroyed. Reading the stored
// view again is harmless then, because toggleView() writes each change straight away.
void MenuPage::loadPreferences()
{
    const QSettings settings;
    // With nothing stored yet the page opens as a list.
    m_gridView = settings.value(QLatin1String(kGridKey), false).toBool();
    // The tokens live in the secret store, beside the ids in the preferences.
    m_headOffice = CloudBranchSyncService::isHeadOffice();
    m_branch = CloudBranchSyncService::isBranch();
    rebuild();
}

// Shows the new view before saving it, so the user's tap takes effect even when the settings can't
// be written. A failed write is only logged.
void MenuPage::toggleView()
{
    m_gridView = !m_gridView;
    rebuild();
    QSettings settings;
    settings.setValue(QLatin1String(kGridKey), m_gridView);
    // Forces the write now. Without it status() could still report no error for a value that has
    // not reached storage.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << QStringLiteral("MenuPage: tampilan menu tidak tersimpan");
}

// Builds a fresh table on every call, with texts, enabled marks and actions fixed from the flags
// of that moment. A later change of flag therefore shows only after another rebuild(). The order
// here is the order on screen, and each key becomes part of a card's object name, so keys must
// stay unique.
QList<MenuItemData> MenuPage::menuItems() const
{
    // The actions call non-const methods such as push(), while this method is const for its
    // callers. They hold a plain pointer to the page, so an item's action must not be run after
    // the page is destroyed.
    auto *self = const_cast<MenuPage *>(this);
    const QString limited = QStringLiteral("Akses terbatas (Permission required)");
    const QString adminOnly = QStringLiteral("Akses terbatas (Admin only)");
    // Each helper returns a new callable with its own copy of the text, so the strings stay valid
    // long after this method has returned.
    auto refuse = [self](const QString &message) { return [self, message] { AwesomeHelper::error(self, message); }; };
    auto open = [self](const QString &screen) { return [self, screen] { self->push(screen); }; };

    QList<MenuItemData> items;
    // This entry and the next exclude each other's role. A device registered as a branch finds
    // this one locked, a head office finds the next one locked, and a device with neither role can
    // open both. The locked versions explain the reason in a dialog.
    items << MenuItemData { QStringLiteral("pantau_cabang"), QStringLiteral("Pantau Cabang"),
        m_branch ? QStringLiteral("Nonaktif: Perangkat ini terdaftar sebagai Cabang")
                 : QStringLiteral("Pantau aktifitas dan laporan cabang-cabang lain"),
        QStringLiteral("storefront"),
        m_branch ? std::function<void()>([self] {
            self->showRoleLockedDialog(
                QStringLiteral("Perangkat ini sedang terhubung ke Pusat sebagai Cabang.\n\n"
                               "Jika perangkat ini ingin dijadikan Pusat, buka menu \"Kirim Data ke "
                               "Pusat\" lalu pilih \"Putuskan Koneksi Pusat\"."),
                QStringLiteral("Pantau Cabang Dinonaktifkan"));
        })
                 : std::function<void()>([self] { self->push(QStringLiteral("PantauCabangPage"), true); }),
        !m_branch };
    items << MenuItemData { QStringLiteral("kirim_data_pusat"), QStringLiteral("Kirim Data ke Pusat"),
        m_headOffice ? QStringLiteral("Nonaktif: Perangkat ini terdaftar sebagai Pusat")
                     : QStringLiteral("Push database cabang ini ke Pusat (Cloud Sync)"),
        QStringLiteral("cloud_upload"),
        m_headOffice ? std::function<void()>([self] {
            self->showRoleLockedDialog(
                QStringLiteral("Perangkat ini sudah terdaftar sebagai Pusat (HQ) pada fitur Cloud "
                               "Sync di menu Pantau Cabang.\n\nSatu perangkat tidak dapat berfungsi "
                               "sebagai Pusat sekaligus Cabang."),
                QStringLiteral("Kirim Data ke Pusat Dinonaktifkan"));
        })
                     : std::function<void()>([self] { self->push(QStringLiteral("KirimDataPusatPage"), true); }),
        !m_headOffice };
    // Without the right, a tap here does nothing and shows no message, and the subtitle stays the
    // same. The grey look is the only sign that the entry is locked.
    items << MenuItemData { QStringLiteral("riwayat_penjualan"), QStringLiteral("Riwayat Penjualan"),
        QStringLiteral("Lihat daftar transaksi yang sudah terjadi"), QStringLiteral("receipt_long"),
        m_canSalesHistory ? std::function<void()>(open(QStringLiteral("RiwayatPenjualanPage")))
                          : std::function<void()>([] {}),
        m_canSalesHistory };
    items << MenuItemData { QStringLiteral("sewa"), QStringLiteral("Sewa & Pengembalian"),
        QStringLiteral("Pantau barang disewa, jatuh tempo, denda & pengembalian"), QStringLiteral("event_repeat"),
        open(QStringLiteral("SewaAktifPage")), true };
    // The usual pattern for a locked entry: the same flag picks the subtitle, the action and the
    // enabled mark, so the three can't disagree. Without the right the subtitle reads as limited
    // and a tap shows the refusal.
    items << MenuItemData { QStringLiteral("pelanggan"), QStringLiteral("Pelanggan"),
        m_canCustomers ? QStringLiteral("Manajemen data pelanggan dan level harga") : limited, QStringLiteral("people"),
        m_canCustomers
            ? std::function<void()>(open(QStringLiteral("PelangganHubPage")))
            : std::function<void()>(refuse(QStringLiteral("Anda tidak memiliki izin akses menu Pelanggan."))),
        m_canCustomers };
    items << MenuItemData { QStringLiteral("pemasok"), QStringLiteral("Pemasok"),
        QStringLiteral("Manajemen data supplier"), QStringLiteral("local_shipping"),
        open(QStringLiteral("PemasokPage")), true };
    items << MenuItemData { QStringLiteral("kategori_satuan"), QStringLiteral("Kategori & Satuan Produk"),
        QStringLiteral("Kelola kategori dan satuan barang"), QStringLiteral("category"),
        open(QStringLiteral("KategoriSatuanHubPage")), true };
    // Goes through a notice first, and the page is pushed only from that dialog's continue button.
    items << MenuItemData { QStringLiteral("ppob"), QStringLiteral("Produk Digital (PPOB)"),
        QStringLiteral("Pulsa, Token Listrik, dan Top-Up Saldo"), QStringLiteral("phone_android"),
        [self] { self->showPpobNotice(); }, true };
    items << MenuItemData { QStringLiteral("label"), QStringLiteral("Cetak Label Barcode"),
        QStringLiteral("Cetak barcode & harga produk untuk ditempel"), QStringLiteral("qr_code"),
        open(QStringLiteral("LabelMenuPage")), true };
    items << MenuItemData { QStringLiteral("katalog"), QStringLiteral("Katalog & Brosur Harga"),
        QStringLiteral("Buat brosur daftar harga ecer & grosir untuk WA"), QStringLiteral("photo_library"),
        open(QStringLiteral("KatalogHargaPage")), true };
    items << MenuItemData { QStringLiteral("pekerja_salesman"), QStringLiteral("Pekerja & Salesman"),
        QStringLiteral("Kelola data karyawan & komisi"), QStringLiteral("badge"),
        open(QStringLiteral("PekerjaSalesmanMenuPage")), true };
    items << MenuItemData { QStringLiteral("stok"), QStringLiteral("Stok"),
        QStringLiteral("Pembelian, saldo stok, dan mutasi stok"), QStringLiteral("warehouse"),
        open(QStringLiteral("StokMenuPage")), true };
    items << MenuItemData { QStringLiteral("poin"), QStringLiteral("Poin"),
        m_canPoints ? QStringLiteral("Kelola aturan pemberian poin customer") : limited, QStringLiteral("stars"),
        m_canPoints ? std::function<void()>(open(QStringLiteral("PoinSettingsPage")))
                    : std::function<void()>(refuse(QStringLiteral("Anda tidak memiliki izin untuk mengelola poin."))),
        m_canPoints };
    items << MenuItemData { QStringLiteral("promo_beli_tebus"), QStringLiteral("Promo Beli & Tebus"),
        QStringLiteral("Gratis / tebus murah (maks. 10 aturan)"), QStringLiteral("sell"),
        open(QStringLiteral("PromoBeliTebusSettingsPage")), true };
    items << MenuItemData { QStringLiteral("jenis_kas"), QStringLiteral("Jenis Kas"),
        m_canCashTypes ? QStringLiteral("Atur daftar kas / rekening pembayaran")
                       : QStringLiteral("Akses terbatas (Admin required)"),
        QStringLiteral("account_balance_wallet"),
        m_canCashTypes ? std::function<void()>(open(QStringLiteral("JenisKasPage")))
                       : std::function<void()>(refuse(QStringLiteral("Akses ditolak."))),
        m_canCashTypes };
    items << MenuItemData { QStringLiteral("laporan"), QStringLiteral("Laporan"),
        m_canReports ? QStringLiteral("Omzet, produk terlaris, pelanggan terbanyak") : limited,
        QStringLiteral("bar_chart"),
        m_canReports ? std::function<void()>(open(QStringLiteral("LaporanMenuPage")))
                     : std::function<void()>(refuse(QStringLiteral("Anda tidak memiliki izin akses menu Laporan."))),
        m_canReports };
    // Hangs on the same flag as the reports entry above, so granting reports also opens
    // accounting.
    items << MenuItemData { QStringLiteral("akuntansi"), QStringLiteral("Akuntansi & Buku Besar"),
        m_canReports ? QStringLiteral("Buku besar, jurnal umum, neraca saldo, laba rugi & COA") : limited,
        QStringLiteral("account_balance"),
        m_canReports ? std::function<void()>(open(QStringLiteral("AkuntansiHubPage")))
                     : std::function<void()>(refuse(QStringLiteral("Anda tidak memiliki izin akses menu Akuntansi."))),
        m_canReports };
    items << MenuItemData { QStringLiteral("multi_zorvo"), QStringLiteral("Multi Zorvo (Sync)"),
        QStringLiteral("Hubungkan beberapa HP sebagai Master atau Client"), QStringLiteral("sync"),
        open(QStringLiteral("MultiZorvoDisclaimerDialog")), true };
    // Opened by its route name through the navigator, not by class name through push(), so
    // ScreenCatalog is not asked from here. With no navigator the tap does nothing.
    items << MenuItemData { QStringLiteral("kelola_user"), QStringLiteral("Kelola User"),
        m_canUserManagement ? QStringLiteral("Manajemen user dan permission") : adminOnly,
        QStringLiteral("manage_accounts"),
        m_canUserManagement
            ? std::function<void()>([self] {
                  if (AppNavigator *app = AppNavigator::of(self))
                      app->pushNamed(QStringLiteral("/user-management"));
              })
            : std::function<void()>(refuse(QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user."))),
        m_canUserManagement };
    items << MenuItemData { QStringLiteral("role"), QStringLiteral("Pengaturan Role"),
        m_canRoleSettings ? QStringLiteral("Atur kewenangan untuk setiap role") : adminOnly,
        QStringLiteral("admin_panel_settings"),
        m_canRoleSettings ? std::function<void()>(open(QStringLiteral("RolePermissionSettingsPage")))
                          : std::function<void()>(
                              refuse(QStringLiteral("Akses ditolak! Hanya admin yang bisa mengatur permission."))),
        m_canRoleSettings };
    // Until the dashboard carries the shift card and its quick menu, the
    // shift and the day's expenses are reached from here.
    items << MenuItemData { QStringLiteral("sesi_kas"), QStringLiteral("Buka / Tutup Kas"),
        QStringLiteral("Buka Sesi Zorvo atau Tutup Kas & Rekapitulasi"), QStringLiteral("lock_clock"),
        [self] { openCashShift(self); }, true };
    items << MenuItemData { QStringLiteral("biaya"), QStringLiteral("Biaya Operasional"),
        QStringLiteral("Catatan pengeluaran beban usaha"), QStringLiteral("money_off"),
        open(QStringLiteral("BiayaPage")), true };
    // Enabled for everyone; confirmLogout() decides whether there is a session to end.
    items << MenuItemData { QStringLiteral("logout"), QStringLiteral("Logout"),
        QStringLiteral("Keluar dari akun saat ini"), QStringLiteral("logout"), [self] { self->confirmLogout(); },
        true };
    return items;
}

// An entry stays when the trimmed, lower-cased search text occurs anywhere in its title or
// subtitle, so typing "  KAS " finds "Jenis Kas". Locked entries are searched by the subtitle they
// show, not by the one they would have when unlocked. Table order is kept.
QList<MenuItemData> MenuPage::visibleItems() const
{
    const QString needle = m_searchText.trimmed().toLower();
    QList<MenuItemData> shown;
    for (const MenuItemData &item : menuItems()) {
        // Text made only of blanks trims to nothing and lets everything through, although the
        // clear button still shows because rebuild() tests the untrimmed text.
        if (needle.isEmpty() || item.title.toLower().contains(needle) || item.subtitle.toLower().contains(needle))
            shown << item;
    }
    return shown;
}

// Opens a screen by its class name. The result may equally be the catalogue's refusal page or a
// placeholder, and both are pushed like the real screen.
void MenuPage::push(const QString &screen, bool reloadPreferencesAfter)
{
    AppNavigator *app = AppNavigator::of(this);
    // Tested before the page is created, so no widget is left without an owner on this way out.
    if (!app) {
        qWarning().noquote() << QStringLiteral("MenuPage: tidak ada navigator untuk ") + screen;
        return;
    }
    QWidget *page = ScreenCatalog::create(screen);
    if (reloadPreferencesAfter) {
        // Back from the branch pages: their pairing may have changed.
        connect(page, &QObject::destroyed, this, [this] { runGuarded([this] { loadPreferences(); }); });
    }
    app->push(page);
}

// Shared by the two branch entries, which differ only in their texts. It changes no state: the
// pairing has to be undone elsewhere.
void MenuPage::showRoleLockedDialog(const QString &message, const QString &title)
{
    auto *dialog = new ShellDialog(title, message, this);
    dialog->setObjectName(QStringLiteral("menuLockedDialog"));
    dialog->setIcon(QStringLiteral("lock"), QColor(0xFB, 0x8C, 0x00));
    dialog->addButton(QStringLiteral("Mengerti"), QStringLiteral("menuLockedOk"));
    dialog->showOpen();
}

void MenuPage::showPpobNotice()
{
    auto *dialog = new ShellDialog(QStringLiteral("Informasi PPOB"),
        QStringLiteral("Fitur ini membutuhkan koneksi internet, pastikan perangkat kamu terhubung pada internet yang "
                       "stabil, fitur ini juga masih dalam tahap uji coba, jika menemukan error silahkan hubungi media "
                       "sosial kamu di dashboard."),
        this);
    dialog->setObjectName(QStringLiteral("menuPpobDialog"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("menuPpobCancel"));
    // The button's callback runs later, when the page may already be gone. The guarded pointer
    // turns null in that case and the tap is ignored.
    QPointer<MenuPage> self(this);
    dialog->addButton(QStringLiteral("Mengerti & Lanjut"), QStringLiteral("menuPpobContinue"), [self] {
        if (self)
            self->push(QStringLiteral("PpobMenuPage"));
    });
    dialog->showOpen();
}

// Without a signed-in user there is nothing to end, so a message replaces the question. Otherwise
// the session ends only from the confirm button.
void MenuPage::confirmLogout()
{
    if (!AuthService::currentUser()) {
        AwesomeHelper::info(this, QStringLiteral("Logout hanya tersedia untuk multi-user system."));
        return;
    }
    auto *dialog = new ShellDialog(QStringLiteral("Logout"), QStringLiteral("Yakin ingin keluar dari akun ini?"), this);
    dialog->setObjectName(QStringLiteral("menuLogoutDialog"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("menuLogoutCancel"));
    QPointer<MenuPage> self(this);
    dialog->addButton(
        QStringLiteral("Logout"), QStringLiteral("menuLogoutConfirm"),
        [self] {
            if (!self)
                return;
            AuthService::logout();
            // Tested a second time because logging out can set off other work, and the page may no
            // longer exist when the call returns. The navigator is looked up from the page, so it
            // must still be alive here.
            if (!self)
                return;
            // Clears the whole stack, so going back from the login page can't return to screens of
            // the ended session.
            if (AppNavigator *app = AppNavigator::of(self))
                app->pushNamedAndRemoveAll(QStringLiteral("/login"));
        },
        true);
    dialog->showOpen();
}

// Called from rebuild() and directly on a theme change. It reads m_gridView for the icon, so that
// flag must be set before the call.
void MenuPage::applyBarTheme()
{
    const QColor onBar = LiveTheme::background();
    // The id selector limits the background to the bar itself; a plain rule would also reach the
    // title and the button inside it.
    m_bar->setStyleSheet(QStringLiteral("#menuAppBar { background: %1; }").arg(LiveTheme::primary().name()));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(onBar.name(QColor::HexArgb)));
    // Shows the view a tap would switch to, not the current one: in grid view the button carries
    // the list icon. The tooltip set in rebuild() follows the same rule.
    m_toggle->setIcon(Icons::icon(m_gridView ? QStringLiteral("list") : QStringLiteral("grid_view"), onBar, 22));
    m_toggle->setProperty("iconColor", onBar);
}

// Used above the list and above an empty list result, so both carry the same heading. The parent
// passed in owns the label.
QWidget *MenuPage::listHeading(QWidget *parent) const
{
    auto *heading = new QLabel(QStringLiteral("Daftar Menu"), parent);
    heading->setObjectName(QStringLiteral("menuListHeading"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.1);
    heading->setFont(hf);
    return heading;
}

// The single path from state to screen. It first brings the bar, the toggle and the clear button
// up to date, which also happens while loading, and then replaces the entries. Because the view is
// made anew each time, scrolling starts at the top again after every call.
void MenuPage::rebuild()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    m_toggle->setVisible(!m_loading);
    applyBarTheme();
    m_toggle->setToolTip(m_gridView ? QStringLiteral("Tampilan List") : QStringLiteral("Tampilan Grid"));
    m_clear->setVisible(!m_searchText.isEmpty());
    if (m_loading)
        return;

    // Hiding takes the old view out of the layout at once, so old and new never share the space.
    // The deletion waits for the event loop, which keeps a card alive if its own click is still
    // being handled. m_entries is a QPointer and is null on the first build.
    if (m_entries) {
        m_entries->hide();
        m_entries->deleteLater();
    }
    const QList<MenuItemData> items = visibleItems();
    QWidget *entries = nullptr;
    if (items.isEmpty()) {
        entries = new QWidget(m_ready);
        entries->setObjectName(QStringLiteral("menuEmpty"));
        auto *layout = new QVBoxLayout(entries);
        layout->setContentsMargins(0, 8, 0, 8);
        // The list's heading stays over an empty result; the grid has none.
        if (!m_gridView)
            layout->addWidget(listHeading(entries));
        auto *icon = new QLabel(entries);
        icon->setPixmap(Icons::pixmap(QStringLiteral("search_off"), greyed(), 72));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(QStringLiteral("Menu tidak ditemukan"), entries);
        text->setObjectName(QStringLiteral("menuEmptyLabel"));
        text->setAlignment(Qt::AlignCenter);
        layout->addStretch();
        layout->addWidget(icon);
        layout->addWidget(text);
        layout->addStretch();
    } else {
        entries = m_gridView ? buildGridView(items) : buildListView(items);
    }
    m_entriesLayout->addWidget(entries);
    m_entries = entries;
}

// Returns the scroll area with the host and cards as its children, so deleting that one widget
// frees the whole view.
QWidget *MenuPage::buildListView(const QList<MenuItemData> &items)
{
    auto *scroll = new QScrollArea(m_ready);
    scroll->setObjectName(QStringLiteral("menuListView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(listHeading(host));
    for (const MenuItemData &item : items)
        layout->addWidget(glassMenuCard(item, host));
    // Takes up the spare height, so a search that leaves two cards keeps them at the top at their
    // normal size.
    layout->addStretch();
    // Called after the host has its layout and cards, as QScrollArea expects; from here on it owns
    // the host.
    scroll->setWidget(host);
    return scroll;
}

// Fills rows of four from left to right: the sixth entry has i = 5 and lands in row 1, column 1.
QWidget *MenuPage::buildGridView(const QList<MenuItemData> &items)
{
    auto *scroll = new QScrollArea(m_ready);
    scroll->setObjectName(QStringLiteral("menuGridView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    auto *outer = new QVBoxLayout(host);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(gridMenuCard(items.at(i), host), i / 4, i % 4);
    // Sets all four columns even when a row is short, so a single search result stays a quarter of
    // the width instead of filling the row.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    outer->addLayout(grid);
    outer->addStretch();
    scroll->setWidget(host);
    return scroll;
}

// The whole card is one button with labels laid out inside it; plain labels let mouse presses
// through, so a tap on the text counts as a tap on the card. A locked entry's button stays enabled
// so that its action can explain the refusal, and only the title and badge turn grey.
QWidget *MenuPage::glassMenuCard(const MenuItemData &item, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    // The key makes the name, so the stock entry becomes menuItem_stok in both views.
    card->setObjectName(QStringLiteral("menuItem_") + item.key);
    card->setProperty("menuEnabled", item.enabled);
    card->setCursor(Qt::PointingHandCursor);
    // A button's size hint ignores a layout placed inside it, so this minimum makes the room. Less
    // the 8 px margins above and below, 64 leaves 48 px, enough for the 40 px badge.
    card->setMinimumHeight(64);
    card->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,230); border: 1px solid #E0E0E0; "
                                       "border-radius: 12px; text-align: left; } "
                                       "QPushButton:hover { border-color: %1; }")
                            .arg(LiveTheme::primary().name()));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    layout->addWidget(iconBadge(item, 40, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(item.title, card);
    title->setObjectName(QStringLiteral("menuItemTitle"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(item.enabled ? QString() : QStringLiteral("color: #9E9E9E;"));
    auto *subtitle = new QLabel(item.subtitle, card);
    subtitle->setObjectName(QStringLiteral("menuItemSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *chevron = new QLabel(card);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), greyed(), 20));
    layout->addWidget(chevron);
    // Copied because item refers into a list that is gone once rebuild() returns, long before any
    // click.
    const auto action = item.action;
    connect(card, &QPushButton::clicked, this, [this, action] {
        // Calling an empty std::function throws, so an entry without an action is simply ignored.
        if (action)
            runGuarded(action);
    });
    return card;
}

// The compact counterpart of glassMenuCard(), with the same object name, property and click
// handling. It leaves out the subtitle, so a locked tile shows only its grey look until it is
// tapped.
QWidget *MenuPage::gridMenuCard(const MenuItemData &item, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("menuItem_") + item.key);
    tile->setProperty("menuEnabled", item.enabled);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(110);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,230); border: 1px solid #E0E0E0; "
                                       "border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->addWidget(iconBadge(item, 44, tile), 0, Qt::AlignHCenter);
    auto *title = new QLabel(tile);
    title->setObjectName(QStringLiteral("menuItemTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics fm(title->font());
    QString text = item.title;
    // The limit is 260 px for the text laid end to end: a title 240 px long is kept whole and
    // wraps, while one of 300 px is shortened to fit 260. The measure doesn't depend on the tile's
    // real width.
    if (fm.horizontalAdvance(text) > 2 * 130)
        text = fm.elidedText(text, Qt::ElideRight, 2 * 130);
    title->setText(text);
    // Carries the full title, which is otherwise lost when the text above was cut.
    title->setToolTip(item.title);
    title->setStyleSheet(item.enabled ? QString() : QStringLiteral("color: #9E9E9E;"));
    layout->addWidget(title);
    const auto action = item.action;
    connect(tile, &QPushButton::clicked, this, [this, action] {
        if (action)
            runGuarded(action);
    });
    return tile;
}
