/*
 * Checks that a click on a free unit of the rentals board leads to the landscape sales page at
 * both tested window widths. The one test stores a unit, sizes the window before the rentals page
 * is pushed, waits until loading has ended, switches to the room board and clicks the unit's cell.
 * The screen on top must then be a different one and of the sales page's type.
 */
#include "rentals/unit_board.h"
#include "rentals_page_fixture.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/rentals/sewa_aktif_page.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QListView>
#include <QToolButton>

using namespace zt_rentals;
namespace ui = zt::ui;

// The rentals board in a window too narrow for the landscape layout still
// opens the sales screen for a free unit, never a placeholder page.
class TstSewaNarrowWindow : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void freeUnitOpensTheSalesScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("700 px") << 700;
        QTest::newRow("wide") << 1280;
    }
    void freeUnitOpensTheSalesScreen()
    {
        QFETCH(int, width);
        Session s;
        addUnit(QStringLiteral("Kamar 101"), 5, 150000, QStringLiteral("Malam"));
        s.app.resize(width, 720);
        ui::settle();
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        ui::click(ui::need<QToolButton>(page, "sewaViewSwitch"));
        QVERIFY(page->showRoomBoard());
        UnitBoardModel *board = page->boardModel();
        QCOMPARE(board->rowCount(), 1);
        const QRect r = page->boardView()->visualRect(board->index(0));
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view around it.
        QTest::mouseClick(page->boardView()->viewport(), Qt::LeftButton, {}, r.center());
        ui::settle();
        QWidget *sales = s.app.currentScreen();
        QVERIFY(sales != page);
        QVERIFY2(qobject_cast<PenjualanLandscapePage *>(sales), qPrintable(ScreenCatalog::classNameOf(sales)));
    }
};

ZORVO_TEST(TstSewaNarrowWindow)
#include "tst_sewa_narrow_window.moc"
