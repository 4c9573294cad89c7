/*
 * Checks printer registration, the job queue and the drawer pulse against loopback listeners that
 * record the bytes they get. A test saves preferences first, then acts through PrinterHelper or
 * CetakLabelHelper, and looks at the one PrinterConnectionManager instance, which holds the
 * devices, the connections and the pending jobs. Jobs run from the event loop, so a test queues
 * its bytes and then waits on a signal, on pendingJobs or on the listener before it compares
 * anything.
 */
#include "loopback_printer.h"
#include "print_fixture.h"
#include "test_registry.h"

#include "print/cetak_label_helper.h"
#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"
#include "print/usb_printer_service.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using zt_print::saveTcpPrinter;
using zt_print::setPref;

namespace {

PrinterConnectionManager &manager()
{
    return PrinterConnectionManager::instance();
}

// The longest gap between ticks of a 5 ms timer while it runs: how long
// the event loop was held up.
class LatencyProbe {
public:
    LatencyProbe()
    {
        // restart() returns the milliseconds since the last tick and starts counting again, so
        // ticks at 5, 10 and 130 ms leave m_max at 120. The lambda holds this, and the timer is a
        // member, so no tick can come after the probe is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_max = qMax(m_max, m_clock.restart()); });
        m_timer.start(5);
        // The clock must run before the first tick, because restart() on a clock that was never
        // started is undefined. The timer can fire only once the event loop runs, so starting it
        // first is no problem.
        m_clock.start();
    }
    // Covers only gaps that a tick has closed: it stays 0 while the event loop has not run.
    qint64 maxGapMs() const { return m_max; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_max = 0;
};

// One rendered label with a copy count of 50. The same settings go into rendering and job
// building, as in the jobs that reRegisteringDuringALabelJob compares byte for byte.
QByteArray fiftyLabels()
{
    const auto settings = CetakLabelHelper::readSettings();
    return CetakLabelHelper::buildProdukJob(
        CetakLabelHelper::renderProduk(QStringLiteral("8991234567890"), QStringLiteral("Kopi"), 15000, settings), 50,
        settings);
}

} // namespace

class TstPrinterConnections : public PrintTestCase {
    Q_OBJECT

private slots:
    void registration_data();
    void registration();
    void sameDeviceKeepsItsConnection();
    void jobWithoutPrinterIsReportedNotLost();
    void drawerPulse_data();
    void drawerPulse();
    void oneJobAtATimeInOrderAcrossRoles();
    void printerFaults_data();
    void printerFaults();
    void reRegisteringDuringALabelJob();
};

// A registeredRole of -1 means that no role may end up with a device; deviceId is then not
// compared.
void TstPrinterConnections::registration_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("isLabel");
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("registeredRole");
    QTest::addColumn<QString>("deviceId");

    QTest::newRow("kitchen without keys") << int(PrinterRole::Kitchen) << false << QVariantMap() << false << -1 << "";
    QTest::newRow("usb address without type")
        << int(PrinterRole::Cashier) << false
        << QVariantMap { { QStringLiteral("printer_address"), QStringLiteral("usb:1234:5678") } } << false << -1 << "";
    QTest::newRow("other address without type is bluetooth")
        << int(PrinterRole::Cashier) << false
        << QVariantMap { { QStringLiteral("printer_address"), QStringLiteral("66:22:B3:00:11:22") } } << false << -1
        << "";
    // The saved keys hold no port, so the 9100 in the expected id has to come from the default.
    QTest::newRow("network printer without port")
        << int(PrinterRole::Cashier) << false
        << QVariantMap { { QStringLiteral("printer_address"), QStringLiteral("127.0.0.1") },
               { QStringLiteral("printer_type"), QStringLiteral("tcp") } }
        << true << int(PrinterRole::Cashier) << "127.0.0.1:9100";
    QTest::newRow("isLabel wins over the role")
        << int(PrinterRole::Kitchen) << true
        << QVariantMap { { QStringLiteral("printer_label_address"), QStringLiteral("127.0.0.1") },
               { QStringLiteral("printer_label_type"), QStringLiteral("tcp") },
               { QStringLiteral("printer_label_port"), 9555 },
               { QStringLiteral("printer_kitchen_address"), QStringLiteral("127.0.0.2") },
               { QStringLiteral("printer_kitchen_type"), QStringLiteral("tcp") } }
        << true << int(PrinterRole::Label) << "127.0.0.1:9555";
}

