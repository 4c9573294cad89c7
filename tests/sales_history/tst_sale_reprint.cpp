/*
 * Drives the sale detail page through its own buttons and checks what comes out of it. Each test
 * opens a Session, stores a sale with addSale and addLine, pushes a DetailPenjualanPage for that
 * sale's id and then taps a button or reads a label. Output is caught in two ways: FakeOutputs
 * keeps the receipt request so its figures can be compared, while LoopbackPrinter receives real
 * bytes that decodeEscPos turns back into text. Printer settings and rows are stored before the
 * page is pushed, so they are in place when the tap prints.
 */
#include "../export/export_fakes.h"
#include "../printing/escpos_decoder.h"
#include "../printing/loopback_printer.h"
#include "history_fixture.h"
#include "screens/sales/detail_penjualan_page.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

using namespace zt_history;
namespace ui = zt::ui;

// The sale detail's reprint and shares, as a cashier uses them.
class TstSaleReprint : public zt::TestCase {
    Q_OBJECT

private slots:
    // The reprint carries the stored tax (with the percent it was taken at),
    // the service charge and the sale's own time.
    void reprintCarriesStoredTaxAndTime_data()
    {
        // Only pajak is stored with the sale. The percent is purely an expected result, as no rate
        // is among the values given to addSale.
        QTest::addColumn<double>("pajak");
        QTest::addColumn<double>("percent");
        // 10 890 / 99 000 = 0.11, so 11 comes out only if the discount is taken off and the
        // service charge added before dividing; 10 890 / 100 000 would give 10.89. The total in
        // this row is 109 890.
        QTest::newRow("11 % after a discount and service") << 10890.0 << 11.0;
        QTest::newRow("no tax") << 0.0 << 0.0;
    }
    void reprintCarriesStoredTaxAndTime()
    {
        QFETCH(double, pajak);
        QFETCH(double, percent);
        Session s;
        FakeOutputs outputs;
        // No LoopbackPrinter is opened in this test; the receipt is read from outputs.
        QSettings().setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1:9100"));
        // 100 000 of lines, 10 000 off, 9 000 service: 99 000 taxed.
        const qint64 id = addSale(Session::db(),
            { { QStringLiteral("tanggal"), QStringLiteral("2026-11-03T08:05:09.000") },
                { QStringLiteral("subtotal"), 100000.0 }, { QStringLiteral("diskon_nominal"), 10000.0 },
                { QStringLiteral("biaya_layanan"), 9000.0 }, { QStringLiteral("pajak_nominal"), pajak },
                { QStringLiteral("total"), 99000.0 + pajak }, { QStringLiteral("bayar"), 99000.0 + pajak } });
        // 2 x 50 000 makes the 100 000 stored as subtotal.
        addLine(Session::db(), id, QStringLiteral("Nasi Goreng"), 2, 50000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailCetak"));
        // Checked before first() is called, since a failing QCOMPARE leaves the method and first()
        // must not run on an empty list. There is no wait, so the request has to be recorded by
        // the time the tap returns.
        QCOMPARE(outputs.receipts.size(), 1);
        const StrukRequest &r = outputs.receipts.first();
        QCOMPARE(r.totalPajak, pajak);
        // An absolute tolerance also suits the untaxed row: QCOMPARE compares doubles relative to
        // their size, which leaves no slack around 0.
        QVERIFY(qAbs(r.pajakPersen - percent) < 1e-9);
        QCOMPARE(r.serviceCharge, 9000.0);
        QCOMPARE(r.diskonFaktur, 10000.0);
        // Day 3 and month 11 would show up if swapped, and the 9 seconds would be lost if the time
        // were cut to minutes.
        QCOMPARE(r.tanggal, QDateTime(QDate(2026, 11, 3), QTime(8, 5, 9)));
        // The receipt's lines add up to its total.
        QCOMPARE(100000.0 - r.diskonFaktur + r.serviceCharge + r.totalPajak, r.total);
    }

    // The reprint names how the sale was paid as its first print did, read
    // from the bytes the printer received: the split parts that took money,
    // savings by name, never the stored "Split".
    void reprintNamesThePayment_data()
    {
        QTest::addColumn<QString>("jenisKas");
        QTest::addColumn<double>("tabungan");
        QTest::addColumn<QList<QPair<QString, double>>>("parts");
        QTest::addColumn<QString>("line");
        using Parts = QList<QPair<QString, double>>;
        // 50 000 + 33 000 covers the 83 000 total. The QRIS part is stored with 0 and must not be
        // named.
        QTest::newRow("split") << "Split" << 0.0
                               << Parts { { QStringLiteral("Kas"), 50000.0 }, { QStringLiteral("QRIS"), 0.0 },
                                      { QStringLiteral("Transfer"), 33000.0 } }
                               << "Pembayaran: Kas, Transfer";
        // 63 000 by QRIS and 20 000 from savings make 83 000. The savings have no part row; they
        // come from bayar_tabungan on the sale and are named last.
        QTest::newRow("split with savings")
            << "Split" << 20000.0 << Parts { { QStringLiteral("QRIS"), 63000.0 } } << "Pembayaran: QRIS, Tabungan";
        QTest::newRow("one cash type") << "QRIS" << 0.0 << Parts() << "Pembayaran: QRIS";
    }
    void reprintNamesThePayment()
    {
        QFETCH(QString, jenisKas);
        QFETCH(double, tabungan);
        using Parts = QList<QPair<QString, double>>;
        // The alias is needed here: QFETCH is a macro, and the comma inside QPair<QString, double>
        // would split its argument in two.
        QFETCH(Parts, parts);
        QFETCH(QString, line);
        Session s;
        LoopbackPrinter printer;
        QSettings prefs;
        prefs.setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("printer_type"), QStringLiteral("tcp"));
        // The port is known only once the LoopbackPrinter exists, so the printer is created before
        // the settings are written.
        prefs.setValue(QStringLiteral("printer_port"), printer.port());
        const qint64 id = addSale(Session::db(),
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-83") }, { QStringLiteral("total"), 83000.0 },
                { QStringLiteral("subtotal"), 83000.0 }, { QStringLiteral("bayar"), 83000.0 },
                { QStringLiteral("jenis_kas"), jenisKas }, { QStringLiteral("bayar_tabungan"), tabungan } });
        addLine(Session::db(), id, QStringLiteral("Beras 5 kg"), 1, 83000);
        for (const auto &[kas, nominal] : parts)
            Session::db().insert(QStringLiteral("penjualan_pembayaran"),
                { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("jenis_kas"), kas },
                    { QStringLiteral("nominal"), nominal } });
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailCetak"));
        // The whole slip: up to its last rule after the payment.
        ui::waitUntil([&] { return decodeEscPos(printer.received()).text().contains(line + u'\n'); });
        // Decoded again after the wait, so that if the line never came the failure message shows
        // what did arrive.
        const QString text = decodeEscPos(printer.received()).text();
        // The newline belongs to the match: without it "Pembayaran: QRIS" would also be found in
        // "Pembayaran: QRIS, Tabungan".
        QVERIFY2(text.contains(line + u'\n'), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Split")), qPrintable(text));
    }

    // A reprint prints the receipt again; the kitchen printer gets an order
    // only when its slip is asked for, never with the receipt.
    void reprintSendsTheKitchenNothingTwice_data()
    {
        // rangkap goes into printer_cetak_rangkap, and choice is the object name of the button to
        // press after the first tap, empty when there is none to press. receipt and kitchen tell
        // which printer must get the order.
        QTest::addColumn<bool>("rangkap");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("kitchen");
        QTest::newRow("plain reprint") << false << QString() << true << false;
        QTest::newRow("customer's copy") << true << QStringLiteral("detailChoiceKonsumen") << true << false;
        // Even with both sheets chosen, the kitchen printer must stay without the order.
        QTest::newRow("both sheets") << true << QStringLiteral("detailChoiceRangkap") << true << false;
        QTest::newRow("kitchen slip asked for") << true << QStringLiteral("detailChoiceDapur") << false << true;
    }
    void reprintSendsTheKitchenNothingTwice()
    {
        QFETCH(bool, rangkap);
        QFETCH(QString, choice);
        QFETCH(bool, receipt);
        QFETCH(bool, kitchen);
        Session s;
        LoopbackPrinter cashierPrinter;
        LoopbackPrinter kitchenPrinter;
        QSettings prefs;
        prefs.setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("printer_type"), QStringLiteral("tcp"));
        prefs.setValue(QStringLiteral("printer_port"), cashierPrinter.port());
        // Switched on in each row, so a kitchen printer that stays silent is not silent merely
        // because it is disabled.
        prefs.setValue(QStringLiteral("printer_kitchen_enabled"), true);
        prefs.setValue(QStringLiteral("printer_kitchen_address"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("printer_kitchen_type"), QStringLiteral("tcp"));
        prefs.setValue(QStringLiteral("printer_kitchen_port"), kitchenPrinter.port());
        prefs.setValue(QStringLiteral("printer_cetak_rangkap"), rangkap);
        prefs.setValue(QStringLiteral("printer_format_rangkap"), QStringLiteral("dapur"));
        const qint64 id = addSale(Session::db(), { { QStringLiteral("no_faktur"), QStringLiteral("INV-77") } });
        addLine(Session::db(), id, QStringLiteral("Nasi Goreng"), 2, 25000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailCetak"));
        // With an empty choice the tap alone must print; otherwise the sheet is picked by a second
        // button, looked up under the page.
        if (!choice.isEmpty())
            ui::click(ui::need<QPushButton>(page, qPrintable(choice)));
        // Exactly one of receipt and kitchen is true in each row, so this is the printer that must
        // receive something. Waiting for it first proves that printing took place before the other
        // one is checked for silence.
        LoopbackPrinter &asked = receipt ? cashierPrinter : kitchenPrinter;
        QVERIFY(ui::waitUntil([&] { return decodeEscPos(asked.received()).text().contains(QStringLiteral("Nasi")); }));
        // Whatever else would follow has had its time.
        QTest::qWait(500);
        // "Nasi" comes from the product name, so bytes without the order's line do not count as an
        // order.
        QCOMPARE(decodeEscPos(kitchenPrinter.received()).text().contains(QStringLiteral("Nasi")), kitchen);
        QCOMPARE(decodeEscPos(cashierPrinter.received()).text().contains(QStringLiteral("Nasi")), receipt);
    }

    // The detail shows the parts that make what was paid: 40.000 of lines,
    // service and tax, 46.200 in all; a sale of lines alone shows none.
    void detailShowsThePartsOfTheTotal()
    {
        Session s;
        const qint64 cafe = addSale(Session::db(),
            { { QStringLiteral("subtotal"), 40000.0 }, { QStringLiteral("biaya_layanan"), 2000.0 },
                { QStringLiteral("pajak_nominal"), 4200.0 }, { QStringLiteral("total"), 46200.0 },
                { QStringLiteral("bayar"), 46200.0 } });
        addLine(Session::db(), cafe, QStringLiteral("Nasi Goreng"), 2, 20000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(cafe));
        // Read right after the push without a wait, so the labels must be filled by the time push
        // returns.
        QCOMPARE(ui::need<QLabel>(page, "detailSubtotal")->text(), QStringLiteral("Subtotal: Rp 40.000"));
        QCOMPARE(ui::need<QLabel>(page, "detailLayanan")->text(), QStringLiteral("Biaya Layanan: Rp 2.000"));
        QCOMPARE(ui::need<QLabel>(page, "detailPajak")->text(), QStringLiteral("Pajak: Rp 4.200"));
        QCOMPARE(ui::need<QLabel>(page, "detailTotal")->text(), QStringLiteral("Total: Rp 46.200"));
        // The sale was given no discount, so the label must be missing altogether, not shown with
        // 0.
        QVERIFY(!ui::find(page, "detailDiskon"));
        const qint64 plain = addSale(Session::db(), { { QStringLiteral("no_faktur"), QStringLiteral("INV-2") } });
        addLine(Session::db(), plain, QStringLiteral("Es Teh"), 2, 5000);
        // The first page is not closed before this one is pushed. Searching under other keeps its
        // detailSubtotal and detailPajak from being found instead.
        auto *other = s.push<DetailPenjualanPage>(new DetailPenjualanPage(plain));
        QVERIFY(!ui::find(other, "detailSubtotal"));
        QVERIFY(!ui::find(other, "detailPajak"));
    }

    // "Teks" and "Gambar" say what became of the receipt.
    void sharesGiveFeedback()
    {
        Session s;
        FakeOutputs outputs;
        zt_export::FakePlatform platform;
        // Set before the tap, because the second toast has to name this very path.
        outputs.imagePath = QStringLiteral("/tmp/struk_9.png");
        const qint64 id = addSale(Session::db(), { { QStringLiteral("no_faktur"), QStringLiteral("INV-9") } });
        addLine(Session::db(), id, QStringLiteral("Es Teh"), 2, 5000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailTeks"));
        QCOMPARE(s.toast(), QStringLiteral("Teks struk disalin ke clipboard."));
        ui::tap(ui::need<QToolButton>(page, "detailGambar"));
        QCOMPARE(s.toast(), QStringLiteral("Gambar struk disimpan di /tmp/struk_9.png"));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class, hence the
// include below.
ZORVO_TEST(TstSaleReprint)
#include "tst_sale_reprint.moc"
