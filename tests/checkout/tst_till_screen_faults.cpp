#include "checkout_fixture.h"
#include "nav_host.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/produk_grid_model.h"
#include "screens/billpay/ppob_pages.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/produk_tile_delegate.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "services/permission_service.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace till;

namespace {

// A receipt printer that writes its name into a shared log.
class NamedPrinter : public ReceiptPrinter {
public:
    NamedPrinter(QStringList &log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void cetakStruk(const StrukPenjualan &, Done done) override
    {
        m_log << m_name;
        done({});
    }
    bool connectToSavedPrinter() override { return true; }

private:
    QStringList &m_log;
    QString m_name;
};

PenjualanLandscapePage *salesScreen(Till &t, NavHost &host, QStringList &log, const QString &printer)
{
    auto *page = new PenjualanLandscapePage(*t.c);
    page->setReceiptPrinter(std::make_unique<NamedPrinter>(log, printer));
    host.resize(1280, 720);
    host.push(page);
    host.show();
    zt::ui::waitUntil([&] { return !t.c->isLoading(); });
    zt::ui::settle();
    return page;
}

QPointer<PaymentSheet> openSheetTillScreenFaults(QWidget *page)
{
    zt::ui::click(page, "bayarButton");
    zt::ui::settle();
    return zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
}

Row pulsaLine()
{
    return { { QStringLiteral("id"), -55 }, { QStringLiteral("is_digital"), 1 },
        { QStringLiteral("vo_id"), QStringLiteral("55") }, { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") },
        { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
        { QStringLiteral("nomor_tujuan"), QStringLiteral("081211112222") }, { QStringLiteral("harga"), 11500.0 },
        { QStringLiteral("harga_jual"), 11500.0 }, { QStringLiteral("sn_token"), QString() } };
}

} // namespace

class TstTillScreenFaults : public zt::TestCase {
    Q_OBJECT

private slots:
    // The seeded cashier role may reload but not void, and may not sell on
    // credit: neither "Muat Transaksi" nor the part-payment chips are offered.
    void actionsOnlyForWhomTheyAreAllowed_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("seeded cashier role") << PermissionService::kCashierRole << false;
        QTest::newRow("owner") << QStringLiteral("owner") << true;
    }
    void actionsOnlyForWhomTheyAreAllowed()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"), role);
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        const qint64 sepeda
            = t.addProduct(QStringLiteral("Sepeda"), 3, 50000, true, { { QStringLiteral("is_sewa"), 1 } });
        t.start();
        QVERIFY(t.c->canReload()); // granted to the cashier by default
        QCOMPARE(t.c->canVoid(), allowed);
        NavHost host;
        QStringList log;
        PenjualanLandscapePage *page = salesScreen(t, host, log, QStringLiteral("kasir"));
        QCOMPARE(zt::ui::need<QWidget>(page, "reloadButton")->isVisible(), allowed);

        QVERIFY(t.c->tambahAtauEditProduk(t.product(sepeda)));
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = openSheetTillScreenFaults(page);
        QVERIFY(sheet);
        QVERIFY(zt::ui::need<QWidget>(sheet, "chipLunas")->isVisible());
        QCOMPARE(zt::ui::find<QWidget>(sheet, "chipDp") != nullptr, allowed);
        QCOMPARE(zt::ui::find<QWidget>(sheet, "chipNanti") != nullptr, allowed);
        zt::saveScreenshot(
            sheet, QStringLiteral("payment_rental_") + (allowed ? QStringLiteral("owner") : QStringLiteral("cashier")));
        sheet->close();
    }

