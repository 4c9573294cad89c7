/*
 * Turns label requests into ESC/POS jobs for the label printer and reports the outcome as a toast.
 * Both print calls take the same path: connect to the saved printer, read the settings, render,
 * build one job, send it. A label image that comes out null raises PrintError, which the print
 * calls catch along with any other exception and turn into text. Nothing is sent before the whole
 * job exists, so a failed image leaves no half-printed request.
 */
#include "cetak_label_helper.h"

#include "label_widget_builder.h"
#include "print_feedback.h"
#include "print_values.h"
#include "printer_helper.h"

#include <QSettings>

#include <cmath>
#include <exception>

namespace {

// Must be given a live exception, as the callers do from inside their catch blocks; a null pointer
// cannot be rethrown. Anything not derived from std::exception falls through to the generic text.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("kesalahan tidak dikenal");
}

const QString noLabelPrinter()
{
    return QStringLiteral("❌ Printer Label belum disetting atau tidak terhubung!");
}

} // namespace

CetakLabelHelper::Settings CetakLabelHelper::readSettings()
{
    const QSettings s;
    Settings out;
    bool ok = false;
    // A stored value that is not a number converts to 0 with ok false and becomes 3 again, while a
    // stored 0 is kept and means no feed.
    const int feed = s.value(QStringLiteral("label_panjang_feed"), 3).toInt(&ok);
    out.panjangFeed = ok ? feed : 3;
    out.garisPutus = s.value(QStringLiteral("label_garis_putus"), true).toBool();
    out.cetakBarcode = s.value(QStringLiteral("label_cetak_barcode"), true).toBool();
    out.templateLabel = s.value(QStringLiteral("label_template"), QStringLiteral("template1")).toString();
    out.namaToko = s.value(QStringLiteral("toko_nama")).toString();
    out.paper
        = Papers::fromSetting(s.value(QLatin1String(PrinterKeys::labelPaperSize), QStringLiteral("58")).toString());
    return out;
}

QVariantMap CetakLabelHelper::getLabelSettings()
{
    const Settings s = readSettings();
    return { { QStringLiteral("panjang_feed"), s.panjangFeed }, { QStringLiteral("garis_putus"), s.garisPutus },
        { QStringLiteral("cetak_barcode"), s.cetakBarcode }, { QStringLiteral("template_label"), s.templateLabel },
        { QStringLiteral("nama_toko"), s.namaToko } };
}

// The image leaves centred alignment in force and plainLine sends no style of its own, so the
// dashes are centred too. Their count is 32 whatever the paper.
void CetakLabelHelper::appendLabel(EscPosBuilder &b, const QImage &label, const Settings &settings)
{
    b.image(label);
    // The feed count is one byte: outside 1..255 no feed is sent.
    b.feed(settings.panjangFeed);
    if (settings.garisPutus)
        b.plainLine(QString(32, u'-'));
}

QImage CetakLabelHelper::renderProduk(
    const QString &barcode, const QString &name, double price, const Settings &settings)
{
    PrintValues::amount(price, "harga");
    // Any template name other than "template2", including an unknown one, gives the first
    // template.
    const QImage image = settings.templateLabel == QLatin1String("template2")
        ? LabelWidgetBuilder::buildTemplate2(barcode, name, settings.namaToko, price)
        : LabelWidgetBuilder::buildTemplate1(barcode, name, settings.namaToko, price);
    if (image.isNull())
        throw PrintError(QStringLiteral("Gagal memproses gambar desain label"));
    return image;
}

// The printer is reset once, then the same image is encoded again for each copy, with its own feed
// and dashes.
QByteArray CetakLabelHelper::buildProdukJob(const QImage &label, int copies, const Settings &settings)
{
    EscPosBuilder b(settings.paper);
    b.reset();
    // A request always prints at least one label.
    const int n = qMax(1, copies);
    for (int i = 0; i < n; ++i)
        appendLabel(b, label, settings);
    return b.bytes();
}

