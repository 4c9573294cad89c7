/*
 * Follows labels from the stored settings through the rendered image to the ESC/POS bytes that
 * reach a printer. CetakLabelHelper renders an image and wraps it in a job, which the tests
 * compare byte by byte, decode into lines or send to a loopback printer. For a job that goes over
 * the wire, the same job is built again and the received bytes must equal it. Preferences have to
 * be set before readSettings(), because the job takes its options from the value that call
 * returns.
 */
#include "escpos_decoder.h"
#include "loopback_printer.h"
#include "print_fixture.h"
#include "test_registry.h"

#include "print/cetak_label_helper.h"
#include "print/label_widget_builder.h"
#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"

#include <QDir>
#include <QTest>

using zt_print::saveTcpPrinter;
using zt_print::setPref;

namespace {

// Counts the dark pixels, taking a gray value below 128 as ink. The loop runs to the image width
// and not to the bytes per line, since QImage pads each scan line to a multiple of four bytes.
int blackDots(const QImage &image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    int n = 0;
    for (int y = 0; y < g.height(); ++y) {
        const uchar *line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            n += line[x] < 128 ? 1 : 0;
    }
    return n;
}

// Writes a picture only when ZORVO_SCREENSHOT_DIR is set. The result of the save is not checked,
// so it decides no test.
void saveShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

} // namespace

class TstLabels : public PrintTestCase {
    Q_OBJECT

private slots:
    void oneLabelIsTheImageFeedAndLine();
    void copiesFeedsAndMarks_data();
    void copiesFeedsAndMarks();
    void cupLabelsAreNumberedAcrossTheSale();
    void labelsGoToTheLabelPrinterOnly();
    void labelFailures_data();
    void labelFailures();
    void designs_data();
    void designs();
    void titleSizeFollowsLength_data();
    void titleSizeFollowsLength();
};

// 1B 40 and ESC t 16 (Windows-1252), then ESC a 1, ESC 3 0, seven stripes of 5 + 1080 + 1 bytes and
// ESC 2 (7,610 image bytes), then ESC d 3 and 32 "-" with a line feed.
void TstLabels::oneLabelIsTheImageFeedAndLine()
{
    const auto settings = CetakLabelHelper::readSettings();
    const QImage label = CetakLabelHelper::renderProduk(
        QStringLiteral("8991234567890"), QStringLiteral("Kopi Bubuk 200g"), 15000, settings);
    QCOMPARE(label.size(), QSize(360, 160));
    const QByteArray job = CetakLabelHelper::buildProdukJob(label, 1, settings);
    QCOMPARE(job.size(), 5 + 7610 + 3 + 33);
    QCOMPARE(job.left(5), QByteArray::fromHex("1b401b7410"));
    QCOMPARE(job.mid(5, 6),
        QByteArray::fromHex("1b6101"
                            "1b3300"));
    // A stripe is 24 dots high, so 160 rows need seven of them. In the header, 1B 2A 21 selects
    // the 24-dot mode and 68 01 is the column count, low byte first: 104 + 256 = 360. Three bytes
    // per column give the 1080 data bytes, so the stripes start 1086 bytes apart after 11 bytes of
    // set-up.
    for (int s = 0; s < 7; ++s) {
        const qsizetype at = 11 + s * 1086;
        QCOMPARE(job.mid(at, 5), QByteArray::fromHex("1b2a216801"));
        QCOMPARE(job.at(at + 1085), '\n');
    }
    // The 8 padding rows under the 160 dots print nothing.
    const qsizetype last = 11 + 6 * 1086 + 5;
    // The last stripe holds rows 144 to 167. The third byte of each column covers rows 160 to 167,
    // hence the offset x * 3 + 2. The mask makes a plain int of the char for the comparison.
    for (int x = 0; x < 360; ++x)
        QCOMPARE(job.at(last + x * 3 + 2) & 0xFF, 0);
    // The rest is 2 + 3 + 33 = 38 bytes from offset 7613, which completes the total of 7651.
    QCOMPARE(job.mid(11 + 7 * 1086),
        QByteArray::fromHex("1b32"
                            "1b6403")
            + QByteArray(32, '-') + '\n');
}

