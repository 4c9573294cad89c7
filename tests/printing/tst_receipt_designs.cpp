/*
 * Checks the receipt texts, the design choice and the images and PDFs of the six receipt designs.
 * Most cases start from fixtureSale(), change a few fields and render the sale with
 * ReceiptTemplate. PDFs pass through readPdf(), which writes the bytes to a file and has pdfinfo
 * and pdftotext report the page count, paper size and text; images are judged by size and by where
 * their ink ends. The output tests point TMPDIR at their own directory, so generated image files
 * can be counted and aged there. When ZORVO_SCREENSHOT_DIR is set, the six design renderings are
 * also saved as pictures.
 */
#include "print_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "export/pdf_helper.h"
#include "print/receipt_designs.h"
#include "print/receipt_image_helper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using zt_print::compareGolden;
using zt_print::setPref;

namespace {

// Builds one sale line in the map form the receipts read, with the subtotal worked out from price
// and quantity: 1.5 at 16000 gives 24000.
QVariantMap line(const QString &name, const QVariant &qty, double price, const QVariantMap &extra = {})
{
    QVariantMap m { { QStringLiteral("nama_produk"), name }, { QStringLiteral("jumlah"), qty },
        { QStringLiteral("harga"), price }, { QStringLiteral("subtotal"), price * qty.toDouble() } };
    // The extra entries go in last and insert() replaces an existing key, so a caller can override
    // the name, quantity, price or subtotal too.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// One sale with every optional part set.
ReceiptData fixtureSale()
{
    ReceiptData d;
    d.noFaktur = QStringLiteral("TR-20261215-007");
    d.tanggal = QStringLiteral("15-12-2026 14:30");
    d.namaPelanggan = QStringLiteral("Bu Sari");
    d.noHpPelanggan = QStringLiteral("081234567890");
    d.catatanNota = QStringLiteral("Antar sore");
    // The lines come to 30000 + 24000 + 12000 = 66000. Between them they cover a worker, a note
    // with blanks around it, a fractional quantity, and a line with neither unit nor note.
    d.items = { line(QStringLiteral("Kopi Susu"), 2, 15000,
                    { { QStringLiteral("satuan"), QStringLiteral("GELAS") },
                        { QStringLiteral("nama_pekerja"), QStringLiteral("Andi") } }),
        line(QStringLiteral("Gula Pasir"), 1.5, 16000,
            { { QStringLiteral("satuan"), QStringLiteral("KG") },
                { QStringLiteral("catatan"), QStringLiteral(" curah ") } }),
        line(QStringLiteral("Roti Bakar"), 1, 12000) };
    // The total is 66000 - 5000 discount + 2000 service charge = 63000, and 70000 paid leaves 7000
    // change. Keep these in step with the lines, since other tests calculate from them.
    d.total = 63000;
    d.diskon = 5000;
    d.biayaLayanan = 2000;
    d.bayar = 70000;
    d.kembalian = 7000;
    d.namaSalesman = QStringLiteral("Budi");
    d.jenisKas = QStringLiteral("Tunai");
    d.namaToko = QStringLiteral("Toko Sinar Jaya");
    d.alamatToko = QStringLiteral("Jl. Merdeka No. 5, Bandung");
    d.hpToko = QStringLiteral("022-123456");
    d.footerToko = QStringLiteral("Barang yang sudah dibeli tidak dapat ditukar");
    return d;
}

// Returns what the program wrote to standard output, or an empty string if it did not start or
// took over 30 seconds. In readPdf() an empty pdfinfo result shows up as 0 pages.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the tests need to know about a rendered PDF. The defaults describe a file about which
// nothing could be read.
struct PdfFacts {
    int pages = 0;
    bool a4 = false;
    QString text;
};

// Set layout to keep the columns side by side as on the page. Without it pdftotext gives the text
// in reading order, which suits searches for single phrases.
PdfFacts readPdf(const QByteArray &bytes, bool layout = false)
{
    // The directory and counter are shared by all calls, so each PDF gets its own name (r1.pdf,
    // r2.pdf) and the files stay until the program ends.
    static QTemporaryDir dir;
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("r%1.pdf").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the bytes to disk before the outside programs open the file by its path.
    f.close();
    PdfFacts facts;
    const QString info = run(QStringLiteral("pdfinfo"), { path });
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    facts.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    // pdfinfo adds the paper name in brackets after the page size when it recognises the format.
    facts.a4 = info.contains(QStringLiteral("(A4)"));
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The dash as output name makes pdftotext write to standard output, where run() picks the text
    // up.
    args << path << QStringLiteral("-");
    facts.text = run(QStringLiteral("pdftotext"), args);
    return facts;
}

void saveShotReceiptDesigns(const QImage &image, const QString &name)
{
    // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

void savePdfShot(const QByteArray &pdf, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // The directory is removed when the function returns. That is late enough, because run() waits
    // for pdftoppm to end.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("x.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    // With -singlefile only the first page is drawn and no page number is added. pdftoppm appends
    // .png itself, so the name is passed without an extension. At 60 dpi an A4 page becomes about
    // 496 x 702 pixels.
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), path,
            QDir(dir).filePath(name) });
}

