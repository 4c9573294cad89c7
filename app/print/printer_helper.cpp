/*
 * Turns a sale into ESC/POS bytes and passes them to the printer saved for a role, which is either
 * a USB device written to directly or a TCP or Bluetooth device registered with the connection
 * manager. cetakStruk runs the main path: register the printer, read settings and store profile,
 * build the whole job in memory, send it, then send a separate slip to the kitchen printer. The
 * job builders get settings and time as arguments, so the receipt and its copies agree with each
 * other. Exceptions caught in the print operations become toasts, worded by errorText.
 */
#include "printer_helper.h"

#include "print_feedback.h"
#include "print_values.h"
#include "printer_connection_manager.h"
#include "usb_printer_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include <exception>
#include <utility>

namespace {

// Rethrows the captured exception to get back its type, since an exception_ptr cannot be inspected
// directly. The pointer must not be null; the callers pass std::current_exception() from inside a
// catch block, where it is set.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("kesalahan tidak dikenal");
}

} // namespace

// For TCP and Bluetooth, true means only that the device was registered, not that it answered. For
// USB it is the outcome of the permission request. Exceptions are logged and turned into false, so
// callers need to check only the result.
bool PrinterHelper::connectToSavedPrinter(PrinterRole role, bool isLabel)
{
    if (isLabel)
        role = PrinterRole::Label;
    const SavedPrinter saved = SavedPrinter::read(role);
    if (saved.address.isEmpty())
        return false;
    try {
        if (saved.type == QLatin1String("usb")) {
            if (UsbPrinterService::requestUsbPermission(saved.address))
                return true;
            return UsbPrinterService::requestUsbPermission(saved.address);
        }
        auto &manager = PrinterConnectionManager::instance();
        // A saved type other than "usb" or "tcp", an empty one included, is registered as
        // Bluetooth.
        if (saved.type == QLatin1String("tcp"))
            manager.registerDevice(role, PrinterDevice::tcp(saved.name, saved.address, quint16(saved.port)));
        else
            manager.registerDevice(role, PrinterDevice::bluetooth(saved.name, saved.address));
        return true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[PrinterHelper] Failed to register/connect (%1): %2")
                                  .arg(PrinterRoles::name(role), errorText(std::current_exception()));
        return false;
    }
}

// The two routes report differently. USB writes here and returns the real outcome, having called
// `done` before returning if it succeeded. The other route gives `done` to the manager and returns
// true at once, so a later failure shows up only through `done`.
bool PrinterHelper::sendRawBytes(
    const QByteArray &bytes, PrinterRole role, const QString &document, std::function<void(const QString &)> done)
{
    const SavedPrinter saved = SavedPrinter::read(role);
    if (saved.type == QLatin1String("usb") && !saved.address.isEmpty()) {
        const bool sent = UsbPrinterService::printRaw(saved.address, bytes);
        // An empty text means success. On a failed write `done` stays uncalled, and the caller has
        // to report the failure itself.
        if (sent && done)
            done({});
        return sent;
    }
    PrinterConnectionManager::instance().sendRaw(role, bytes, document, std::move(done));
    return true;
}

void PrinterHelper::openCashDrawer()
{
    PrintFeedback &feedback = PrintFeedback::current();
    try {
        if (!connectToSavedPrinter(PrinterRole::Cashier)) {
            feedback.toast(QStringLiteral("❌ Printer belum connect"), PrintFeedback::Kind::Error);
            return;
        }
        const SavedPrinter saved = SavedPrinter::read(PrinterRole::Cashier);
        if (saved.type == QLatin1String("usb")) {
            // The manager's openDrawer serves only devices registered with it, and
            // connectToSavedPrinter registers none for USB, so the pulse bytes go out as a raw
            // job.
            if (!sendRawBytes(PrinterConnectionManager::drawerPulse(), PrinterRole::Cashier, QStringLiteral("drawer")))
                throw PrintError(QStringLiteral("printer USB tidak tersedia"));
        } else {
            PrinterConnectionManager::instance().openDrawer();
        }
        feedback.toast(QStringLiteral("✅ Perintah buka laci dikirim"), PrintFeedback::Kind::Success);
    } catch (...) {
        feedback.toast(
            QStringLiteral("Gagal buka laci: ") + errorText(std::current_exception()), PrintFeedback::Kind::Error);
    }
}

