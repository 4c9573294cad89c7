/*
 * Checks with Qt Test that a desktop workspace keeps its list of rows and the detail screen beside
 * it in step. Each test declares a ShellSession, signs the owner in, then builds a workspace and
 * shows it at 1230 by 720. Taps on rows and chips, or typed text, change the list or the
 * selection. The checks then read back the titles, the selected index, the marked row and the
 * class of the detail screen.
 */
#include "screens/shell/desktop_master_data_workspace.h"
#include "screens/shell/desktop_page_wrapper.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/shell/desktop_stok_workspace.h"
#include "screens/shell/screen_catalog.h"
#include "screens/shell/workspace_row.h"
#include "screenshot_ui.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using PaneFactory = std::function<DesktopWorkspace *()>;

// Titles of the rows the list shows, top to bottom.
QStringList listedTitles(QWidget *workspace)
{
    // The order is that in which the rows are found as children. isHidden() reads the row's own
    // flag and ignores its parents, so a filtered row drops out even though it still exists.
    QStringList titles;
    for (WorkspaceRow *row : workspace->findChildren<WorkspaceRow *>()) {
        if (!row->isHidden())
            titles << row->title();
    }
    return titles;
}

// The owner opens every screen: the layout is checked without refusals.
void signInOwner()
{
    QVERIFY(zt_shell::ShellSession::signIn(
        QStringLiteral("pemilik"), QStringLiteral("owner"), QStringLiteral("Pemilik Toko")));
}

// Finds a row by its item id through the object name, whether it is listed or filtered out. Null
// when the workspace has no such item.
WorkspaceRow *rowOf(QWidget *workspace, const QString &id)
{
    return workspace->findChild<WorkspaceRow *>(QStringLiteral("workspaceItem_") + id);
}

} // namespace

class TstWorkspaces : public zt::TestCase {
    Q_OBJECT

private slots:
    void fixedWorkspacesOpenAtTheirFirstItem_data()
    {
        // The table holds factories and not widgets, because it is filled before the test body has
        // created its session and signed in.
        QTest::addColumn<PaneFactory>("make");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("firstScreen");
        QTest::addColumn<int>("frameWidth"); // 0: fills the pane
        QTest::newRow("master data") << PaneFactory([] { return new DesktopMasterDataWorkspace; })
                                     << QStringLiteral("Produk & Data Induk") << 300 << 7
                                     << QStringLiteral("Katalog Master Produk") << QStringLiteral("ProdukMasterTab")
                                     << 0;
        QTest::newRow("stock") << PaneFactory([] { return new DesktopStokWorkspace; })
                               << QStringLiteral("Stok & Inventori") << 310 << 9
                               << QStringLiteral("Pembelian & Restok Barang") << QStringLiteral("PembelianPage") << 880;
        QTest::newRow("settings") << PaneFactory([] { return new DesktopSettingsWorkspace; })
                                  << QStringLiteral("Pengaturan") << 310 << 9 << QStringLiteral("Profil & Info Toko")
                                  << QStringLiteral("InfoTokoPage") << 820;
    }

