/*
 * Checks which screens open and which are refused, by role and by granted right. A hand-written
 * table of guarded screens and a list of open ones hold the expected answers, and the first tests
 * hold both against ScreenCatalog. Others sign in, change the cashier's grants and look at the
 * page that results: pushed on the app, in a workspace's detail pane or behind the shell's rail.
 * Where a test sets grants, it does so before it builds the page or shell it examines. The last
 * test leaves an extra screen registered, so the order of the tests matters.
 */
#include "menu_fixture.h"
#include "screens/shell/access_denied_page.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/desktop_master_data_workspace.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/shell/desktop_stok_workspace.h"
#include "screens/shell/workspace_row.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// A guarded screen, the rights it needs and whether it shows its own refusal
// (then the catalogue only marks the ways in).
struct Guarded {
    QString screen;
    QStringList rights; // "module.action"
    bool checksItself = false;
};

// Every right the catalogue holds, as "module.action".
QStringList catalogueRights()
{
    QStringList rights;
    for (const Row &entry : PermissionService::catalogue())
        rights << entry.value(QStringLiteral("module")).toString() + u'.'
                + entry.value(QStringLiteral("action")).toString();
    return rights;
}

// Whether no catalogue entry has the pair, so no role can be granted it.
bool uncatalogued(const QString &right)
{
    return !catalogueRights().contains(right);
}

// The screens any signed-in user opens.
const QStringList &openScreens()
{
    // The four desktop workspaces stand here although some of their rows are guarded: the
    // workspace itself opens for any user, and each row is judged by its own screen.
    static const QStringList names { QStringLiteral("HomePage"), QStringLiteral("MenuPage"),
        QStringLiteral("PenjualanLandscapePage"), QStringLiteral("PenjualanPage"), QStringLiteral("ScannerPage"),
        QStringLiteral("SewaAktifPage"), QStringLiteral("PelangganPage"), QStringLiteral("PrinterPage"),
        QStringLiteral("DesktopMasterDataWorkspace"), QStringLiteral("DesktopStokWorkspace"),
        QStringLiteral("DesktopReportsWorkspace"), QStringLiteral("DesktopSettingsWorkspace"),
        QStringLiteral("PemasokPage"), QStringLiteral("KategoriSatuanHubPage"), QStringLiteral("KategoriPage"),
        QStringLiteral("SatuanPage"), QStringLiteral("KatalogHargaPage"), QStringLiteral("ProdukTerlarisPage"),
        QStringLiteral("PekerjaSalesmanMenuPage"), QStringLiteral("PekerjaListPage"),
        QStringLiteral("SalesmanListPage"), QStringLiteral("LabelMenuPage"), QStringLiteral("CetakLabelProdukPage"),
        QStringLiteral("LabelSettingsPage"), QStringLiteral("ReceiptDesignPage"), QStringLiteral("PpobMenuPage"),
        QStringLiteral("PpobKatalogTab"), QStringLiteral("PpobDepositPage"), QStringLiteral("PpobDepositDetailPage"),
        QStringLiteral("PpobRiwayatPage"), QStringLiteral("MultiZorvoDisclaimerDialog"),
        QStringLiteral("MultiZorvoMenuPage"), QStringLiteral("MultiZorvoSyncClientPage"),
        QStringLiteral("BackupRestorePage"), QStringLiteral("DbSettingsPage") };
    return names;
}