void TstPrinterConnections::registration()
{
    QFETCH(int, role);
    QFETCH(bool, isLabel);
    QFETCH(QVariantMap, keys);
    QFETCH(bool, answer);
    QFETCH(int, registeredRole);
    QFETCH(QString, deviceId);

    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        setPref(it.key(), it.value());
    // Only the Bluetooth row has an address starting with 6. The expectation must be set before
    // the call that logs, and the test fails if the message does not come.
    if (keys.value(QStringLiteral("printer_address")).toString().startsWith(u'6'))
        QTest::ignoreMessage(QtDebugMsg,
            "[PrinterHelper] Failed to register/connect (cashier): Bluetooth tidak tersedia di perangkat ini");
    QCOMPARE(PrinterHelper::connectToSavedPrinter(PrinterRole(role), isLabel), answer);
    // Looks at roles 0 to 2 and not just the requested one, so a device stored under the wrong
    // role fails too.
    for (int r = 0; r < 3; ++r) {
        const auto device = manager().device(PrinterRole(r));
        QCOMPARE(device.has_value(), r == registeredRole);
        if (device) {
            QCOMPARE(device->id, deviceId);
            QCOMPARE(device->name, PrinterRoles::defaultName(PrinterRole(r)));
        }
    }
    // Queuing answers true for every kind but a saved USB printer.
    const bool usb = keys.value(QStringLiteral("printer_address")).toString().startsWith(QLatin1String("usb:"));
    QCOMPARE(PrinterHelper::sendRawBytes("x", PrinterRole(role)), !usb);
    QVERIFY(!UsbPrinterService::printRaw(QStringLiteral("usb:1"), "x"));
}

void TstPrinterConnections::sameDeviceKeepsItsConnection()
{
    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Cashier, printer.port());
    QVERIFY(PrinterHelper::connectToSavedPrinter());
    // The optional is dereferenced unchecked; the QVERIFY above has already left the test if
    // nothing was registered.
    const QString id = manager().device(PrinterRole::Cashier)->id;
    QTRY_VERIFY(manager().isConnected(id));
    PrinterHelper::sendRawBytes("one\n");
    QVERIFY(PrinterHelper::connectToSavedPrinter());
    QVERIFY(PrinterHelper::connectToSavedPrinter());
    PrinterHelper::sendRawBytes("two\n");
    QVERIFY(printer.waitFor(8));
    QCOMPARE(printer.received(), QByteArray("one\ntwo\n"));
    // Registering the same device twice more, with a job in between, must keep the open socket:
    // the listener counts one connection, and both texts arrive on it in order.
    QCOMPARE(printer.connectionsSeen(), 1);
    QCOMPARE(manager().openConnections(), 1);
}

void TstPrinterConnections::jobWithoutPrinterIsReportedNotLost()
{
    QSignalSpy failed(&manager(), &PrinterConnectionManager::jobFailed);
    QVERIFY(PrinterHelper::sendRawBytes("x", PrinterRole::Kitchen, QStringLiteral("kitchen")));
    // wait() needs a signal that comes after it is called, so this also requires the failure to be
    // reported from the event loop and not inside sendRawBytes. The arguments are role, document,
    // printer name and reason.
    QVERIFY(failed.wait(2000));
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("kitchen"));
    QCOMPARE(failed.at(0).at(3).toString(), QStringLiteral("Printer belum disetting"));
}

void TstPrinterConnections::drawerPulse_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("toast");
    QTest::newRow("network printer") << true << "✅ Perintah buka laci dikirim";
    QTest::newRow("no printer") << false << "❌ Printer belum connect";
}

void TstPrinterConnections::drawerPulse()
{
    QFETCH(bool, saved);
    QFETCH(QString, toast);
    LoopbackPrinter printer;
    if (saved)
        saveTcpPrinter(PrinterRole::Cashier, printer.port());
    PrinterHelper::openCashDrawer();
    QCOMPARE(feedback.toasts, QStringList { toast });
    QCOMPARE(PrinterConnectionManager::drawerPulse(), QByteArray::fromHex("1b700019fa"));
    if (!saved) {
        // Without a saved printer the pulse is refused at once and not left in the queue, where it
        // could open the drawer later.
        QCOMPARE(manager().pendingJobs(), 0);
        return;
    }
    QVERIFY(printer.waitFor(5));
    QCOMPARE(printer.received(), QByteArray::fromHex("1b700019fa"));
    printer.save(QStringLiteral("drawer-58"));
}