    void fixedWorkspacesOpenAtTheirFirstItem()
    {
        QFETCH(PaneFactory, make);
        QFETCH(QString, title);
        QFETCH(int, listWidth);
        QFETCH(int, itemCount);
        QFETCH(QString, firstTitle);
        QFETCH(QString, firstScreen);
        QFETCH(int, frameWidth);
        // Declared before the workspace and so destroyed after it: the workspace has a session for
        // its whole life.
        zt_shell::ShellSession session;
        signInOwner();
        std::unique_ptr<DesktopWorkspace> ws(make());
        ws->resize(1230, 720);
        ws->show();
        QCOMPARE(ws->findChild<QLabel *>(QStringLiteral("workspaceTitle"))->text(), title);
        QCOMPARE(ws->findChild<QWidget *>(QStringLiteral("workspaceListPane"))->width(), listWidth);
        QCOMPARE(listedTitles(ws.get()).size(), itemCount);
        QCOMPARE(listedTitles(ws.get()).first(), firstTitle);
        QCOMPARE(ws->selectedIndex(), 0);
        QVERIFY(rowOf(ws.get(), ws->items().first().id)->isSelected());
        QCOMPARE(ScreenCatalog::classNameOf(ws->detailScreen()), firstScreen);
        // detailFrame() gives the wrapper for a screen of limited width and the screen itself
        // otherwise, where this cast yields null. Comparing two booleans catches a missing frame
        // as well as an unwanted one.
        auto *frame = qobject_cast<DesktopPageWrapper *>(ws->detailFrame());
        QCOMPARE(frame != nullptr, frameWidth > 0);
        if (frame) {
            QCOMPARE(int(frame->maxWidth()), frameWidth);
            QCOMPARE(frame->spacing(), QMargins(20, 16, 20, 16));
            // Beside a list of 310 the window leaves at most 920 for the detail, more than both
            // limits (880 and 820), so a screen that ignored its frame and filled the pane would
            // fail here.
            QVERIFY(ws->detailScreen()->width() <= frameWidth);
        }
        if (!qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR"))
            zt::saveScreenshot(ws.get(), QStringLiteral("workspace_") + ws->objectName());
    }

    void choosingAnItemReplacesTheScreenAndItsFrame()
    {
        zt_shell::ShellSession session;
        signInOwner();
        DesktopStokWorkspace ws;
        ws.resize(1230, 720);
        ws.show();
        // A QPointer turns null when its widget is destroyed. The check after the tap therefore
        // demands that the old screen is gone by the time tap() returns, not merely hidden.
        QPointer<QWidget> first = ws.detailScreen();
        zt::ui::tap(rowOf(&ws, QStringLiteral("rekomendasi_kulakan")));
        QVERIFY(!first);
        QCOMPARE(ws.selectedIndex(), 2);
        QCOMPARE(ScreenCatalog::classNameOf(ws.detailScreen()), QStringLiteral("RekomendasiKulakanPage"));
        // Full width: no frame, the screen fills the detail pane.
        QCOMPARE(ws.detailFrame(), ws.detailScreen());
        QVERIFY(rowOf(&ws, QStringLiteral("rekomendasi_kulakan"))->isSelected());
        QVERIFY(!rowOf(&ws, QStringLiteral("pembelian"))->isSelected());

        // The item already shown keeps its screen and that screen's state.
        QPointer<QWidget> shown = ws.detailScreen();
        // Marks this very instance. A rebuilt screen would lack the property, and toInt() on the
        // missing value would give 0 instead of 7.
        shown->setProperty("state", 7);
        zt::ui::tap(rowOf(&ws, QStringLiteral("rekomendasi_kulakan")));
        QCOMPARE(ws.detailScreen(), shown.data());
        QCOMPARE(shown->property("state").toInt(), 7);
    }

    void reportSearchAndChips_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("listed");
        // "Laporan Pembelian" is expected although its title lacks the word, so the search has to
        // look at more than the title.
        QTest::newRow("stok") << QStringLiteral("stok") << QString()
                              << QStringList { QStringLiteral("Laporan Pembelian"),
                                     QStringLiteral("Valuasi Saldo Stok"), QStringLiteral("Mutasi Stok Produk") };
        QTest::newRow("any case") << QStringLiteral("STOK") << QString()
                                  << QStringList { QStringLiteral("Laporan Pembelian"),
                                         QStringLiteral("Valuasi Saldo Stok"), QStringLiteral("Mutasi Stok Produk") };
        // Search and chip narrow the list together: "stok" lists three reports and SDM two, but no
        // report satisfies both.
        QTest::newRow("stok then SDM") << QStringLiteral("stok") << QStringLiteral("SDM") << QStringList {};
        QTest::newRow("SDM only") << QString() << QStringLiteral("SDM")
                                  << QStringList { QStringLiteral("Performa Zorvo / Pekerja"),
                                         QStringLiteral("Kinerja Salesman") };
        QTest::newRow("no match") << QStringLiteral("zzz") << QString() << QStringList {};
        // Not trimmed: one space still filters, and every title has one.
        QStringList all;
        for (const auto &r : DesktopReportsWorkspace::reportDefs())
            all << r.title;
        QTest::newRow("one space") << QStringLiteral(" ") << QString() << all;
        QTest::newRow("two spaces") << QStringLiteral("  ") << QString() << QStringList {};
    }