void TstLabels::copiesFeedsAndMarks_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("feed");
    QTest::addColumn<bool>("garis");
    QTest::addColumn<QStringList>("after"); // what follows each image

    const QStringList feedAndLine
        = { QStringLiteral("~feed 3"), QStringLiteral("[C] --------------------------------") };
    QTest::newRow("three copies, feed 3 and mark") << 3 << 3 << true << feedAndLine;
    QTest::newRow("no mark, no feed") << 2 << 0 << false << QStringList();
    // ESC d takes its count in one byte, where 256 would wrap to 0. The whole feed command is
    // dropped instead, while the mark still prints.
    QTest::newRow("feed above one byte is left out")
        << 1 << 256 << true << QStringList { QStringLiteral("[C] --------------------------------") };
    QTest::newRow("negative feed") << 1 << -2 << false << QStringList();
    QTest::newRow("zero copies still print one") << 0 << 1 << false << QStringList { QStringLiteral("~feed 1") };
}

void TstLabels::copiesFeedsAndMarks()
{
    QFETCH(int, copies);
    QFETCH(int, feed);
    QFETCH(bool, garis);
    QFETCH(QStringList, after);

    setPref(QStringLiteral("label_panjang_feed"), feed);
    setPref(QStringLiteral("label_garis_putus"), garis);
    const auto settings = CetakLabelHelper::readSettings();
    const QImage label = CetakLabelHelper::renderProduk({}, QStringLiteral("Gula"), 16000, settings);
    const DecodedPrint d = decodeEscPos(CetakLabelHelper::buildProdukJob(label, copies, settings));
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    // The reset stands once at the head of the job, not before each copy. Each copy adds its own
    // image, feed and mark, so three copies with both give 1 + 3 * 3 = 10 lines.
    QStringList expected { QStringLiteral("~reset") };
    // The decoder sees 168 rows, seven stripes of 24, yet the dots counted on the 160-row label
    // still match because the added rows are blank.
    for (int i = 0; i < qMax(1, copies); ++i)
        expected << QStringLiteral("~image 360x168 dots=%1").arg(blackDots(label)) << after;
    QCOMPARE(d.lines, expected);
}

void TstLabels::cupLabelsAreNumberedAcrossTheSale()
{
    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Label, printer.port());
    // Without mark and feed a cup label decodes to a single image line, so the five lines expected
    // below are one reset and four labels.
    setPref(QStringLiteral("label_garis_putus"), false);
    setPref(QStringLiteral("label_panjang_feed"), 0);
    // A quantity of 2 gives two labels, 1.5 is taken up to two and 0 gives none: 2 + 2 + 0 = 4.
    // The last line has no catatan key at all, which must not stop the job.
    const QList<QVariantMap> lines = {
        { { QStringLiteral("nama_produk"), QStringLiteral("Es Kopi Susu Gula Aren Extra Shot Oat Milk") },
            { QStringLiteral("jumlah"), 2 }, { QStringLiteral("catatan"), QStringLiteral("less ice") } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Matcha Latte") }, { QStringLiteral("jumlah"), 1.5 },
            { QStringLiteral("catatan"), QString() } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Air Mineral") }, { QStringLiteral("jumlah"), 0 } },
    };
    CetakLabelHelper::cetakLabelPesanan(
        lines, QString(), QStringLiteral("INV/0007"), QStringLiteral("15-12-2026 14:30"));
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("✅ Berhasil mencetak 4 label pesanan") });

    int count = 0;
    const QByteArray job = CetakLabelHelper::buildPesananJob(lines, QString(), QStringLiteral("INV/0007"),
        QStringLiteral("15-12-2026 14:30"), CetakLabelHelper::readSettings(), &count);
    QCOMPARE(count, 4);
    QVERIFY(printer.waitFor(job.size()));
    QCOMPARE(printer.received(), job);
    printer.save(QStringLiteral("label-pesanan-58"));
    QCOMPARE(decodeEscPos(job).lines.count(), 5);

    const QImage first = LabelWidgetBuilder::buildTemplatePesanan(QStringLiteral("less ice"), QString(),
        lines[0][QStringLiteral("nama_produk")].toString(), QStringLiteral("INV/0007"), 1, 4,
        QStringLiteral("15-12-2026 14:30"));
    const QImage fourth = LabelWidgetBuilder::buildTemplatePesanan(QString(), QStringLiteral("Meja 3"),
        QStringLiteral("Matcha Latte"), QStringLiteral("INV/0007"), 4, 4, QStringLiteral("-"));
    saveShot(first, QStringLiteral("label-cup-1"));
    saveShot(fourth, QStringLiteral("label-cup-4"));
    QVERIFY(first != fourth);

    feedback.toasts.clear();
    // A sale with nothing to label is no error: the toast reports 0 and only the five set-up bytes
    // go out. received() holds both jobs one after the other, so the new part starts at
    // job.size().
    CetakLabelHelper::cetakLabelPesanan({ lines[2] }, QString(), QStringLiteral("INV/0008"), QStringLiteral("-"));
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("✅ Berhasil mencetak 0 label pesanan") });
    QVERIFY(printer.waitFor(job.size() + 5));
    QCOMPARE(printer.received().mid(job.size()), QByteArray::fromHex("1b401b7410"));
}