void TstPrinterConnections::oneJobAtATimeInOrderAcrossRoles()
{
    LoopbackPrinter cashier;
    LoopbackPrinter kitchen;
    saveTcpPrinter(PrinterRole::Cashier, cashier.port());
    saveTcpPrinter(PrinterRole::Kitchen, kitchen.port());
    QVERIFY(PrinterHelper::connectToSavedPrinter(PrinterRole::Cashier));
    QVERIFY(PrinterHelper::connectToSavedPrinter(PrinterRole::Kitchen));

    QStringList events;
    connect(&manager(), &PrinterConnectionManager::jobStarted, this,
        [&](PrinterRole, const QString &doc) { events << QStringLiteral("start ") + doc; });
    connect(&manager(), &PrinterConnectionManager::jobFinished, this,
        [&](PrinterRole, const QString &doc) { events << QStringLiteral("end ") + doc; });
    // The large job goes first. If each role had its own queue, the short kitchen job B could
    // start before A ended, and the event list would show it.
    const QByteArray big = fiftyLabels();
    PrinterHelper::sendRawBytes(big, PrinterRole::Cashier, QStringLiteral("A"));
    PrinterHelper::sendRawBytes("kitchen\n", PrinterRole::Kitchen, QStringLiteral("B"));
    PrinterHelper::sendRawBytes("cashier\n", PrinterRole::Cashier, QStringLiteral("C"));
    // Read before the event loop runs again, so all three jobs still count as pending.
    QCOMPARE(manager().pendingJobs(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(manager().pendingJobs(), 0, 10000);
    // The lambdas write to the local list events, while this lives on after the function. Left
    // connected, later jobs would write to a list that no longer exists.
    disconnect(&manager(), nullptr, this, nullptr);
    QCOMPARE(events.join(u','), QStringLiteral("start A,end A,start B,end B,start C,end C"));
    QVERIFY(cashier.waitFor(big.size() + 8));
    QCOMPARE(cashier.received(), big + "cashier\n");
    QVERIFY(kitchen.waitFor(8));
    QCOMPARE(kitchen.received(), QByteArray("kitchen\n"));
}

void TstPrinterConnections::printerFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("port closed") << -1 << "Printer tidak merespons";
    QTest::newRow("reset mid-job") << int(LoopbackPrinter::Mode::ResetMidJob) << "Koneksi printer terputus";
    QTest::newRow("never reads") << int(LoopbackPrinter::Mode::NeverReads) << "Printer tidak merespons";
}

// A dead kitchen printer: its job fails and is reported, the event loop
// never stalls, and the receipt queued behind it and the job after it
// print whole.
void TstPrinterConnections::printerFaults()
{
    QFETCH(int, fault);
    QFETCH(QString, reason);

    LoopbackPrinter cashier;
    std::unique_ptr<LoopbackPrinter> dead;
    quint16 deadPort = 0;
    // -1 stands for a port where nothing listens; other values are LoopbackPrinter modes, and dead
    // stays null only for -1.
    if (fault < 0) {
        deadPort = LoopbackPrinter::closedPort();
    } else {
        dead = std::make_unique<LoopbackPrinter>(LoopbackPrinter::Mode(fault));
        deadPort = dead->port();
    }
    saveTcpPrinter(PrinterRole::Cashier, cashier.port());
    saveTcpPrinter(PrinterRole::Kitchen, deadPort);
    setPref(QStringLiteral("printer_kitchen_enabled"), true);
    QVERIFY(PrinterHelper::connectToSavedPrinter(PrinterRole::Kitchen));
    const QByteArray kitchenJob = fiftyLabels();

    QSignalSpy failed(&manager(), &PrinterConnectionManager::jobFailed);
    QSignalSpy finished(&manager(), &PrinterConnectionManager::jobFinished);
    // Started after the labels are rendered, so that the rendering does not count as a stall of
    // the event loop.
    LatencyProbe probe;
    QVERIFY(PrinterHelper::sendRawBytes(kitchenJob, PrinterRole::Kitchen, QStringLiteral("kitchen")));
    StrukRequest r;
    r.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Nasi Goreng") }, { QStringLiteral("jumlah"), 1 },
        { QStringLiteral("harga"), 20000 }, { QStringLiteral("subtotal"), 20000 } } };
    r.invoiceNumber = QStringLiteral("F/1");
    r.total = 20000;
    r.amountPaid = 20000;
    // With the kitchen printer enabled, cetakStruk would also queue a kitchen slip to the dead
    // printer. This keeps the count at one failed and one finished job.
    r.onlyKonsumen = true;
    PrinterHelper::cetakStruk(r);
    QCOMPARE(feedback.toasts.last(), QStringLiteral("✅ Struk dikirim ke printer"));
    QTRY_COMPARE_WITH_TIMEOUT(manager().pendingJobs(), 0, 10000);

    QCOMPARE(failed.size(), 1);
    QCOMPARE(PrinterRole(failed.at(0).at(0).toInt()), PrinterRole::Kitchen);
    QCOMPARE(failed.at(0).at(2).toString(), QStringLiteral("Kitchen Printer"));
    QCOMPARE(failed.at(0).at(3).toString(), reason);
    QCOMPARE(finished.size(), 1);
    // A printer that never reads would hold a blocking write for its whole
    // time-out (seconds); a loaded machine alone can delay the loop by tens
    // of milliseconds, which is no fault of the program.
    QVERIFY2(probe.maxGapMs() < 500, qPrintable(QStringLiteral("event loop held %1 ms").arg(probe.maxGapMs())));

    // Marks where the receipt ends, so that the next job can be compared alone: its 9 bytes must
    // be everything after this offset.
    const qsizetype receiptSize = cashier.received().size();
    QVERIFY(receiptSize > 0);
    QVERIFY(cashier.received().startsWith(QByteArray::fromHex("1b40")));
    PrinterHelper::sendRawBytes("next job\n", PrinterRole::Cashier, QStringLiteral("next"));
    QVERIFY(cashier.waitFor(receiptSize + 9));
    QCOMPARE(cashier.received().mid(receiptSize), QByteArray("next job\n"));
    if (dead)
        QVERIFY(dead->received().size() < kitchenJob.size());
}

