/*
 * Works the printer settings page as a user does, with mouse clicks and typed text, and then
 * checks the toast, the stored keys, the widgets and, for a test print, the bytes at a loopback
 * printer. The tabs are numbered 0 for the cashier, 1 for labels and 2 for the kitchen, and each
 * stores its connection under its own keys. Stored values that a test needs are written before
 * openPage(), so that the page opens with them. A LAN save goes on after the click: its toast
 * comes only when the connection attempt has ended, so a test that reads it must wait.
 */
#include "loopback_printer.h"
#include "print_fixture.h"
#include "screenshot_ui.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "formats/rupiah.h"
#include "print/printer_connection_manager.h"
#include "print/printer_setup.h"
#include "screens/printing/printer_page.h"
#include "widgets/service_notice.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using zt_print::setPref;

namespace {

// Returns null when the window does not appear, because QVERIFY cannot be used in a function that
// returns a value. Callers must therefore check the page before they use it. They own it, and it
// is destroyed with their pointer.
std::unique_ptr<PrinterPage> openPage()
{
    auto page = std::make_unique<PrinterPage>();
    page->resize(520, 1100);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        return {};
    zt::ui::settle();
    return page;
}

// Where a user clicks a check box or radio button: its indicator.
void toggle(QWidget *page, const QString &name)
{
    QWidget *w = zt::ui::need(page, name);
    if (!w)
        return;
    // The indicator sits at the left edge, so the click goes 8 pixels in, at half the height. The
    // centre of a wide check box can lie to the right of its text, where a click changes nothing.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    zt::ui::settle();
}

void tap(QWidget *page, const QString &name)
{
    zt::ui::tap(zt::ui::need(page, name));
}

// The tab bar is one widget, so a click on its centre would hit whatever tab lies there. The point
// comes from the rectangle of the wanted tab instead; the index must be a valid one.
void showTab(PrinterPage *page, int tab)
{
    auto *tabs = zt::ui::need<QTabBar>(page, "printerTabs");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    zt::ui::settle();
}

// Gives the same empty string for no bar and for one already dismissed, so a message on its way
// out is not taken for a fresh one and callers can wait for a text that is not empty.
QString toastText(QWidget *page)
{
    SnackBar *bar = SnackBar::current(page);
    return bar && !bar->isDismissed() ? bar->text() : QString();
}

// An absent key comes back as an invalid QVariant. The tests use isValid() to tell a key that was
// not written from one that holds an empty text.
QVariant pref(const QString &key)
{
    return QSettings().value(key);
}

// The LAN chip is tapped first because the fields belong to the LAN card, which is not on the page
// while another connection type is shown. The function returns after the click and does not wait
// for the printer to answer.
void saveLan(PrinterPage *page, const QString &ip, const QString &port)
{
    tap(page, u"chipLan"_s);
    zt::ui::type(zt::ui::need<QLineEdit>(page, "ipField"), ip);
    zt::ui::type(zt::ui::need<QLineEdit>(page, "portField"), port);
    tap(page, u"saveTcpButton"_s);
}

} // namespace