// The rights are written out here by hand and not read from the catalogue, so that a changed or
// dropped right there makes a test fail. Whoever changes a screen's rights in the catalogue has to
// change its entry here too.
const QList<Guarded> &guardedTable()
{
    static const QList<Guarded> table = [] {
        QList<Guarded> t;
        const QString laporan = QStringLiteral("menu.view_laporan");
        for (const char *screen : { "LaporanMenuPage", "LaporanPenjualanPage", "LaporanKeuntunganPage",
                 "LaporanBukuBesarZorvo", "LaporanSaldoStokPage", "LaporanMutasiStokPage", "LaporanKonsinyasiPage",
                 "LaporanKonversiPage", "LaporanPekerjaPage", "LaporanSalesmanPage", "LaporanSewaPage",
                 "AkuntansiHubPage", "BukuBesarPage", "NeracaSaldoPage", "LabaRugiPage", "NeracaKeuanganPage",
                 "CoaPage", "JurnalUmumPage", "PanduanAkuntansiPage" })
            t << Guarded { QString::fromLatin1(screen), { laporan } };
        const QList<std::pair<const char *, const char *>> reports {
            { "LaporanOmzetPage", "laporan.view_omzet" },
            { "LaporanProdukTerlarisPage", "laporan.view_produk_terlaris" },
            { "LaporanPembelianPage", "pembelian.read" },
            { "LaporanBiayaPage", "biaya.read" },
            { "LaporanHutangPage", "hutang.read" },
            { "LaporanKonsumenPage", "laporan.view_konsumen" },
            { "LaporanJamSibukPage", "laporan.view_jam_sibuk" },
            { "LaporanFrekuensiPage", "laporan.view_frekuensi" },
            { "LaporanReturBeliPage", "retur.view_beli" },
            { "LaporanReturJualPage", "retur.view_jual" },
        };
        // LaporanOmzetPage, for example, gets two rights, menu.view_laporan and
        // laporan.view_omzet, and a user holding one of them is still refused.
        for (const auto &[screen, right] : reports)
            t << Guarded { QString::fromLatin1(screen), { laporan, QString::fromLatin1(right) } };
        // A trailing true sets checksItself: the catalogue hands out such a screen even to a user
        // without the right, and the screen refuses by itself. Entries without it keep the default
        // false and are replaced by AccessDeniedPage.
        t << Guarded { QStringLiteral("PembelianPage"), { QStringLiteral("pembelian.create") } }
          << Guarded { QStringLiteral("RekomendasiKulakanPage"), { QStringLiteral("pembelian.create") } }
          << Guarded { QStringLiteral("KonversiPage"), { QStringLiteral("stok.konversi") }, true }
          << Guarded { QStringLiteral("PenyesuaianStokPage"), { QStringLiteral("stok.adjustment") }, true }
          << Guarded { QStringLiteral("ReturBeliPage"), { QStringLiteral("retur.create_beli") }, true }
          << Guarded { QStringLiteral("ReturJualPage"), { QStringLiteral("retur.create_jual") }, true }
          << Guarded { QStringLiteral("RiwayatPenjualanPage"), { QStringLiteral("penjualan.read") } }
          << Guarded { QStringLiteral("PelangganHubPage"), { QStringLiteral("menu.view_pelanggan") } }
          << Guarded { QStringLiteral("PoinSettingsPage"), { QStringLiteral("poin.manage_rules") }, true }
          << Guarded { QStringLiteral("UserListPage"), { QStringLiteral("settings.manage_roles") }, true }
          << Guarded { QStringLiteral("RolePermissionSettingsPage"), { QStringLiteral("settings.manage_roles") }, true }
          << Guarded { QStringLiteral("HutangPage"), { QStringLiteral("hutang.read") } }
          << Guarded { QStringLiteral("TabunganPelangganPage"), { QStringLiteral("menu.view_pelanggan") } }
          << Guarded { QStringLiteral("BiayaPage"), { QStringLiteral("biaya.read") }, true }
          << Guarded { QStringLiteral("JenisKasPage"), { QStringLiteral("jenis_kas.manage") }, true }
          << Guarded { QStringLiteral("ProdukMasterTab"), { QStringLiteral("menu.view_produk") } }
          << Guarded { QStringLiteral("ProdukFormPage"), { QStringLiteral("produk.create") }, true }
          << Guarded { QStringLiteral("InfoTokoPage"), { QStringLiteral("settings.update_info") }, true }
          << Guarded { QStringLiteral("PengaturanAplikasiPage"), { QStringLiteral("settings.update_info") } }
          << Guarded { QStringLiteral("PromoBeliTebusSettingsPage"), { QStringLiteral("promo.manage") } };
        for (const char *screen :
            { "StokMenuPage", "KonsinyasiTerimaPage", "KonsinyasiSetoranPage", "KonsinyasiReturPage" })
            t << Guarded { QString::fromLatin1(screen), { QStringLiteral("stok.view_menu") } };
        for (const char *screen : { "PantauCabangPage", "KirimDataPusatPage", "LaporanCabangMenuPage",
                 "LaporanOmzetCabangPage", "LaporanProdukTerlarisCabangPage", "LaporanStokCabangPage",
                 "LaporanMutasiStokCabangPage", "LaporanKeuntunganCabangPage", "LaporanKasbonCabangPage" })
            t << Guarded { QString::fromLatin1(screen), { QStringLiteral("cabang.manage") } };
        return t;
    }();
    return table;
}