// The label job goes to the label role even with a receipt printer set up,
// and the label width is its own setting: the receipt width never changes it.
void TstLabels::labelsGoToTheLabelPrinterOnly()
{
    LoopbackPrinter receipt;
    LoopbackPrinter labels;
    saveTcpPrinter(PrinterRole::Cashier, receipt.port());
    saveTcpPrinter(PrinterRole::Label, labels.port());
    setPref(QStringLiteral("printer_paper_size"), QStringLiteral("80"));
    // With the cashier connection already open, a label job sent to the wrong role would find a
    // working printer and show up in receipt.
    QVERIFY(PrinterHelper::connectToSavedPrinter(PrinterRole::Cashier));

    CetakLabelHelper::cetakLabelProduk(QStringLiteral("ABC-123"), QStringLiteral("Sabun"), 2, 4500);
    QCOMPARE(feedback.busy, QStringList { QStringLiteral("Mencetak Label...") });
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("Berhasil mengirim perintah cetak") });
    const auto settings = CetakLabelHelper::readSettings();
    QCOMPARE(settings.paper, Paper::Mm58);
    const QByteArray expected = CetakLabelHelper::buildProdukJob(
        CetakLabelHelper::renderProduk(QStringLiteral("ABC-123"), QStringLiteral("Sabun"), 4500, settings), 2,
        settings);
    QVERIFY(labels.waitFor(expected.size()));
    QCOMPARE(labels.received(), expected);
    labels.save(QStringLiteral("label-58"));
    // The queue has to be empty before the next check means anything, as a job still waiting could
    // reach the receipt printer later.
    QTRY_COMPARE(PrinterConnectionManager::instance().pendingJobs(), 0);
    QVERIFY(receipt.received().isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("printer_paper_size")).toString(), QStringLiteral("80"));
}

// The text in "what" steers the test body: an ending of "none" leaves the label printer unset, a
// start of "cups" takes the order path, and "nan" passes a price that is not a number.
void TstLabels::labelFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no label printer") << "none"
                                      << "❌ Printer Label belum disetting atau tidak terhubung!";
    // The quantity is bad in this row too, yet the toast names the printer: a missing printer has
    // to be reported ahead of a bad quantity.
    QTest::newRow("cups without a label printer") << "cups-none"
                                                  << "❌ Printer Label belum disetting atau tidak terhubung!";
    QTest::newRow("price that is not a number") << "nan"
                                                << "Gagal mencetak: nilai 'harga' bukan angka";
    QTest::newRow("cup quantity that is not a number") << "cups-bad"
                                                       << "❌ Error cetak pesanan: nilai 'jumlah' bukan angka";
}

