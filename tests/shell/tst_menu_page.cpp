/*
 * Drives the menu page inside a signed-in session: it taps entries by key, then looks at the stack
 * of screens, the toast or the dialog that results. A stack depth of 1 means the menu's own window
 * is on top, 2 that an entry opened a screen over it. The page takes its state from the role, the
 * stored pairing and the stored view, and reads the pairing anew when it is visited again, so the
 * tests that write settings have to leave and return. Searching, the grid and signing out are
 * followed through the real fields and buttons.
 */
#include "menu_fixture.h"
#include "screens/auth/login_page.h"
#include "screens/shell/shell_dialog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QSettings>
#include <QToolButton>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The subtitle that replaces the usual one on entries refused for want of a permission; admin
// entries have wordings of their own.
const QString kLimited = QStringLiteral("Akses terbatas (Permission required)");

} // namespace

class TstMenuPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so a dialog left open by a
    // failed check doesn't reach the next row. The base cleanup is called by hand because this
    // slot takes its place.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void showsOnlyTheProgressUntilPermissionsAreRead()
    {
        ShellSession session;
        MenuPage page;
        // The loading state lasts only until events are handled, so the checks up to settle() must
        // not let the event loop run.
        page.show();
        QVERIFY(page.isLoading());
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("menuLoading"))->isVisible());
        // The entries don't exist yet, whereas the view toggle exists and is hidden; hence one
        // check for null and one for visibility.
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("menuItem_logout")));
        QVERIFY(!page.findChild<QToolButton *>(QStringLiteral("menuViewToggle"))->isVisible());
        ShellSession::settle();
        QVERIFY(!page.isLoading());
        // Nobody is signed in here and the count is still the full 23: a refused entry stays in
        // the menu, greyed, and is not left out. Adding an entry means changing this number and
        // the two search tests.
        QCOMPARE(page.menuItems().size(), 23);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("menuItem_logout")));
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("menuListHeading"))->isVisible());
    }

    void refusedEntriesAreGreyAndSayWhy_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("toast");
        // Two of the rows name the admin in brackets as "only" and one as "required"; the texts
        // are compared letter by letter.
        const QString adminOnly = QStringLiteral("Akses terbatas (Admin only)");
        // The cashier defaults allow none of these.
        QTest::newRow("cashier laporan") << QStringLiteral("zorvo") << QStringLiteral("laporan") << kLimited
                                         << QStringLiteral("Anda tidak memiliki izin akses menu Laporan.");
        QTest::newRow("cashier akuntansi") << QStringLiteral("zorvo") << QStringLiteral("akuntansi") << kLimited
                                           << QStringLiteral("Anda tidak memiliki izin akses menu Akuntansi.");
        QTest::newRow("cashier pelanggan") << QStringLiteral("zorvo") << QStringLiteral("pelanggan") << kLimited
                                           << QStringLiteral("Anda tidak memiliki izin akses menu Pelanggan.");
        QTest::newRow("cashier poin") << QStringLiteral("zorvo") << QStringLiteral("poin") << kLimited
                                      << QStringLiteral("Anda tidak memiliki izin untuk mengelola poin.");
        QTest::newRow("cashier jenis kas")
            << QStringLiteral("zorvo") << QStringLiteral("jenis_kas")
            << QStringLiteral("Akses terbatas (Admin required)") << QStringLiteral("Akses ditolak.");
        QTest::newRow("cashier kelola user") << QStringLiteral("zorvo") << QStringLiteral("kelola_user") << adminOnly
                                             << QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user.");
        QTest::newRow("cashier role") << QStringLiteral("zorvo") << QStringLiteral("role") << adminOnly
                                      << QStringLiteral("Akses ditolak! Hanya admin yang bisa mengatur permission.");
        // Nobody signed in (the single-PIN flow) is the cashier role too.
        QTest::newRow("nobody laporan") << QString() << QStringLiteral("laporan") << kLimited
                                        << QStringLiteral("Anda tidak memiliki izin akses menu Laporan.");
    }

    // Grey is how the entry looks, not a dead button: a tap is still answered, with a toast that
    // gives the reason, and no screen opens.
    void refusedEntriesAreGreyAndSayWhy()
    {
        QFETCH(QString, role);
        QFETCH(QString, key);
        QFETCH(QString, subtitle);
        QFETCH(QString, toast);
        MenuSession s(role);
        QVERIFY(s.page());
        QVERIFY(!s.enabled(key));
        QCOMPARE(s.subtitle(key), subtitle);
        s.tap(key);
        QCOMPARE(s.toast(), toast);
        // Still only the navigation on the stack.
        QCOMPARE(s.app.depth(), 1);
        // One picture of the cashier's menu is enough, so a single row takes it.
        if (key == QLatin1String("laporan") && role == QLatin1String("zorvo"))
            zt::saveScreenshot(&s.app, QStringLiteral("menu_cashier"));
    }

    void permittedEntriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        // Menu key and the name topScreen() gives once it is tapped. "ppob" and "logout" are not
        // in the table because they ask in a dialog first and have tests of their own. The entry
        // "multi_zorvo" is here although its target is named a dialog: it is reached as a screen
        // on the stack.
        const struct {
            const char *key;
            const char *screen;
        } rows[] = {
            { "pantau_cabang", "PantauCabangPage" },
            { "kirim_data_pusat", "KirimDataPusatPage" },
            { "riwayat_penjualan", "RiwayatPenjualanPage" },
            { "sewa", "SewaAktifPage" },
            { "pelanggan", "PelangganHubPage" },
            { "pemasok", "PemasokPage" },
            { "kategori_satuan", "KategoriSatuanHubPage" },
            { "label", "LabelMenuPage" },
            { "katalog", "KatalogHargaPage" },
            { "pekerja_salesman", "PekerjaSalesmanMenuPage" },
            { "stok", "StokMenuPage" },
            { "poin", "PoinSettingsPage" },
            { "promo_beli_tebus", "PromoBeliTebusSettingsPage" },
            { "jenis_kas", "JenisKasPage" },
            { "laporan", "LaporanMenuPage" },
            { "akuntansi", "AkuntansiHubPage" },
            { "multi_zorvo", "MultiZorvoDisclaimerDialog" },
            { "kelola_user", "UserListPage" },
            { "role", "RolePermissionSettingsPage" },
        };
        // addRow() formats the row name like printf, so the key "stok" gives the row "admin stok".
        for (const auto &r : rows)
            QTest::addRow("admin %s", r.key)
                << QStringLiteral("admin") << QString::fromLatin1(r.key) << QString::fromLatin1(r.screen);
        QTest::newRow("owner laporan") << QStringLiteral("owner") << QStringLiteral("laporan")
                                       << QStringLiteral("LaporanMenuPage");
        // These two entries are open to the cashier by default, unlike the refused ones above.
        QTest::newRow("cashier riwayat") << QStringLiteral("zorvo") << QStringLiteral("riwayat_penjualan")
                                         << QStringLiteral("RiwayatPenjualanPage");
        QTest::newRow("cashier sewa") << QStringLiteral("zorvo") << QStringLiteral("sewa")
                                      << QStringLiteral("SewaAktifPage");
    }

    void permittedEntriesOpenTheirScreens()
    {
        QFETCH(QString, role);
        QFETCH(QString, key);
        QFETCH(QString, screen);
        MenuSession s(role);
        QVERIFY(s.signedIn);
        QVERIFY(s.enabled(key));
        // Checks the text as well as the state: an entry that works must not carry a refusal as
        // its subtitle.
        QVERIFY(!s.subtitle(key).startsWith(QLatin1String("Akses terbatas")));
        s.tap(key);
        // One for the navigation and one for the screen just opened.
        QCOMPARE(s.app.depth(), 2);
        QCOMPARE(s.topScreen(), screen);
        // Back to the menu, shell and all.
        QVERIFY(s.app.pop());
        ShellSession::settle();
        // Compares the objects, not their types: the navigation must be on top again after the
        // pop.
        QCOMPARE(s.app.currentScreen(), s.nav());
        QVERIFY(s.page());
    }

    // This entry differs from the other refused ones: it is greyed but keeps its ordinary
    // subtitle, and a tap gives neither a screen nor a toast. The empty toast is therefore the
    // expected result, not a missed one.
    void salesHistoryWithoutPermissionDoesNothing()
    {
        MenuSession s(QStringLiteral("gudang"));
        QVERIFY(s.signedIn);
        QVERIFY(!s.enabled(QStringLiteral("riwayat_penjualan")));
        QCOMPARE(s.subtitle(QStringLiteral("riwayat_penjualan")),
            QStringLiteral("Lihat daftar transaksi yang sudah terjadi"));
        s.tap(QStringLiteral("riwayat_penjualan"));
        QCOMPARE(s.app.depth(), 1);
        QCOMPARE(s.toast(), QString());
    }

    void searchMatchesTitlesAndSubtitles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        // In the order of the menu, since the lists are compared item by item. "Pelanggan" has no
        // "harga" in its title, so it is found by its subtitle.
        const QStringList harga = { QStringLiteral("Pelanggan"), QStringLiteral("Cetak Label Barcode"),
            QStringLiteral("Katalog & Brosur Harga") };
        // The same three titles are expected for "harga", "HaRgA" and "  harga ": case and outer
        // spaces don't count. The cashier row drops the first with mid(1) and expects two, because
        // the search goes by the subtitle that role is given.
        QTest::newRow("harga") << QStringLiteral("admin") << QStringLiteral("harga") << harga;
        QTest::newRow("HaRgA") << QStringLiteral("admin") << QStringLiteral("HaRgA") << harga;
        QTest::newRow("trimmed") << QStringLiteral("admin") << QStringLiteral("  harga ") << harga;
        // The cashier's customer entry reads "Akses terbatas", which has no "harga".
        QTest::newRow("cashier harga") << QStringLiteral("zorvo") << QStringLiteral("harga") << harga.mid(1);
        QTest::newRow("no match") << QStringLiteral("admin") << QStringLiteral("tidak ada") << QStringList {};
    }

    // Each row types a search, checks the result, and then clears it with the button, so the way
    // back to the full menu is tested for each role and for the empty result.
    void searchMatchesTitlesAndSubtitles()
    {
        QFETCH(QString, role);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        MenuSession s(role);
        auto *field = s.page()->findChild<QLineEdit *>(QStringLiteral("menuSearchField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Cari menu..."));
        // Sent key by key like real typing, so the filter runs on the way to the full text as
        // well; only the settled result is compared.
        QTest::keyClicks(field, typed);
        ShellSession::settle();
        QCOMPARE(s.shownTitles(), titles);
        auto *empty = s.page()->findChild<QLabel *>(QStringLiteral("menuEmptyLabel"));
        // The label may be missing or merely hidden while there are results; either counts as not
        // shown.
        QCOMPARE(empty != nullptr && !empty->isHidden(), titles.isEmpty());
        if (titles.isEmpty()) {
            QCOMPARE(empty->text(), QStringLiteral("Menu tidak ditemukan"));
            // The view toggle still works.
            QTest::mouseClick(s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle")), Qt::LeftButton);
            QVERIFY(s.page()->isGridView());
        }
        auto *clear = s.page()->findChild<QToolButton *>(QStringLiteral("menuSearchClear"));
        // The button is there only while the field holds text. It is hidden and not deleted when
        // the field empties, which is why the pointer can be used again below.
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        ShellSession::settle();
        QVERIFY(field->text().isEmpty());
        QVERIFY(!clear->isVisible());
        // The full count holds for the cashier too, and in the grid, which the row without matches
        // has switched to.
        QCOMPARE(s.shownTitles().size(), 23);
    }

    // The filter trims its text but the clear button goes by what was typed: three spaces match
    // all entries and still show the button.
    void blankSearchShowsEverything()
    {
        MenuSession s;
        auto *field = s.page()->findChild<QLineEdit *>(QStringLiteral("menuSearchField"));
        QTest::keyClicks(field, QStringLiteral("   "));
        ShellSession::settle();
        QCOMPARE(s.shownTitles().size(), 23);
        QVERIFY(s.page()->findChild<QToolButton *>(QStringLiteral("menuSearchClear"))->isVisible());
    }

    // The four combinations of the two pairings. Nothing in the settings keeps a device from
    // holding both, so that case is covered as well.
    void pairingLocksTheOtherBranchEntry_data()
    {
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<bool>("branch");
        QTest::newRow("neither") << false << false;
        QTest::newRow("head office") << true << false;
        QTest::newRow("branch") << false << true;
        QTest::newRow("both") << true << true;
    }

    // Each pairing locks the opposite entry: a head office can't send its data to one, and a
    // branch can't watch others. With headOffice true and branch false, "pantau_cabang" stays
    // enabled and "kirim_data_pusat" is locked; with both set, both are locked.
    void pairingLocksTheOtherBranchEntry()
    {
        QFETCH(bool, headOffice);
        QFETCH(bool, branch);
        MenuSession s;
        QSettings settings;
        if (headOffice) {
            // A pairing takes an id and a token; both are written here, and the same goes for the
            // branch below.
            settings.setValue(QStringLiteral("cloud_sync_hq_id"), QStringLiteral("HQ-1"));
            settings.setValue(QStringLiteral("cloud_sync_hq_token"), QStringLiteral("t1"));
        }
        if (branch) {
            settings.setValue(QStringLiteral("cloud_sync_branch_id"), QStringLiteral("BR-1"));
            settings.setValue(QStringLiteral("cloud_sync_branch_token"), QStringLiteral("t2"));
        }
        // A present id with an empty token is no pairing.
        if (!branch)
            settings.setValue(QStringLiteral("cloud_sync_branch_id"), QStringLiteral("BR-9"));
        // The menu was built before these settings were written. Going to another rail entry and
        // back makes it read them; without the detour it would show the old state.
        s.nav()->shell()->select(8);
        s.nav()->shell()->select(9);
        ShellSession::settle();

        QCOMPARE(s.enabled(QStringLiteral("pantau_cabang")), !branch);
        QCOMPARE(s.enabled(QStringLiteral("kirim_data_pusat")), !headOffice);
        // A locked entry explains itself in the subtitle, and the free one has its ordinary text.
        QCOMPARE(s.subtitle(QStringLiteral("pantau_cabang")),
            branch ? QStringLiteral("Nonaktif: Perangkat ini terdaftar sebagai Cabang")
                   : QStringLiteral("Pantau aktifitas dan laporan cabang-cabang lain"));
        QCOMPARE(s.subtitle(QStringLiteral("kirim_data_pusat")),
            headOffice ? QStringLiteral("Nonaktif: Perangkat ini terdaftar sebagai Pusat")
                       : QStringLiteral("Push database cabang ini ke Pusat (Cloud Sync)"));
        // Unlike a missing permission, which gives a toast, a pairing lock answers the tap with a
        // dialog that tells how matters stand.
        if (branch) {
            s.tap(QStringLiteral("pantau_cabang"));
            auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuLockedDialog"));
            QVERIFY(d);
            QCOMPARE(d->titleText(), QStringLiteral("Pantau Cabang Dinonaktifkan"));
            QCOMPARE(d->messageText(),
                QStringLiteral("Perangkat ini sedang terhubung ke Pusat sebagai Cabang.\n\nJika perangkat ini ingin "
                               "dijadikan Pusat, buka menu \"Kirim Data ke Pusat\" lalu pilih \"Putuskan Koneksi "
                               "Pusat\"."));
            // The dialog is closed and events are settled before the next block, which looks for a
            // dialog of the same name in the row where both are paired.
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("menuLockedOk")), Qt::LeftButton);
            ShellSession::settle();
            QVERIFY(!ShellSession::openDialog(QStringLiteral("menuLockedDialog")));
            QCOMPARE(s.app.depth(), 1);
        }
        if (headOffice) {
            s.tap(QStringLiteral("kirim_data_pusat"));
            auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuLockedDialog"));
            QVERIFY(d);
            QCOMPARE(d->titleText(), QStringLiteral("Kirim Data ke Pusat Dinonaktifkan"));
            QCOMPARE(d->messageText(),
                QStringLiteral("Perangkat ini sudah terdaftar sebagai Pusat (HQ) pada fitur Cloud Sync di menu "
                               "Pantau Cabang.\n\nSatu perangkat tidak dapat berfungsi sebagai Pusat sekaligus "
                               "Cabang."));
            // Escape closes it too.
            QTest::keyClick(d, Qt::Key_Escape);
            ShellSession::settle();
            QVERIFY(!ShellSession::openDialog(QStringLiteral("menuLockedDialog")));
            QCOMPARE(s.app.depth(), 1);
        }
    }

    // Here the pairing is written while the branch page covers the menu, and no rail entry is
    // selected afterwards. Coming back from the page has to be enough for the menu to read the
    // settings again.
    void pairingMadeOnTheBranchPageShowsOnReturn()
    {
        MenuSession s;
        QVERIFY(s.enabled(QStringLiteral("pantau_cabang")));
        s.tap(QStringLiteral("kirim_data_pusat"));
        QCOMPARE(s.topScreen(), QStringLiteral("KirimDataPusatPage"));
        QSettings settings;
        settings.setValue(QStringLiteral("cloud_sync_branch_id"), QStringLiteral("BR-7"));
        settings.setValue(QStringLiteral("cloud_sync_branch_token"), QStringLiteral("tok"));
        // Presses the page's own back button instead of calling pop(), so the way a user returns
        // is what gets tested.
        QTest::mouseClick(
            s.app.currentScreen()->findChild<QAbstractButton *>(QStringLiteral("kirimDataBack")), Qt::LeftButton);
        ShellSession::settle();
        QCOMPARE(s.app.depth(), 1);
        QVERIFY(s.page()->isBranch());
        // Enabled at the start of the test and locked now, though it is the same menu entry in the
        // same session.
        QVERIFY(!s.enabled(QStringLiteral("pantau_cabang")));
    }

    void gridViewIsStoredAndHidesSubtitles()
    {
        MenuSession s;
        auto *toggle = s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle"));
        // The tooltip names the view a click leads to, not the current one: "Grid" while the list
        // is shown, "List" while the grid is.
        QCOMPARE(toggle->toolTip(), QStringLiteral("Tampilan Grid"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        ShellSession::settle();
        QVERIFY(s.page()->isGridView());
        QCOMPARE(QSettings().value(QStringLiteral("menu_grid_view")).toBool(), true);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Tampilan List"));
        QVERIFY(s.page()->findChild<QWidget *>(QStringLiteral("menuGridView")));
        // The helper gives an empty string for an entry without a subtitle on screen.
        QCOMPARE(s.subtitle(QStringLiteral("label")), QString());
        // findChild also finds hidden widgets, so null means the heading is gone from the page and
        // not just invisible.
        QVERIFY(!s.page()->findChild<QLabel *>(QStringLiteral("menuListHeading")));
        zt::saveScreenshot(&s.app, QStringLiteral("menu_grid"));
        // A subtitle the grid does not show still matches.
        QTest::keyClicks(
            s.page()->findChild<QLineEdit *>(QStringLiteral("menuSearchField")), QStringLiteral("ditempel"));
        ShellSession::settle();
        // "ditempel" is not part of this title, so the match can only come from the subtitle.
        QCOMPARE(s.shownTitles(), QStringList { QStringLiteral("Cetak Label Barcode") });

        // The next visit opens in the grid; the search starts empty again.
        s.nav()->shell()->select(8);
        s.nav()->shell()->select(9);
        ShellSession::settle();
        // The view is stored and survives the visit to another rail entry; the search text belongs
        // to the visit and does not.
        QVERIFY(s.page()->isGridView());
        QVERIFY(s.page()->searchText().isEmpty());
        // The toggle is looked up again instead of using the pointer from the start, because the
        // menu has been left and opened anew since. The click goes back to the list and must store
        // false.
        QTest::mouseClick(s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle")), Qt::LeftButton);
        QCOMPARE(QSettings().value(QStringLiteral("menu_grid_view")).toBool(), false);
    }

    // The notice stands between the tap and the screen. Cancelling leaves the stack at 1, and the
    // next tap has to ask again; only the continue button opens the screen.
    void ppobNoticeAsksFirst()
    {
        MenuSession s;
        s.tap(QStringLiteral("ppob"));
        auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuPpobDialog"));
        QVERIFY(d);
        QCOMPARE(d->titleText(), QStringLiteral("Informasi PPOB"));
        QVERIFY(d->messageText().startsWith(QLatin1String("Fitur ini membutuhkan koneksi internet")));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("menuPpobCancel")), Qt::LeftButton);
        ShellSession::settle();
        QCOMPARE(s.app.depth(), 1);
        s.tap(QStringLiteral("ppob"));
        // A new lookup for the second notice: the pointer from the first tap belongs to a dialog
        // that was closed.
        d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuPpobDialog"));
        QVERIFY(d);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("menuPpobContinue")), Qt::LeftButton);
        ShellSession::settle();
        QCOMPARE(s.topScreen(), QStringLiteral("PpobMenuPage"));
    }

    void signOutLeavesOnlyTheSignInPage()
    {
        MenuSession s;
        QVERIFY(s.signedIn);
        // QPointer becomes null when its object is destroyed, which is how the test tells below
        // that the old navigation was really deleted and not just covered.
        QPointer<MainNavigation> nav = s.nav();
        s.tap(QStringLiteral("logout"));
        auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuLogoutDialog"));
        QVERIFY(d);
        QCOMPARE(d->titleText(), QStringLiteral("Logout"));
        QCOMPARE(d->messageText(), QStringLiteral("Yakin ingin keluar dari akun ini?"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("menuLogoutCancel")), Qt::LeftButton);
        ShellSession::settle();
        // Cancelling must leave the user signed in and the menu on top.
        QVERIFY(AuthService::currentUser());
        QCOMPARE(s.app.depth(), 1);

        s.tap(QStringLiteral("logout"));
        d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuLogoutDialog"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("menuLogoutConfirm")), Qt::LeftButton);
        ShellSession::settle();
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!nav);
        // The depth is 1 again, so the sign-in page took the navigation's place instead of being
        // pushed over it, and going back can't reach the menu.
        QCOMPARE(s.app.depth(), 1);
        QVERIFY(qobject_cast<LoginPage *>(s.app.currentScreen()));
        // The user is gone from memory by the check above; the stored id has to go as well.
        QVERIFY(!QSettings().contains(QStringLiteral("current_user_id")));
    }

    void nobodySignedInCannotSignOut()
    {
        // A null role means a session without a user. The braces matter: MenuSession s(QString())
        // would declare a function and not a variable.
        MenuSession s { QString() };
        s.tap(QStringLiteral("logout"));
        QCOMPARE(s.toast(), QStringLiteral("Logout hanya tersedia untuk multi-user system."));
        // The refusal comes before the question, so the confirming dialog must not open at all.
        QVERIFY(!ShellSession::openDialog(QStringLiteral("menuLogoutDialog")));
        QCOMPARE(s.app.depth(), 1);
        QVERIFY(s.nav());
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included below,
// after the class is complete.
ZORVO_TEST(TstMenuPage)
#include "tst_menu_page.moc"
