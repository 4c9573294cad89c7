/*
 * Drives the till's sales screen through simulated taps, typed scanner codes and drags, then
 * checks both the widgets and the cart in the controller behind them. A test that shows the screen
 * opens a database engine, hands it to a Till, seeds products and preferences, and puts the page
 * into a NavHost, mostly through the ScreenSalesScreenParts helper. Sheets and dialogs open as
 * separate top-level windows, so they are looked up by object name and held in QPointer, which
 * turns null once a dialog is deleted. Seeding comes before start(), and start() before the
 * helper. The loading test leaves start() out so that it can watch the start-up itself.
 */
#include "checkout_fixture.h"
#include "nav_host.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/produk_grid_model.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "helpers/theme_provider.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "screens/checkout/imei_selector_dialog.h"
#include "screens/checkout/open_bill_page.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/produk_tile_delegate.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "screens/products/scanner_page.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/circular_progress.h"
#include "widgets/live_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

using namespace till;

namespace {

// The sales screen of a till inside a window that can push pages.
struct ScreenSalesScreenParts {
    // Returns once the controller has stopped loading and the UI has settled, so a test can look
    // up tiles right away. The result of the wait is not checked here; a load that never ends
    // shows up as a failure in the test's own lookups.
    explicit ScreenSalesScreenParts(Till &t, QSize size = QSize(1280, 720))
    {
        host.resize(size);
        page = new PenjualanLandscapePage(*t.c);
        host.push(page);
        host.show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
    }
    // Clicks the first tile whose product name matches and lets the UI settle. Returns false when
    // no row has that name, so callers wrap it in QVERIFY; otherwise a misspelt name would pass as
    // a tap without effect.
    bool tapTile(const QString &nama) const
    {
        auto *g = zt::ui::need<QListView>(page, "produkGrid");
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QModelIndex i = g->model()->index(r, 0);
            if (i.data(ProdukGridModel::NamaRole).toString() != nama)
                continue;
            // Scrolling comes first because visualRect() is in viewport coordinates: the centre of
            // a tile that is scrolled out lies outside the viewport, and the click would miss it.
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
            zt::ui::settle();
            return true;
        }
        return false;
    }
    // Null unless the page on top of the host is a scanner page, so it also tells whether the
    // scanner has opened.
    ScannerPage *scanner() const { return qobject_cast<ScannerPage *>(host.currentScreen()); }
    QListView *grid() const { return zt::ui::need<QListView>(page, "produkGrid"); }
    // Index of the first tile with that product name, or an invalid index when there is none.
    // Unlike tapTile() it neither scrolls nor clicks.
    QModelIndex tile(const QString &nama) const
    {
        QAbstractItemModel *m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data(ProdukGridModel::NamaRole).toString() == nama)
                return m->index(r, 0);
        }
        return {};
    }
    // Null if the grid uses another delegate class; the press test checks this before it asks for
    // scales.
    ProdukTileDelegate *tiles() const { return qobject_cast<ProdukTileDelegate *>(grid()->itemDelegate()); }
    NavHost host;
    PenjualanLandscapePage *page = nullptr;
};

// Text of the snack bar now showing for the widget. No bar gives an empty string, so a test row
// that expects an empty text expects no message.
QString snackOf(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// Same convention as snackOf(): an empty result stands for no toast. The toast is looked up on the
// host that AwesomeHelper picks for the widget, not on the widget itself.
QString toastOf(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Writes the serial numbers straight into the table as available stock of one product. Call it
// before start() and before the picker opens, as the tests here do.
void addSerials(Till &t, qint64 produk, const QStringList &serials)
{
    for (const QString &sn : serials) {
        t.db->insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), produk }, { QStringLiteral("imei"), sn },
                { QStringLiteral("status"), QStringLiteral("available") },
                { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
    }
}

// Ends the scanner page with a typed code (a wedge scanner's line), or with
// Escape for an empty code.
void finishScan(ScannerPage *scanner, const QString &code)
{
    // Escape goes to the page itself, while a code goes into the input field and is ended with
    // Return. The empty code thus stands for leaving the scanner without a result.
    if (code.isEmpty()) {
        QTest::keyClick(scanner, Qt::Key_Escape);
    } else {
        zt::ui::type(scanner, "scannerInput", code);
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
    }
    zt::ui::settle();
}

} // namespace

