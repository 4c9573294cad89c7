/*
 * Drives the desktop shell through its navigation rail and checks what the content area then
 * holds. Rail buttons are found by object name, "railDestination" plus the index, and that index
 * is also what select() takes and selectedIndex() returns. The content may be the screen itself or
 * a wrapper around it, so the tests ask content() for the frame or checkout scope and
 * contentScreen() for the screen inside. Stored settings and the sign-in are put in place before
 * the shell is built, because the rail shows them from the start. QPointers are used where a test
 * must prove that a screen or controller was destroyed or kept.
 */
#include "checkout/penjualan_controller.h"
#include "my_app.h"
#include "repositories/base/base_konsumen_repository.h"
#include "screens/shell/checkout_scope.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/desktop_page_wrapper.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QToolButton>

class TstDesktopShell : public zt::TestCase {
    Q_OBJECT

private slots:
    // Builds one row for each role and destination, 2 x 11 = 22, named for example "admin 3". The
    // order of the table is the order of the rail, so a destination added or moved there has to be
    // added or moved here, and the loop bound with it.
    void everyDestinationShowsItsScreen_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("maxWidth"); // -1: no frame; 0: full width
        const struct {
            const char *label;
            const char *screen;
            int maxWidth;
        } table[] = {
            { "Zorvo / POS", "PenjualanLandscapePage", -1 },
            { "Riwayat Transaksi", "RiwayatPenjualanPage", 0 },
            { "Produk & Data Induk", "DesktopMasterDataWorkspace", -1 },
            { "Stok & Inventori", "DesktopStokWorkspace", -1 },
            { "Laporan Toko", "DesktopReportsWorkspace", -1 },
            { "Pelanggan & Kasbon", "HutangPage", 960 },
            { "Akuntansi PRO", "AkuntansiHubPage", -1 },
            { "Pantau Cabang", "PantauCabangPage", 0 },
            { "Dashboard Ringkas", "HomePage", 1080 },
            { "Semua Menu", "MenuPage", 1000 },
            { "Pengaturan", "DesktopSettingsWorkspace", -1 },
        };
        // A cashier reaches every destination too; the customers' debts, the
        // books and the branches, which need rights the seeded cashier lacks,
        // are marked on the rail and refused in the content area.
        for (const char *role : { "admin", "zorvo" }) {
            for (int i = 0; i < 11; ++i) {
                // The role is wrapped in a QByteArray to compare the characters, not the pointers.
                // A refused destination changes the label and the expected screen but keeps
                // maxWidth, so the frame is expected around the refusal too: index 5 stays at 960
                // for the cashier.
                const bool refused = (i == 5 || i == 6 || i == 7) && QByteArray(role) == "zorvo";
                QTest::addRow("%s %d", role, i)
                    << QString::fromLatin1(role) << i
                    << QString(QString::fromUtf8(table[i].label)
                           + (refused ? QStringLiteral(" (Akses terbatas)") : QString()))
                    << (refused ? QStringLiteral("accessDeniedPage") : QString::fromLatin1(table[i].screen))
                    << table[i].maxWidth;
            }
        }
    }

    // Opens one destination in a fresh shell and checks the tooltip, the selection, the screen and
    // the frame around it.
    void everyDestinationShowsItsScreen()
    {
        QFETCH(QString, role);
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, screen);
        QFETCH(int, maxWidth);
        zt_shell::ShellSession session;
        QVERIFY(session.signIn(QStringLiteral("budi"), role, QStringLiteral("Budi Santoso")));
        DesktopMainShell shell { AppConfig {} };
        shell.resize(1280, 720);
        shell.show();
        QToolButton *button = zt::ui::find<QToolButton>(&shell, QStringLiteral("railDestination%1").arg(index));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), label);
        // The shell starts on destination 0, so that row checks the initial state without a tap.
        if (index != 0)
            zt::ui::tap(button);
        QCOMPARE(shell.selectedIndex(), index);
        QVERIFY(button->isChecked());
        QWidget *shown = shell.contentScreen();
        QVERIFY(shown);
        // A widget the catalog has no class name for is known by its object name instead; this is
        // how "accessDeniedPage" is matched.
        const QString shownClass
            = ScreenCatalog::classNameOf(shown).isEmpty() ? shown->objectName() : ScreenCatalog::classNameOf(shown);
        QCOMPARE(shownClass, screen);
        auto *frame = qobject_cast<DesktopPageWrapper *>(shell.content());
        // A negative width means that the content is not a DesktopPageWrapper at all, as for the
        // workspaces, which stand in the shell without a frame.
        if (maxWidth < 0) {
            QVERIFY(!frame);
        } else {
            QVERIFY(frame);
            // Zero stands for full width, with a margin of 20 on all sides; a positive width is
            // the limit in pixels, with the smaller margin of 16 above and below.
            QCOMPARE(frame->fullWidth(), maxWidth == 0);
            if (maxWidth > 0) {
                QCOMPARE(int(frame->maxWidth()), maxWidth);
                QCOMPARE(frame->spacing(), QMargins(20, 16, 20, 16));
            } else {
                QCOMPARE(frame->spacing(), QMargins(20, 20, 20, 20));
            }
        }
        // Pictures are taken for one role only, as both roles would write to the same file names.
        if (role == QLatin1String("admin") && !qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR")) {
            QTest::qWait(250); // past the fade-in
            zt::saveScreenshot(&shell, QStringLiteral("shell_destination_%1").arg(index));
        }
    }

    // The "absent" row carries a null string, which the test takes as "write no setting"; it
    // expects the same badge as "sqlite", so SQLite is the default.
    void engineBadgeFollowsThePreference_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("colour");
        QTest::newRow("absent") << QString() << QStringLiteral("SQLite") << QStringLiteral("Mesin Database: SQLITE")
                                << QStringLiteral("teal");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << QStringLiteral("SQLite")
                                << QStringLiteral("Mesin Database: SQLITE") << QStringLiteral("teal");
        QTest::newRow("mysql") << QStringLiteral("mysql") << QStringLiteral("MySQL")
                               << QStringLiteral("Mesin Database: MYSQL") << QStringLiteral("blue");
    }

    void engineBadgeFollowsThePreference()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        QFETCH(QString, colour);
        zt_shell::ShellSession session;
        // Written before the shell is built, since the shell does not pick up a later change.
        if (!stored.isEmpty())
            QSettings().setValue(QStringLiteral("desktop_db_engine"), stored);
        DesktopMainShell shell { AppConfig {} };
        shell.show();
        zt_shell::ShellSession::settle();
        QToolButton *badge = zt::ui::find<QToolButton>(&shell, QStringLiteral("railEngineBadge"));
        QCOMPARE(badge->text(), text);
        QCOMPARE(badge->toolTip(), tooltip);
        QCOMPARE(badge->property("badgeColor").toString(), colour);
        QCOMPARE(shell.engineName(), stored.isEmpty() ? QStringLiteral("sqlite") : stored);
        // Read once: a later change waits for the next shell.
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("other"));
        zt_shell::ShellSession::settle();
        QCOMPARE(badge->text(), text);
    }

    // Starts from destination 4, so that both the jump to the settings and the return to sales
    // have to change the selection.
    void badgeOpensSettingsAndTheMarkReturnsToSales()
    {
        zt_shell::ShellSession session;
        DesktopMainShell shell { AppConfig {} };
        shell.resize(1280, 720);
        shell.show();
        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railDestination4")));
        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railEngineBadge")));
        // Index 10 is "Pengaturan", the last destination; the workspace must open on its first
        // item, the shop profile.
        QCOMPARE(shell.selectedIndex(), 10);
        auto *settings = qobject_cast<DesktopSettingsWorkspace *>(shell.contentScreen());
        QVERIFY(settings);
        QCOMPARE(settings->selectedIndex(), 0);
        QCOMPARE(ScreenCatalog::classNameOf(settings->detailScreen()), QStringLiteral("InfoTokoPage"));
        QCOMPARE(settings->items().first().title, QStringLiteral("Profil & Info Toko"));
        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railAppMark")));
        QCOMPARE(shell.selectedIndex(), 0);
        QCOMPARE(ScreenCatalog::classNameOf(shell.contentScreen()), QStringLiteral("PenjualanLandscapePage"));
    }

    // Follows the lifetime of the sales controller: made with the content, kept while sales stays
    // selected, destroyed on leaving and made anew on return. Only the controller is per visit;
    // its repositories still come from the registry.
    void salesGetsANewControllerOnEveryVisit()
    {
        zt_shell::ShellSession session;
        DesktopMainShell shell { AppConfig {} };
        shell.show();
        // For sales the content is the CheckoutScope that holds the controller, and
        // contentScreen() is the page inside it.
        auto *scope = qobject_cast<CheckoutScope *>(shell.content());
        QVERIFY(scope);
        QPointer<PenjualanController> first = scope->controller();
        QVERIFY(first);
        // The sales screen finds the shell's controller, not the registry's.
        QCOMPARE(CheckoutScope::controllerFor(shell.contentScreen()), first.data());
        // Two controllers exist side by side, so code in the sales screen that asked the registry
        // directly would work on another cart.
        QVERIFY(first.data() != &session.registry->get<PenjualanController>());
        // The addresses are compared, so the shell's controller must share the registry's
        // repository object and not hold one of its own.
        QCOMPARE(&first->konsumenRepository(), &session.registry->get<BaseKonsumenRepository>());

        // Selecting the shown destination keeps its screen and controller.
        QPointer<QWidget> page = shell.contentScreen();
        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railDestination0")));
        QCOMPARE(shell.contentScreen(), page.data());
        QVERIFY(first);

        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railDestination1")));
        // The QPointers turn null only when the objects are deleted, so this proves that leaving
        // sales frees both controller and page instead of hiding them.
        QVERIFY(!first);
        QVERIFY(!page);
        zt::ui::tap(zt::ui::find<QToolButton>(&shell, QStringLiteral("railDestination0")));
        auto *again = qobject_cast<CheckoutScope *>(shell.content());
        QVERIFY(again && again->controller());
        QVERIFY(again->controller()->cart().isEmpty());
        // A page pushed outside the shell finds the registry's controller.
        QWidget outside;
        QCOMPARE(CheckoutScope::controllerFor(&outside), &session.registry->get<PenjualanController>());
    }

    // A null full name and an empty one are different cases. With null nobody signs in and the
    // tooltip falls back to "Admin Zorvo"; with an empty name a user is signed in, so the tooltip
    // is that empty name while the letter still falls back to "Z".
    void userBadgeShowsTheSignedInUser_data()
    {
        QTest::addColumn<QString>("fullName"); // null: nobody signed in
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("nobody") << QString() << QStringLiteral("Z") << QStringLiteral("Admin Zorvo");
        // The lower-case name shows that the letter is turned into a capital, "budi Santoso" to
        // "B", while the tooltip keeps the name as stored.
        QTest::newRow("full name") << QStringLiteral("budi Santoso") << QStringLiteral("B")
                                   << QStringLiteral("budi Santoso");
        QTest::newRow("empty full name") << QStringLiteral("") << QStringLiteral("Z") << QString();
    }

    void userBadgeShowsTheSignedInUser()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, letter);
        QFETCH(QString, tooltip);
        zt_shell::ShellSession session;
        // isNull() and not isEmpty(), as the empty name must still sign in.
        if (!fullName.isNull())
            QVERIFY(session.signIn(QStringLiteral("budi"), QStringLiteral("zorvo"), fullName));
        MainNavigation nav { AppConfig {} };
        nav.show();
        auto *badge = nav.findChild<QLabel *>(QStringLiteral("railUserBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), letter);
        QCOMPARE(badge->toolTip(), tooltip);
    }

    // The window is built while "Rina" is signed in and is not rebuilt afterwards, so the badge
    // that already exists must change by itself on sign-out.
    void badgeFollowsSignOutThroughThePermissionNotice()
    {
        zt_shell::ShellSession session;
        QVERIFY(session.signIn(QStringLiteral("rina"), QStringLiteral("admin"), QStringLiteral("Rina")));
        MainNavigation nav { AppConfig {} };
        nav.show();
        auto *badge = nav.findChild<QLabel *>(QStringLiteral("railUserBadge"));
        QCOMPARE(badge->text(), QStringLiteral("R"));
        AuthService::logout();
        // Lets pending events run before the badge is read again.
        zt_shell::ShellSession::settle();
        QCOMPARE(badge->text(), QStringLiteral("Z"));
        QCOMPARE(badge->toolTip(), QStringLiteral("Admin Zorvo"));
    }

    // The destinations run from 0 to 10, so 11 is the first index past the end. The shell must put
    // a plain label there instead of failing or keeping the old screen.
    void anUnknownDestinationSaysSo()
    {
        zt_shell::ShellSession session;
        DesktopMainShell shell { AppConfig {} };
        shell.show();
        shell.select(11);
        auto *label = qobject_cast<QLabel *>(shell.contentScreen());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Halaman tidak ditemukan"));
    }
};

ZORVO_TEST(TstDesktopShell)
#include "tst_desktop_shell.moc"