    void reportSearchAndChips()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chip);
        QFETCH(QStringList, listed);
        zt_shell::ShellSession session;
        signInOwner();
        DesktopReportsWorkspace ws;
        ws.resize(1230, 720);
        ws.show();
        QCOMPARE(listedTitles(&ws).size(), 20);
        // Watches the screen of the first report. If filtering drops that report, its screen must
        // be replaced; if it stays listed, as with one space, the same instance must still be
        // shown at the end.
        QPointer<QWidget> shown = ws.detailScreen();
        QCOMPARE(ScreenCatalog::classNameOf(shown), QStringLiteral("LaporanPenjualanPage"));
        auto *search = ws.findChild<QLineEdit *>(QStringLiteral("reportSearchField"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Cari nama laporan..."));
        // Sends one key at a time, so "stok" passes through "s", "st" and "sto" before the list is
        // compared. An empty string sends nothing and leaves the chip to act alone.
        QTest::keyClicks(search, typed);
        if (!chip.isEmpty())
            zt::ui::tap(ws.findChild<QPushButton *>(QStringLiteral("reportChip_") + chip));
        QCOMPARE(listedTitles(&ws), listed);
        QCOMPARE(!ws.findChild<QLabel *>(QStringLiteral("reportsEmptyLabel"))->isHidden(), listed.isEmpty());
        // The detail follows the list: the first listed report, or an empty
        // state when nothing is listed.
        auto *detailEmpty = ws.findChild<QLabel *>(QStringLiteral("reportsDetailEmpty"));
        QCOMPARE(!detailEmpty->isHidden(), listed.isEmpty());
        if (listed.isEmpty()) {
            // With nothing listed there is no selection: the index is -1, which must not be used
            // to look into reportDefs().
            QCOMPARE(ws.selectedIndex(), -1);
            QVERIFY(!ws.detailScreen());
        } else {
            const auto &defs = DesktopReportsWorkspace::reportDefs();
            // selectedIndex() counts in the full definitions, not in the filtered rows. For "stok"
            // the selected row is the first one listed, yet the index must lead to "Laporan
            // Pembelian" in reportDefs().
            QCOMPARE(defs.at(ws.selectedIndex()).title, listed.first());
            QVERIFY(ws.detailScreen());
            QCOMPARE(ws.detailScreen()->property("workspaceItemId").toString(), defs.at(ws.selectedIndex()).id);
            QVERIFY(rowOf(&ws, defs.at(ws.selectedIndex()).id)->isSelected());
            // Still listed: the first report keeps its screen.
            QCOMPARE(ws.detailScreen() == shown.data(), listed.first() == defs.first().title);
        }
        if (listed.isEmpty() && !qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR"))
            zt::saveScreenshot(&ws, QStringLiteral("workspace_reports_empty"));
    }

    void selectionKeepsItsPlaceInTheFullList()
    {
        zt_shell::ShellSession session;
        signInOwner();
        DesktopReportsWorkspace ws;
        ws.resize(1230, 720);
        ws.show();
        zt::ui::tap(ws.findChild<QPushButton *>(QStringLiteral("reportChip_Keuangan")));
        QCOMPARE(listedTitles(&ws),
            (QStringList { QStringLiteral("Laporan Keuntungan"), QStringLiteral("Buku Kas Zorvo"),
                QStringLiteral("Biaya Operasional"), QStringLiteral("Hutang & Piutang") }));
        zt::ui::tap(rowOf(&ws, QStringLiteral("hutang")));
        // The chip leaves four rows and "hutang" is the last of them. Its index must be 9, its
        // place among the 20 reports, and not 3, its place among the rows shown.
        QCOMPARE(ws.selectedIndex(), 9);
        QCOMPARE(ScreenCatalog::classNameOf(ws.detailScreen()), QStringLiteral("LaporanHutangPage"));
        // Lifting the filter must not move the selection: the tapped report stays selected at 9,
        // and the "penjualan" row, listed again, stays unmarked.
        zt::ui::tap(ws.findChild<QPushButton *>(QStringLiteral("reportChip_Semua")));
        QCOMPARE(listedTitles(&ws).size(), 20);
        QCOMPARE(ws.selectedIndex(), 9);
        QVERIFY(rowOf(&ws, QStringLiteral("hutang"))->isSelected());
        QVERIFY(!rowOf(&ws, QStringLiteral("penjualan"))->isSelected());
        QVERIFY(ws.findChild<QPushButton *>(QStringLiteral("reportChip_Semua"))->isChecked());
        QVERIFY(!ws.findChild<QPushButton *>(QStringLiteral("reportChip_Keuangan"))->isChecked());
        if (!qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR"))
            zt::saveScreenshot(&ws, QStringLiteral("workspace_DesktopReportsWorkspace"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so the moc output has to be included below its
// declaration.
ZORVO_TEST(TstWorkspaces)
#include "tst_workspaces.moc"