// Rows of the image whose pixels are not all white, counted from the bottom.
int lastInkRow(const QImage &image)
{
    // One known format makes the pixel comparison reliable: an RGB32 pixel reads as fully opaque,
    // just like the value from qRgb().
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The scan starts at the bottom, but the result is a row number from the top. In an image 900
    // rows high whose last 20 rows are white it is 879.
    for (int y = img.height() - 1; y >= 0; --y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    // An image that is white throughout gives -1, which fails a check against a position near the
    // bottom.
    return -1;
}

} // namespace

// Covers the formatting and selection rules that need no rendering. Most are tables, with one row
// for each kind of input.
class TstReceiptData : public zt::TestCase {
    Q_OBJECT

private slots:
    void formatRp_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << QVariant() << u"Rp 0"_s;
        // A string is not read as an amount, although QVariant could convert this one to 15000.
        QTest::newRow("text") << QVariant(QStringLiteral("15000")) << u"Rp 0"_s;
        QTest::newRow("zero") << QVariant(0) << u"Rp 0"_s;
        QTest::newRow("thousands") << QVariant(1234) << u"Rp 1.234"_s;
        QTest::newRow("millions") << QVariant(1500000.0) << u"Rp 1.500.000"_s;
        // 2500.5 must become 2501. Rounding a half to the nearest even number would give 2500
        // instead.
        QTest::newRow("half rounds away") << QVariant(2500.5) << u"Rp 2.501"_s;
    }
    void formatRp()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(ReceiptText::formatRp(value), text);
    }

    void lineTexts_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QString>("jumlah");
        QTest::addColumn<QString>("satuan");
        QTest::addColumn<QString>("catatan");
        QTest::addColumn<QString>("pekerja");
        QTest::newRow("integer, no unit") << QVariantMap { { u"jumlah"_s, 2 } } << u"2"_s << u"PCS"_s << u""_s << u""_s;
        // The quantity may arrive as an integer or a real. A whole value prints without decimals
        // either way.
        QTest::newRow("two as a real") << QVariantMap { { u"jumlah"_s, 2.0 } } << u"2"_s << u"PCS"_s << u""_s << u""_s;
        // The fraction is written with a decimal comma, and a unit given on the line replaces the
        // default PCS.
        QTest::newRow("fraction") << QVariantMap { { u"jumlah"_s, 1.5 }, { u"satuan"_s, u"KG"_s } } << u"1,5"_s
                                  << u"KG"_s << u""_s << u""_s;
        // A note that is blank after trimming and a worker stored as an empty string both count as
        // absent, the same result as when the keys are missing.
        QTest::newRow("note of spaces, empty worker")
            << QVariantMap { { u"jumlah"_s, 1 }, { u"catatan"_s, u"   "_s }, { u"nama_pekerja"_s, u""_s } } << u"1"_s
            << u"PCS"_s << u""_s << u""_s;
        QTest::newRow("note trimmed") << QVariantMap { { u"jumlah"_s, 1 }, { u"catatan"_s, u" pedas "_s },
            { u"nama_pekerja"_s, u"Andi"_s } }
                                      << u"1"_s << u"PCS"_s << u"pedas"_s << u"Andi"_s;
    }
    void lineTexts()
    {
        QFETCH(QVariantMap, item);
        QFETCH(QString, jumlah);
        QFETCH(QString, satuan);
        QFETCH(QString, catatan);
        QFETCH(QString, pekerja);
        QCOMPARE(ReceiptText::jumlah(item.value(u"jumlah"_s)), jumlah);
        QCOMPARE(ReceiptText::satuan(item), satuan);
        QCOMPARE(ReceiptText::catatan(item), catatan);
        QCOMPARE(ReceiptText::pekerja(item), pekerja);
    }

    void tanggal_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // Seconds and fractions are cut off, not rounded: 14:07:09.123 shows as 14:07.
        QTest::newRow("date-time with fraction") << u"2024-03-05T14:07:09.123"_s << u"05-03-2024 14:07"_s;
        QTest::newRow("date only") << u"2024-03-05"_s << u"05-03-2024 00:00"_s;
        QTest::newRow("space, no seconds") << u"2024-03-05 09:15"_s << u"05-03-2024 09:15"_s;
        QTest::newRow("utc marker") << u"2024-03-05T14:07:00Z"_s << u"05-03-2024 14:07"_s;
        // A time with an offset is converted to UTC, so 14:07 at +07:00 becomes 07:07. Times with
        // a Z or with no zone keep their clock time.
        QTest::newRow("offset shown in utc") << u"2024-03-05T14:07:00+07:00"_s << u"05-03-2024 07:07"_s;
        // Text that does not parse as an ISO date is handed back unchanged instead of being
        // dropped.
        QTest::newRow("not iso") << u"05/03/2024"_s << u"05/03/2024"_s;
    }
    void tanggal()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(ReceiptText::tanggal(input), shown);
    }

    void designChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("design");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        // Valid designs run from 0 to 5. The values just outside both ends, like text that is no
        // number, fall back to design 0.
        QTest::newRow("-1") << QVariant(-1) << 0;
        QTest::newRow("6") << QVariant(6) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("tiga")) << 0;
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("%d", n) << QVariant(n) << n;
    }
    void designChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, design);
        // The absent row carries an invalid variant and must not write the key at all.
        if (stored.isValid())
            setPref(ReceiptTemplate::kPreference, stored);
        QCOMPARE(ReceiptTemplate::storedDesign(), design);
    }

    // The store profile fills the header; only an absent key takes its default.
    void storeProfileDefaults()
    {
        ReceiptImageRequest r;
        r.diskon = 5000;
        r.biayaLayanan = 1000;
        ReceiptData d = ReceiptImageHelper::receiptData(r);
        // These defaults appear only while the store keys are absent, so the settings must hold no
        // store profile at this point.
        QCOMPARE(d.namaToko, QStringLiteral("Nama Toko"));
        QCOMPARE(d.alamatToko, QString());
        QVERIFY(!d.logoToko.has_value());
        QCOMPARE(d.diskon, 5000.0);
        QCOMPARE(d.biayaLayanan, 1000.0);
        // The key now exists with an empty value. The name must stay empty and not turn back into
        // the default.
        setPref(QStringLiteral("toko_nama"), QString());
        // The path comes through as stored even though no such file exists; whether there is a
        // picture to draw matters only at rendering.
        setPref(QStringLiteral("toko_logo"), QStringLiteral("/nowhere/logo.png"));
        d = ReceiptImageHelper::receiptData(r);
        QCOMPARE(d.namaToko, QString());
        QCOMPARE(d.logoToko.value_or(QString()), QStringLiteral("/nowhere/logo.png"));
    }
};