class TstPrinterPage : public PrintTestCase {
    Q_OBJECT

private slots:
    // An empty savedIp marks a row the form must refuse, and the 0 beside it is not used. A
    // savedPort of -1 and the %1 in a toast are filled in by lanForm(), since the loopback ports
    // are known only when the test runs.
    void lanForm_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("savedIp");
        QTest::addColumn<int>("savedPort");
        QTest::addColumn<QString>("toast");
        const QString badIp = u"Masukkan IP Address yang valid (contoh: 192.168.1.200)"_s;
        const QString badPort = u"Port tidak valid (umumnya 9100)"_s;
        // An address needs four parts of at most three digits, each no higher than 255. 0200 would
        // be in range as a number but is refused for its length, and host names are not accepted
        // at all.
        QTest::newRow("256 in a part") << u"192.168.1.256"_s << u"9100"_s << QString() << 0 << badIp;
        QTest::newRow("three parts") << u"192.168.1"_s << u"9100"_s << QString() << 0 << badIp;
        QTest::newRow("host name") << u"printer.local"_s << u"9100"_s << QString() << 0 << badIp;
        QTest::newRow("four digits") << u"192.168.1.0200"_s << u"9100"_s << QString() << 0 << badIp;
        // A number outside 1 to 65535 is refused with a message. This differs from the rows
        // further down, where an empty or unreadable port is quietly saved as 9100.
        QTest::newRow("port 0") << u"192.168.1.200"_s << u"0"_s << QString() << 0 << badPort;
        QTest::newRow("port 70000") << u"192.168.1.200"_s << u"70000"_s << QString() << 0 << badPort;
        // "tersimpan & terhubung" only once the printer answered; the keys
        // are written either way. "<printer>" is a listening loopback
        // printer's port, "<closed>" a loopback port nobody listens on.
        // "<either>": a port this test does not own (another program on the
        // machine may hold it), so either answer is right for that port.
        const QString either = u"<either>"_s;
        const QString ok = u"✅ Printer Zorvo LAN/WiFi (127.0.0.1:%1) tersimpan & terhubung"_s;
        const QString silent = u"⚠️ Disimpan (127.0.0.1:%1), namun koneksi belum merespons"_s;
        QTest::newRow("blanks around, printer answers")
            << u"  127.0.0.1  "_s << u"<printer>"_s << u"127.0.0.1"_s << -1 << ok;
        QTest::newRow("nobody listens") << u"127.0.0.1"_s << u"<closed>"_s << u"127.0.0.1"_s << -1 << silent;
        // "45.123" is port 45123 as a shop writes a thousand, never 45.
        QTest::newRow("port grouped") << u"127.0.0.1"_s << u"<closed grouped>"_s << u"127.0.0.1"_s << -1 << silent;
        QTest::newRow("empty port") << u"127.0.0.1"_s << QString() << u"127.0.0.1"_s << 9100 << either;
        QTest::newRow("port not a number") << u"127.0.0.1"_s << u"abc"_s << u"127.0.0.1"_s << 9100 << either;
        // The two ends of the allowed range, both of which have to be accepted and stored
        // unchanged.
        QTest::newRow("port 1") << u"127.0.0.1"_s << u"1"_s << u"127.0.0.1"_s << 1 << either;
        QTest::newRow("port 65535") << u"127.0.0.1"_s << u"65535"_s << u"127.0.0.1"_s << 65535 << either;
    }
    void lanForm()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, savedIp);
        QFETCH(int, savedPort);
        QFETCH(QString, toast);
        LoopbackPrinter printer;
        // Listening for a moment makes the system hand out a free port; after close() nobody
        // answers there. The loopback printer is still listening at this time, so the two ports
        // cannot be the same.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        // Puts the real port in place of the mark before anything is typed. For the grouped row
        // the typed text and the stored number differ: port 45123 is typed as 45.123 and must be
        // saved as 45123.
        if (port == u"<printer>"_s || port == u"<closed>"_s || port == u"<closed grouped>"_s) {
            const quint16 actual = port == u"<printer>"_s ? printer.port() : closedPort;
            port = port == u"<closed grouped>"_s ? Rupiah::group(actual) : QString::number(actual);
            savedPort = actual;
            toast = toast.arg(actual);
        }
        auto page = openPage();
        QVERIFY(page);
        saveLan(page.get(), ip, port);
        if (!savedIp.isEmpty()) {
            // Waiting for the answer: the button says so and takes no second click.
            QVERIFY(!zt::ui::need<QPushButton>(page.get(), "saveTcpButton")->isEnabled());
            // Both conditions are needed: the toast carries the result, and the button coming back
            // shows that the attempt is over. A refused form makes no attempt, so its toast is
            // read without waiting.
            QVERIFY(zt::ui::waitUntil([&] {
                return !toastText(page.get()).isEmpty()
                    && zt::ui::need<QPushButton>(page.get(), "saveTcpButton")->isEnabled();
            }));
        }
        if (toast == u"<either>"_s) {
            const QString at = u"127.0.0.1:"_s + QString::number(savedPort);
            const QStringList answers { u"✅ Printer Zorvo LAN/WiFi ("_s + at + u") tersimpan & terhubung"_s,
                u"⚠️ Disimpan ("_s + at + u"), namun koneksi belum merespons"_s };
            QVERIFY2(answers.contains(toastText(page.get())), qPrintable(toastText(page.get())));
        } else {
            QCOMPARE(toastText(page.get()), toast);
        }
        // A refused form writes no address and leaves the typed text in place, so the user can
        // correct it instead of typing it again.
        if (savedIp.isEmpty()) {
            QVERIFY(!pref(u"printer_address"_s).isValid());
            QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "ipField")->text(), ip);
            return;
        }
        QCOMPARE(pref(u"printer_address"_s).toString(), savedIp);
        QCOMPARE(pref(u"printer_port"_s).toInt(), savedPort);
        QCOMPARE(pref(u"printer_type"_s).toString(), u"tcp"_s);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "savedPrinterAddress")->text(), u"Alamat: "_s + savedIp);
        // The manager must know the device even when nobody answered, so a printer that is
        // switched off during set-up can still be used later.
        QVERIFY(PrinterConnectionManager::instance().device(PrinterRole::Cashier).has_value());
    }

    void kitchenLanSaveWritesItsFourKeys()
    {
        auto page = openPage();
        QVERIFY(page);
        showTab(page.get(), 2);
        saveLan(page.get(), u"192.168.1.202"_s, u"9100"_s);
        // Checked without waiting for the connection, so the keys have to be written as part of
        // the click. The cashier address must stay unset, because both tabs use the same form and
        // differ only in the keys they write.
        QCOMPARE(pref(u"printer_kitchen_address"_s).toString(), u"192.168.1.202"_s);
        QCOMPARE(pref(u"printer_kitchen_name"_s).toString(), u"LAN/WiFi Dapur (192.168.1.202)"_s);
        QCOMPARE(pref(u"printer_kitchen_type"_s).toString(), u"tcp"_s);
        QCOMPARE(pref(u"printer_kitchen_port"_s).toInt(), 9100);
        QVERIFY(!pref(u"printer_address"_s).isValid());
        zt::saveScreenshot(page.get(), u"printer-page-kitchen"_s);
    }

    // Each control writes one key and says so; a new opening shows the stored values.
    void optionKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("taps"); // controls in order; the last writes the key
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("toast");
        QTest::newRow("kitchen switch") << 2 << QStringList { u"kitchenEnabledSwitch"_s }
                                        << u"printer_kitchen_enabled"_s << QVariant(true)
                                        << u"Printer Dapur terpisah diaktifkan"_s;
        QTest::newRow("kitchen paper") << 2 << QStringList { u"paper80"_s } << u"printer_kitchen_paper_size"_s
                                       << QVariant(u"80"_s) << u"Ukuran kertas dapur disimpan: 80mm"_s;
        QTest::newRow("receipt paper") << 0 << QStringList { u"paper80"_s } << u"printer_paper_size"_s
                                       << QVariant(u"80"_s) << u"Ukuran kertas disimpan: 80mm"_s;
        // The paper80 control has the same name on each tab, and the open tab decides which key it
        // writes. Here that is the label width, not the receipt width.
        QTest::newRow("label paper is the label width") << 1 << QStringList { u"paper80"_s } << u"label_paper_size"_s
                                                        << QVariant(u"80"_s) << u"Ukuran kertas disimpan: 80mm"_s;
        QTest::newRow("copies") << 0 << QStringList { u"cetakRangkapSwitch"_s } << u"printer_cetak_rangkap"_s
                                << QVariant(true) << u"Cetak rangkap diaktifkan"_s;
        QTest::newRow("copy format") << 0 << QStringList { u"cetakRangkapSwitch"_s, u"formatLengkap"_s }
                                     << u"printer_format_rangkap"_s << QVariant(u"lengkap"_s)
                                     << u"Format rangkap: Salinan Lengkap (Arsip)"_s;
        // The order of taps matters: the plus button is on the page only while copies are switched
        // on. The count starts at 2, so a single tap stores 3.
        QTest::newRow("copy count") << 0 << QStringList { u"cetakRangkapSwitch"_s, u"formatLengkap"_s, u"copyPlus"_s }
                                    << u"printer_jumlah_copy_lengkap"_s << QVariant(3)
                                    << u"Total cetak nota lengkap diatur ke 3 lembar"_s;
        QTest::newRow("barcode") << 0 << QStringList { u"barcodeSwitch"_s } << u"printer_tampilkan_barcode"_s
                                 << QVariant(true) << u"Barcode produk di struk diaktifkan"_s;
        QTest::newRow("auto-cut") << 0 << QStringList { u"autoCutSwitch"_s } << u"printer_auto_cut"_s << QVariant(true)
                                  << u"Auto-Cut printer diaktifkan"_s;
        QTest::newRow("cut mode") << 0 << QStringList { u"autoCutSwitch"_s, u"cutPartial"_s } << u"printer_cut_mode"_s
                                  << QVariant(u"partial"_s) << u"Mode potong: Sebagian (Partial Cut)"_s;
    }
    void optionKeys()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, taps);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, toast);
        auto page = openPage();
        QVERIFY(page);
        showTab(page.get(), tab);
        // The one name starting with "copy" is the plus button, which takes a click in its middle.
        // The others are check boxes and radio buttons and need the click on their indicator. A
        // new row must follow this naming, or it is clicked in the wrong way.
        for (const QString &name : taps) {
            if (name.startsWith(u"copy"))
                tap(page.get(), name);
            else
                toggle(page.get(), name);
        }
        QCOMPARE(toastText(page.get()), toast);
        // Compared as text because QSettings may hand back a bool or a number as a string,
        // depending on where it is stored. A true and "true" then count as equal.
        QCOMPARE(pref(key).toString(), value.toString());
        // The two widths must not leak into each other: setting one on its tab leaves the key of
        // the other unwritten.
        if (key == u"label_paper_size"_s)
            QVERIFY(!pref(u"printer_paper_size"_s).isValid());
        if (key == u"printer_paper_size"_s)
            QVERIFY(!pref(u"label_paper_size"_s).isValid());

        // A second page is built from the stored keys alone, so a control that merely kept its
        // state on screen would fail here. The old page is destroyed once the new one has been
        // assigned.
        page = openPage();
        QVERIFY(page);
        showTab(page.get(), tab);
        QWidget *last = zt::ui::need(page.get(), taps.last());
        // Switches and radio buttons show their value by being checked. The plus button cannot be
        // checked, so for the copy count row the number in the label is read instead.
        if (auto *b = qobject_cast<QAbstractButton *>(last); b && b->isCheckable())
            QVERIFY(b->isChecked());
        else
            QCOMPARE(zt::ui::need<QLabel>(page.get(), "copyCount")->text(), value.toString());
    }

    void copyCounterStaysWithinTwoAndTen()
    {
        setPref(u"printer_cetak_rangkap"_s, true);
        setPref(u"printer_format_rangkap"_s, u"lengkap"_s);
        auto page = openPage();
        QVERIFY(page);
        // No count is stored, so the counter stands at its lowest value of 2 and cannot go down.
        // That total includes the original, which leaves one copy.
        QVERIFY(!zt::ui::need<QToolButton>(page.get(), "copyMinus")->isEnabled());
        QCOMPARE(
            zt::ui::need<QLabel>(page.get(), "previewHeading")->text(), u"Pratinjau Lembar ke-2 (Salinan Arsip)"_s);
        // Now the total is 3, which the page words as one original and two copies. The stored
        // number is the total, while the preview heading counts only the copies.
        tap(page.get(), u"copyPlus"_s);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "previewHeading")->text(), u"Pratinjau Salinan Arsip (Dicetak 2x)"_s);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "copyCounterText")->text(), u"1 Lembar Asli + 2 Lembar Salinan"_s);
        zt::saveScreenshot(page.get(), u"printer-page-copies"_s);
        // From 3 it takes seven taps to reach 10. The remaining three rounds find the button
        // disabled and skip the tap, so the loop does not depend on the exact limit; the checks
        // after it do.
        for (int i = 0; i < 10; ++i) {
            auto *plus = zt::ui::need<QToolButton>(page.get(), "copyPlus");
            if (plus->isEnabled())
                tap(page.get(), u"copyPlus"_s);
        }
        QCOMPARE(pref(u"printer_jumlah_copy_lengkap"_s).toInt(), 10);
        QVERIFY(!zt::ui::need<QToolButton>(page.get(), "copyPlus")->isEnabled());
        QVERIFY(zt::ui::need<QToolButton>(page.get(), "copyMinus")->isEnabled());
        // Turning copies off hides the counter but keeps its key.
        toggle(page.get(), u"cetakRangkapSwitch"_s);
        QVERIFY(!zt::ui::find(page.get(), "copyPlus"));
        QCOMPARE(pref(u"printer_jumlah_copy_lengkap"_s).toInt(), 10);
        QCOMPARE(pref(u"printer_format_rangkap"_s).toString(), u"lengkap"_s);
    }

    void tabsShowTheirOwnConnection()
    {
        // The cashier gets a complete LAN entry with a port other than the usual 9100, the label
        // tab an address with no type, and the kitchen nothing. Any value carried over from one
        // tab to the next would show.
        setPref(u"printer_address"_s, u"192.168.1.201"_s);
        setPref(u"printer_type"_s, u"tcp"_s);
        setPref(u"printer_port"_s, 9101);
        setPref(u"printer_label_address"_s, u"usb:1234:5678"_s);
        auto page = openPage();
        QVERIFY(page);
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "ipField")->text(), u"192.168.1.201"_s);
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "portField")->text(), u"9101"_s);
        zt::saveScreenshot(page.get(), u"printer-page-cashier-lan"_s);

        // A tab with nothing saved starts on LAN / WiFi with an empty form.
        showTab(page.get(), 2);
        QVERIFY(zt::ui::need<QPushButton>(page.get(), "chipLan")->isChecked());
        QCOMPARE(page->connectionType(), u"tcp"_s);
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "ipField")->text(), QString());
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "portField")->text(), u"9100"_s);

        // A USB address saved without a type selects neither chip.
        showTab(page.get(), 1);
        // With no type stored, the connection is worked out from the address, whose "usb:" start
        // marks it as USB. There is no chip for that type, so both have to be off.
        QCOMPARE(page->connectionType(), u"usb"_s);
        QVERIFY(!zt::ui::need<QPushButton>(page.get(), "chipBluetooth")->isChecked());
        QVERIFY(!zt::ui::need<QPushButton>(page.get(), "chipLan")->isChecked());
        QVERIFY(zt::ui::need<QWidget>(page.get(), "usbNotInThisBuild")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "printerRoleTitle")->text(), u"Pengaturan Printer Label"_s);
        zt::saveScreenshot(page.get(), u"printer-page-label"_s);
    }

    void forgetKeepsTheLanForm()
    {
        zt_print::saveTcpPrinter(PrinterRole::Cashier, 9105, u"192.168.1.201"_s);
        auto page = openPage();
        QVERIFY(page);
        tap(page.get(), u"forgetPrinter"_s);
        QCOMPARE(toastText(page.get()), u"Printer Zorvo dilupakan"_s);
        // All four keys must go, not just the address: a type or port left behind would be mixed
        // into the next printer saved for this role.
        for (const char *key : { "printer_address", "printer_name", "printer_type", "printer_port" })
            QVERIFY2(!pref(QString::fromLatin1(key)).isValid(), key);
        QVERIFY(!zt::ui::find(page.get(), "savedPrinterAddress"));
        // The address field is emptied, but the port keeps 9105 and does not fall back to 9100.
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "ipField")->text(), QString());
        QCOMPARE(zt::ui::need<QLineEdit>(page.get(), "portField")->text(), u"9105"_s);
    }

    // This build reaches network printers only: a new shop starts on LAN /
    // WiFi, and the Bluetooth and USB choices say on the page that they are
    // not available; a printer stored that way is still shown as stored.
    void connectionChoiceOfThisBuild_data()
    {
        // "type" and "address" are what the shop has stored, with empty meaning no key at all, and
        // "shown" is the choice the page must open with. Without a type the address decides: six
        // hex pairs mean Bluetooth, a "usb:" start means USB, and no address means LAN.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("pickBluetooth");
        QTest::addColumn<QString>("shown");
        const QString mac = u"66:22:B3:00:11:AA"_s;
        QTest::newRow("new shop") << QString() << QString() << false << u"tcp"_s;
        QTest::newRow("new shop picks Bluetooth") << QString() << QString() << true << u"bluetooth"_s;
        QTest::newRow("stored Bluetooth") << u"bluetooth"_s << mac << false << u"bluetooth"_s;
        QTest::newRow("Bluetooth address without a type") << QString() << mac << false << u"bluetooth"_s;
        QTest::newRow("USB address without a type") << QString() << u"usb:1234:5678"_s << false << u"usb"_s;
    }
    void connectionChoiceOfThisBuild()
    {
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(bool, pickBluetooth);
        QFETCH(QString, shown);
        // Empty values are not written, so a new shop really has no keys. The checks at the end
        // still work, because a missing key reads as an empty text.
        if (!address.isEmpty())
            setPref(u"printer_address"_s, address);
        if (!type.isEmpty())
            setPref(u"printer_type"_s, type);
        auto page = openPage();
        QVERIFY(page);
        if (pickBluetooth)
            tap(page.get(), u"chipBluetooth"_s);
        QCOMPARE(page->connectionType(), shown);
        // For USB both comparisons expect false, since neither chip stands for it.
        QCOMPARE(zt::ui::need<QPushButton>(page.get(), "chipLan")->isChecked(), shown == u"tcp"_s);
        QCOMPARE(zt::ui::need<QPushButton>(page.get(), "chipBluetooth")->isChecked(), shown == u"bluetooth"_s);
        QVERIFY(!zt::ui::find(page.get(), "scanButton"));
        // The LAN card and the notices exclude each other: only the one for the shown type may be
        // on the page.
        if (shown == u"tcp"_s) {
            QVERIFY(zt::ui::need<QWidget>(page.get(), "lanCard")->isVisible());
            QVERIFY(!zt::ui::find(page.get(), "bluetoothNotInThisBuild"));
            zt::saveScreenshot(page.get(), u"printer-page-cashier"_s);
        } else {
            QVERIFY(!zt::ui::find(page.get(), "lanCard"));
            const bool usb = shown == u"usb"_s;
            // The label inside a notice carries the name of the notice plus "Text", so one name
            // leads to both widgets.
            const QString notice = usb ? u"usbNotInThisBuild"_s : u"bluetoothNotInThisBuild"_s;
            QVERIFY(zt::ui::need<QWidget>(page.get(), notice)->isVisible());
            const QString text = zt::ui::need<QLabel>(page.get(), notice + u"Text"_s)->text();
            QCOMPARE(text, notInThisBuildText(usb ? LeftOutFeature::UsbPrinter : LeftOutFeature::BluetoothPrinter));
            QVERIFY(text.contains(u"tidak tersedia di versi program ini"_s));
            if (!pickBluetooth)
                zt::saveScreenshot(page.get(), u"printer-page-stored-"_s + shown);
        }
        // What the shop stored is shown and kept.
        if (!address.isEmpty())
            QCOMPARE(zt::ui::need<QLabel>(page.get(), "savedPrinterAddress")->text(), u"Alamat: "_s + address);
        // Tapping the Bluetooth chip is only a choice on screen. In that row both keys must still
        // be empty afterwards, and stored values must come through unchanged.
        QCOMPARE(pref(u"printer_type"_s).toString(), type);
        QCOMPARE(pref(u"printer_address"_s).toString(), address);
    }

    // The test page's bytes by tab and options.
    void testPrint_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("autoCut");
        QTest::addColumn<QString>("cutMode");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("exact");
        // Rows marked exact compare the whole output. For the cashier without a cut and for labels
        // that is bare text and three line feeds, with no ESC/POS command. The other rows look for
        // a part of the output and check the commands around it.
        const QByteArray plain = "Test Print Zorvo OK\nTCP: 127.0.0.1\n\n\n";
        QTest::newRow("cashier, no cut: text only") << 0 << false << u"full"_s << plain << true;
        QTest::newRow("label ignores auto-cut")
            << 1 << true << u"partial"_s << QByteArray("Test Print Label OK\nTCP: 127.0.0.1\n\n\n") << true;
        QTest::newRow("cashier with cut")
            << 0 << true << u"partial"_s << QByteArray("Auto-Cut: Aktif (partial)") << false;
        QTest::newRow("kitchen") << 2 << false << u"full"_s << QByteArray("TEST PRINT DAPUR OK") << false;
    }
    void testPrint()
    {
        QFETCH(int, tab);
        QFETCH(bool, autoCut);
        QFETCH(QString, cutMode);
        QFETCH(QByteArray, expected);
        QFETCH(bool, exact);
        LoopbackPrinter printer;
        zt_print::saveTcpPrinter(PrinterSetup::roleOfTab(tab), printer.port());
        // The cut options are stored for every row, also for the label and the kitchen. The label
        // row has auto-cut on and must still print plain text.
        setPref(u"printer_auto_cut"_s, autoCut);
        setPref(u"printer_cut_mode"_s, cutMode);
        auto page = openPage();
        QVERIFY(page);
        showTab(page.get(), tab);
        tap(page.get(), u"testPrint"_s);
        QCOMPARE(toastText(page.get()), u"Test print sent"_s);
        // In the rows that are not exact, expected is only a part of the output, so this wait can
        // end early. The empty queue is awaited as well before the bytes are read.
        QVERIFY(printer.waitFor(expected.size()));
        QTRY_COMPARE(PrinterConnectionManager::instance().pendingJobs(), 0);
        const QByteArray got = printer.received();
        if (exact) {
            QCOMPARE(got, expected);
            return;
        }
        QVERIFY(got.startsWith("\x1b@"));
        QVERIFY(got.contains(expected));
        // GS V is the cut command, and the character after it gives the mode: 1 for partial, 0 for
        // full. The hex escape ends before the V, which is not a hex digit.
        const bool cut = got.contains("\x1dV");
        QCOMPARE(cut, autoCut);
        if (cut)
            QVERIFY(got.contains(cutMode == u"partial"_s ? QByteArray("\x1dV1") : QByteArray("\x1dV0")));
    }

    void kitchenTestCutsOnlyWithTheCashierOption()
    {
        setPref(u"printer_kitchen_address"_s, u"192.168.1.9"_s);
        setPref(u"printer_kitchen_type"_s, u"tcp"_s);
        // The cut is passed in as an argument here, so the pair shows that the flag alone brings
        // the command in, on either paper width.
        QVERIFY(!PrinterSetup::testPrintBytes(PrinterRole::Kitchen, u"58"_s, false, u"full"_s).contains("\x1dV"));
        QVERIFY(PrinterSetup::testPrintBytes(PrinterRole::Kitchen, u"80"_s, true, u"full"_s).contains("\x1dV"));
        // Saved before the type key existed: reported as Bluetooth.
        setPref(u"printer_address"_s, u"00:11:22:33:44:55"_s);
        QVERIFY(PrinterSetup::testPrintBytes(PrinterRole::Cashier, u"58"_s, false, u"full"_s)
                    .contains("BLUETOOTH: 00:11:22:33:44:55"));
    }

    void testPrintWithoutPrinter()
    {
        setPref(u"printer_address"_s, u"10.0.0.1"_s);
        setPref(u"printer_type"_s, u"tcp"_s);
        auto page = openPage();
        QVERIFY(page);
        // The address is removed behind the back of the open page, which still offers its test
        // button. The tap must therefore go by what is stored at that moment, report the failure
        // and leave no job in the queue.
        QSettings().remove(u"printer_address"_s);
        tap(page.get(), u"testPrint"_s);
        QCOMPARE(toastText(page.get()), u"Belum ada printer tersimpan / Gagal connect"_s);
        QCOMPARE(PrinterConnectionManager::instance().pendingJobs(), 0);
    }

    void guideDialog()
    {
        auto page = openPage();
        QVERIFY(page);
        tap(page.get(), u"printerGuide"_s);
        auto *dialog = page->findChild<QDialog *>(u"printerGuideDialog"_s);
        QVERIFY(dialog && dialog->isVisible());
        zt::saveScreenshot(dialog, u"printer-guide-dialog"_s);
        zt::ui::tap(zt::ui::need(dialog, "printerGuideOk"));
        // The dialog has to disappear from the children of the page, not just be hidden. Deletion
        // may wait for the event loop, so the check is repeated for a while; a dialog left behind
        // would pile up with each opening.
        QTRY_VERIFY(!page->findChild<QDialog *>(u"printerGuideDialog"_s));
    }
};

ZORVO_TEST(TstPrinterPage)

#include "tst_printer_page.moc"
