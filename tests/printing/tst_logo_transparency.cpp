#include "escpos_decoder.h"
#include "test_case.h"
#include "test_registry.h"

#include "print/escpos_builder.h"
#include "print/printer_helper.h"
#include "settings/store_profile.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(Paper)

// A shop logo with a transparent background goes through the import (to
// black and white) and the receipt header; the paper under the transparent
// parts must stay blank.
class TstLogoTransparency : public zt::TestCase {
    Q_OBJECT

private:
    // 400 x 200, transparent; `paint` draws on it.
    QString writePng(const QString &name, const std::function<void(QPainter &)> &paint)
    {
        QImage image(400, 200, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            paint(p);
        }
        const QString path = QDir(home().path()).filePath(name);
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    struct Printed {
        int width = 0;
        int height = 0; // the logo's own height, before the 24-dot stripes
        int dots = 0;
    };

    // Imports the file as the page does, then prints the receipt header.
    static Printed importAndPrint(const QString &png, Paper paper)
    {
        const QImage bw = StoreProfile::processLogo(QImage(png));
        const QString logo = StoreProfile::logoFilePath();
        if (!bw.save(logo))
            qFatal("cannot write the logo");
        EscPosBuilder b(paper);
        PrinterHelper::storeHeader(b, InfoToko { {}, {}, {}, {}, logo }, true, QString());
        const QStringList lines = decodeEscPos(b.bytes()).lines;
        const QRegularExpression image(QStringLiteral("~image (\\d+)x\\d+ dots=(\\d+)"));
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = image.match(line);
            if (m.hasMatch()) {
                const QSize size = PrinterHelper::loadLogo(logo, paper).size();
                return Printed { m.captured(1).toInt(), size.height(), m.captured(2).toInt() };
            }
        }
        return {};
    }

private slots:
    void transparentBackgroundPrintsAsPaper_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::newRow("58 mm") << Paper::Mm58;
        QTest::newRow("80 mm") << Paper::Mm80;
    }

    // Wholly transparent: nothing is printed black, and the imported logo is
    // white all over (kept whole, as an all-white image is).
    void transparentBackgroundPrintsAsPaper()
    {
        QFETCH(Paper, paper);
        const QString png = writePng(QStringLiteral("clear.png"), [](QPainter &) {});
        const QImage bw = StoreProfile::processLogo(QImage(png));
        QCOMPARE(bw.size(), QSize(192, 96));
        QCOMPARE(bw.pixel(0, 0), qRgb(255, 255, 255));
        const Printed printed = importAndPrint(png, paper);
        QCOMPARE(printed.width, Papers::logoWidth(paper));
        QCOMPARE(printed.dots, 0);
    }

    void halfTransparentInkFollowsItsCover_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::newRow("58 mm") << Paper::Mm58;
        QTest::newRow("80 mm") << Paper::Mm80;
    }

    // Upper left: black at half cover, which over white is dark enough to
    // print. Upper right: black at a quarter cover, too light to print. The
    // lower half is clear, so it is cut off as white rows.
    void halfTransparentInkFollowsItsCover()
    {
        QFETCH(Paper, paper);
        const QString png = writePng(QStringLiteral("half.png"), [](QPainter &p) {
            p.fillRect(QRect(0, 0, 200, 100), QColor(0, 0, 0, 128));
            p.fillRect(QRect(200, 0, 200, 100), QColor(0, 0, 0, 64));
        });
        const QImage bw = StoreProfile::processLogo(QImage(png));
        QCOMPARE(bw.size(), QSize(192, 48));
        QCOMPARE(bw.pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(bw.pixel(180, 10), qRgb(255, 255, 255));

        const Printed printed = importAndPrint(png, paper);
        QCOMPARE(printed.width, Papers::logoWidth(paper));
        // The left half prints, give or take the one blended column at the edge.
        const int half = printed.width / 2;
        QVERIFY2(printed.dots >= (half - 1) * printed.height && printed.dots <= (half + 1) * printed.height,
            qPrintable(QStringLiteral("%1 dots for %2 x %3").arg(printed.dots).arg(printed.width).arg(printed.height)));
    }
};

ZORVO_TEST(TstLogoTransparency)
#include "tst_logo_transparency.moc"
