#include "escpos_decoder.h"
#include "loopback_printer.h"
#include "print_fixture.h"
#include "test_registry.h"

#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"

#include <QTest>

// A reprint of a stored sale: the sale's own date and time, marked as a
// reprint with the moment it printed again, and the stored tax and service
// lines so the lines add up to the total.
class TstReprintReceipt : public PrintTestCase {
    Q_OBJECT

private slots:
    void saleDateAndTaxLines_data()
    {
        QTest::addColumn<QDateTime>("tanggal");
        QTest::addColumn<QString>("printedDate");
        QTest::addColumn<bool>("reprint");
        QTest::newRow("a stored sale") << QDateTime(QDate(2026, 11, 3), QTime(8, 5, 9))
                                       << QStringLiteral("03-11-2026 08:05:09") << true;
        // The fixed clock of the printing cases stands for now.
        QTest::newRow("no date: printed now") << QDateTime() << QStringLiteral("15-12-2026 14:30:05") << false;
    }
    void saleDateAndTaxLines()
    {
        QFETCH(QDateTime, tanggal);
        QFETCH(QString, printedDate);
        QFETCH(bool, reprint);
        LoopbackPrinter printer;
        zt_print::saveTcpPrinter(PrinterRole::Cashier, printer.port());
        StrukRequest r;
        r.items << ReceiptItem { { QStringLiteral("nama_produk"), QStringLiteral("Nasi Goreng") },
            { QStringLiteral("jumlah"), 2 }, { QStringLiteral("harga"), 50000.0 },
            { QStringLiteral("subtotal"), 100000.0 } };
        r.invoiceNumber = QStringLiteral("INV-7");
        r.total = 115500; // 100 000 + 5 % service + 10 % tax of both
        r.amountPaid = 115500;
        r.serviceCharge = 5000;
        r.totalPajak = 10500;
        r.pajakPersen = 10;
        r.tanggal = tanggal;
        QVERIFY(PrinterHelper::cetakStruk(r));
        QTRY_COMPARE_WITH_TIMEOUT(PrinterConnectionManager::instance().pendingJobs(), 0, 5000);
        QVERIFY(printer.waitFor(1));
        const QString text = decodeEscPos(printer.received()).text();
        QVERIFY2(text.contains(QStringLiteral("Tgl: ") + printedDate), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Biaya Layanan")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Pajak (10%)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("10.500")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("115.500")), qPrintable(text));
        // A reprint says it is one, and when it was printed again.
        QCOMPARE(text.contains(QStringLiteral("*** CETAK ULANG ***")), reprint);
        QCOMPARE(text.contains(QStringLiteral("Dicetak ulang: 15-12-2026 14:30:05")), reprint);
    }
};

ZORVO_TEST(TstReprintReceipt)
#include "tst_reprint_receipt.moc"