class TstReceiptOutputs : public zt::TestCase {
    Q_OBJECT

private slots:
    // Replaces the base class's init(), so it has to call it. TMPDIR then leads to m_tmp, where
    // imageFiles() expects the generated images.
    void init()
    {
        zt::TestCase::init();
        QVERIFY(m_tmp.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    }
    void cleanup()
    {
        // Undoes init() in reverse order: the old TMPDIR value comes back before the base class
        // cleans up.
        qputenv("TMPDIR", m_oldTmp);
        zt::TestCase::cleanup();
    }

    // Six images 600 px wide and six A4 PDFs of one sale, compared with their golden texts.
    void sixDesigns_data()
    {
        QTest::addColumn<int>("design");
        for (int n = 0; n < ReceiptTemplate::designCount; ++n)
            QTest::addRow("%d", n) << n;
    }
    void sixDesigns()
    {
        QFETCH(int, design);
        const ReceiptTemplate t(design, fixtureSale());
        // At scale 1 the full width is 600 pixels; the other renderings below are measured against
        // this image.
        const QImage image = t.buildImage(1);
        QCOMPARE(image.width(), 600);
        QVERIFY(image.height() > 300);
        saveShotReceiptDesigns(image, QStringLiteral("receipt_png_%1").arg(design));
        const QImage hi = t.buildImage(2);
        // Scale 2 must double the layout, not lay it out afresh for a wider page. The height may
        // differ by 2 pixels for rounding.
        QCOMPARE(hi.width(), 1200);
        QVERIFY(qAbs(hi.height() - 2 * image.height()) <= 2);
        // A narrower window gives a narrower image that wraps to a taller one.
        const QImage narrow = t.buildImage(1, 360);
        QCOMPARE(narrow.width(), 360);
        QVERIFY(narrow.height() >= image.height());
        // The second argument can only narrow the image: a window 900 wide still gives 600.
        QCOMPARE(t.buildImage(1, 900).width(), 600);

        const QByteArray pdf = t.buildPdf();
        savePdfShot(pdf, QStringLiteral("receipt_pdf_%1").arg(design));
        // The golden text is taken with the page layout kept, so a column that moves shows up as a
        // difference too.
        const PdfFacts facts = readPdf(pdf, true);
        QCOMPARE(facts.pages, 1);
        QVERIFY(facts.a4);
        compareGolden(QStringLiteral("receipt_pdf_%1").arg(design), facts.text);
    }

    // A café's receipt with its discount, service charge and tax: every design
    // shows what the lines came to, the discount taken off, the charge and the
    // tax, so the rows above the total add up to it.
    void rowsAddUpToTheTotal_data()
    {
        QTest::addColumn<int>("design");
        for (int n = 0; n < ReceiptTemplate::designCount; ++n)
            QTest::addRow("%d", n) << n;
    }
    void rowsAddUpToTheTotal()
    {
        QFETCH(int, design);
        ReceiptData d = fixtureSale();
        d.pajak = 6930; // 11 % of 63.000
        // 66000 - 5000 + 2000 + 6930 = 69930, so 70000 paid leaves the 70 change set below.
        d.total = 66000 - 5000 + 2000 + 6930;
        d.bayar = 70000;
        d.kembalian = 70;
        const QString text = readPdf(ReceiptTemplate(design, d).buildPdf(), true).text;
        // Line breaks become spaces, so an amount is still found when the extracted text breaks
        // between Rp and the number.
        const QString flat = QString(text).replace(u'\n', u' ');
        QVERIFY2(flat.contains(u"Rp 66.000"_s), qPrintable(text));
        // The minus sign stands before the currency, which sets the deducted discount apart from a
        // plain amount.
        QVERIFY2(flat.contains(u"-Rp 5.000"_s), qPrintable(text));
        QVERIFY2(flat.contains(u"Rp 2.000"_s), qPrintable(text));
        QVERIFY2(flat.contains(u"Rp 6.930"_s), qPrintable(text));
        QVERIFY2(flat.contains(u"Rp 69.930"_s), qPrintable(text));
        QVERIFY2(flat.contains(u"Pajak"_s, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(flat.contains(u"Subtotal"_s, Qt::CaseInsensitive), qPrintable(text));
        // The parts stand above the total they make.
        QVERIFY2(flat.indexOf(u"Rp 6.930"_s) < flat.indexOf(u"Rp 69.930"_s), qPrintable(text));
    }

    // What a design prints under each condition of the sale.
    void pdfConditions_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList all { u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s };
        // Five conditions for each of six designs give 30 rows; the rows after the loop hold what
        // differs between designs. The change column names the edit that pdfConditions() makes to
        // the sale, and an empty string leaves the sale as it is.
        for (int n = 0; n < 6; ++n) {
            QTest::addRow("%d zero amounts", n) << n << u"zero"_s << QStringList { u"Bayar"_s }
                                                << QStringList { u"Diskon"_s, u"DISKON"_s, u"Layanan"_s, u"Hutang"_s };
            QTest::addRow("%d negative debt", n)
                << n << u"negative"_s << QStringList {} << QStringList { u"Hutang"_s, u"Diskon"_s, u"DISKON"_s };
            // Any debt above zero is shown, even 0.01, so the condition must not depend on the
            // rounded amount.
            QTest::addRow("%d a cent of debt", n) << n << u"cent"_s << QStringList { u"Hutang"_s } << QStringList {};
            QTest::addRow("%d no payment method", n)
                << n << u"nopayment"_s << QStringList {} << QStringList { u"Pembayaran:"_s };
            // Designs 2 and 5 print the store name in capitals, the other four as it was typed.
            QTest::addRow("%d lower-case store", n)
                << n << u"lower"_s << QStringList { n == 2 || n == 5 ? u"TOKO KECIL"_s : u"toko kecil"_s }
                << QStringList {};
        }
        QTest::newRow("0 empty footer") << 0 << u"nofooter"_s << QStringList { u"Terima kasih"_s } << QStringList {};
        QTest::newRow("1 empty footer") << 1 << u"nofooter"_s << QStringList { u"Terima kasih!"_s } << QStringList {};
        QTest::newRow("3 empty footer") << 3 << u"nofooter"_s
                                        << QStringList { u"Terima kasih atas kepercayaan Anda."_s } << QStringList {};
        QTest::newRow("4 empty footer") << 4 << u"nofooter"_s << QStringList { u"Terima kasih"_s } << QStringList {};
        QTest::newRow("1 footer replaces thanks")
            << 1 << u""_s << QStringList { u"ditukar"_s } << QStringList { u"Terima kasih!"_s };
        QTest::newRow("0 note of blanks") << 0 << u"blanknote"_s << QStringList {} << QStringList { u"Catatan"_s };
        QTest::newRow("0 phone and note")
            << 0 << u""_s << QStringList { u"081234567890"_s, u"Catatan: Antar sore"_s } << QStringList {};
        // The sale has a customer phone and a note, yet designs 1 to 5 print neither. Design 0
        // prints both, as the row above checks.
        for (int n = 1; n < 6; ++n)
            QTest::addRow("%d no customer phone or note", n)
                << n << u""_s << QStringList {} << QStringList { u"081234567890"_s, u"Antar sore"_s };
        // Design 4 leaves out the store phone although the sale has one.
        QTest::newRow("4 no store phone") << 4 << u""_s << QStringList { u"Sales: Budi"_s } << QStringList { u"HP:"_s };
        QTest::newRow("3 customer as Kepada")
            << 3 << u""_s << QStringList { u"Kepada: Bu Sari"_s, u"Pekerja: Andi"_s } << QStringList {};
        QTest::newRow("3 empty list keeps the header")
            << 3 << u"noitems"_s << QStringList { u"Nama Produk"_s, u"Subtotal"_s } << QStringList { u"Kopi"_s };
        QTest::newRow("0 empty list keeps the heading")
            << 0 << u"noitems"_s << QStringList { u"DAFTAR PRODUK"_s } << QStringList { u"Kopi"_s };
        // Design 2 keeps its HP: label even when the number is empty.
        QTest::newRow("2 empty phone prints HP") << 2 << u"nophone"_s << QStringList { u"HP:"_s } << QStringList {};
        // The third line of the sale has no unit and must print as PCS, while 1.5 prints with a
        // comma.
        QTest::newRow("1 quantities") << 1 << u""_s
                                      << QStringList { u"2 GELAS x Rp 15.000"_s, u"1,5 KG x Rp 16.000"_s,
                                             u"1 PCS x Rp 12.000"_s }
                                      << QStringList {};
    }
    void pdfConditions()
    {
        QFETCH(int, design);
        QFETCH(QString, change);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ReceiptData d = fixtureSale();
        if (change == u"zero"_s || change == u"negative"_s || change == u"cent"_s) {
            // For zero and negative, all three amounts take the same value, 0 or -500. For cent,
            // discount and service charge are 0 and the debt alone is 0.01.
            const double v = change == u"zero"_s ? 0 : change == u"negative"_s ? -500 : 0.01;
            d.diskon = change == u"cent"_s ? 0 : v;
            d.biayaLayanan = change == u"cent"_s ? 0 : v;
            d.sisaHutang = v;
        }
        if (change == u"nopayment"_s)
            d.jenisKas.reset();
        if (change == u"lower"_s)
            d.namaToko = QStringLiteral("toko kecil");
        if (change == u"nofooter"_s)
            d.footerToko.clear();
        if (change == u"blanknote"_s)
            d.catatanNota = QStringLiteral("   ");
        if (change == u"noitems"_s)
            d.items.clear();
        if (change == u"nophone"_s)
            d.hpToko.clear();
        const PdfFacts facts = readPdf(ReceiptTemplate(design, d).buildPdf());
        // None of these changes may push the receipt onto a second page. The check also stops the
        // test if the PDF could not be read, before an absent text could pass for the wrong
        // reason.
        QCOMPARE(facts.pages, 1);
        for (const QString &text : present)
            QVERIFY2(facts.text.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + facts.text));
        for (const QString &text : absent)
            QVERIFY2(!facts.text.contains(text), qPrintable(text + QStringLiteral(" shown in:\n") + facts.text));
    }

    // A long receipt keeps its totals: the image grows with the lines and the
    // PDF continues on further pages.
    void longReceiptKeepsItsEnd_data()
    {
        QTest::addColumn<int>("design");
        for (int n = 0; n < ReceiptTemplate::designCount; ++n)
            QTest::addRow("%d", n) << n;
    }
    void longReceiptKeepsItsEnd()
    {
        QFETCH(int, design);
        ReceiptData d = fixtureSale();
        // The height is measured before the 80 lines are added, as the base for the growth check.
        const int shortHeight = ReceiptTemplate(design, d).buildImage(1).height();
        for (int i = 0; i < 80; ++i)
            d.items << line(QStringLiteral("Barang ke-%1").arg(i + 1), 1, 1000);
        // A footer that occurs nowhere else marks the very end of the receipt.
        d.footerToko = QStringLiteral("AKHIR STRUK");
        const QImage image = ReceiptTemplate(design, d).buildImage(1);
        // Each added line must bring more than 15 pixels on average, so the image has to grow by
        // more than 1200.
        QVERIFY(image.height() > shortHeight + 80 * 15);
        // The bottom stays white margin only, below the closing lines.
        QVERIFY(lastInkRow(image) > image.height() - 40);

        const PdfFacts facts = readPdf(ReceiptTemplate(design, d).buildPdf());
        QVERIFY(facts.pages >= 2);
        QVERIFY(facts.text.contains(QStringLiteral("Barang ke-80")));
        QVERIFY(facts.text.contains(QStringLiteral("AKHIR STRUK")));
        // Kembali also matches Kembalian, so either wording of the change row will do.
        QVERIFY(facts.text.contains(QStringLiteral("Kembali")));
    }

    // A row that shows adds height: the sale's discount and service charge reach the image.
    void imageShowsStoredAmounts()
    {
        for (int n = 0; n < ReceiptTemplate::designCount; ++n) {
            ReceiptData d = fixtureSale();
            // The same sale is drawn with and without the two amounts. Amounts of 0 print no row,
            // so the difference is the height of the discount and service rows, more than 20
            // pixels together.
            const int with = ReceiptTemplate(n, d).buildImage(1).height();
            d.diskon = 0;
            d.biayaLayanan = 0;
            const int without = ReceiptTemplate(n, d).buildImage(1).height();
            QVERIFY2(with > without + 20, qPrintable(QString::number(n)));
        }
        // The second half checks the step before rendering: the request's amounts must arrive in
        // the receipt data.
        ReceiptImageRequest r;
        r.diskon = 2500;
        r.biayaLayanan = 1500;
        const ReceiptData d = ReceiptImageHelper::receiptData(r);
        QCOMPARE(d.diskon, 2500.0);
        QCOMPARE(d.biayaLayanan, 1500.0);
    }

    void emojiNameStillRenders()
    {
        ReceiptData d = fixtureSale();
        // The emoji lies outside the Basic Multilingual Plane and takes two UTF-16 units. Finding
        // Jumbo, which follows it, shows that the rest of the name survives; the emoji itself is
        // not compared.
        d.items.first()[QStringLiteral("nama_produk")] = QStringLiteral("Es Teh 🍹 Jumbo — dingin");
        for (int n = 0; n < ReceiptTemplate::designCount; ++n) {
            const ReceiptTemplate t(n, d);
            QCOMPARE(t.buildImage(1).width(), 600);
            const PdfFacts facts = readPdf(t.buildPdf());
            QCOMPARE(facts.pages, 1);
            QVERIFY(facts.text.contains(QStringLiteral("Jumbo")));
        }
    }

    void missingLogoLeavesNoGap()
    {
        ReceiptData d = fixtureSale();
        const int plain = ReceiptTemplate(0, d).buildImage(1).height();
        // The file does not exist yet, so the receipt must come out exactly as high as one with no
        // logo set.
        d.logoToko = m_tmp.filePath(QStringLiteral("deleted.png"));
        QCOMPARE(ReceiptTemplate(0, d).buildImage(1).height(), plain);
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::black);
        // The picture now appears at the path already set in the data, so the height changes
        // because of the file alone.
        QVERIFY(logo.save(*d.logoToko));
        QVERIFY(ReceiptTemplate(0, d).buildImage(1).height() > plain + 100);
    }