// Finds a screen's entry by a plain search through the table. An empty result stands for a screen
// that needs no right, as for those in openScreens(); a name in neither list gives the same empty
// result.
std::optional<Guarded> guardOf(const QString &screen)
{
    for (const Guarded &g : guardedTable()) {
        if (g.screen == screen)
            return g;
    }
    return std::nullopt;
}

// The cashier role with no grant at all, or with exactly these.
void setCashierGrants(const QStringList &rights)
{
    // Each permission the service lists for the role gets an explicit true or false, so a right
    // left out of the argument is taken away, not left as it was. An empty list revokes
    // everything. A name the service doesn't list matches no id and has no effect.
    QMap<qint64, bool> grants;
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
        grants.insert(p.id, rights.contains(QString(p.module + u'.' + p.action)));
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    // Cleared after the write, so the checks that follow read the new grants and not answers kept
    // from before.
    PermissionService::clearCache();
    ShellSession::settle();
}

// The screen a workspace shows, whichever kind it is.
struct WorkspaceProbe {
    std::function<QWidget *()> make;
    std::function<QStringList()> screens;
    // This call and detail cast the widget to the type their own make produced, so a probe may
    // only be given a workspace it made itself. The index counts in the list that screens returns.
    std::function<void(QWidget *, int)> select;
    std::function<QWidget *(QWidget *)> detail;
};

// Builds the probe for a workspace derived from DesktopWorkspace. The factory is copied into two
// of the functions, since both make and screens need an instance.
WorkspaceProbe fixedWorkspace(std::function<DesktopWorkspace *()> make)
{
    return { [make] { return make(); },
        [make] {
            // A second, throwaway instance, made to read its items and deleted at the end of the
            // call. The names are copied out first, so they outlive it.
            std::unique_ptr<DesktopWorkspace> ws(make());
            QStringList names;
            for (const WorkspaceItemDef &item : ws->items())
                names << item.screen;
            return names;
        },
        [](QWidget *ws, int i) { static_cast<DesktopWorkspace *>(ws)->select(i); },
        [](QWidget *ws) { return static_cast<DesktopWorkspace *>(ws)->detailScreen(); } };
}

// This workspace is cast to its own type and selects with selectReport(). Its report list comes
// from a static function, so no instance is needed to read the screen names.
WorkspaceProbe reportsWorkspace()
{
    return { [] { return new DesktopReportsWorkspace; },
        [] {
            QStringList names;
            for (const auto &r : DesktopReportsWorkspace::reportDefs())
                names << r.screen;
            return names;
        },
        [](QWidget *ws, int i) { static_cast<DesktopReportsWorkspace *>(ws)->selectReport(i); },
        [](QWidget *ws) { return static_cast<DesktopReportsWorkspace *>(ws)->detailScreen(); } };
}

} // namespace

// Lets addColumn() and QFETCH carry a probe as test data. The macro has to stand at global scope,
// after the unnamed namespace is closed.
Q_DECLARE_METATYPE(WorkspaceProbe)

