/*
 * Drives the whole sales screen as a cashier would, with real widgets over a Till that has its own
 * database. A test stores preferences and products, starts the till, shows the page through
 * Screen, then types and clicks by object name. Results are read twice where it matters: from the
 * labels the cashier sees and from the controller or the tables underneath. The tests cover
 * payment, discounts, debts, rentals, serial numbers, held bills, promotions, categories, scanning
 * and printing. Many rely on waiting or settling after a click, since dialogs and saves finish
 * through the event loop.
 */
#include "checkout_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "../printing/loopback_printer.h"
#include "checkout/produk_grid_model.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "print/printer_connection_manager.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "screens/checkout/open_bill_page.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "screens/checkout/till_receipt_printer.h"
#include "screens/shell/shell_dialog.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/busy_overlay.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace till;

namespace {

// The sales screen over a till, shown at a cashier's size.
struct Screen {
    // Builds the page on the till's controller, so the Till has to outlive the Screen: declare it
    // first. The constructor returns only after waiting for the loading to finish and for the
    // events to settle, so the grid can be read at once.
    explicit Screen(Till &t, QSize size = QSize(1280, 720))
        : page(std::make_unique<PenjualanLandscapePage>(*t.c))
    {
        page->resize(size);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
    }
    QListView *grid() const { return zt::ui::need<QListView>(page.get(), "produkGrid"); }
    // Taps the tile of the product named `nama`.
    bool tapTile(const QString &nama) const
    {
        // Searches the rows the grid shows now, so a product hidden by a search or a category
        // returns false. The first row with the name is taken.
        QListView *g = grid();
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QModelIndex i = g->model()->index(r, 0);
            if (i.data(ProdukGridModel::NamaRole).toString() != nama)
                continue;
            // The tile has to be scrolled into view first; a click at the centre of a rectangle
            // outside the viewport would miss it.
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
            zt::ui::settle();
            return true;
        }
        return false;
    }
    // Looks among the top-level windows and not among the page's children. The result is tested
    // against null, which is how the tests prove that a dialog did not open.
    template<class T = QWidget> T *dialog(const char *name) const
    {
        return zt::ui::topLevel<T>(QString::fromLatin1(name));
    }
    // An empty string means that no toast is up, so a comparison fails plainly instead of
    // following a null pointer.
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page.get()));
        return t ? t->message() : QString();
    }
    std::unique_ptr<PenjualanLandscapePage> page;
};

// The sheet can be destroyed when a sale is saved or parked. The QPointer turns null then, so
// tests can check that it is gone and do not hold a dangling pointer.
QPointer<PaymentSheet> openSheet(const Screen &s)
{
    zt::ui::click(s.page.get(), "bayarButton");
    zt::ui::settle();
    return zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
}

// Budi with savings and an unpaid old sale of `debt` rupiah.
qint64 budiWithDebt(Till &t, double saldo, double debt)
{
    const qint64 id = t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), saldo);
    // The debt is a finished sale with nothing paid and is_hutang set. It carries the same phone
    // number as the customer, and the tests look the debt up by that number. With a debt of 0 only
    // the customer is made.
    if (debt > 0) {
        t.db->insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("LAMA/1") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") },
                { QStringLiteral("total"), debt }, { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("is_hutang"), 1 },
                { QStringLiteral("no_hp"), QStringLiteral("081234") },
                { QStringLiteral("nama"), QStringLiteral("Budi") },
                { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
    }
    return id;
}

QString text(QWidget *root, const char *name)
{
    return zt::ui::need<QLabel>(root, name)->text();
}

} // namespace

class TstSalesScreen : public zt::TestCase {
    Q_OBJECT

private slots:
    // One sale from the empty screen to the printed receipt: search, tap, scan, pay, save, print.
    // A loopback printer stands in for the device, so the bytes really pass through a socket and
    // can be searched for the sale's figures.
    void fullSaleThroughTheWidgets()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        LoopbackPrinter loopback;
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        setPref(QStringLiteral("printer_type"), QStringLiteral("tcp"));
        setPref(QStringLiteral("printer_port"), loopback.port());
        TillReceiptPrinter receipts;
        t.c->setReceiptPrinter(&receipts);
        t.addProduct(QStringLiteral("Kopi Susu"), 50, 15000);
        t.addProduct(QStringLiteral("Roti Bakar"), 50, 12000, true,
            { { QStringLiteral("barcode"), QStringLiteral("8991001") } });
        Screen s(t);
        QCOMPARE(s.grid()->model()->rowCount(), 2);
        // An empty cart cannot be paid.
        QVERIFY(zt::ui::need<QPushButton>(s.page.get(), "bayarButton")->isEnabled() == false);
        zt::saveScreenshot(s.page.get(), QStringLiteral("sales_empty"));

        zt::ui::type(s.page.get(), "namaField", QStringLiteral("Budi"));
        zt::ui::type(s.page.get(), "searchField", QStringLiteral("kopi"));
        QCOMPARE(s.grid()->model()->rowCount(), 1);
        QVERIFY(s.tapTile(QStringLiteral("Kopi Susu")));
        QCOMPARE(t.c->keranjang().size(), 1);
        // Adding clears the search: the whole catalogue is back.
        QCOMPARE(s.grid()->model()->rowCount(), 2);