// Qt Test runs each private slot as a test; where a slot with the same name plus _data exists, the
// test runs once per row of its table. Tests that need a till open their own database, so no cart
// or stock carries over from one row to the next.
class TstSalesScreenParts : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each row names the serial ticked by hand, the code the scanner returns, and the choice and
    // message that must follow. An empty ticked value skips the ticking and an empty scanned value
    // leaves the scanner with Escape. Snack and error are both compared in every row, so a success
    // message must come without an error and the other way round.
    void serialPickerTakesTheScannersCode_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("error");
        // Shared by two rows on purpose: a serial held by another cart line is reported just like
        // one that does not exist.
        const QString missing = QStringLiteral("IMEI tidak ditemukan di daftar stok produk ini.");
        QTest::newRow("in stock") << QString() << QStringLiteral("S3") << QStringList { QStringLiteral("S3") }
                                  << QStringLiteral("IMEI S3 terpilih ✅") << QString();
        QTest::newRow("ticked already") << QStringLiteral("S3") << QStringLiteral("S3")
                                        << QStringList { QStringLiteral("S3") } << QStringLiteral("IMEI sudah terpilih")
                                        << QString();
        QTest::newRow("appended after the ticked") << QStringLiteral("S3") << QStringLiteral("S2")
                                                   << QStringList { QStringLiteral("S3"), QStringLiteral("S2") }
                                                   << QStringLiteral("IMEI S2 terpilih ✅") << QString();
        QTest::newRow("unknown number") << QString() << QStringLiteral("X9") << QStringList() << QString() << missing;
        QTest::newRow("held by another line")
            << QString() << QStringLiteral("S1") << QStringList() << QString() << missing;
        QTest::newRow("back without a code") << QString() << QString() << QStringList() << QString() << QString();
    }
    // Opens the product sheet, then the serial picker, then the scanner, and follows the code back
    // down the same path. S1 is taken by another cart line beforehand, which leaves S2 and S3 to
    // choose from.
    void serialPickerTakesTheScannersCode()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, scanned);
        QFETCH(QStringList, chosen);
        QFETCH(QString, snack);
        QFETCH(QString, error);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_imei"), true);
        const qint64 hp
            = t.addProduct(QStringLiteral("HP"), 3, 1000000, true, { { QStringLiteral("use_serial_number"), 1 } });
        addSerials(t, hp, { QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3") });
        t.start();
        // Another line of the cart already holds S1.
        PenjualanController::TambahArgs held;
        held.imeis = QStringList { QStringLiteral("S1") };
        QVERIFY(t.c->tambahAtauEditProduk(t.product(hp), held));
        ScreenSalesScreenParts s(t);

        s.page->bukaPopupTambahProduk(t.product(hp));
        // QPointer rather than a plain pointer, so that the checks after the scan can tell a
        // hidden sheet from a deleted one without touching freed memory.
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        zt::ui::click(popup, "popupImei");
        QPointer<ImeiSelectorDialog> picker
            = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        if (!ticked.isEmpty()) {
            auto *list = zt::ui::need<QListWidget>(picker, "imeiList");
            // The match must be exact and single, so that the row really starts with that one
            // serial ticked before the scanner opens.
            const auto items = list->findItems(ticked, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            items.first()->setCheckState(Qt::Checked);
        }

        zt::ui::tap(zt::ui::need<QPushButton>(picker, "imeiScan"));
        // Both sheets step aside for the scanner page.
        ScannerPage *scanner = s.scanner();
        QVERIFY(scanner);
        QVERIFY(!picker->isVisible());
        QVERIFY(!popup->isVisible());
        finishScan(scanner, scanned);

        QCOMPARE(s.host.currentScreen(), s.page);
        QVERIFY(picker && picker->isVisible());
        QVERIFY(popup && popup->isVisible());
        // The dialog was hidden and shown again for the scan; it must still block the sales screen
        // behind it.
        QVERIFY(picker->isModal());
        // The order counts. With S3 ticked and S2 scanned the result is S3, S2: the scanned code
        // is appended, not sorted into stock order.
        QCOMPARE(picker->chosen(), chosen);
        QCOMPARE(snackOf(picker), snack);
        QCOMPARE(toastOf(picker), error);
        QCOMPARE(
            zt::ui::need<QLabel>(picker, "imeiCount")->text(), QStringLiteral("Terpilih: %1 unit").arg(chosen.size()));
        // One picture is enough, and this row is the one with two serials selected.
        if (qstrcmp(QTest::currentDataTag(), "appended after the ticked") == 0)
            zt::saveScreenshot(picker, QStringLiteral("imei_picker_scanned"));

        // The picker hands the scanned choice to the popup like a ticked one.
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        QVERIFY(popup);
        QCOMPARE(popup->imeis(), chosen);
        // The quantity follows the number of serials: S3 and S2 give "2". With nothing chosen, the
        // quantity is left unchecked.
        if (!chosen.isEmpty())
            QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupJumlah")->text(), QString::number(chosen.size()));
        popup->close();
    }

    // Follows the page from its first frame to the finished load. It builds the host by hand
    // because the helper's constructor would already have waited the loading state away.
    void loadingSpinnerUntilTheTillIsReady()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.addProduct(QStringLiteral("Kopi"), 10, 15000);
        QVERIFY(t.c->isLoading());
        NavHost host;
        host.resize(1280, 720);
        auto *page = new PenjualanLandscapePage(*t.c);
        host.push(page);
        // Seen by the controller's first notification of the start-up.
        bool spinnerDuringLoad = false;
        // Connected before the window is shown and before the waiting below, so that notifications
        // sent while loading are caught. Each one overwrites the flag, so the last one seen while
        // still loading decides. The flag starts false, so the test also fails if no notification
        // arrives during the load.
        QObject::connect(t.c.get(), &PenjualanController::changed, page, [&] {
            if (t.c->isLoading())
                spinnerDuringLoad = zt::ui::need<QWidget>(page, "penjualanLoading")->isVisible()
                    && !zt::ui::need<QWidget>(page, "penjualanContent")->isVisible();
        });
        host.show();
        auto *loading = zt::ui::need<QWidget>(page, "penjualanLoading");
        auto *spinner = zt::ui::need<CircularProgress>(page, "penjualanSpinner");
        QVERIFY(loading->isVisible());
        QVERIFY(!zt::ui::need<QWidget>(page, "penjualanContent")->isVisible());
        QVERIFY(spinner->isSpinning());
        QCOMPARE(spinner->color(), LiveTheme::primary());
        const QImage shot = loading->grab().toImage();
        // A pixel near the corner, away from the centred spinner, shows that the loading view
        // paints the theme background.
        QCOMPARE(QColor(shot.pixel(5, 5)), LiveTheme::background());
        // geometry() is relative to the spinner's parent and rect() to the loading view itself, so
        // the comparison holds only while the spinner's parent shares the loading view's origin.
        QCOMPARE(spinner->geometry().center(), loading->rect().center());
        zt::saveScreenshot(&host, QStringLiteral("sales_loading"));

        QVERIFY(zt::ui::waitUntil([&] { return !t.c->isLoading(); }));
        zt::ui::settle();
        QVERIFY(spinnerDuringLoad);
        QVERIFY(!loading->isVisible());
        QVERIFY(zt::ui::need<QWidget>(page, "penjualanContent")->isVisible());
        QCOMPARE(zt::ui::need<QListView>(page, "produkGrid")->model()->rowCount(), 1);
    }

    // The greys bracket the threshold in linear light, not in stored values: 0x94 is 148/255 =
    // 0.58 as stored but about 0.296 as relative luminance, and 0x9e comes to about 0.342. Blue
    // and yellow test the channel weights. Blue weighs about 0.07 and is dark, while an equal mean
    // of the channels would give 0.33 and call it light; yellow reaches about 0.93.
    void darkFlagFollowsTheBackgroundLuminance_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << QColor(Qt::white) << false;
        QTest::newRow("slate") << QColor(0x0f, 0x17, 0x2a) << true;
        QTest::newRow("grey just below 0.3") << QColor(0x94, 0x94, 0x94) << true;
        QTest::newRow("grey just above 0.3") << QColor(0x9e, 0x9e, 0x9e) << false;
        QTest::newRow("pure blue") << QColor(Qt::blue) << true;
        QTest::newRow("yellow") << QColor(Qt::yellow) << false;
    }
    void darkFlagFollowsTheBackgroundLuminance()
    {
        QFETCH(QColor, background);
        QFETCH(bool, dark);
        QCOMPARE(PenjualanLandscapePage::isDarkBackground(background), dark);
    }

    // Switches the theme from light to dark and back under a visible screen, checking painted
    // pixels for the tiles and the style sheet for the icon button.
    void darkThemeGivesDarkTilesAndIcons()
    {
        // Declared before the till and the screen, so it is destroyed after them; the theme
        // changes below go through its ThemeProvider.
        AppRegistry registry(QStringLiteral("sqlite"));
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        t.addProduct(QStringLiteral("Kopi Susu"), 12, 15000);
        // Twelve active rentals make the badge text two digits wide, which gives the width check
        // below something that could be cut off.
        for (int i = 0; i < 12; ++i) {
            t.db->insert(QStringLiteral("penjualan"),
                { { QStringLiteral("no_faktur"), QStringLiteral("SEWA/%1").arg(i) },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") },
                    { QStringLiteral("total"), 50000.0 }, { QStringLiteral("bayar"), 50000.0 },
                    { QStringLiteral("is_transaksi_sewa"), 1 },
                    { QStringLiteral("status_sewa"), QStringLiteral("aktif") },
                    { QStringLiteral("status"), QStringLiteral("completed") } });
        }
        t.start();
        ScreenSalesScreenParts s(t);
        // The count of rentals out sits on the rentals icon, whole.
        auto *badge = zt::ui::need<QLabel>(s.page, "sewaBadge");
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("12"));
        QVERIFY(badge->width() >= badge->fontMetrics().horizontalAdvance(badge->text()));
        auto *openBill = zt::ui::need<QToolButton>(s.page, "openBillButton");
        // Looks up the tile and its rectangle again on each call and grabs a fresh picture, so a
        // repaint or new layout after a theme change is taken into account. The grabbed image
        // starts at the tile's own corner, so the sample lies 16 pixels from its right edge and 14
        // from its bottom edge.
        const auto tilePixel = [&] {
            const QModelIndex i = s.tile(QStringLiteral("Kopi Susu"));
            const QRect r = s.grid()->visualRect(i);
            // Inside the card, right of the name line.
            return QColor(s.grid()->viewport()->grab(r).toImage().pixel(r.width() - 16, r.height() - 14));
        };
        QVERIFY(!s.page->isDark());
        QCOMPARE(tilePixel(), QColor(Qt::white));
        QVERIFY(openBill->styleSheet().contains(QStringLiteral("background:white")));

        // The theme turns dark while the screen is shown.
        registry.get<ThemeProvider>().updateTheme(
            QColor(0x21, 0x96, 0xf3), QColor(0xff, 0x98, 0x00), QColor(0x0f, 0x17, 0x2a));
        zt::ui::settle();
        // The background just set, 0x0f172a, is the "slate" row of the luminance table, hence
        // dark. The tile is expected in 0x1e293b, a shade of its own rather than the background
        // colour.
        QVERIFY(s.page->isDark());
        QCOMPARE(tilePixel(), QColor(0x1e, 0x29, 0x3b));
        QVERIFY(openBill->styleSheet().contains(QStringLiteral("#424242")));
        zt::saveScreenshot(&s.host, QStringLiteral("sales_dark"));

        // Only the background differs from the previous call. Going back to white shows that
        // neither the flag nor the tile colour sticks once dark has been set.
        registry.get<ThemeProvider>().updateTheme(QColor(0x21, 0x96, 0xf3), QColor(0xff, 0x98, 0x00), Qt::white);
        zt::ui::settle();
        QVERIFY(!s.page->isDark());
        QCOMPARE(tilePixel(), QColor(Qt::white));
    }

    // The units are what the cart must hold after the gesture. Sliding off cancels the press for
    // good, so coming back before the release still adds nothing, while a double tap counts as two
    // taps.
    void tilePressShrinksAndOnlyAReleaseOnItTaps_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("units");
        QTest::newRow("quick tap") << QStringLiteral("tap") << 1;
        QTest::newRow("slid off") << QStringLiteral("off") << 0;
        QTest::newRow("slid off and back") << QStringLiteral("off-back") << 0;
        QTest::newRow("released on another tile") << QStringLiteral("other") << 0;
        QTest::newRow("double tap") << QStringLiteral("double") << 2;
    }
    // All rows share the same press on Kopi and part ways only in how the button is released. Teh
    // serves as the neighbour that must neither shrink nor be added.
    void tilePressShrinksAndOnlyAReleaseOnItTaps()
    {
        QFETCH(QString, gesture);
        QFETCH(int, units);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.addProduct(QStringLiteral("Kopi"), 10, 15000);
        t.addProduct(QStringLiteral("Teh"), 10, 5000);
        t.start();
        ScreenSalesScreenParts s(t);
        ProdukTileDelegate *tiles = s.tiles();
        QVERIFY(tiles);
        QWidget *vp = s.grid()->viewport();
        const QModelIndex kopi = s.tile(QStringLiteral("Kopi"));
        const QPoint at = s.grid()->visualRect(kopi).center();
        const QPoint other = s.grid()->visualRect(s.tile(QStringLiteral("Teh"))).center();
        // Five pixels inside the viewport's bottom right corner, so the moves still land in the
        // viewport. The "off" rows rely on no tile being there with just two products in the grid.
        const QPoint outside(vp->width() - 5, vp->height() - 5);

        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        // The scale is waited for, since it need not arrive with the press. The comparison is
        // exact, so the shrinking must end on kPressedScale itself and not merely near it.
        QVERIFY(zt::ui::waitUntil([&] { return tiles->scaleOf(kopi) == ProdukTileDelegate::kPressedScale; }));
        QCOMPARE(tiles->scaleOf(s.tile(QStringLiteral("Teh"))), 1.0);
        if (gesture == QLatin1String("tap"))
            zt::saveScreenshot(vp, QStringLiteral("sales_tile_pressed"));
        // Nothing may be added while the button is still down; the release decides.
        QVERIFY(t.c->keranjang().isEmpty());
        QPoint release = at;
        if (gesture == QLatin1String("off") || gesture == QLatin1String("off-back")) {
            QTest::mouseMove(vp, outside);
            // Waiting for full size before going on makes sure the press was cancelled, so
            // "off-back" returns to a tile that has already let go.
            QVERIFY(zt::ui::waitUntil([&] { return tiles->scaleOf(kopi) == 1.0; }));
            release = outside;
            if (gesture == QLatin1String("off-back")) {
                QTest::mouseMove(vp, at);
                release = at;
            }
        } else if (gesture == QLatin1String("other")) {
            QTest::mouseMove(vp, other);
            release = other;
        } else if (gesture == QLatin1String("double")) {
            // As the platform sends it: the second press is a double click.
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
            QMouseEvent dbl(
                QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &dbl);
            // The release names the left button as its cause but reports no button as still held,
            // since Qt gives the state after the event.
            QMouseEvent up(
                QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &up);
        } else {
            QTest::mouseRelease(vp, Qt::LeftButton, {}, release);
        }
        zt::ui::settle();
        // Counts units, not lines, so the two taps of a double tap give 2 even if they share one
        // cart line.
        QCOMPARE(t.c->totalItemKeranjang(), double(units));
        // Whatever the gesture, the tile must not stay shrunk.
        QVERIFY(zt::ui::waitUntil([&] { return tiles->scaleOf(kopi) == 1.0; }));
    }

    // Checks where the sheet sits in a tall window and in a low one, then saves from the low one
    // to show that the button can still be reached.
    void popupSlidesUpAlongTheWindowsBottomEdge()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        // Tapping a rental product opens the sheet, whereas a plain product such as Kopi in the
        // press test goes straight into the cart.
        t.addProduct(QStringLiteral("Kamera"), 5, 50000, true, { { QStringLiteral("is_sewa"), 1 } });
        t.start();
        ScreenSalesScreenParts s(t);
        QVERIFY(s.tapTile(QStringLiteral("Kamera")));
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup->isModal());
        QVERIFY(zt::ui::need<QWidget>(popup, "popupGrabHandle")->isVisible());
        // It starts below its resting place and comes up to it.
        const QRect rest = popup->restingGeometry();
        // Must run before the wait below: once the sheet is presented it has reached its resting
        // place and the check would fail.
        QVERIFY(popup->y() > rest.top());
        QVERIFY(zt::ui::waitUntil([&] { return popup && popup->isPresented(); }));
        const QRect window = s.host.geometry();
        // Both windows give their geometry in screen coordinates without a frame, and
        // QRect::bottom() is top + height - 1 on both sides, so the edges can be compared
        // directly.
        QCOMPARE(popup->geometry().bottom(), window.bottom());
        QCOMPARE(popup->geometry().center().x(), window.center().x());
        QVERIFY(popup->width() <= 560);
        // The whole form fits: nothing to scroll.
        QCOMPARE(zt::ui::need<QScrollArea>(popup, "popupScroll")->verticalScrollBar()->maximum(), 0);
        zt::saveScreenshot(popup, QStringLiteral("popup_sheet"));

        // A lower window: the sheet follows its bottom edge and scrolls to
        // the save button.
        s.host.resize(1280, 420);
        zt::ui::settle();
        // The resize may set the sheet moving again, so the new position is read only once it is
        // presented.
        QVERIFY(zt::ui::waitUntil([&] { return popup->isPresented(); }));
        QCOMPARE(popup->geometry().bottom(), s.host.geometry().bottom());
        QVERIFY(popup->height() <= s.host.height());
        auto *scroll = zt::ui::need<QScrollArea>(popup, "popupScroll");
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        auto *simpan = zt::ui::need<QPushButton>(popup, "popupSimpan");
        // In the low window the button can lie outside the visible part of the form, so it is
        // scrolled into view before the click.
        scroll->ensureWidgetVisible(simpan);
        zt::ui::settle();
        zt::saveScreenshot(popup, QStringLiteral("popup_sheet_low_window"));
        zt::ui::click(simpan);
        zt::ui::settle();
        // Saving deletes the sheet, which clears the QPointer; a sheet that was only hidden would
        // fail here.
        QVERIFY(!popup);
        QCOMPARE(t.c->keranjang().size(), 1);
    }

    // Distances are in pixels, positive downwards. The rows place the closing distance somewhere
    // above 20 and at most 80, without fixing it any closer.
    void draggingTheHandleDownCloses_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<bool>("closes");
        QTest::newRow("far enough") << 80 << true;
        QTest::newRow("a nudge") << 20 << false;
        QTest::newRow("upwards") << -40 << false;
    }
    // Opens an existing line for editing, changes its quantity without saving, and drags the
    // handle. The typed value must be lost whether the drag closes the sheet or the test does.
    void draggingTheHandleDownCloses()
    {
        QFETCH(int, drag);
        QFETCH(bool, closes);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 5, 15000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        ScreenSalesScreenParts s(t);
        zt::ui::click(s.page, "editLine_0");
        zt::ui::settle();
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        QVERIFY(zt::ui::waitUntil([&] { return popup->isPresented(); }));
        // Typed but never saved. The cart line started with 1, so a final quantity of 4 would mean
        // that closing had stored the form.
        zt::ui::type(popup, "popupJumlah", QStringLiteral("4"));
        auto *handle = zt::ui::need<QWidget>(popup, "popupGrabHandle");
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        // Two moves make it a drag rather than a jump: a row of 80 passes 40 first, a row of -40
        // passes -20. Positions are relative to the handle.
        QTest::mouseMove(handle, at + QPoint(0, drag / 2));
        QTest::mouseMove(handle, at + QPoint(0, drag));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(0, drag));
        zt::ui::settle();
        // Deleted and hidden both count as closed; testing the pointer first avoids calling into a
        // deleted sheet.
        QCOMPARE(!popup || !popup->isVisible(), closes);
        if (!closes) {
            // A drag that does not close must leave the sheet back at its resting place, not where
            // it was dropped.
            QCOMPARE(popup->geometry(), popup->restingGeometry());
            popup->close();
            zt::ui::settle();
        }
        // Closed any way but its button, the sheet changes nothing.
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), 1.0);
    }

    // Builds a cart with a plain line, a promo reward and a phone with two serials, parks it as a
    // pending bill, resumes it, and compares each line with a copy taken before. The lines stay in
    // the order they were added: 0 is the coffee, 1 the earphone reward, 2 the phone.
    void heldBillResumesRewardsAndSerialsThroughTheScreen()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        Database *raw = t.db.get();
        // The repository reaches the database through this callback. It is declared after the till
        // and so destroyed before it, which keeps the raw pointer valid for as long as the
        // repository lives.
        SqlitePromoBeliTebusRepository rules([raw]() -> Database & { return *raw; });
        PromoBeliTebusHelper::setRepo(&rules);
        setPref(QStringLiteral("toko_fitur_imei"), true);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 100, 10000);
        const qint64 hp
            = t.addProduct(QStringLiteral("HP"), 5, 1500000, true, { { QStringLiteral("use_serial_number"), 1 } });
        const qint64 earphone
            = t.addProduct(QStringLiteral("Earphone"), 5, 80000, true, { { QStringLiteral("use_serial_number"), 1 } });
        addSerials(t, hp, { QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3") });
        addSerials(t, earphone, { QStringLiteral("E1"), QStringLiteral("E2") });
        // Two coffees earn one earphone at 25000 instead of its normal 80000. Both prices are
        // checked again after the bill is resumed.
        rules.insertRule({ { QStringLiteral("nama"), QStringLiteral("Beli 2 kopi tebus earphone") },
            { QStringLiteral("trigger_mode"), QStringLiteral("MIN_QTY") },
            { QStringLiteral("id_produk_trigger"), kopi }, { QStringLiteral("trigger_qty"), 2.0 },
            { QStringLiteral("id_produk_reward"), earphone },
            { QStringLiteral("reward_type"), QStringLiteral("TEBUS_MURAH") },
            { QStringLiteral("harga_tebus"), 25000.0 }, { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") },
            { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
        t.start();
        ScreenSalesScreenParts s(t);

        // Two coffees earn the reward; its serial number is scanned.
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        // Each tap adds one unit, so this second one reaches the trigger quantity of 2 and brings
        // up the offer.
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        QPointer<QDialog> offer = zt::ui::topLevel<QDialog>(QStringLiteral("promoRewardDialog"));
        QVERIFY(offer);
        zt::ui::click(offer, "promoTambah");
        zt::ui::settle();
        QPointer<ImeiSelectorDialog> picker
            = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        // The earphone is sold by serial number, so accepting the offer leads to the picker. Here
        // the scanner is opened from a picker that has no product sheet beneath it.
        zt::ui::tap(zt::ui::need<QPushButton>(picker, "imeiScan"));
        QVERIFY(s.scanner());
        finishScan(s.scanner(), QStringLiteral("E2"));
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->chosen(), QStringList { QStringLiteral("E2") });
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        // Two lines, not two units: the coffees share one line and the reward has its own.
        QCOMPARE(t.c->keranjang().size(), 2);

        // A phone with two ticked serial numbers.
        QVERIFY(s.tapTile(QStringLiteral("HP")));
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        zt::ui::click(popup, "popupImei");
        picker = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        auto *list = zt::ui::need<QListWidget>(picker, "imeiList");
        // H3 is ticked before H1 on purpose. The lists compared further down expect H3, H1, so the
        // order of ticking must survive saving, parking and resuming.
        list->findItems(QStringLiteral("H3"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        list->findItems(QStringLiteral("H1"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        zt::ui::click(popup, "popupSimpan");
        zt::ui::settle();
        QVERIFY(!popup);
        zt::ui::type(s.page, "namaField", QStringLiteral("Ani"));
        // Held by value, because the controller's cart is emptied when the bill is parked.
        const Rows before = t.c->keranjang();
        QCOMPARE(before.size(), 3);
        const double totalBefore = t.c->total();

        zt::ui::click(s.page, "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        // Parks the sale instead of paying it: the sheet closes and the cart is cleared, ready for
        // the next customer.
        zt::ui::click(sheet, "pendingButton");
        zt::ui::settle();
        QVERIFY(!sheet);
        QVERIFY(t.c->keranjang().isEmpty());

        zt::ui::click(s.page, "openBillButton");
        zt::ui::settle();
        QPointer<OpenBillPage> bills = zt::ui::topLevel<OpenBillPage>(QStringLiteral("OpenBillPage"));
        QVERIFY(bills);
        QCOMPARE(bills->filteredBills().size(), 1);
        const qint64 id = bills->filteredBills().first().value(QStringLiteral("id")).toLongLong();
        // The button's object name carries the bill's id, so an id of 7 gives bukaBill_7. The
        // temporary byte array lives until the end of the statement, which keeps constData() valid
        // for the call.
        zt::ui::click(bills, QStringLiteral("bukaBill_%1").arg(id).toLatin1().constData());
        zt::ui::settle();
        QVERIFY(!bills);

        // Every line comes back as it was parked: the reward with its rule,
        // its normal price and its serial number, the phone with its two.
        const Rows after = t.c->keranjang();
        // A differing count ends the test here, so the loop below can index both carts with the
        // same i.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const Row &b = before[i];
            const Row &a = after[i];
            // Compared as numbers, the id included, so a value that comes back from storage as
            // another numeric type still matches.
            for (const char *field : { "id", "harga", "jumlah", "diskon", "subtotal" }) {
                QCOMPARE(
                    a.value(QString::fromLatin1(field)).toDouble(), b.value(QString::fromLatin1(field)).toDouble());
            }
            QCOMPARE(a.value(QStringLiteral("nama")).toString(), b.value(QStringLiteral("nama")).toString());
            QCOMPARE(a.value(QStringLiteral("imeis")).toStringList(), b.value(QStringLiteral("imeis")).toStringList());
            QCOMPARE(PenjualanController::isPromoRewardItem(a), PenjualanController::isPromoRewardItem(b));
            QCOMPARE(a.value(QStringLiteral("promo_rule_id")).toLongLong(),
                b.value(QStringLiteral("promo_rule_id")).toLongLong());
            QCOMPARE(a.value(QStringLiteral("promo_harga_normal")).toDouble(),
                b.value(QStringLiteral("promo_harga_normal")).toDouble());
        }
        // Fixed values in addition to the comparison above, which would also pass if the reward
        // had been wrong both before and after parking.
        const Row reward = after.at(1);
        QVERIFY(PenjualanController::isPromoRewardItem(reward));
        QCOMPARE(reward.value(QStringLiteral("id")).toLongLong(), earphone);
        QCOMPARE(reward.value(QStringLiteral("harga")).toDouble(), 25000.0);
        QCOMPARE(reward.value(QStringLiteral("promo_harga_normal")).toDouble(), 80000.0);
        QCOMPARE(reward.value(QStringLiteral("imeis")).toStringList(), QStringList { QStringLiteral("E2") });
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside the list would split it into two macro arguments.
        QCOMPARE(after.at(2).value(QStringLiteral("imeis")).toStringList(),
            (QStringList { QStringLiteral("H3"), QStringLiteral("H1") }));
        QCOMPARE(t.c->total(), totalBefore);
        QCOMPARE(zt::ui::need<QLineEdit>(s.page, "namaField")->text(), QStringLiteral("Ani"));

        // The screen shows the reward as a reward line, and the reward already
        // in the cart is not offered again.
        QVERIFY(zt::ui::need<QLabel>(s.page, "promoBadge")->isVisible());
        // The reward line has no edit button, while the phone line after it does, as the click on
        // editLine_2 below shows.
        QVERIFY(!zt::ui::find(s.page, "editLine_1"));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("promoRewardDialog")));

        // The resumed phone line keeps its numbers on offer when edited.
        zt::ui::click(s.page, "editLine_2");
        zt::ui::settle();
        popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        QCOMPARE(popup->imeis(), (QStringList { QStringLiteral("H3"), QStringLiteral("H1") }));
        QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupJumlah")->text(), QStringLiteral("2"));
        zt::saveScreenshot(&s.host, QStringLiteral("sales_resumed_bill"));
        zt::saveScreenshot(popup, QStringLiteral("popup_resumed_serial_line"));
        popup->close();
        // Detaches the helper from the repository, which is local to this test and is destroyed
        // when it returns. It has to stay after the last use of the screen.
        PromoBeliTebusHelper::setRepo(nullptr);
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the generated moc code is included below,
// where the class is already defined. The name in that include must follow this source file's
// name.
ZORVO_TEST(TstSalesScreenParts)
#include "tst_sales_screen_parts.moc"