void TstLabels::labelFailures()
{
    QFETCH(QString, what);
    QFETCH(QString, toast);
    LoopbackPrinter printer;
    if (!what.endsWith(QLatin1String("none")))
        saveTcpPrinter(PrinterRole::Label, printer.port());
    if (what.startsWith(QLatin1String("cups"))) {
        CetakLabelHelper::cetakLabelPesanan({ { { QStringLiteral("nama_produk"), QStringLiteral("Teh") },
                                                { QStringLiteral("jumlah"), QStringLiteral("dua") } } },
            QString(), QStringLiteral("X"), QStringLiteral("-"));
    } else {
        CetakLabelHelper::cetakLabelProduk(QStringLiteral("1"), QStringLiteral("Teh"), 1,
            what == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN() : 1000);
    }
    QCOMPARE(feedback.toasts, QStringList { toast });
    QCOMPARE(feedback.depth, 0);
    // That nothing was sent can only be checked after a pause in which a stray job would have time
    // to arrive.
    QTest::qWait(50);
    QVERIFY(printer.received().isEmpty());
}

void TstLabels::designs_data()
{
    QTest::addColumn<QString>("design");
    QTest::newRow("barcode") << "template1";
    QTest::newRow("qr") << "template2";
}

// A code is drawn only for a real barcode text; "-" and empty leave its place
// blank, and a text Code 128 cannot hold prints "Invalid Barcode".
void TstLabels::designs()
{
    QFETCH(QString, design);
    CetakLabelHelper::Settings s;
    s.templateLabel = design;
    s.namaToko = QStringLiteral("Toko Sinar");
    const QImage withCode
        = CetakLabelHelper::renderProduk(QStringLiteral("8991234567890"), QStringLiteral("Minyak Goreng 2L"), 38500, s);
    const QImage dash
        = CetakLabelHelper::renderProduk(QStringLiteral("-"), QStringLiteral("Minyak Goreng 2L"), 38500, s);
    const QImage empty = CetakLabelHelper::renderProduk(QString(), QStringLiteral("Minyak Goreng 2L"), 38500, s);
    saveShot(withCode, QStringLiteral("label-") + design);
    QCOMPARE(dash, empty);
    QVERIFY(blackDots(withCode) > blackDots(empty) + 1500);
    // Only the barcode design is bound by Code 128, which has no cup character. The notice takes
    // less ink than the bars, so the invalid label must come out lighter than the valid one.
    if (design == QLatin1String("template1")) {
        const QImage invalid = CetakLabelHelper::renderProduk(QStringLiteral("Kopi☕"), QStringLiteral("Kopi"), 1, s);
        const QImage valid = CetakLabelHelper::renderProduk(QStringLiteral("Kopi"), QStringLiteral("Kopi"), 1, s);
        saveShot(invalid, QStringLiteral("label-invalid-barcode"));
        QVERIFY(blackDots(invalid) < blackDots(valid));
    }
}

// The rows sit on both sides of each limit: up to 25 characters get 20 pixels, 26 to 40 get 17,
// and 41 gets 14.
void TstLabels::titleSizeFollowsLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    QTest::newRow("25") << 25 << 20;
    QTest::newRow("26") << 26 << 17;
    QTest::newRow("40") << 40 << 17;
    QTest::newRow("41") << 41 << 14;
}

void TstLabels::titleSizeFollowsLength()
{
    QFETCH(int, length);
    QFETCH(int, size);
    QCOMPARE(LabelWidgetBuilder::titlePixelSize(QString(length, u'x')), size);
    // The separator goes with the shop name: without a shop the title is the product alone, with
    // no leading dash.
    QCOMPARE(LabelWidgetBuilder::title(QStringLiteral("Toko"), QStringLiteral("Teh")), QStringLiteral("Toko - Teh"));
    QCOMPARE(LabelWidgetBuilder::title(QString(), QStringLiteral("Teh")), QStringLiteral("Teh"));
}

ZORVO_TEST(TstLabels)
#include "tst_labels.moc"