        // The scan adds Roti Bakar at 12.000 beside Kopi Susu at 15.000, which gives the total of
        // 27.000 and two items.
        t.c->prosesBarcodeFull(QStringLiteral("8991001"));
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 2);
        QCOMPARE(zt::ui::need<QLabel>(s.page.get(), "totalLabel")->text(), QStringLiteral("Rp 27.000"));
        QCOMPARE(zt::ui::need<QLabel>(s.page.get(), "itemCountLabel")->text(), QStringLiteral("Pesanan • 2 Items"));

        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        // The sheet opens with the paid amount already set to the total, so exact payment needs no
        // typing. The 50.000 typed next leaves 50.000 - 27.000 = 23.000 as change.
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "bayarField")->text(), QStringLiteral("27.000"));
        zt::ui::type(sheet, "bayarField", QStringLiteral("50000"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "kembalianLabel")->text(), QStringLiteral("Kembalian:"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "kembalianValue")->text(), QStringLiteral("Rp 23.000"));
        zt::saveScreenshot(sheet, QStringLiteral("payment_cash"));
        // While the sale is being stored no second one can be started.
        auto *bayar = zt::ui::need<QPushButton>(s.page.get(), "bayarButton");
        bool enabledWhileSaving = false;
        // The save runs on the window's thread: its busy sign is up (and
        // painted) before it starts, and gone once the window runs again.
        QString busyWhileSaving;
        // Watches the controller from inside the save, the only time when isSaving() is true. It
        // records what it sees and the checks follow later. The lambda holds references to locals,
        // so it is disconnected as soon as the save is over.
        const auto probe = QObject::connect(t.c.get(), &PenjualanController::changed, s.page.get(), [&] {
            if (t.c->isSaving()) {
                enabledWhileSaving = enabledWhileSaving || bayar->isEnabled();
                if (BusyOverlay *o = BusyOverlay::of(s.page.get()); o && o->isVisible())
                    busyWhileSaving = o->text();
            }
        });
        zt::ui::click(sheet, "cetakButton");
        zt::ui::settle();
        QObject::disconnect(probe);
        QVERIFY(!enabledWhileSaving);
        QCOMPARE(busyWhileSaving, QStringLiteral("Menyimpan transaksi..."));
        // The overlay may never have been kept or may merely be hidden; both count as gone.
        QVERIFY(!BusyOverlay::of(s.page.get()) || !BusyOverlay::of(s.page.get())->isVisible());

        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
        // The receipt reaches the cashier's printer, with the sale's figures.
        QVERIFY(loopback.waitFor(64));
        // The receipt may arrive in several pieces, so the test waits for the change amount to
        // appear instead of reading the buffer once.
        QVERIFY(zt::ui::waitUntil([&] { return loopback.received().contains("23.000"); }));
        QVERIFY(loopback.received().contains("Kopi Susu"));
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY(zt::ui::need<QWidget>(s.page.get(), "cartEmpty")->isVisible());
        // Said once the receipt has reached the printer.
        QVERIFY2(
            zt::ui::waitUntil([&] { return s.toast() == QStringLiteral("Transaksi berhasil disimpan & dicetak"); }),
            qPrintable(s.toast()));
        // `receipts` was declared after the Till and is destroyed before it, so the controller
        // must let go of it first.
        t.c->setReceiptPrinter(nullptr);
    }

    // "Cetak" without a working printer: the sale is saved, and the till
    // says so and why nothing printed, once that is known.
    void printWithoutAWorkingPrinter_data()
    {
        // The three rows differ in when the printer fails: never chosen, nothing at its port, or
        // lost after a connection. The last two must read the same to the cashier.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("none set up") << QStringLiteral(
            "none") << QStringLiteral("Transaksi berhasil disimpan. Struk tidak dicetak: Printer belum dipilih.");
        const QString silent = QStringLiteral(
            "Transaksi berhasil disimpan. Struk tidak dicetak: Printer tidak merespons (Cashier Printer)");
        QTest::newRow("nothing listening") << QStringLiteral("closed port") << silent;
        QTest::newRow("switched off after the till connected") << QStringLiteral("switched off") << silent;
    }
    void printWithoutAWorkingPrinter()
    {
        QFETCH(QString, printer);
        QFETCH(QString, toast);
        PrinterConnectionManager &manager = PrinterConnectionManager::instance();
        // The connection manager is one shared instance. It is reset here and again at the end so
        // that a connection from one row cannot affect the next.
        manager.resetForTests();
        PrinterConnectionManager::Timing quick;
        // A short connect timeout and retry delay let the failure show up well inside the 10
        // seconds allowed for the toast below.
        quick.connectTimeoutMs = 1000;
        quick.retryDelayMs = 50;
        manager.setTiming(quick);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        auto loopback = std::make_unique<LoopbackPrinter>();
        // For "none" no printer preference is stored at all, which is what leads to the message
        // that no printer has been chosen.
        if (printer != QLatin1String("none")) {
            setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
            setPref(QStringLiteral("printer_type"), QStringLiteral("tcp"));
            setPref(QStringLiteral("printer_port"),
                printer == QLatin1String("closed port") ? LoopbackPrinter::closedPort() : loopback->port());
        }
        TillReceiptPrinter receipts;
        t.c->setReceiptPrinter(&receipts);
        t.addProduct(QStringLiteral("Kopi Susu"), 50, 15000);
        Screen s(t);
        // The till must have connected before the printer is destroyed. Dropping it earlier would
        // only repeat the closed-port case.
        if (printer == QLatin1String("switched off")) {
            QVERIFY(zt::ui::waitUntil([&] { return loopback->connectionsSeen() == 1; }));
            loopback.reset();
            zt::ui::settle();
        }
        QVERIFY(s.tapTile(QStringLiteral("Kopi Susu")));
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        zt::ui::type(sheet, "bayarField", QStringLiteral("20000"));
        zt::ui::click(sheet, "cetakButton");
        zt::ui::settle();
        // The sale is stored and the cart emptied before the outcome of the print is known, so a
        // dead printer cannot cost the shop a sale.
        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY2(zt::ui::waitUntil([&] { return s.toast() == toast; }, 10000), qPrintable(s.toast()));
        if (printer == QLatin1String("none"))
            zt::saveScreenshot(s.page.get(), QStringLiteral("till_print_no_printer"));
        t.c->setReceiptPrinter(nullptr);
        manager.resetForTests();
    }

    // Each row gives line prices, a typed discount and a typed payment, and expects the caption,
    // the amount beside it and the total. The caption changes with the sign of paid less total,
    // while the amount itself is shown without a sign.
    void paymentSheetFigures_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("diskon");
        QTest::addColumn<QString>("bayar");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::newRow("change") << QList<double> { 15000, 12000 } << QString() << QStringLiteral("50000")
                                << QStringLiteral("Kembalian:") << QStringLiteral("Rp 23.000")
                                << QStringLiteral("Rp 27.000");
        QTest::newRow("exact") << QList<double> { 25000 } << QString() << QStringLiteral("25000")
                               << QStringLiteral("Kembalian:") << QStringLiteral("Rp 0") << QStringLiteral("Rp 25.000");
        QTest::newRow("shortfall") << QList<double> { 25000 } << QString() << QStringLiteral("20000")
                                   << QStringLiteral("Kurang Bayar:") << QStringLiteral("Rp 5.000")
                                   << QStringLiteral("Rp 25.000");
        // 150.000 less 20.000 leaves 130.000 to pay, so 150.000 in cash returns 20.000.
        QTest::newRow("invoice discount")
            << QList<double> { 100000, 50000 } << QStringLiteral("20.000") << QStringLiteral("150000")
            << QStringLiteral("Kembalian:") << QStringLiteral("Rp 20.000") << QStringLiteral("Rp 130.000");
        // A discount of 30.000 on lines of 20.000 stops at a total of 0. The total does not go to
        // -10.000, and nothing is handed back as change.
        QTest::newRow("discount above the lines")
            << QList<double> { 20000 } << QStringLiteral("30.000") << QStringLiteral("0")
            << QStringLiteral("Kembalian:") << QStringLiteral("Rp 0") << QStringLiteral("Rp 0");
        // The comma starts a fraction: never 5.000.000.
        QTest::newRow("paid with a fraction")
            << QList<double> { 4500 } << QString() << QStringLiteral("50.000,00") << QStringLiteral("Kembalian:")
            << QStringLiteral("Rp 45.500") << QStringLiteral("Rp 4.500");
        // The 0,50 is dropped: 1.000,50 counts as 1.000, so 4.500 becomes 3.500 and a payment of
        // 3.500 is exact.
        QTest::newRow("discount with a fraction")
            << QList<double> { 4500 } << QStringLiteral("1.000,50") << QStringLiteral("3500")
            << QStringLiteral("Kembalian:") << QStringLiteral("Rp 0") << QStringLiteral("Rp 3.500");
    }

    // A negative or unreadable invoice discount is refused under the field at
    // once; the total is left as it was and "Simpan" saves nothing.
    void unreadableInvoiceDiscountIsRefused_data()
    {
        QTest::addColumn<QString>("diskon");
        QTest::addColumn<QString>("message");
        const QString shape = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        // Only a negative amount has its own message. The other rows share the hint about the
        // shape: letters, a point that does not group three digits, and a dash where a fraction
        // should be.
        QTest::newRow("negative") << QStringLiteral("-1.000") << QStringLiteral("Nominal tidak boleh negatif");
        QTest::newRow("letters") << QStringLiteral("abc") << shape;
        QTest::newRow("decimal point") << QStringLiteral("1.5") << shape;
        QTest::newRow("dash after the comma") << QStringLiteral("Rp 5.000,-") << shape;
    }
    void unreadableInvoiceDiscountIsRefused()
    {
        QFETCH(QString, diskon);
        QFETCH(QString, message);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Teh Botol"), 10, 4500)));
        Screen s(t);
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        zt::ui::type(sheet, "diskonFakturField", diskon);
        auto *error = zt::ui::need<QLabel>(sheet, "diskonFakturError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // The refused text must not reach the sum, so the sheet still shows the price of the one
        // product.
        QCOMPARE(text(sheet, "sheetTotal"), QStringLiteral("Rp 4.500"));
        // 5.000 covers the 4.500, so the unreadable discount is the only thing left that can stop
        // the save.
        zt::ui::type(sheet, "bayarField", QStringLiteral("5000"));
        zt::saveScreenshot(sheet, QStringLiteral("payment_discount_refused"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toInt(), 0);
        // Mended, it saves with the discount it shows.
        zt::ui::type(sheet, "diskonFakturField", QStringLiteral("500"));
        QVERIFY(!error->isVisible());
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toInt(), 1);
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT diskon_nominal FROM penjualan")).toDouble(), 500.0);
    }
    // Plays the table of figures above. Products are made on the spot, one unit of each price, so
    // the sum of `prices` is the bill before any discount.
    void paymentSheetFigures()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QString, diskon);
        QFETCH(QString, bayar);
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        for (int i = 0; i < prices.size(); ++i)
            t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Barang %1").arg(i), 10, prices[i])));
        Screen s(t);
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        // An empty discount leaves the field untouched, so those rows also cover a sheet where
        // nobody enters a discount.
        if (!diskon.isEmpty())
            zt::ui::type(sheet, "diskonFakturField", diskon);
        zt::ui::type(sheet, "bayarField", bayar);
        QCOMPARE(text(sheet, "sheetTotal"), total);
        QCOMPARE(text(sheet, "kembalianLabel"), caption);
        QCOMPARE(text(sheet, "kembalianValue"), amount);
        // No rental lines: no contract box, no chips, the plain label.
        QVERIFY(!zt::ui::need<QWidget>(sheet, "sewaBox")->isVisible());
        QVERIFY(!zt::ui::need<QWidget>(sheet, "chipLunas")->isVisible());
        QCOMPARE(text(sheet, "bayarLabel"), QStringLiteral("Bayar"));
    }

    // Two limits in one sheet: an instalment cannot exceed the old debt of 75.000, and savings
    // cannot exceed the balance of 300.000 or, when filled in by the sheet, the bill.
    void oldDebtInstalmentIsCappedAndSavingsMaks()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        budiWithDebt(t, 300000, 75000);
        const qint64 tas = t.addProduct(QStringLiteral("Tas"), 10, 250000);
        Screen s(t);
        // Typing the phone number is enough to find the customer and show the debt; no name is
        // entered.
        zt::ui::type(s.page.get(), "noHpField", QStringLiteral("081234"));
        QCOMPARE(text(s.page.get(), "hutangLabel"), QStringLiteral("Rp 75.000"));
        t.c->tambahAtauEditProduk(t.product(tas));
        zt::saveScreenshot(s.page.get(), QStringLiteral("sales_with_customer"));
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        QVERIFY(zt::ui::need<QWidget>(sheet, "hutangBox")->isVisible());
        zt::ui::click(sheet, "bayarHutangCheck");
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "cicilanField")->text(), QStringLiteral("75.000"));
        // The instalment is added to what is due now: 250.000 for the bag plus 75.000 of old debt.
        // Clearing the tick further down takes it off again.
        QCOMPARE(text(sheet, "sheetTotal"), QStringLiteral("Rp 325.000"));
        auto *cicilan = zt::ui::need<QLineEdit>(sheet, "cicilanField");
        cicilan->clear();
        // Typing 100000 is cut back to the debt in the field itself, so the amount shown and the
        // amount added to the total stay equal.
        zt::ui::type(sheet, "cicilanField", QStringLiteral("100000"));
        QCOMPARE(cicilan->text(), QStringLiteral("75.000"));
        QCOMPARE(text(sheet, "sheetTotal"), QStringLiteral("Rp 325.000"));
        zt::ui::click(sheet, "bayarHutangCheck");
        QCOMPARE(text(sheet, "sheetTotal"), QStringLiteral("Rp 250.000"));

        // Savings of 300.000 against a bill of 250.000: the whole bill from savings.
        QVERIFY(zt::ui::need<QWidget>(sheet, "tabunganBox")->isVisible());
        zt::ui::click(sheet, "tabunganSwitch");
        // Switching savings on takes the smaller of balance and bill, here 250.000, and sets the
        // cash part to 0.
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "tabunganField")->text(), QStringLiteral("250.000"));
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "bayarField")->text(), QStringLiteral("0"));
        QCOMPARE(text(sheet, "kembalianValue"), QStringLiteral("Rp 0"));
        // A typed amount above the balance counts only up to the balance.
        auto *tab = zt::ui::need<QLineEdit>(sheet, "tabunganField");
        tab->clear();
        zt::ui::type(sheet, "tabunganField", QStringLiteral("400000"));
        // Of the 400.000 typed only 300.000 exists, and 300.000 - 250.000 leaves 50.000. Counting
        // the typed figure would show 150.000.
        QCOMPARE(text(sheet, "kembalianValue"), QStringLiteral("Rp 50.000"));
        // This button brings the field back to what the bill needs, 250.000, and not to the whole
        // balance.
        zt::ui::click(sheet, "tabunganMaks");
        QCOMPARE(tab->text(), QStringLiteral("250.000"));
        zt::saveScreenshot(sheet, QStringLiteral("payment_savings_debt"));
    }

    // A split payment is built up from entries, each with its own kind of payment. Saving is
    // refused while the entries fall short, and an excess is treated as change.
    void splitPaymentEntriesAndRefusals()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("enable_split_payment"), true);
        t.start();
        t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Sepatu"), 10, 100000)));
        Screen s(t);
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        zt::ui::click(sheet, "splitSwitch");
        // A bill cannot be parked while the payment is being split, so that button goes away.
        QVERIFY(!zt::ui::need<QWidget>(sheet, "pendingButton")->isVisible());
        // No entries yet: refused, and said so.
        zt::ui::click(sheet, "simpanButton");
        QVERIFY(sheet->isVisible());
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Pembayaran split masih kurang!"));
        zt::ui::type(sheet, "splitNominal", QStringLiteral("60000"));
        zt::ui::click(sheet, "splitTambah");
        auto *kas = zt::ui::need<QComboBox>(sheet, "splitJenisKas");
        kas->setCurrentIndex(1);
        // Setting the index from code does not send `activated`, which Qt reserves for a choice
        // made by the user. It is sent by hand so that the sheet hears of the new payment kind.
        emit kas->activated(1);
        // The button offers what is still open: 100.000 less the first entry of 60.000.
        QCOMPARE(
            zt::ui::need<QPushButton>(sheet, "splitIsiSisa")->text(), QStringLiteral("Isi sisa tagihan: Rp 40.000"));
        zt::ui::type(sheet, "splitNominal", QStringLiteral("50000"));
        zt::ui::click(sheet, "splitTambah");
        QCOMPARE(t.c->splitPayments().size(), 2);
        QCOMPARE(t.c->splitPayments().at(1).value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("QRIS"));
        // 60.000 + 50.000 = 110.000 collected against a bill of 100.000, hence the change of
        // 10.000 below.
        QCOMPARE(text(sheet, "splitTotal"), QStringLiteral("Total Terkumpul: Rp 110.000"));
        QVERIFY(zt::ui::need<QWidget>(sheet, "splitHapus_1")->isVisible());
        QCOMPARE(text(sheet, "kembalianValue"), QStringLiteral("Rp 10.000"));
        zt::saveScreenshot(sheet, QStringLiteral("payment_split"));
        // Zero is not an amount.
        zt::ui::type(sheet, "splitNominal", QStringLiteral("0"));
        zt::ui::click(sheet, "splitTambah");
        QCOMPARE(t.c->splitPayments().size(), 2);
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Nominal tidak valid"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
        // The sale itself is stored under the kind 'Split', not under the kind of its first or
        // last entry.
        QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("jenis_kas = 'Split'")), 1);
    }

    // The two rows sit on either side of the limit for a price of 10.000: one rupiah less is
    // refused for a customer without name and phone, the exact amount is saved.
    void guestShortfallIsRefusedWithAToast_data()
    {
        QTest::addColumn<QString>("bayar");
        QTest::addColumn<bool>("saved");
        QTest::newRow("short by 1 rupiah") << QStringLiteral("9999") << false;
        QTest::newRow("paid in full") << QStringLiteral("10000") << true;
    }
    void guestShortfallIsRefusedWithAToast()
    {
        QFETCH(QString, bayar);
        QFETCH(bool, saved);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Teh"), 10, 10000)));
        Screen s(t);
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        auto *field = zt::ui::need<QLineEdit>(sheet, "bayarField");
        field->clear();
        zt::ui::type(sheet, "bayarField", bayar);
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        // The cast keeps both sides the same type, which QCOMPARE requires.
        QCOMPARE(t.count(QStringLiteral("penjualan")), qint64(saved ? 1 : 0));
        // A saved sale closes the sheet and may destroy it, so the pointer is tested before
        // isVisible() is called.
        QCOMPARE(sheet && sheet->isVisible(), !saved);
        if (!saved)
            QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
                QStringLiteral("Transaksi Kurang Bayar (Piutang) wajib mengisi Nama & No. HP Pelanggan!"));
    }

    // A payment left at 0 becomes a debt only after the cashier is told and
    // answers; "Batal" keeps the sheet and stores nothing.
    void shortPaymentIsADebtOnlyWhenAnswered()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Teh"), 10, 10000)));
        // With a name and a phone number the shortfall may become a debt, so the sheet gets past
        // the refusal for guests and asks its question.
        t.c->setNama(QStringLiteral("Bu Sari"));
        t.c->setNoHp(QStringLiteral("081299"));
        Screen s(t);
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        auto *field = zt::ui::need<QLineEdit>(sheet, "bayarField");
        field->clear();
        zt::ui::type(sheet, "bayarField", QStringLiteral("0"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        auto *asked = zt::ui::topLevel<ShellDialog>(QStringLiteral("kurangBayarKonfirmasi"));
        QVERIFY(asked);
        QCOMPARE(asked->messageText(),
            QStringLiteral("Pembayaran kurang Rp 10.000. Sisa ini dicatat sebagai HUTANG Bu Sari.\n\n"
                           "Simpan transaksi sebagai hutang?"));
        zt::saveScreenshot(asked, QStringLiteral("payment_short_debt_question"));
        // The question comes before anything is written: at this point no sale is in the table.
        QCOMPARE(t.count(QStringLiteral("penjualan")), qint64(0));
        zt::ui::click(asked, "kurangBayarBatal");
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan")), qint64(0));
        QVERIFY(sheet && sheet->isVisible());

        // Asked afresh after the cancel, because the earlier answer is not remembered.
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        asked = zt::ui::topLevel<ShellDialog>(QStringLiteral("kurangBayarKonfirmasi"));
        QVERIFY(asked);
        // Return is sent to the cancel button on purpose. It still confirms, so Enter means "save
        // as debt" whichever button has the focus; cancelling takes a click.
        QTest::keyClick(zt::ui::need<QPushButton>(asked, "kurangBayarBatal"), Qt::Key_Return);
        QVERIFY(zt::ui::waitUntil([&] { return t.count(QStringLiteral("penjualan")) == 1; }));
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT is_hutang FROM penjualan")).toInt(), 1);
    }

    // Rents two products for periods of different units, then walks through what a rental adds to
    // the sheet: the planned return, the deposit chip, the renter's details and the photos.
    void rentalSheetSetsTheReturnAndNeedsACustomer()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        // Stored before start(), as in the other tests that switch on a shop feature.
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        t.start();
        const qint64 kamera = t.addProduct(QStringLiteral("Kamera"), 5, 50000, true,
            { { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Hari") } });
        const qint64 lensa = t.addProduct(QStringLiteral("Lensa"), 5, 10000, true,
            { { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Jam") } });
        PenjualanController::TambahArgs twoDays;
        twoDays.durasiSewa = 2;
        twoDays.satuanDurasi = QStringLiteral("Hari");
        PenjualanController::TambahArgs fiveHours;
        fiveHours.durasiSewa = 5;
        fiveHours.satuanDurasi = QStringLiteral("Jam");
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kamera), twoDays));
        QVERIFY(t.c->tambahAtauEditProduk(t.product(lensa), fiveHours));
        Screen s(t);
        // Taken just before the sheet opens, since the planned return is counted from about that
        // moment. The check allows 5 seconds for the time the sheet needs to appear.
        const QDateTime before = QDateTime::currentDateTime();
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        // The longest line wins: two days, not five hours.
        QVERIFY(qAbs(t.c->waktuKembaliRencana().toSecsSinceEpoch() - before.addDays(2).toSecsSinceEpoch()) < 5);
        QVERIFY(zt::ui::need<QWidget>(sheet, "sewaBox")->isVisible());
        QCOMPARE(
            text(sheet, "bayarLabel"), QStringLiteral("Nominal Bayar Sekarang / DP (Sisa masuk Piutang Pelanggan)"));
        // The chip fills in half the bill: 2 days at 50.000 and 5 hours at 10.000 make 150.000, so
        // 75.000.
        zt::ui::click(sheet, "chipDp");
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "bayarField")->text(), QStringLiteral("75.000"));
        // A rental is refused without name and phone, and the sheet then opens the fields for
        // them, so the cashier can go on from there.
        zt::ui::click(sheet, "simpanButton");
        QVERIFY(sheet->isVisible());
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Wajib isi Nama & No. HP Pelanggan/Penyewa terlebih dahulu!"));
        QVERIFY(zt::ui::need<QWidget>(sheet, "sewaNama")->isVisible());

        // Photos are copied into sewa_images; a second identity photo replaces the first file.
        const QString src = QDir(QDir::tempPath()).filePath(QStringLiteral("ktp_test.png"));
        QImage photo(20, 20, QImage::Format_RGB32);
        photo.fill(QColor(0x1e, 0x88, 0xe5));
        photo.save(src);
        // The picker is replaced so that no file dialog opens and blocks the test. It is a static
        // setting shared by all sheets, which is why it is cleared again once the photos are done.
        PaymentSheet::setPhotoPicker([src](QWidget *) { return src; });
        zt::ui::click(sheet, "fotoIdentitas");
        const QString first = t.c->fotoIdentitasPath();
        QVERIFY(first.contains(QStringLiteral("sewa_images/sewa_jaminan_")));
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(zt::ui::need<QWidget>(sheet, "fotoIdentitasHapus")->isVisible());
        // Removing the photo empties the path on the controller, so the identity photo has to be
        // picked again below.
        zt::ui::click(sheet, "fotoIdentitasHapus");
        QVERIFY(t.c->fotoIdentitasPath().isEmpty());
        QTest::qWait(2);
        zt::ui::click(sheet, "fotoIdentitas");
        zt::ui::click(sheet, "fotoPenyewa");
        QVERIFY(t.c->fotoPenyewaPath().contains(QStringLiteral("sewa_penyewa_")));
        PaymentSheet::setPhotoPicker({});

        zt::ui::type(sheet, "sewaNama", QStringLiteral("Rina"));
        zt::ui::type(sheet, "sewaNoHp", QStringLiteral("0811223344"));
        // Finishing the entry swaps the fields for a card with the renter. The save that was
        // refused before now goes through.
        zt::ui::click(sheet, "sewaSelesai");
        QVERIFY(zt::ui::need<QWidget>(sheet, "sewaKonsumenCard")->isVisible());
        zt::saveScreenshot(sheet, QStringLiteral("payment_rental"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
    }

    // Follows a rental line from the popup into the cart, with a quantity, a period, a percentage
    // discount and a note. The subtotal is price x quantity x period, and the discount is taken
    // from that product.
    void popupRentalLineWithPercentDiscountAndNote()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        t.start();
        t.addProduct(QStringLiteral("Kamera"), 5, 50000, true,
            { { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Hari") } });
        t.c->loadAllProduk();
        Screen s(t);
        // Tapping a rental opens the popup instead of adding the product at once, because the
        // period has to be asked for.
        QVERIFY(s.tapTile(QStringLiteral("Kamera")));
        QPointer<TambahProdukPopup> popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        QCOMPARE(text(popup, "popupSewaBanner"), QStringLiteral("🔄 ITEM SEWA / RENTAL (Tarif per Hari)"));
        QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupHarga")->text(), QStringLiteral("50.000"));
        zt::ui::click(popup, "popupPlus");
        // A period typed as a shop writes a thousand is a thousand, never one.
        zt::ui::type(popup, "popupDurasi", QStringLiteral("1.000"));
        // 50.000 x 2 units x 1.000 days. Reading the period as 1 would show 100.000.
        QCOMPARE(text(popup, "popupSubtotal"), QStringLiteral("Subtotal: Rp 100.000.000"));
        zt::ui::type(popup, "popupDurasi", QStringLiteral("1"));
        // The period goes from 1 to 3 by two presses, which gives 50.000 x 2 x 3 = 300.000 before
        // the discount.
        zt::ui::click(popup, "popupDurasiPlus");
        zt::ui::click(popup, "popupDurasiPlus");
        zt::ui::click(popup, "popupTabPersen");
        zt::ui::type(popup, "popupDiskon", QStringLiteral("10"));
        QCOMPARE(text(popup, "popupSubtotal"), QStringLiteral("Subtotal: Rp 300.000"));
        QCOMPARE(text(popup, "popupAfterDiscount"), QStringLiteral("After Discount: Rp 270.000"));
        zt::saveScreenshot(popup, QStringLiteral("popup_rental"));
        zt::ui::need<QPlainTextEdit>(popup, "popupCatatan")->setPlainText(QStringLiteral("Baterai cadangan"));
        zt::ui::click(popup, "popupSimpan");
        zt::ui::settle();
        // Saving destroys the popup, and the QPointer shows it.
        QVERIFY(!popup);
        QCOMPARE(t.c->keranjang().size(), 1);
        const Row line = t.c->keranjang().first();
        // The line stores the net amount and the discount in rupiah, not the percentage: 10% of
        // 300.000 is 30.000, and 270.000 remains.
        QCOMPARE(line.value(QStringLiteral("subtotal")).toDouble(), 270000.0);
        QCOMPARE(line.value(QStringLiteral("diskon")).toDouble(), 30000.0);
        QCOMPARE(line.value(QStringLiteral("durasi_sewa")).toInt(), 3);
        QCOMPARE(line.value(QStringLiteral("catatan")).toString(), QStringLiteral("Baterai cadangan"));
        QCOMPARE(zt::ui::need<QLabel>(s.page.get(), "sewaBadgeLine")->text(), QStringLiteral("SEWA 3 Hari"));
    }

    // A point groups thousands and a comma starts a fraction. The fraction is cut and not rounded,
    // since 12.500,75 gives 12.500.
    void popupPriceFollowsTheRupiahRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("harga");
        QTest::newRow("grouped") << QStringLiteral("12.500") << 12500.0;
        QTest::newRow("plain") << QStringLiteral("12500") << 12500.0;
        QTest::newRow("fraction dropped") << QStringLiteral("12.500,75") << 12500.0;
    }
    void popupPriceFollowsTheRupiahRule()
    {
        QFETCH(QString, typed);
        QFETCH(double, harga);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 5, 15000);
        t.c->loadAllProduk();
        Screen s(t);
        // Opened directly, because a tap on an ordinary product puts it into the cart without
        // asking. The stored price is 15.000, so the price in the cart can only come from the
        // field.
        s.page->bukaPopupTambahProduk(t.product(id));
        QPointer<TambahProdukPopup> popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        auto *price = zt::ui::need<QLineEdit>(popup, "popupHarga");
        price->clear();
        zt::ui::type(popup, "popupHarga", typed);
        zt::ui::click(popup, "popupSimpan");
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("harga")).toDouble(), harga);
    }

    // A weight typed into the popup: a point only groups thousands, the comma
    // is the decimal sign; the popup shows what it read before the line goes
    // into the cart, and a quantity it cannot read stays out of the cart.
    void popupQuantityIsReadOneWayOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the line under the field; empty: refused
        QTest::addColumn<double>("jumlah");
        const QString point
            = QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)");
        QTest::newRow("a thousand") << QStringLiteral("1.000") << QStringLiteral("Jumlah: 1000") << 1000.0;
        QTest::newRow("one and a half") << QStringLiteral("1,5") << QStringLiteral("Jumlah: 1,5") << 1.5;
        QTest::newRow("point and two digits") << QStringLiteral("1.50") << point << 0.0;
        QTest::newRow("point after zero") << QStringLiteral("0.500") << point << 0.0;
        QTest::newRow("letters") << QStringLiteral("satu") << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5")
                                 << 0.0;
    }
    void popupQuantityIsReadOneWayOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, jumlah);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        // The stock of 5000 leaves room for the row that orders 1000, so a shortage cannot be the
        // reason for a refusal.
        const qint64 id = t.addProduct(QStringLiteral("Beras"), 5000, 15000);
        t.c->loadAllProduk();
        Screen s(t);
        s.page->bukaPopupTambahProduk(t.product(id));
        QPointer<TambahProdukPopup> popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        zt::ui::need<QLineEdit>(popup, "popupJumlah")->clear();
        zt::ui::type(popup, "popupJumlah", typed);
        // A quantity of 0 in the table marks text that must be refused; `shown` is then the error
        // under the field and not the quantity read back.
        if (jumlah > 0) {
            QCOMPARE(text(popup, "popupJumlahDibaca"), shown);
            QVERIFY(!zt::ui::need<QLabel>(popup, "popupJumlahError")->isVisible());
        } else {
            QCOMPARE(text(popup, "popupJumlahError"), shown);
            QVERIFY(zt::ui::need<QLabel>(popup, "popupJumlahError")->isVisible());
        }
        zt::saveScreenshot(popup, QStringLiteral("popup_quantity"));
        zt::ui::click(popup, "popupSimpan");
        if (jumlah > 0) {
            QCOMPARE(t.c->keranjang().size(), 1);
            QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), jumlah);
        } else {
            // The save was clicked with the error still showing: nothing is added, and the popup
            // stays open so that the entry can be mended.
            QVERIFY(t.c->keranjang().isEmpty());
            QVERIFY(popup);
        }
    }

    // A cashier without grants for price and discount sees both fields but cannot write in them.
    // The locks come from canEditPrice() and canEditDiscount(), which are checked first so that a
    // failure in the widgets is not confused with a wrong grant.
    void popupLocksPriceAndDiscountWithoutTheGrants()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine, QStringLiteral("kasir"));
        t.start();
        QVERIFY(!t.c->canEditPrice());
        QVERIFY(!t.c->canEditDiscount());
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 5, 15000);
        t.c->loadAllProduk();
        t.c->tambahAtauEditProduk(t.product(id));
        Screen s(t);
        s.page->bukaPopupTambahProduk(t.product(id), 0);
        QPointer<TambahProdukPopup> popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        QCOMPARE(text(popup, "popupHargaLabel"), QStringLiteral("Harga Jual (Locked)"));
        QVERIFY(zt::ui::need<QLineEdit>(popup, "popupHarga")->isReadOnly());
        QVERIFY(zt::ui::need<QLineEdit>(popup, "popupDiskon")->isReadOnly());
        // The percentage tab is refused as well: the nominal tab stays selected and a message says
        // why.
        zt::ui::click(popup, "popupTabPersen");
        QVERIFY(zt::ui::need<QPushButton>(popup, "popupTabNominal")->isChecked());
        QCOMPARE(SnackBar::current(popup)->text(), QStringLiteral("Akses Ditolak: Edit Diskon"));
        popup->close();
        // The sheet's invoice discount is locked the same way.
        QPointer<PaymentSheet> sheet = openSheet(s);
        QVERIFY(sheet);
        QVERIFY(zt::ui::need<QLineEdit>(sheet, "diskonFakturField")->isReadOnly());
    }

    // Serial numbers tie a quantity to real pieces. A number held by one cart line must not be
    // offered to another, or the same phone could be sold twice in one sale.
    void serialPickerLeavesOutNumbersOfOtherLines()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_imei"), true);
        const qint64 hp
            = t.addProduct(QStringLiteral("HP"), 3, 1000000, true, { { QStringLiteral("use_serial_number"), 1 } });
        // Three pieces match the stock of 3, and each is marked available, so the picker starts
        // with three choices.
        for (const char *imei : { "S1", "S2", "S3" }) {
            t.db->insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QString::fromLatin1(imei) },
                    { QStringLiteral("status"), QStringLiteral("available") },
                    { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
        }
        t.start();
        Screen s(t);
        QVERIFY(s.tapTile(QStringLiteral("HP")));
        QPointer<TambahProdukPopup> popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        // The quantity cannot be typed, because it follows from how many numbers are picked.
        // Saving with none picked is refused.
        QVERIFY(zt::ui::need<QLineEdit>(popup, "popupJumlah")->isReadOnly());
        zt::ui::click(popup, "popupSimpan");
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(popup))->message(),
            QStringLiteral("Produk ini wajib pilih IMEI!"));
        zt::ui::click(popup, "popupImei");
        auto *picker = s.dialog<QDialog>("imeiSelectorDialog");
        QVERIFY(picker);
        auto *list = zt::ui::need<QListWidget>(picker, "imeiList");
        QCOMPARE(list->count(), 3);
        list->item(0)->setCheckState(Qt::Checked);
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        // One tick in the picker becomes a quantity of 1 in the popup.
        QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupJumlah")->text(), QStringLiteral("1"));
        zt::ui::click(popup, "popupSimpan");
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("imeis")).toStringList(),
            QStringList { QStringLiteral("S1") });

        // A second line of the same phone: S1 is held by the first one.
        s.page->bukaPopupTambahProduk(t.product(hp));
        popup = s.dialog<TambahProdukPopup>("tambahProdukPopup");
        QVERIFY(popup);
        zt::ui::click(popup, "popupImei");
        picker = s.dialog<QDialog>("imeiSelectorDialog");
        QVERIFY(picker);
        list = zt::ui::need<QListWidget>(picker, "imeiList");
        // Of the three numbers, S1 now sits in the cart, so two are left and S2 comes first.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("S2"));
        // A scanned code not on offer is refused.
        auto *search = zt::ui::need<QLineEdit>(picker, "imeiSearch");
        // S1 does exist in the stock table, but it is refused here because the search looks only
        // at the numbers on offer.
        zt::ui::type(picker, "imeiSearch", QStringLiteral("S1"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(picker))->message(),
            QStringLiteral("IMEI tidak ditemukan di daftar stok produk ini."));
        zt::ui::type(picker, "imeiSearch", QStringLiteral("S3"));
        // Return on a number that is offered ticks it, so a scanner can pick pieces without the
        // mouse. The picker is then cancelled and the cart keeps its one line.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(text(picker, "imeiCount"), QStringLiteral("Terpilih: 1 unit"));
        zt::saveScreenshot(picker, QStringLiteral("imei_picker"));
        zt::ui::click(picker, "imeiBatal");
        popup->close();
    }

    // Parks two bills, searches the list, cancels one and resumes the other. The stock is checked
    // along the way: a parked bill already holds its goods, and only cancelling gives them back.
    void heldBillsParkListResumeAndCancel()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 20, 15000);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 20, 5000);
        t.c->loadAllProduk();
        Screen s(t);
        // Enters a name, adds one product and parks the bill from the payment sheet. It leaves an
        // empty cart, which the next call needs, and a null sheet pointer.
        auto park = [&](const QString &nama, qint64 produk) {
            zt::ui::type(s.page.get(), "namaField", nama);
            t.c->tambahAtauEditProduk(t.product(produk));
            QPointer<PaymentSheet> sheet = openSheet(s);
            QVERIFY(sheet);
            zt::ui::click(sheet, "pendingButton");
            zt::ui::settle();
            QVERIFY(!sheet);
            QVERIFY(t.c->keranjang().isEmpty());
        };
        park(QStringLiteral("Ani"), kopi);
        park(QStringLiteral("Budi"), teh);
        // Parking took one Kopi from the 20 in stock, although nothing has been paid.
        QCOMPARE(t.stockOf(kopi), 19.0);

        zt::ui::click(s.page.get(), "openBillButton");
        zt::ui::settle();
        QPointer<OpenBillPage> page = s.dialog<OpenBillPage>("OpenBillPage");
        QVERIFY(page);
        QCOMPARE(text(page, "openBillHeading"), QStringLiteral("Daftar Pending (2)"));
        zt::saveScreenshot(page, QStringLiteral("open_bills"));
        // Matches part of the name whatever the letter case, so "AN" finds Ani and leaves out
        // Budi.
        zt::ui::type(page, "openBillSearch", QStringLiteral("AN"));
        QCOMPARE(page->filteredBills().size(), 1);
        const qint64 ani = page->filteredBills().first().value(QStringLiteral("id")).toLongLong();
        const QString faktur = page->filteredBills().first().value(QStringLiteral("no_faktur")).toString();
        // Part of the invoice number, in another letter case, finds it too.
        auto *search = zt::ui::need<QLineEdit>(page, "openBillSearch");
        search->clear();
        zt::ui::type(page, "openBillSearch", faktur.right(4).toLower());
        QVERIFY(!page->filteredBills().isEmpty());
        search->clear();
        zt::ui::type(page, "openBillSearch", QStringLiteral("zzz"));
        QCOMPARE(text(page, "openBillHeading"), QStringLiteral("Daftar Pending (0)"));
        QVERIFY(zt::ui::need<QWidget>(page, "openBillEmpty")->isVisible());
        search->clear();

        // Cancelling Budi's bill returns its stock.
        const qint64 budi = page->filteredBills().at(0).value(QStringLiteral("id")).toLongLong() == ani
            ? page->filteredBills().at(1).value(QStringLiteral("id")).toLongLong()
            : page->filteredBills().at(0).value(QStringLiteral("id")).toLongLong();
        // The buttons are named by the bill's id. The temporary byte array lives until the end of
        // the whole statement, so the pointer from constData() is still good during the click.
        zt::ui::click(page, QStringLiteral("hapusBill_%1").arg(budi).toLatin1().constData());
        zt::ui::settle();
        auto *confirm = zt::ui::topLevel<QDialog>();
        QVERIFY(confirm);
        // The confirmation is found as a plain dialog, and its button by the text on it, not by an
        // object name.
        QPushButton *hapus = nullptr;
        for (QPushButton *b : confirm->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Hapus"))
                hapus = b;
        QVERIFY(hapus);
        zt::ui::click(hapus);
        zt::ui::settle();
        QCOMPARE(text(page, "openBillHeading"), QStringLiteral("Daftar Pending (1)"));
        // Parking had left 19 Teh; the cancelled bill gives its one unit back.
        QCOMPARE(t.stockOf(teh), 20.0);

        // A click anywhere on the card resumes its bill (its arrow does too).
        zt::ui::click(page, QStringLiteral("openBill_%1").arg(ani).toLatin1().constData());
        zt::ui::settle();
        // Resuming closes the list and loads the bill into the cart. The open bill id keeps the
        // link, so the till still knows which bill it is working on.
        QVERIFY(!page);
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(ani));
        QCOMPARE(zt::ui::need<QLineEdit>(s.page.get(), "namaField")->text(), QStringLiteral("Ani"));
    }

    // The rule gives one Teh Manis at 5.000 for every two Kopi. The test taps the coffees one by
    // one to see when the offer appears, stays away after a refusal and returns once the
    // entitlement grows.
    void promotionOfferAcceptedAndDeclined()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        Database *raw = t.db.get();
        // The repository asks for the database through a function on each use. It is a local
        // object given to a static helper, so the helper is set back to null at the end of the
        // test.
        SqlitePromoBeliTebusRepository rules([raw]() -> Database & { return *raw; });
        PromoBeliTebusHelper::setRepo(&rules);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 100, 10000);
        const qint64 teh = t.addProduct(QStringLiteral("Teh Manis"), 100, 15000);
        rules.insertRule({ { QStringLiteral("nama"), QStringLiteral("Beli 2 tebus teh") },
            { QStringLiteral("trigger_mode"), QStringLiteral("MIN_QTY") },
            { QStringLiteral("id_produk_trigger"), kopi }, { QStringLiteral("trigger_qty"), 2.0 },
            { QStringLiteral("id_produk_reward"), teh },
            { QStringLiteral("reward_type"), QStringLiteral("TEBUS_MURAH") }, { QStringLiteral("harga_tebus"), 5000.0 },
            { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
        t.start();
        Screen s(t);
        // One coffee is half of the required two, so nothing is offered. The second completes a
        // multiple, and one unit is offered.
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        QVERIFY(!s.dialog<QDialog>("promoRewardDialog"));
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        QPointer<QDialog> offer = s.dialog<QDialog>("promoRewardDialog");
        QVERIFY(offer);
        QCOMPARE(text(offer, "promoTitle"), QStringLiteral("Beli 2 tebus teh"));
        QCOMPARE(text(offer, "promoHargaNormal"), QStringLiteral("Rp 15.000"));
        QCOMPARE(text(offer, "promoHargaTebus"), QStringLiteral("Rp 5.000"));
        QCOMPARE(text(offer, "promoJumlah"), QStringLiteral("Jumlah: 1"));
        zt::saveScreenshot(offer, QStringLiteral("promo_offer"));
        // Escape does not put it off: only its buttons answer.
        QTest::keyClick(offer, Qt::Key_Escape);
        QVERIFY(offer && offer->isVisible());
        zt::ui::click(offer, "promoNanti");
        zt::ui::settle();
        QVERIFY(!offer);
        // Declined at this entitlement: not shown again for the same cart.
        QVERIFY(s.tapTile(QStringLiteral("Teh Manis")));
        QVERIFY(!s.dialog<QDialog>("promoRewardDialog"));
        t.c->hapusItem(1);
        zt::ui::settle();
        QVERIFY(!s.dialog<QDialog>("promoRewardDialog"));

        // Two more coffees: entitled to 2, the offer comes back once.
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        offer = s.dialog<QDialog>("promoRewardDialog");
        QVERIFY(!offer); // entitled still 1 with 3 coffees
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        offer = s.dialog<QDialog>("promoRewardDialog");
        QVERIFY(offer);
        QCOMPARE(text(offer, "promoJumlah"), QStringLiteral("Jumlah: 2"));
        // Counts the visible windows with this name, because a lookup that returns one dialog
        // could not reveal a second one lying under it.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(
            std::count_if(windows.cbegin(), windows.cend(),
                [](QWidget *w) { return w->isVisible() && w->objectName() == QLatin1String("promoRewardDialog"); }),
            1);
        // Enter takes the gift, whichever button has the focus.
        auto *later = zt::ui::need<QWidget>(offer, "promoNanti");
        later->setFocus();
        // The key goes to the button that declines, and yet the reward is added: Enter always
        // accepts here.
        QTest::keyClick(later, Qt::Key_Return);
        zt::ui::settle();
        QVERIFY(!s.dialog<QDialog>("promoRewardDialog"));
        const Row reward = t.c->keranjang().last();
        QVERIFY(PenjualanController::isPromoRewardItem(reward));
        // Two units at the reward price of 5.000, not at the normal 15.000.
        QCOMPARE(reward.value(QStringLiteral("subtotal")).toDouble(), 10000.0);
        QVERIFY(zt::ui::need<QLabel>(s.page.get(), "promoBadge")->isVisible());
        // A reward line has no edit button.
        QVERIFY(!zt::ui::find(s.page.get(), QStringLiteral("editLine_%1").arg(t.c->keranjang().size() - 1)));
        PromoBeliTebusHelper::setRepo(nullptr);
    }

    // The same cart is shown at a small and at a large window size; the figures must agree, and
    // each size leaves its own screenshot.
    void screenWithTwentyLinesAtBothSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void screenWithTwentyLinesAtBothSizes()
    {
        QFETCH(QSize, size);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_pajak"), 10);
        t.start();
        // Prices run from 1.000 to 20.000 and add up to 210.000. The 10% tax on that is 21.000, so
        // the total is 231.000.
        for (int i = 0; i < 20; ++i)
            t.c->tambahAtauEditProduk(
                t.product(t.addProduct(QStringLiteral("Produk Nomor %1 Ukuran Besar").arg(i + 1), 50, 1000 * (i + 1))));
        t.c->loadAllProduk();
        Screen s(t, size);
        QCOMPARE(t.c->keranjang().size(), 20);
        QCOMPARE(text(s.page.get(), "taxLabelCaption"), QStringLiteral("Tax (10%)"));
        QCOMPARE(text(s.page.get(), "taxLabel"), QStringLiteral("Rp 21.000"));
        QCOMPARE(text(s.page.get(), "totalLabel"), QStringLiteral("Rp 231.000"));
        zt::saveScreenshot(s.page.get(), QStringLiteral("sales_20_lines_%1x%2").arg(size.width()).arg(size.height()));
    }

    // A café bill: the summary's parts add up to the total, the invoice
    // discount among them.
    void orderSummaryShowsEveryPartOfTheTotal()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_pajak"), 10);
        setPref(QStringLiteral("toko_service_charge_active"), true);
        setPref(QStringLiteral("toko_service_charge_mode"), QStringLiteral("percent"));
        setPref(QStringLiteral("toko_service_charge_value"), 5);
        t.start();
        PenjualanController::TambahArgs a;
        // Two plates at 25.000 make the subtotal of 50.000 from which the parts below are worked
        // out.
        a.jumlah = 2;
        t.c->tambahAtauEditProduk(t.product(t.addProduct(QStringLiteral("Nasi Goreng"), 50, 25000)), a);
        Screen s(t, QSize(1280, 720));
        // Without a discount its line is hidden, so no zero is shown among the parts.
        QVERIFY(!zt::ui::need<QLabel>(s.page.get(), "discountLabel")->isVisible());
        t.c->setDiskonFakturText(QStringLiteral("5.000"));
        zt::ui::settle();
        QCOMPARE(text(s.page.get(), "subtotalLabel"), QStringLiteral("Rp 50.000"));
        QVERIFY(zt::ui::need<QLabel>(s.page.get(), "discountLabel")->isVisible());
        QCOMPARE(text(s.page.get(), "discountLabelCaption"), QStringLiteral("Diskon"));
        QCOMPARE(text(s.page.get(), "discountLabel"), QStringLiteral("-Rp 5.000"));
        // The order of the steps decides the figures. The discount comes off first, leaving
        // 45.000; 5% service on that is 2.250; 10% tax is taken on 47.250, which is 4.725; the
        // total is 47.250 + 4.725 = 51.975.
        QCOMPARE(text(s.page.get(), "serviceLabel"), QStringLiteral("Rp 2.250"));
        QCOMPARE(text(s.page.get(), "taxLabel"), QStringLiteral("Rp 4.725"));
        QCOMPARE(text(s.page.get(), "totalLabel"), QStringLiteral("Rp 51.975"));
        zt::saveScreenshot(s.page.get(), QStringLiteral("sales_order_summary_discount"));
    }

    // The reload button depends on the role and the rental button on the shop's feature, so the
    // two rows set both in opposite ways. The held-bills and printer buttons must be there in
    // either case.
    void actionIconsFollowGrantsAndFeatures_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("sewa");
        QTest::newRow("owner with rentals") << QStringLiteral("owner") << true;
        QTest::newRow("cashier without rentals") << QStringLiteral("kasir") << false;
    }
    void actionIconsFollowGrantsAndFeatures()
    {
        QFETCH(QString, role);
        QFETCH(bool, sewa);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine, role);
        setPref(QStringLiteral("toko_fitur_sewa"), sewa);
        t.start();
        Screen s(t);
        const bool owner = role == QLatin1String("owner");
        QCOMPARE(zt::ui::need<QWidget>(s.page.get(), "reloadButton")->isVisible(), owner);
        QVERIFY(zt::ui::need<QWidget>(s.page.get(), "openBillButton")->isVisible());
        QVERIFY(zt::ui::need<QWidget>(s.page.get(), "printerButton")->isVisible());
        QCOMPARE(zt::ui::need<QWidget>(s.page.get(), "sewaButton")->isVisible(), sewa);
        // No rental out: no badge.
        QVERIFY(!zt::ui::need<QWidget>(s.page.get(), "sewaBadge")->isVisible());
        if (owner) {
            zt::ui::click(s.page.get(), "reloadButton");
            zt::ui::settle();
            // The reload dialog does not open at once: a warning comes first and has to be
            // accepted, and it must be gone before the dialog shows.
            auto *warning = s.dialog<QDialog>("reloadDisclaimer");
            QVERIFY(warning);
            zt::ui::click(warning, "reloadLanjut");
            zt::ui::settle();
            QVERIFY(!s.dialog<QDialog>("reloadDisclaimer"));
            auto *reload = s.dialog<QDialog>("ReloadTransaksiDialog");
            QVERIFY(reload && reload->isVisible());
            reload->close();
        }
    }

    // Shows that the chosen category limits both the grid and what a scan can find, while stock
    // updates still reach the products it hides.
    void categoryChipsFilterTheGrid()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.db->insert(QStringLiteral("kategori_produk"),
            { { QStringLiteral("id"), 2 }, { QStringLiteral("nama"), QStringLiteral("Minuman") } });
        t.addProduct(QStringLiteral("Kopi"), 5, 10000, true,
            { { QStringLiteral("kategori_id"), 2 }, { QStringLiteral("barcode"), QStringLiteral("K1") } });
        const qint64 roti = t.addProduct(
            QStringLiteral("Roti"), 5, 8000, true, { { QStringLiteral("barcode"), QStringLiteral("R1") } });
        // An old duplicate code: the first product holding it is in the other category.
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 5, 4000, true,
            { { QStringLiteral("kategori_id"), 2 }, { QStringLiteral("barcode"), QStringLiteral("R1") } });
        t.start();
        Screen s(t);
        QCOMPARE(s.grid()->model()->rowCount(), 3);
        // A change of category filters what is loaded: nothing is read again.
        const qint64 statements = t.db->statementCount();
        zt::ui::click(s.page.get(), "kategoriChip_2");
        zt::ui::settle();
        QCOMPARE(t.db->statementCount(), statements);
        QCOMPARE(t.c->kategoriFilter(), std::optional<qint64>(2));
        // Kopi and Teh are in category 2; Roti is not.
        QCOMPARE(s.grid()->model()->rowCount(), 2);
        QVERIFY(zt::ui::need<QPushButton>(s.page.get(), "kategoriChip_2")->isChecked());
        // A scan finds products of the shown category only, the later holder
        // of a duplicate code included.
        QVERIFY(!t.c->produkById(roti));
        // Roti and Teh share the code R1. With category 2 shown the scan must pass over Roti and
        // add Teh.
        t.c->prosesBarcodeFull(QStringLiteral("R1"));
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("id")).toLongLong(), teh);
        // Emptied first, so that the notice at position 0 can only come from the scan that
        // follows.
        t.notices.clear();
        t.c->prosesBarcodeFull(QStringLiteral("X9"));
        QCOMPARE(t.notices.value(0).second, QStringLiteral("Barcode tidak ditemukan"));
        t.c->kosongkanKeranjang();
        // Stock figures refreshed after a sale cover the categories not shown.
        t.db->exec(QStringLiteral("UPDATE produk SET current_stock = 1 WHERE id = ?"), { roti });
        t.c->refreshStokProduk();
        zt::ui::click(s.page.get(), "kategoriSemua");
        zt::ui::settle();
        QCOMPARE(s.grid()->model()->rowCount(), 3);
        // With the filter gone, the first holder of the code wins again, so the same scan now adds
        // Roti.
        t.c->prosesBarcodeFull(QStringLiteral("R1"));
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("id")).toLongLong(), roti);
        t.c->kosongkanKeranjang();
        QCOMPARE(t.c->produkById(roti).value_or(Row()).value(QStringLiteral("current_stock")).toDouble(), 1.0);
        // A search of spaces finds nothing and says so.
        zt::ui::type(s.page.get(), "searchField", QStringLiteral("  "));
        QCOMPARE(s.grid()->model()->rowCount(), 0);
        QVERIFY(zt::ui::need<QWidget>(s.page.get(), "produkEmpty")->isVisible());
    }

    // The customer card can be filled from either end: by choosing a suggested name or by typing
    // the whole phone number. Both bring in the other field, and the debt follows.
    void customerSuggestionsFillTheCard()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        budiWithDebt(t, 0, 30000);
        Screen s(t);
        auto *nama = zt::ui::need<QLineEdit>(s.page.get(), "namaField");
        nama->setFocus();
        zt::ui::type(s.page.get(), "namaField", QStringLiteral("bu"));
        auto *list = zt::ui::need<QListWidget>(s.page.get(), "saranKonsumenList");
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 1);
        // List items are drawn inside the viewport and are no widgets of their own, so the click
        // goes to the viewport at the item's rectangle.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        zt::ui::settle();
        QCOMPARE(nama->text(), QStringLiteral("Budi"));
        QCOMPARE(zt::ui::need<QLineEdit>(s.page.get(), "noHpField")->text(), QStringLiteral("081234"));
        QCOMPARE(text(s.page.get(), "hutangLabel"), QStringLiteral("Rp 30.000"));
        QVERIFY(!list->isVisible());
        // A lookup by phone fills the name without opening the suggestions.
        t.c->setNama(QString());
        t.c->setNoHp(QString());
        zt::ui::type(s.page.get(), "noHpField", QStringLiteral("081234"));
        QCOMPARE(nama->text(), QStringLiteral("Budi"));
        QVERIFY(!list->isVisible());
    }

    void barcodeScanAtTheTill_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("popup");
        // An ordinary product goes straight into the cart. One that needs a serial number or a
        // rental period adds no line yet and opens the popup, and an unknown code does neither.
        QTest::newRow("known") << QStringLiteral("111") << 1 << false;
        QTest::newRow("unknown") << QStringLiteral("999") << 0 << false;
        QTest::newRow("serial-tracked opens the popup") << QStringLiteral("222") << 0 << true;
        QTest::newRow("rental opens the popup") << QStringLiteral("333") << 0 << true;
    }
    void barcodeScanAtTheTill()
    {
        QFETCH(QString, code);
        QFETCH(int, lines);
        QFETCH(bool, popup);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        // The search field treats its text as a code in this mode. Both shop features are switched
        // on too, since the serial and rental rows depend on them.
        setPref(QStringLiteral("mode_pencarian_penjualan"), QStringLiteral("barcode"));
        setPref(QStringLiteral("toko_fitur_imei"), true);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        t.addProduct(QStringLiteral("Gula"), 10, 5000, true, { { QStringLiteral("barcode"), QStringLiteral("111") } });
        t.addProduct(QStringLiteral("HP Android"), 10, 900000, true,
            { { QStringLiteral("barcode"), QStringLiteral("222") }, { QStringLiteral("use_serial_number"), 1 } });
        t.addProduct(QStringLiteral("Kamera"), 10, 50000, true,
            { { QStringLiteral("barcode"), QStringLiteral("333") }, { QStringLiteral("is_sewa"), 1 } });
        t.start();
        Screen s(t);
        // A keyboard-wedge scanner types the code and Enter into the focused field.
        auto *field = zt::ui::need<QLineEdit>(s.page.get(), "searchField");
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(int(t.c->keranjang().size()), lines);
        // The pointer is turned into a bool because QCOMPARE needs both sides to have the same
        // type.
        QCOMPARE(bool(zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"))), popup);
        // The field is emptied after each scan, an unknown code included, so the next code does
        // not run on from the last one.
        QVERIFY(field->text().isEmpty());
        if (lines == 1) {
            SnackBar *bar = SnackBar::current(s.page.get());
            QVERIFY(bar);
            QCOMPARE(bar->text(), QStringLiteral("Gula +1"));
        } else if (!popup) {
            QCOMPARE(s.toast(), QStringLiteral("Barcode tidak ditemukan"));
        }
    }

    // A digital product the till asks about opens the bill-payment dialog
    // over the sales screen.
    void digitalProductOpensItsDialog()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.start();
        Screen s(t);
        const Row voucher { { QStringLiteral("nama"), QStringLiteral("Pulsa 10.000") }, { QStringLiteral("vo_id"), 7 },
            { QStringLiteral("harga_jual"), 10500 }, { QStringLiteral("op_produk"), QStringLiteral("pulsa") } };
        // The controller's signal is sent by hand, so the test covers only the screen's answer to
        // it and needs no digital product in the catalogue.
        emit t.c->ppobDialogRequested(voucher);
        zt::ui::settle();
        auto *dialog = s.dialog<QDialog>("ppobProductDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pembelian PPOB"));
        // Closed without buying, so nothing is left open when the screen is destroyed.
        dialog->reject();
    }
};

ZORVO_TEST(TstSalesScreen)
#include "tst_sales_screen.moc"