// Pads the middle so that `right` ends at column `width`. With width 32, a left part of 5 and a
// right part of 6 get 21 spaces. If the parts are too long, as 30 and 6, the count would be -4 and
// is raised to 1, so the result is wider than the line.
QString PrinterHelper::formatKananKiri(const QString &left, const QString &right, int width)
{
    const int spaces = qMax(1, width - EscPosBuilder::printedLength(left) - EscPosBuilder::printedLength(right));
    return left + QString(spaces, u' ') + right;
}

InfoToko PrinterHelper::getInfoToko()
{
    const QSettings s;
    return InfoToko { s.value(QStringLiteral("toko_nama")).toString(),
        s.value(QStringLiteral("toko_alamat")).toString(), s.value(QStringLiteral("toko_hp")).toString(),
        s.value(QStringLiteral("toko_footer")).toString(), s.value(QStringLiteral("toko_logo")).toString() };
}

// Gives a null image when the path is empty, is not a file or cannot be decoded; otherwise the
// image is exactly as wide as the paper's logo width.
QImage PrinterHelper::loadLogo(const QString &path, Paper paper)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    const QSize size = reader.size();
    const int width = Papers::logoWidth(paper);
    // The height follows the aspect ratio: for a logo width of 300, a 1200 x 600 picture is
    // decoded at 300 x 150. A very flat picture could round to height 0, hence the minimum of 1.
    if (size.isValid() && size.width() > 0) {
        // Decoding straight at the printed size is much cheaper for a large photo.
        reader.setScaledSize(QSize(width, qMax(1, qRound(double(size.height()) * width / size.width()))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Covers images whose size was not known before decoding, which arrive here at full size.
    if (image.width() != width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

// Empty profile fields print no line, and a logo that cannot be loaded is left out without an
// error, so a bad path never stops a receipt.
void PrinterHelper::storeHeader(EscPosBuilder &b, const InfoToko &toko, bool withLogo, const QString &phonePrefix)
{
    using A = EscPosBuilder::Align;
    if (withLogo) {
        const QImage logo = loadLogo(toko.logo, b.paper());
        if (!logo.isNull())
            b.image(logo);
    }
    if (!toko.nama.isEmpty())
        b.text(toko.nama, true, A::Center);
    if (!toko.alamat.isEmpty())
        b.text(toko.alamat, false, A::Center);
    if (!toko.hp.isEmpty())
        b.text(phonePrefix + toko.hp, false, A::Center);
}

// Without auto cut nothing is added, and the blank lines that the nota builders end with are the
// only margin. With it, the extra feed moves the last print further past the cutter.
void PrinterHelper::documentEnd(EscPosBuilder &b, bool autoCut, EscPosBuilder::CutMode mode)
{
    if (!autoCut)
        return;
    b.feed(2);
    b.cut(mode);
}

void PrinterHelper::buildPemisahSobekanBytes(EscPosBuilder &b)
{
    b.feed(1);
    b.rule();
    b.text(QStringLiteral("[ POTONG / SOBEK DI SINI ]"), true, EscPosBuilder::Align::Center);
    b.rule();
    b.feed(2);
}

PrinterHelper::CopySettings PrinterHelper::readCopySettings()
{
    const QSettings s;
    CopySettings c;
    c.cetakRangkap = s.value(QLatin1String(PrinterKeys::cetakRangkap), false).toBool();
    c.formatRangkap = s.value(QLatin1String(PrinterKeys::formatRangkap), QStringLiteral("dapur")).toString();
    bool ok = false;
    // A stored value that is not a number counts as 2. The range is not limited here but in
    // buildMainJob.
    const int copies = s.value(QLatin1String(PrinterKeys::jumlahCopyLengkap), 2).toInt(&ok);
    c.jumlahCopyLengkap = ok ? copies : 2;
    c.autoCut = s.value(QLatin1String(PrinterKeys::autoCut), false).toBool();
    c.cutMode = s.value(QLatin1String(PrinterKeys::cutMode)).toString() == QLatin1String("partial")
        ? EscPosBuilder::CutMode::Partial
        : EscPosBuilder::CutMode::Full;
    c.tampilkanBarcode = s.value(QLatin1String(PrinterKeys::tampilkanBarcode), false).toBool();
    return c;
}

// Yields one of four jobs: a kitchen slip alone, a receipt alone, a receipt with archive copies,
// or a receipt with a kitchen slip. All parts share one byte array and so travel as a single job.
QByteArray PrinterHelper::buildMainJob(
    Paper paper, const StrukRequest &r, const InfoToko &toko, const QDateTime &now, const CopySettings &c)
{
    const QString date = now.toString(QStringLiteral("dd-MM-yyyy"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    EscPosBuilder b(paper);
    if (r.onlyDapur) {
        buildNotaDapurBytes(b, r.catatanNota, r.kitchenItems(), time, r.customerName, r.invoiceNumber, date);
        documentEnd(b, c.autoCut, c.cutMode);
        return b.bytes();
    }
    buildNotaKonsumenBytes(b, r, toko, date, time, ReceiptOptions { false, c.tampilkanBarcode });
    // Formats other than "lengkap" mean a kitchen copy. forceRangkap asks for copies even when
    // onlyKonsumen is set or cetakRangkap is off. Full copies repeat the receipt, so they do not
    // depend on there being kitchen items.
    const bool lengkap = c.formatRangkap == QLatin1String("lengkap");
    // A kitchen copy with nothing new for the kitchen is not printed.
    const bool copies
        = (r.forceRangkap || (!r.onlyKonsumen && c.cetakRangkap)) && (lengkap || !r.kitchenItems().isEmpty());
    if (!copies) {
        documentEnd(b, c.autoCut, c.cutMode);
        return b.bytes();
    }
    // Goes between two documents only. The last one ends with documentEnd instead, so no tear mark
    // is printed after it.
    auto divide = [&] {
        if (c.autoCut)
            documentEnd(b, true, c.cutMode);
        else
            buildPemisahSobekanBytes(b);
    };
    divide();
    if (lengkap) {
        // The setting counts the customer's receipt too: 3 gives 2 archive copies. A setting of 1
        // or less still gives one, and 20 is held to 10.
        const int archive = qBound(1, c.jumlahCopyLengkap - 1, 10);
        for (int i = 0; i < archive; ++i) {
            if (i > 0)
                divide();
            buildNotaKonsumenBytes(b, r, toko, date, time, ReceiptOptions { true, c.tampilkanBarcode });
        }
    } else {
        buildNotaDapurBytes(b, r.catatanNota, r.kitchenItems(), time, r.customerName, r.invoiceNumber, date);
    }
    documentEnd(b, c.autoCut, c.cutMode);
    return b.bytes();
}

QByteArray PrinterHelper::buildKitchenJob(
    Paper paper, const StrukRequest &r, const QDateTime &now, const CopySettings &c)
{
    EscPosBuilder b(paper);
    b.reset();
    buildNotaDapurBytes(b, r.catatanNota, r.kitchenItems(), now.toString(QStringLiteral("HH:mm:ss")), r.customerName,
        r.invoiceNumber, now.toString(QStringLiteral("dd-MM-yyyy")));
    documentEnd(b, c.autoCut, c.cutMode);
    return b.bytes();
}

bool PrinterHelper::cetakStruk(const StrukRequest &r, std::function<void(const QString &)> done)
{
    PrintFeedback &feedback = PrintFeedback::current();
    PrintBusy busy(QStringLiteral("Mencetak..."));
    // Until the receipt's job holds it, a failure here answers `done`.
    const auto notSent = [&done](const QString &why) {
        // Empties `done` before calling it, so a second call to notSent does nothing.
        if (done)
            std::exchange(done, {})(why);
    };
    try {
        const QSettings s;
        // The kitchen printer counts only when it is switched on and has a saved address.
        // Otherwise a kitchen-only request goes to the cashier printer.
        const bool kitchenConfigured = s.value(QLatin1String(PrinterKeys::kitchenEnabled), false).toBool()
            && !s.value(QStringLiteral("printer_kitchen_address")).toString().isEmpty();
        const PrinterRole mainRole = r.onlyDapur && kitchenConfigured ? PrinterRole::Kitchen : PrinterRole::Cashier;
        if (!connectToSavedPrinter(mainRole)) {
            const QString why = mainRole == PrinterRole::Kitchen
                ? QStringLiteral("Printer Dapur belum disetting atau tidak terhubung!")
                : QStringLiteral("Printer belum disetting atau tidak terhubung!");
            feedback.toast(QStringLiteral("❌ ") + why, PrintFeedback::Kind::Error);
            notSent(why);
            return false;
        }
        const Paper mainPaper
            = Papers::fromSetting(s.value(QLatin1String(mainRole == PrinterRole::Kitchen ? PrinterKeys::kitchenPaperSize
                                                                                         : PrinterKeys::paperSize),
                                       QStringLiteral("58"))
                                      .toString());
        const CopySettings copies = readCopySettings();
        const InfoToko toko = getInfoToko();
        const QDateTime now = r.tanggal.isValid() ? r.tanggal : PrintClock::now();
        // A receipt printed again keeps the sale's time and says it is a
        // reprint, and when.
        StrukRequest again = r;
        if (r.tanggal.isValid() && !again.dicetakUlang.isValid())
            again.dicetakUlang = PrintClock::now();

        // Built while `done` is still held here, so an exception during building is reported
        // through notSent.
        const QByteArray main = buildMainJob(mainPaper, again, toko, now, copies);
        PrinterConnectionManager::JobDone mainDone = std::exchange(done, {});
        // `mainDone` is passed as a copy. When the send returns false the callback has not been
        // called, so the original goes back into `done` for the outer catch to answer.
        if (!sendRawBytes(
                main, mainRole, r.onlyDapur ? QStringLiteral("kitchen") : QStringLiteral("receipt"), mainDone)) {
            done = std::move(mainDone);
            throw PrintError(QStringLiteral("printer USB tidak tersedia"));
        }

        // This slip does not depend on cetakRangkap: with both set up, the cashier printer can
        // print a kitchen copy and the kitchen printer its own slip.
        if (!r.onlyDapur && !r.onlyKonsumen && kitchenConfigured && !r.kitchenItems().isEmpty()) {
            // The receipt is already handed over, so a kitchen failure must stay in this block. In
            // the outer catch it would make the whole print return false.
            try {
                if (connectToSavedPrinter(PrinterRole::Kitchen)) {
                    const Paper kitchenPaper = Papers::fromSetting(
                        s.value(QLatin1String(PrinterKeys::kitchenPaperSize), QStringLiteral("58")).toString());
                    if (!sendRawBytes(buildKitchenJob(kitchenPaper, r, now, copies), PrinterRole::Kitchen,
                            QStringLiteral("kitchen")))
                        throw PrintError(QStringLiteral("printer USB tidak tersedia"));
                } else {
                    feedback.toast(QStringLiteral("⚠️ Struk zorvo tercetak, Printer Dapur tidak terhubung"),
                        PrintFeedback::Kind::Warning);
                }
            } catch (...) {
                feedback.toast(QStringLiteral("⚠️ Struk zorvo tercetak, Printer Dapur gagal: ")
                        + errorText(std::current_exception()),
                    PrintFeedback::Kind::Warning);
            }
        }
        feedback.toast(QStringLiteral("✅ Struk dikirim ke printer"), PrintFeedback::Kind::Success);
        return true;
    } catch (...) {
        const QString why = errorText(std::current_exception());
        feedback.toast(QStringLiteral("❌ Gagal mencetak: ") + why, PrintFeedback::Kind::Error);
        notSent(QStringLiteral("Gagal mencetak: ") + why);
    }
    return false;
}