    // Images of one moment get their own files; stale ones are swept.
    void imageFiles()
    {
        setPref(ReceiptTemplate::kPreference, 2);
        ReceiptImageRequest r;
        r.noFaktur = QStringLiteral("TR-1");
        r.tanggal = QStringLiteral("2026-12-15T10:00:00");
        r.total = 10000;
        r.bayar = 10000;
        QStringList paths;
        // Five images are made in quick succession. A name taken from the clock alone could repeat
        // here, and one image would overwrite another.
        for (int i = 0; i < 5; ++i)
            paths << ReceiptImageHelper::generateReceiptImage(r, 1);
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 5);
        const QRegularExpression name(QStringLiteral("/struk_\\d+\\.png$"));
        for (const QString &p : paths) {
            QVERIFY2(name.match(p).hasMatch(), qPrintable(p));
            // The files land in m_tmp because init() set TMPDIR to it.
            QVERIFY(p.startsWith(m_tmp.path()));
            QImage img(p);
            QCOMPARE(img.width(), 600);
        }
        QFile old(paths.first());
        // setFileTime() works on an open file only, so it is opened first. ReadWrite keeps the
        // image data.
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        old.close();
        // This file is just as old and shares the prefix, but no digits follow it. It must be
        // spared for its name.
        QFile other(m_tmp.filePath(QStringLiteral("struk_notes.png")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(other.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        other.close();
        // Of the five images only the first was aged, so the sweep reports one removal and leaves
        // the others.
        QCOMPARE(ReceiptImageHelper::removeStaleImages(), 1);
        QVERIFY(!QFile::exists(paths.first()));
        QVERIFY(QFile::exists(paths.last()));
        QVERIFY(QFile::exists(other.fileName()));
    }

    // The report side's receipt PDF renders through the registered designs.
    void reportPdfUsesTheStoredDesign_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("marker");
        QTest::newRow("3") << QVariant(3) << u"INVOICE"_s;
        // A stored 9 is out of range and gives design 0, which is recognised by this heading.
        QTest::newRow("9 falls back") << QVariant(9) << u"STRUK PENJUALAN"_s;
    }
    void reportPdfUsesTheStoredDesign()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, marker);
        // The registration is global and has to come before the PDF is made. It is cleared at the
        // end so that later tests start without it.
        ReceiptTemplate::registerPdfDesigns();
        setPref(ReceiptTemplate::kPreference, stored);
        StrukPdfRequest r;
        r.noFaktur = QStringLiteral("TR-9");
        r.grandTotal = 25000;
        r.diskon = 3000;
        r.items = { line(QStringLiteral("Sabun"), 1, 25000) };
        const PdfFacts facts = readPdf(PDFHelper::generateStrukPDF(r));
        QVERIFY(facts.text.contains(marker));
        QVERIFY(facts.text.contains(QStringLiteral("Rp 3.000")));
        ReceiptPdfDesigns::clear();
    }

private:
    // One directory serves all tests of this class and is deleted together with the test object.
    QTemporaryDir m_tmp;
    // Holds the TMPDIR value from init() until cleanup() puts it back.
    QByteArray m_oldTmp;
};

ZORVO_TEST(TstReceiptData)
ZORVO_TEST(TstReceiptOutputs)

#include "tst_receipt_designs.moc"
