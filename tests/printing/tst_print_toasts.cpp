/*
 * Sends a receipt to a port that refuses it and follows the toasts a cashier would see in a real
 * window. PrintToasts::install() comes before the print call, so that both the first message and
 * the later failure have a way to the screen.
 */
#include "loopback_printer.h"
#include "print_fixture.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"
#include "screens/printing/print_toasts.h"
#include "widgets/awesome_helper.h"

#include <QTest>
#include <QWidget>

class TstPrintToasts : public PrintTestCase {
    Q_OBJECT

private slots:
    void failedJobEndsInAVisibleToast();
};

// "Sent" is shown when the receipt is queued; when the printer then does
// not answer, the failure replaces it on screen.
void TstPrintToasts::failedJobEndsInAVisibleToast()
{
    QWidget window;
    window.setObjectName(QStringLiteral("printWindow"));
    window.resize(800, 500);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PrintToasts::install();

    zt_print::saveTcpPrinter(PrinterRole::Cashier, LoopbackPrinter::closedPort());
    StrukRequest r;
    r.invoiceNumber = QStringLiteral("F/9");
    r.total = 1000;
    r.amountPaid = 1000;
    PrinterHelper::cetakStruk(r);
    // Read straight after the call, without waiting: the message has to be up by the time
    // cetakStruk returns.
    AwesomeToast *sent = AwesomeHelper::currentToast(&window);
    QVERIFY(sent);
    QCOMPARE(sent->message(), QStringLiteral("✅ Struk dikirim ke printer"));

    // The toast is looked up afresh on each try, because the one held in "sent" may be gone once
    // the failure replaces it.
    QTRY_VERIFY_WITH_TIMEOUT(AwesomeHelper::currentToast(&window)
            && AwesomeHelper::currentToast(&window)->kind() == AwesomeToast::Kind::Failure,
        5000);
    QCOMPARE(
        AwesomeHelper::currentToast(&window)->message(), QStringLiteral("Printer tidak merespons (Cashier Printer)"));
    zt::saveScreenshot(&window, QStringLiteral("print-failure-toast"));
}

ZORVO_TEST(TstPrintToasts)
#include "tst_print_toasts.moc"