// The label printer is changed while a 50-label job is on its way: the job
// reaches the old printer byte for byte, the next one the new printer.
void TstPrinterConnections::reRegisteringDuringALabelJob()
{
    LoopbackPrinter first;
    LoopbackPrinter second;
    saveTcpPrinter(PrinterRole::Label, first.port());
    QSignalSpy started(&manager(), &PrinterConnectionManager::jobStarted);
    CetakLabelHelper::cetakLabelProduk(QStringLiteral("8991234567890"), QStringLiteral("Kopi"), 50, 15000);
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("Berhasil mengirim perintah cetak") });
    // The change of printer below must fall after the first job has started; before that, the job
    // would only be waiting in the queue.
    QVERIFY(started.wait(2000));

    saveTcpPrinter(PrinterRole::Label, second.port());
    CetakLabelHelper::cetakLabelProduk(QStringLiteral("8991234567890"), QStringLiteral("Kopi"), 1, 15000);
    QCOMPARE(manager().device(PrinterRole::Label)->port, second.port());

    // The expected bytes are built again from the same arguments and settings, so the comparison
    // relies on equal input giving equal label bytes.
    const auto settings = CetakLabelHelper::readSettings();
    const QImage label
        = CetakLabelHelper::renderProduk(QStringLiteral("8991234567890"), QStringLiteral("Kopi"), 15000, settings);
    const QByteArray job50 = CetakLabelHelper::buildProdukJob(label, 50, settings);
    const QByteArray job1 = CetakLabelHelper::buildProdukJob(label, 1, settings);
    QVERIFY(first.waitFor(job50.size(), 10000));
    QVERIFY(second.waitFor(job1.size(), 10000));
    QTRY_COMPARE(manager().pendingJobs(), 0);
    // Leaves time for surplus bytes to arrive, which the size check would then catch; waitFor only
    // asks for enough bytes.
    QTest::qWait(50);
    QCOMPARE(first.received().size(), job50.size());
    QVERIFY(first.received() == job50);
    QVERIFY(second.received() == job1);
    // The old printer's connection has to go once its job is done, leaving the new one alone.
    QTRY_COMPARE(manager().openConnections(), 1);
}

// The class carries Q_OBJECT and is defined in a source file, so the moc output has to be included
// here, after the class.
ZORVO_TEST(TstPrinterConnections)
#include "tst_connection.moc"
