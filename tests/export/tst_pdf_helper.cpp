/*
 * Renders reports and receipts through PDFHelper and checks what a reader would get. Reports are
 * real PDFs, piped into poppler's pdftotext and pdfinfo, and the checks run on the text, word
 * boxes and page counts that come back; the receipt tests register tiny designs that return plain
 * bytes instead. Input also travels through QSettings (shop profile, chosen receipt design) and
 * the ReceiptPdfDesigns registry, so a test writes its settings or registers its designs before it
 * calls PDFHelper. Slots ending in _data supply the rows for the slot of the same name.
 */
#include "export/export_error.h"
#include "export/pdf_helper.h"
#include "export_fakes.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace zt_export;

namespace {

// The first dash makes pdftotext read the PDF from standard input, the second makes it print to
// standard output. Each page ends in a form feed, which tablesSplitAndHeadersRepeat uses to cut
// the text into pages.
QString pdfText(const QByteArray &pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), { QStringLiteral("-"), QStringLiteral("-") }, pdf));
}

// Counts from 1, so the number in a name is the row's place in the report: row 3 is Baris3 with Rp
// 3000. A count of 0 gives no rows.
QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringList { QStringLiteral("Baris%1").arg(i), QStringLiteral("Rp %1").arg(i * 1000) };
    return rows;
}

// A word pdftotext finds and its box on the page, in points.
struct Word {
    QString text;
    // Measured from the page's top left corner, so y grows downwards. The page is not recorded, so
    // boxes can be compared only between words of one page.
    QRectF box;
};

QList<Word> pdfWords(const QByteArray &pdf)
{
    const QString html = QString::fromUtf8(runTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), QStringLiteral("-"), QStringLiteral("-") }, pdf));
    // The four numbers are left, top, right and bottom. The pattern has no minus sign, so a word
    // reaching past the left or top edge of the page would be skipped.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        out << Word { m.captured(5), QRectF(topLeft, bottomRight) };
    }
    return out;
}

// With ZORVO_SCREENSHOT_DIR set, the document is kept there to be looked at.
void keepForViewing(const QByteArray &pdf, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
}

} // namespace