// A quantity of 2.5 gives 3 cups; zero or a negative quantity gives none, so that line prints no
// label.
int CetakLabelHelper::cupsOf(const QVariantMap &line)
{
    const double qty = PrintValues::number(line, QStringLiteral("jumlah"), 0);
    return qty > 0 ? int(std::ceil(qty)) : 0;
}

QByteArray CetakLabelHelper::buildPesananJob(const QList<QVariantMap> &lines, const QString &customerName,
    const QString &invoiceNumber, const QString &dateText, const Settings &settings, int *count)
{
    int total = 0;
    for (const QVariantMap &line : lines)
        total += cupsOf(line);
    // Set before rendering starts, so the caller has the total even if a label then throws.
    if (count)
        *count = total;
    EscPosBuilder b(settings.paper);
    b.reset();
    int number = 0;
    for (const QVariantMap &line : lines) {
        const int cups = cupsOf(line);
        const QString product = PrintValues::text(line, QStringLiteral("nama_produk"));
        const QString note = PrintValues::text(line, QStringLiteral("catatan"));
        for (int i = 0; i < cups; ++i) {
            const QImage label = LabelWidgetBuilder::buildTemplatePesanan(
                note, customerName, product, invoiceNumber, ++number, total, dateText);
            if (label.isNull())
                throw PrintError(QStringLiteral("Gagal memproses gambar desain pesanan"));
            appendLabel(b, label, settings);
        }
    }
    return b.bytes();
}

void CetakLabelHelper::cetakLabelProduk(const QString &barcode, const QString &name, int copies, double price)
{
    PrintFeedback &feedback = PrintFeedback::current();
    // Lives until the function returns, so it still exists while any of the toasts below is
    // raised.
    PrintBusy busy(QStringLiteral("Mencetak Label..."));
    try {
        if (!PrinterHelper::connectToSavedPrinter(PrinterRole::Label, true)) {
            feedback.toast(noLabelPrinter(), PrintFeedback::Kind::Error);
            return;
        }
        const Settings settings = readSettings();
        const QImage label = renderProduk(barcode, name, price, settings);
        // A refused send is raised as an exception so that it ends in the same error toast as a
        // rendering failure.
        if (!PrinterHelper::sendRawBytes(
                buildProdukJob(label, copies, settings), PrinterRole::Label, QStringLiteral("label")))
            throw PrintError(QStringLiteral("printer USB tidak tersedia"));
        feedback.toast(QStringLiteral("Berhasil mengirim perintah cetak"), PrintFeedback::Kind::Success);
    } catch (...) {
        feedback.toast(
            QStringLiteral("Gagal mencetak: ") + failureText(std::current_exception()), PrintFeedback::Kind::Error);
    }
}

void CetakLabelHelper::cetakLabelPesanan(
    const QList<QVariantMap> &lines, const QString &customerName, const QString &invoiceNumber, const QString &dateText)
{
    PrintFeedback &feedback = PrintFeedback::current();
    PrintBusy busy(QStringLiteral("Mencetak Label Pesanan..."));
    try {
        if (!PrinterHelper::connectToSavedPrinter(PrinterRole::Label, true)) {
            feedback.toast(noLabelPrinter(), PrintFeedback::Kind::Error);
            return;
        }
        int count = 0;
        // The settings are read once for the job, so all its labels share the same feed and
        // separator.
        const QByteArray job = buildPesananJob(lines, customerName, invoiceNumber, dateText, readSettings(), &count);
        if (!PrinterHelper::sendRawBytes(job, PrinterRole::Label, QStringLiteral("label-pesanan")))
            throw PrintError(QStringLiteral("printer USB tidak tersedia"));
        feedback.toast(QStringLiteral("✅ Berhasil mencetak %1 label pesanan").arg(count), PrintFeedback::Kind::Success);
    } catch (...) {
        feedback.toast(QStringLiteral("❌ Error cetak pesanan: ") + failureText(std::current_exception()),
            PrintFeedback::Kind::Error);
    }
}