class TstScreenRights : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // A screen registered with rights and forgotten here would go untested.
    void theTableCoversEveryGuardedScreen()
    {
        MenuSession s(QStringLiteral("admin"));
        QStringList expected;
        for (const Guarded &g : guardedTable())
            expected << g.screen;
        // The lists are compared item by item, so the names are sorted to match. Rights are not
        // compared here; everyGuardedScreenNeedsAllItsRights() tries them out.
        expected.sort();
        QCOMPARE(ScreenCatalog::guardedScreens(), expected);
    }

    // Deny by default: every screen the catalogue can open has an entry,
    // its rights or open to everyone, and this table lists each of them.
    void everyRegisteredScreenHasAnEntry()
    {
        QStringList missing;
        for (const QString &screen : ScreenCatalog::registeredScreens()) {
            if (!ScreenCatalog::hasRightsEntry(screen))
                missing << screen;
        }
        QVERIFY2(
            missing.isEmpty(), qPrintable(QStringLiteral("no rights entry: ") + missing.join(QStringLiteral(", "))));
        // Open and guarded screens together must give exactly the registered ones: a screen in
        // both lists, in neither or misspelt fails. TstScreenWithoutEntry, registered by the last
        // test, is in neither, so this has to run before it.
        QStringList listed = openScreens();
        for (const Guarded &g : guardedTable())
            listed << g.screen;
        listed.sort();
        QCOMPARE(listed, ScreenCatalog::registeredScreens());
    }

    // The whole catalogue with the seeded cashier role and with an owner:
    // each screen opens, or is refused, as its entry says.
    void everyScreenOpensAsItsEntrySays_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("checksItself");
        QTest::addColumn<QString>("role");
        // Open screens join with an empty list of rights, which the test reads as open to
        // everyone.
        QList<Guarded> all = guardedTable();
        for (const QString &screen : openScreens())
            all << Guarded { screen, {} };
        for (const QString &role : { QString(PermissionService::kCashierRole), QStringLiteral("owner") }) {
            for (const Guarded &g : all)
                QTest::addRow("%s, %s", qPrintable(g.screen), qPrintable(role))
                    << g.screen << g.rights << g.checksItself << role;
        }
    }
    void everyScreenOpensAsItsEntrySays()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, rights);
        QFETCH(bool, checksItself);
        QFETCH(QString, role);
        MenuSession s(role);
        QVERIFY(s.signedIn);
        // The expected answer is worked out from the grants the role really has in this session,
        // so the test follows the seeded data instead of repeating it.
        QStringList granted;
        for (const PermissionItem &p : PermissionService::getRolePermissions(role)) {
            if (p.isGranted)
                granted << p.module + u'.' + p.action;
        }
        const bool owner = role == QLatin1String("owner");
        // Starts true and is cleared by the first right that is missing; an empty list leaves it
        // true. An owner passes whatever is granted. For LaporanOmzetPage, a cashier granted
        // menu.view_laporan but not laporan.view_omzet gets true after the first right and false
        // after the second.
        bool opens = true;
        for (const QString &right : rights)
            opens = opens && (owner || granted.contains(right));
        QCOMPARE(ScreenCatalog::mayOpen(screen), opens);

        // What the catalogue makes decides; a screen's own check (turning
        // back, or its refusal in place) comes after.
        QWidget *before = s.app.currentScreen();
        QWidget *made = ScreenCatalog::create(screen);
        auto *denied = qobject_cast<AccessDeniedPage *>(made);
        s.app.push(made);
        // These checks come before settle(): a screen that turns back by itself may be gone once
        // events have run. A cashier without stok.konversi shows why checksItself counts:
        // mayOpen() says no, yet the catalogue must return KonversiPage itself, not the refusal
        // page.
        if (opens || checksItself) {
            QVERIFY(!denied);
            QCOMPARE(ScreenCatalog::classNameOf(made), screen);
        } else {
            QVERIFY2(denied, qPrintable(ScreenCatalog::classNameOf(made)));
            QCOMPARE(denied->screenName(), screen);
            QCOMPARE(denied->refusal(), ScreenCatalog::refusalFor(screen));
        }
        ShellSession::settle();
        // Walks back to the starting screen, even if the pushed one has already left. A false from
        // pop() ends the loop, so a screen that cannot be left makes the comparison below fail
        // instead of hanging the test.
        while (s.app.currentScreen() != before && s.app.pop())
            ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), before);
    }

    // What the seeded cashier sells with stays open; what empties or runs
    // the shop does not.
    void seededCashierKeepsTheTill_data()
    {
        // Here the answers are literals, not worked out from the grants, so a change to the seeded
        // cashier rights shows up as a failure.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("opens");
        for (const char *screen : { "PenjualanLandscapePage", "PenjualanPage", "RiwayatPenjualanPage", "PelangganPage",
                 "HomePage", "MenuPage", "SewaAktifPage", "PrinterPage", "ScannerPage" })
            QTest::newRow(screen) << QString::fromLatin1(screen) << true;
        for (const char *screen : { "HutangPage", "PengaturanAplikasiPage", "InfoTokoPage", "KonsinyasiTerimaPage",
                 "KonsinyasiSetoranPage", "KonsinyasiReturPage", "PantauCabangPage", "PromoBeliTebusSettingsPage",
                 "JenisKasPage", "ProdukMasterTab" })
            QTest::newRow(screen) << QString::fromLatin1(screen) << false;
    }
    void seededCashierKeepsTheTill()
    {
        QFETCH(QString, screen);
        QFETCH(bool, opens);
        MenuSession s(PermissionService::kCashierRole);
        QVERIFY(s.signedIn);
        QCOMPARE(ScreenCatalog::mayOpen(screen), opens);
    }

    // Whatever path asks the catalogue (all-menu, report or stock menu, a
    // route, the dashboard), a cashier without the rights gets the refusal
    // page; with every one of them, the screen itself.
    void everyGuardedScreenNeedsAllItsRights_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("checksItself");
        for (const Guarded &g : guardedTable())
            QTest::newRow(qPrintable(g.screen)) << g.screen << g.rights << g.checksItself;
    }
    void everyGuardedScreenNeedsAllItsRights()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, rights);
        QFETCH(bool, checksItself);
        MenuSession s(PermissionService::kCashierRole);
        QVERIFY(s.signedIn);

        // Each right on its own is not enough while another is missing.
        for (int missing = 0; missing < rights.size(); ++missing) {
            // Each pass drops one right and grants the rest. For LaporanOmzetPage the first leaves
            // laporan.view_omzet and the second menu.view_laporan; for a screen with one right the
            // single pass grants nothing.
            QStringList some = rights;
            some.removeAt(missing);
            setCashierGrants(some);
            QVERIFY2(!ScreenCatalog::mayOpen(screen), qPrintable(rights.at(missing)));
            QVERIFY(!ScreenCatalog::refusalFor(screen).isEmpty());
            // A screen that checks itself may either stay on top with its own refusal or turn back
            // at once; any other must give way to the refusal page. In each case the pass has to
            // end on this starting screen.
            QWidget *before = s.app.currentScreen();
            s.app.push(ScreenCatalog::create(screen));
            ShellSession::settle();
            if (!checksItself) {
                auto *denied = qobject_cast<AccessDeniedPage *>(s.app.currentScreen());
                QVERIFY(denied);
                QCOMPARE(denied->screenName(), screen);
                QCOMPARE(denied->refusal(), ScreenCatalog::refusalFor(screen));
                QCOMPARE(s.toast(), denied->refusal());
                zt::ui::tap(zt::ui::need<QPushButton>(denied, "accessDeniedBack"));
            } else if (s.app.currentScreen() != before) {
                // Its own refusal: shown in place, nothing loaded.
                QCOMPARE(ScreenCatalog::classNameOf(s.app.currentScreen()), screen);
                s.app.pop();
            }
            ShellSession::settle();
            QCOMPARE(s.app.currentScreen(), before);
        }

        // Even with the whole catalogue granted the cashier stays out of such a screen. The rest
        // of the test needs a set of grants that lets the cashier in, so it is skipped.
        if (std::any_of(rights.cbegin(), rights.cend(), uncatalogued)) {
            // No grant reaches such a pair: only administrators and owners pass.
            setCashierGrants(catalogueRights());
            QVERIFY(!ScreenCatalog::mayOpen(screen));
            return;
        }
        // Exactly the listed rights and no others: if the catalogue asked for one the table leaves
        // out, this would be refused.
        setCashierGrants(rights);
        QVERIFY(ScreenCatalog::mayOpen(screen));
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QCOMPARE(ScreenCatalog::classNameOf(s.app.currentScreen()), screen);
        // The class name covers the top widget alone; a refusal page placed inside the screen is
        // looked for separately.
        QVERIFY(!s.app.currentScreen()->findChild<AccessDeniedPage *>());
        s.app.pop();
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), before);
    }

    // The workspaces ask the same catalogue: a row the user may not open is
    // marked, and choosing it shows the refusal in the detail pane.
    void workspacesMarkAndRefuseLikeTheMenus_data()
    {
        QTest::addColumn<WorkspaceProbe>("probe");
        QTest::addColumn<QString>("role");
        const QList<std::pair<const char *, WorkspaceProbe>> workspaces {
            { "stock", fixedWorkspace([] { return new DesktopStokWorkspace; }) },
            { "reports", reportsWorkspace() },
            { "settings", fixedWorkspace([] { return new DesktopSettingsWorkspace; }) },
            { "master data", fixedWorkspace([] { return new DesktopMasterDataWorkspace; }) },
        };
        for (const auto &[name, probe] : workspaces) {
            QTest::addRow("%s, cashier without grants", name) << probe << QString(PermissionService::kCashierRole);
            QTest::addRow("%s, owner", name) << probe << QStringLiteral("owner");
        }
    }
    void workspacesMarkAndRefuseLikeTheMenus()
    {
        QFETCH(WorkspaceProbe, probe);
        QFETCH(QString, role);
        MenuSession s(role);
        QVERIFY(s.signedIn);
        const bool cashier = role == PermissionService::kCashierRole;
        // Takes the seeded grants away too, so that every guarded row must be marked. This comes
        // before the workspace is made, so its rows start from these grants.
        if (cashier)
            setCashierGrants({});
        std::unique_ptr<QWidget> ws(probe.make());
        ws->resize(1230, 720);
        ws->show();
        ShellSession::settle();
        const QStringList screens = probe.screens();
        // Row i is held against screen i, so the rows have to be found in the order of the items.
        // The size check comes first because the loop indexes both lists.
        const QList<WorkspaceRow *> rows = ws->findChildren<WorkspaceRow *>();
        QCOMPARE(rows.size(), screens.size());
        int refused = 0;
        int lockedRows = 0;
        for (int i = 0; i < screens.size(); ++i) {
            const QString &screen = screens.at(i);
            const std::optional<Guarded> guard = guardOf(screen);
            // True only when the cashier meets a table entry, so guard holds a value wherever
            // locked is true; the guard-> below relies on it. A screen that checks itself is
            // marked as well, though the pane then shows that screen.
            const bool locked = cashier && guard;
            QCOMPARE(rows.at(i)->isLocked(), locked);
            lockedRows += locked ? 1 : 0;
            probe.select(ws.get(), i);
            ShellSession::settle();
            QWidget *shown = probe.detail(ws.get());
            QVERIFY(shown);
            if (locked && !guard->checksItself) {
                auto *denied = qobject_cast<AccessDeniedPage *>(shown);
                QVERIFY2(denied, qPrintable(screen));
                QCOMPARE(denied->screenName(), screen);
                // Inside the workspace the list is the way on: no back button.
                QVERIFY(zt::ui::need<QPushButton>(denied, "accessDeniedBack")->isHidden());
                if (++refused == 1)
                    zt::saveScreenshot(ws.get(), QStringLiteral("rights_workspace_") + ws->objectName());
            } else {
                QCOMPARE(ScreenCatalog::classNameOf(shown), screen);
            }
        }
        // The cashier without grants meets a marked row in every workspace.
        QCOMPARE(lockedRows > 0, cashier);
    }

    // The rail marks what the user may not open but still lets it be tapped, and the refusal then
    // appears as the shell's content. Both halves use the same destination, with different grants.
    void railMarksADestinationWhoseScreenIsRefused()
    {
        ShellSession session;
        QVERIFY(session.signIn(QStringLiteral("kasir"), PermissionService::kCashierRole, QStringLiteral("Kasir")));
        setCashierGrants({ QStringLiteral("penjualan.read") });
        {
            // This inner block destroys the first shell before the grants change. The second is
            // built from the new ones, so nothing here depends on a living shell refreshing its
            // marks.
            DesktopMainShell shell { AppConfig {} };
            shell.resize(1280, 720);
            shell.show();
            // The rail is expected to hold destinations 0 to 10. A property never set reads as
            // false, so unmarked buttons need not carry it.
            for (int i = 0; i < 11; ++i) {
                auto *button = zt::ui::need<QToolButton>(&shell, QStringLiteral("railDestination%1").arg(i));
                // The customers' debts, the books and the branches.
                QCOMPARE(button->property("locked").toBool(), i == 5 || i == 6 || i == 7);
            }
            zt::ui::tap(zt::ui::need<QToolButton>(&shell, "railDestination6"));
            auto *denied = qobject_cast<AccessDeniedPage *>(shell.contentScreen());
            QVERIFY(denied);
            QCOMPARE(denied->refusal(), QStringLiteral("Anda tidak memiliki izin akses menu Akuntansi."));
            QCOMPARE(zt::ui::need<QToolButton>(&shell, "railDestination6")->toolTip(),
                QStringLiteral("Akuntansi PRO (Akses terbatas)"));
            zt::saveScreenshot(&shell, QStringLiteral("rights_rail_books_refused"));
        }
        // Given the right, the same destination opens the books.
        setCashierGrants({ QStringLiteral("penjualan.read"), QStringLiteral("menu.view_laporan") });
        DesktopMainShell shell { AppConfig {} };
        shell.resize(1280, 720);
        shell.show();
        QVERIFY(!zt::ui::need<QToolButton>(&shell, "railDestination6")->property("locked").toBool());
        zt::ui::tap(zt::ui::need<QToolButton>(&shell, "railDestination6"));
        QCOMPARE(ScreenCatalog::classNameOf(shell.contentScreen()), QStringLiteral("AkuntansiHubPage"));
    }

    // A screen registered without an entry opens for administrators and
    // owners only, whatever the cashier is granted. Last of the class: the
    // entry it finally gets keeps the catalogue complete for what follows.
    void aScreenWithoutEntryIsRefused()
    {
        const QString screen = QStringLiteral("TstScreenWithoutEntry");
        // Registered with no rights call, so the catalogue knows how to make it but not who may
        // open it.
        ScreenCatalog::registerScreen(screen, [](QWidget *parent) { return new QWidget(parent); });
        {
            MenuSession s(PermissionService::kCashierRole);
            // Every right that can be granted is granted, so the refusal can come from the missing
            // entry alone.
            setCashierGrants(catalogueRights());
            std::unique_ptr<QWidget> page(ScreenCatalog::create(screen));
            auto *denied = qobject_cast<AccessDeniedPage *>(page.get());
            QVERIFY(denied);
            QCOMPARE(
                denied->refusal(), QStringLiteral("Akses ditolak! Halaman ini hanya untuk admin dan pemilik toko."));
        }
        {
            MenuSession s(QStringLiteral("owner"));
            std::unique_ptr<QWidget> page(ScreenCatalog::create(screen));
            // The page is a plain QWidget, so this holds only if classNameOf() gives the
            // registered name and not the C++ class.
            QCOMPARE(ScreenCatalog::classNameOf(page.get()), screen);
        }
        ScreenCatalog::openToEveryone(screen);
    }
};

ZORVO_TEST(TstScreenRights)
#include "tst_screen_rights.moc"