    // A second sales screen over the first (the rentals board opens one)
    // closes: the first still prints on its own printer, orders with its own
    // order step and hears the bill-payment sign-out.
    void nestedSalesScreenLeavesTheFirstWhole()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        t.start();
        NavHost host;
        QStringList printed;
        PenjualanLandscapePage *first = salesScreen(t, host, printed, QStringLiteral("first"));
        QPointer<PenjualanLandscapePage> second = salesScreen(t, host, printed, QStringLiteral("second"));
        QVERIFY(host.pop());
        zt::ui::settle();
        QVERIFY(!second);
        QVERIFY(t.c->receiptPrinter());
        QVERIFY(t.c->digitalOrderRunner());

        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = openSheetTillScreenFaults(first);
        QVERIFY(sheet);
        zt::ui::click(sheet, "cetakButton");
        zt::ui::settle();
        QCOMPARE(printed, QStringList { QStringLiteral("first") });
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(first));
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("Transaksi berhasil disimpan & dicetak"));

        // Signing out of bill payments empties the digital line from the
        // cart of the screen left, with its total.
        QVERIFY(t.c->tambahProdukDigital(pulsaLine()));
        QCOMPARE(t.c->total(), 11500.0);
        PpobMenuPage::runSignOutHooks();
        zt::ui::settle();
        QVERIFY(t.c->keranjang().isEmpty());
        QCOMPARE(t.c->total(), 0.0);
        QVERIFY(zt::ui::need<QWidget>(first, "cartEmpty")->isVisible());
    }

    // The payment window fits a 1280 × 720 screen and is no taller than
    // what it shows.
    void paymentWindowFitsTheScreen()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        t.start();
        NavHost host;
        QStringList printed;
        PenjualanLandscapePage *page = salesScreen(t, host, printed, QStringLiteral("kasir"));
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = openSheetTillScreenFaults(page);
        QVERIFY(sheet);
        // Never above 640 (a 720-pixel screen less the window's frame and
        // the task bar), nor above the screen it is on.
        const int cap = std::min(640, int(sheet->screen()->availableGeometry().height() * 0.88));
        QVERIFY(sheet->height() <= cap);
        auto *scroll = zt::ui::need<QScrollArea>(sheet, "sheetScroll");
        const int content = scroll->widget()->sizeHint().height();
        // Either everything shows with no empty strip below, or the window
        // is at its cap and the rest scrolls.
        QVERIFY2(sheet->height() == cap || sheet->height() - content < 24,
            qPrintable(QStringLiteral("window %1, content %2").arg(sheet->height()).arg(content)));
        zt::saveScreenshot(sheet, QStringLiteral("payment_fitted"));
        sheet->close();
    }

    // Many categories: the sideways scroll bar sits under the chips, and the
    // last chip can be scrolled fully into view.
    void categoryChipsStayClearOfTheScrollBar()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        qint64 last = 0;
        for (int i = 2; i <= 16; ++i) {
            last = t.db->insert(QStringLiteral("kategori_produk"),
                { { QStringLiteral("id"), i },
                    { QStringLiteral("nama"), QStringLiteral("Kategori Panjang %1").arg(i) } });
        }
        t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        t.start();
        NavHost host;
        QStringList printed;
        PenjualanLandscapePage *page = salesScreen(t, host, printed, QStringLiteral("kasir"));
        auto *area = zt::ui::need<QScrollArea>(page, "kategoriChips");
        QVERIFY(area->horizontalScrollBar()->isVisible());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        zt::ui::settle();
        QWidget *viewport = area->viewport();
        QList<QPushButton *> chips { zt::ui::need<QPushButton>(page, "kategoriSemua"),
            zt::ui::need<QPushButton>(page, QStringLiteral("kategoriChip_%1").arg(last)) };
        for (QPushButton *chip : chips) {
            const QRect r(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
            QVERIFY2(r.bottom() < viewport->height(), qPrintable(chip->objectName()));
        }
        const QRect lastRect(chips.last()->mapTo(viewport, QPoint(0, 0)), chips.last()->size());
        QVERIFY(lastRect.right() < viewport->width());
        // The bar lives in a container of the area: compare in the area's coordinates.
        QVERIFY(area->horizontalScrollBar()->mapTo(area, QPoint(0, 0)).y() > viewport->geometry().bottom());
        zt::saveScreenshot(page, QStringLiteral("sales_many_categories"));
    }

    // Events that are not the mouse's reach the grid's viewport and the
    // popup's grab handle (a child put on the handle, the viewport's last
    // events while the grid is destroyed): neither is read as a mouse event
    // nor touches a view being torn down (sanitizer builds report either).
    void foreignEventsOnTilesAndHandle()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        t.start();
        {
            auto *view = new QListView;
            ProdukGridModel model(*t.c);
            view->setModel(&model);
            view->setItemDelegate(new ProdukTileDelegate(view));
            view->resize(400, 300);
            view->show();
            QTest::mouseMove(view->viewport(), QPoint(20, 20));
            new QWidget(view->viewport());
            zt::ui::settle();
            delete view;
        }
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto *popup = new TambahProdukPopup(*t.c, t.product(kopi), -1, &window);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->open();
        zt::ui::settle();
        QWidget *handle = zt::ui::need(popup, "popupGrabHandle");
        new QWidget(handle);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mouseMove(handle, QPoint(10, 9));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 9));
        zt::ui::settle();
        QVERIFY(popup->isVisible()); // a short drag keeps it open
        popup->reject();
        zt::ui::settle();
    }
};

ZORVO_TEST(TstTillScreenFaults)
#include "tst_till_screen_faults.moc"