class TstPdfHelper : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and, in data-driven ones, before each row. A skip here
    // passes over the receipt tests too, though they do not call pdftotext.
    void init()
    {
        zt::TestCase::init();
        // The registry is reached through static calls and outlives a single test. Left filled by
        // receiptDesignByPreference, it would give receiptWithoutAnyDesignFails a design to
        // render, and no exception would come.
        ReceiptPdfDesigns::clear();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void tokoInfoFallbacks()
    {
        QVariantMap toko = PDFHelper::getTokoInfo();
        QCOMPARE(toko.value(QStringLiteral("nama")).toString(), QStringLiteral("Nama Toko"));
        QCOMPARE(toko.value(QStringLiteral("alamat")).toString(), QStringLiteral("Alamat Toko"));
        QCOMPARE(toko.value(QStringLiteral("hp")).toString(), QStringLiteral("No HP"));
        QSettings s;
        s.setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Makmur"));
        s.setValue(QStringLiteral("toko_alamat"), QString());
        toko = PDFHelper::getTokoInfo();
        QCOMPARE(toko.value(QStringLiteral("nama")).toString(), QStringLiteral("Toko Makmur"));
        // Present but empty stays empty.
        QCOMPARE(toko.value(QStringLiteral("alamat")).toString(), QString());
    }

    void reportShowsHeaderBlockSummaryAndFooter()
    {
        QSettings s;
        s.setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Sumber Rejeki"));
        s.setValue(QStringLiteral("toko_alamat"), QStringLiteral("Jl. Merdeka 5, Bandung"));
        s.setValue(QStringLiteral("toko_hp"), QStringLiteral("0812345678"));
        const QByteArray pdf
            = PDFHelper::generatePDF(numberedRows(3), { QStringLiteral("Nama"), QStringLiteral("Jumlah") },
                QStringLiteral("LAPORAN BIAYA"), QStringLiteral("01/12/2026 s/d 15/12/2026"),
                QStringList { QStringLiteral("Total: Rp 6.000"), QStringLiteral("Transaksi: 3") });
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = pdfText(pdf);
        // The expected texts carry what the generator adds to its arguments: HP: before the phone,
        // Periode: before the period and a dash before each summary line.
        const QStringList ordered { QStringLiteral("Toko Sumber Rejeki"), QStringLiteral("Jl. Merdeka 5, Bandung"),
            QStringLiteral("HP: 0812345678"), QStringLiteral("LAPORAN BIAYA"),
            QStringLiteral("Periode: 01/12/2026 s/d 15/12/2026"), QStringLiteral("Ringkasan"),
            QStringLiteral("- Total: Rp 6.000"), QStringLiteral("- Transaksi: 3"), QStringLiteral("Nama"),
            QStringLiteral("Baris1"), QStringLiteral("Baris3"), QStringLiteral("Dicetak pada: ") };
        // Each search begins where the last match ended, so a text that stands only above its
        // predecessor counts as missing.
        qsizetype at = 0;
        for (const QString &part : ordered) {
            const qsizetype found = text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + QStringLiteral(" missing or out of order in:\n") + text));
            at = found + part.size();
        }
        // Written as every slip writes a time, no raw time stamp.
        static const QRegularExpression stamp(
            QStringLiteral("Dicetak pada: \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(?![:\\d])"));
        // The lookahead at the end of the pattern refuses seconds: 15/12/2026 10:30 matches,
        // 15/12/2026 10:30:05 does not, because a colon follows the minutes.
        QVERIFY2(stamp.match(text).hasMatch(), qPrintable(text));
    }

    void summaryOnlyWhenGiven()
    {
        const QStringList headers { QStringLiteral("Kolom") };
        const QString without = pdfText(PDFHelper::generatePDF({}, headers, QStringLiteral("T"), QStringLiteral("P")));
        QVERIFY(!without.contains(QStringLiteral("Ringkasan")));
        // An empty list still counts as a given summary and prints the heading; leaving the
        // argument out is what drops the block.
        const QString empty
            = pdfText(PDFHelper::generatePDF({}, headers, QStringLiteral("T"), QStringLiteral("P"), QStringList {}));
        QVERIFY(empty.contains(QStringLiteral("Ringkasan")));
        // With no profile saved the header takes its fallbacks.
        QVERIFY(without.contains(QStringLiteral("Nama Toko")));
        QVERIFY(without.contains(QStringLiteral("Alamat Toko")));
        QVERIFY(without.contains(QStringLiteral("HP: No HP")));
    }

    // Tables of at most 150 rows, each with its header; a table running onto
    // another page repeats its header there.
    void tablesSplitAndHeadersRepeat_data()
    {
        // The expected table count is the rows divided by 150, rounded up, but at least 1: 151
        // rows make two tables, 301 make three, and an empty report still has one table with its
        // header.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("tables");
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("150 rows") << 150 << 1;
        QTest::newRow("151 rows") << 151 << 2;
        QTest::newRow("301 rows") << 301 << 3;
    }
    void tablesSplitAndHeadersRepeat()
    {
        QFETCH(int, rows);
        QFETCH(int, tables);
        const QString header = QStringLiteral("KolomNama");
        const QByteArray pdf = PDFHelper::generatePDF(
            numberedRows(rows), { header, QStringLiteral("KolomHarga") }, QStringLiteral("JUDUL"), QStringLiteral("P"));
        // Kept before the checks, so a document that fails them can be looked at as well.
        keepForViewing(pdf, QStringLiteral("report_%1_rows.pdf").arg(rows));
        const QString text = pdfText(pdf);
        // The form feed after the last page would leave an empty piece at the end, which
        // SkipEmptyParts drops.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // One header at every table start and at the top of every further
        // page a table runs onto.
        const int headers = int(text.count(header));
        QVERIFY2(rows < 150 || pages.size() > 1, "150 rows should need more than one page");
        QVERIFY2(headers >= tables, qPrintable(text));
        // Starts at the second page, as the first opens with the shop's header block. A page
        // without any row is passed over.
        for (int i = 1; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            const qsizetype firstRow = page.indexOf(QStringLiteral("Baris"));
            if (firstRow >= 0)
                QVERIFY2(page.indexOf(header) >= 0 && page.indexOf(header) < firstRow,
                    qPrintable(QStringLiteral("page %1 starts without its header").arg(i + 1)));
        }
        // Every table after the first opens with a header right before its
        // first row.
        for (int k = 1; k < tables; ++k) {
            // The line break after the number makes the whole cell match, so that Baris15 would
            // not be found inside Baris150. With 301 rows the pairs are 150/151 and 300/301.
            const QString lastOfPrevious = QStringLiteral("Baris%1\n").arg(150 * k);
            const QString firstOfNext = QStringLiteral("Baris%1\n").arg(150 * k + 1);
            const qsizetype a = text.indexOf(lastOfPrevious);
            const qsizetype b = text.indexOf(firstOfNext);
            QVERIFY(a >= 0 && b > a);
            QVERIFY2(text.mid(a, b - a).contains(header), qPrintable(text.mid(a, b - a)));
        }
        // Shows that the last row was not lost. With no rows there is no Baris0 to look for.
        QVERIFY(text.contains(QStringLiteral("Baris%1\n").arg(rows)) || rows == 0);
    }

    // The estimate that decides whether a long document is confirmed first
    // is the page count of the document itself when its rows are one line
    // each (tables of 150 rows, a header on every page), with or without a
    // summary.
    void pageEstimateIsTheDocumentsPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("summary");
        // The counts sit on either side of the 150-row limit and then run to 6 and 20 full tables,
        // where a small error per table would add up to a wrong page count.
        for (int n : { 0, 1, 30, 149, 150, 151, 900, 3000 })
            QTest::addRow("%d rows", n) << n << 0;
        QTest::newRow("900 rows and a summary") << 900 << 3;
    }
    void pageEstimateIsTheDocumentsPages()
    {
        QFETCH(int, rows);
        QFETCH(int, summary);
        QList<QStringList> lines;
        // The cells are short so that no row wraps. A wrapped row is taller, and the estimate,
        // which is given only counts, cannot know of it.
        for (int i = 0; i < rows; ++i)
            lines << QStringList { QString::number(i + 1), QStringLiteral("Produk ") + QString::number(i),
                QStringLiteral("Rp 15.000") };
        QStringList ringkasan;
        for (int i = 0; i < summary; ++i)
            ringkasan << QStringLiteral("Total %1: Rp 1.000").arg(i);
        // No summary is passed as nullopt, since an empty list would still print the heading and
        // take up room on the first page.
        const QByteArray pdf = PDFHelper::generatePDF(lines,
            { QStringLiteral("No"), QStringLiteral("Nama"), QStringLiteral("Harga") }, QStringLiteral("T"),
            QStringLiteral("P"), summary > 0 ? std::optional<QStringList>(ringkasan) : std::nullopt);
        const QString info
            = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdfinfo"), { QStringLiteral("-") }, pdf));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QCOMPARE(PDFHelper::estimatedPages(rows, summary), m.captured(1).toLongLong());
    }

    // In a row made taller by a wrapped cell, a cell of one line sits where
    // it sits in a row of one line: at the same place across its column
    // (aligned left or right, a space at either end keeping its width), and
    // centred on the row like the wrapped name beside it.
    void oneLineCellsInATallRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("word"); // a word of `cell`, found in both rows
        QTest::newRow("left, plain") << 1 << QStringLiteral("Makanan") << QStringLiteral("Makanan");
        QTest::newRow("left, space at the start") << 1 << QStringLiteral(" Makanan") << QStringLiteral("Makanan");
        QTest::newRow("left, space at the end") << 1 << QStringLiteral("Makanan ") << QStringLiteral("Makanan");
        QTest::newRow("right, plain") << 3 << QStringLiteral("Rp 7.000") << QStringLiteral("7.000");
        QTest::newRow("right, space at the end") << 3 << QStringLiteral("Rp 7.000 ") << QStringLiteral("7.000");
        QTest::newRow("right, space at the start") << 3 << QStringLiteral(" Rp 7.000") << QStringLiteral("7.000");
        QTest::newRow("right, quantity") << 2 << QStringLiteral("7") << QStringLiteral("7");
    }
    void oneLineCellsInATallRow()
    {
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(QString, word);
        // Row 1's name wraps; row 2 is one line.
        QStringList tall { QStringLiteral("Awal ") + QStringLiteral("kata ").repeated(30) + QStringLiteral("Akhir"),
            QStringLiteral("Minuman"), QStringLiteral("11"), QStringLiteral("Rp 1.000") };
        QStringList low { QStringLiteral("Pendek"), QStringLiteral("Minuman"), QStringLiteral("22"),
            QStringLiteral("Rp 2.000") };
        // The same cell goes into both rows, so the search below finds its word once in each; the
        // low row's copy is the yardstick.
        tall[column] = cell;
        low[column] = cell;
        const QList<Word> words
            = pdfWords(PDFHelper::generateLaporanProdukTerlaris({ tall, low }, QStringLiteral("P")));
        const auto find = [&words](const QString &text) {
            QList<QRectF> boxes;
            for (const Word &w : words) {
                if (w.text == text)
                    boxes << w.box;
            }
            return boxes;
        };
        // Awal opens the long name and Akhir closes it, so their boxes mark the top and bottom of
        // the wrapped text.
        const QList<QRectF> first = find(QStringLiteral("Awal"));
        const QList<QRectF> last = find(QStringLiteral("Akhir"));
        QVERIFY2(first.size() == 1 && last.size() == 1, "the name is missing");
        QVERIFY2(last.at(0).top() > first.at(0).bottom(), "the name should wrap");
        const QList<QRectF> at = find(word);
        // Exactly two hits, the tall row's first. The centre check below depends on that order.
        QCOMPARE(at.size(), 2);
        // A cell set off by the width of a space would move both edges by far more than 0.02 pt.
        const double left = at.at(0).left() - at.at(1).left();
        const double right = at.at(0).right() - at.at(1).right();
        QVERIFY2(qAbs(left) < 0.02 && qAbs(right) < 0.02,
            qPrintable(QStringLiteral("%1 pt off the place in a row of one line").arg(left)));
        // The middle between the top of the first line and the bottom of the last is the row's
        // centre: for a name from y 100 to y 148 the cell's word must be centred on 124.
        const double centre = at.at(0).center().y() - (first.at(0).top() + last.at(0).bottom()) / 2;
        QVERIFY2(qAbs(centre) < 0.02, qPrintable(QStringLiteral("off the row's centre by %1 pt").arg(centre)));
    }

    void receiptDesignByPreference_data()
    {
        QTest::addColumn<QVariant>("preference");
        QTest::addColumn<int>("design");
        // Designs 0 to 5 get registered, so 7 and -1 name none and fall back to design 0.
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("5") << QVariant(5) << 5;
        QTest::newRow("7") << QVariant(7) << 0;
        QTest::newRow("-1") << QVariant(-1) << 0;
    }
    void receiptDesignByPreference()
    {
        QFETCH(QVariant, preference);
        QFETCH(int, design);
        for (int n = 0; n <= 5; ++n) {
            // Each design returns its own number and the receipt number, so the bytes tell which
            // one ran and that the data reached it, as in design3:INV-1. The lambda copies n,
            // because it runs after the loop variable is gone.
            ReceiptPdfDesigns::registerDesign(n, [n](const QVariantMap &data) -> QByteArray {
                return "design" + QByteArray::number(n) + ':' + data.value(QStringLiteral("noFaktur")).toByteArray();
            });
        }
        // An invalid QVariant stands for a key that was never written, which is another case than
        // a stored 0.
        if (preference.isValid())
            QSettings().setValue(QStringLiteral("receipt_template"), preference);
        StrukPdfRequest r;
        r.noFaktur = QStringLiteral("INV-1");
        const QByteArray expected = "design" + QByteArray::number(design) + ":INV-1";
        QCOMPARE(PDFHelper::generateStrukPDF(r), expected);
    }

    void receiptWithoutAnyDesignFails()
    {
        QSettings().setValue(QStringLiteral("receipt_template"), 2);
        QVERIFY_THROWS_EXCEPTION(ExportError, PDFHelper::generateStrukPDF({}));
        // Only the default exists: every number renders it.
        ReceiptPdfDesigns::registerDesign(0, [](const QVariantMap &) { return QByteArray("default"); });
        QCOMPARE(PDFHelper::generateStrukPDF({}), QByteArray("default"));
    }

    void receiptDataFallbacksAndDebt()
    {
        StrukPdfRequest r;
        r.isHutang = false;
        // A remaining debt is set while the flag is off, so the 0 expected below shows that
        // isHutang decides and not the amount.
        r.sisaHutang = 5000;
        r.grandTotal = 20000;
        QVariantMap d = PDFHelper::receiptData(r);
        QCOMPARE(d.value(QStringLiteral("sisaHutang")).toDouble(), 0.0);
        QCOMPARE(d.value(QStringLiteral("namaToko")).toString(), QStringLiteral("Nama Toko"));
        // The address and phone stay empty here, where getTokoInfo would give Alamat Toko and No
        // HP; the shop's name does take its fallback.
        QCOMPARE(d.value(QStringLiteral("alamatToko")).toString(), QString());
        QCOMPARE(d.value(QStringLiteral("hpToko")).toString(), QString());
        QVERIFY(d.value(QStringLiteral("logoToko")).isNull());
        r.isHutang = true;
        d = PDFHelper::receiptData(r);
        QCOMPARE(d.value(QStringLiteral("sisaHutang")).toDouble(), 5000.0);
        QCOMPARE(d.value(QStringLiteral("total")).toDouble(), 20000.0);
    }
};

ZORVO_TEST(TstPdfHelper)
#include "tst_pdf_helper.moc"
