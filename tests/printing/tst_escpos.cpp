/*
 * Pins down the bytes EscPosBuilder produces for a receipt printer, along with the text layout and
 * value parsing used for receipts. The encoding test ties printedLength to the number of encoded
 * bytes, and the wrapping and column tests then work in such character counts. Style, cut and
 * image tests compare raw hex, while the long-column test turns the bytes back into lines with
 * decodeEscPos. Builders are local to a test, so no style carries over between tests. Qt Test runs
 * a _data slot first, then calls its namesake once per row, with columns fetched by name.
 */
#include "escpos_decoder.h"
#include "test_case.h"
#include "test_registry.h"

#include "print/escpos_builder.h"
#include "print/print_values.h"
#include "print/printer_helper.h"

#include <QTest>

using B = EscPosBuilder;

// Qt Test finds the tests through the private slots, so a method moved out of that section is no
// longer run. Q_OBJECT inside a .cpp file also needs the .moc include at the end, or the class
// does not link.
class TstEscPos : public zt::TestCase {
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
    void onlyChangedStyleIsSent();
    void longLinesWrapBetweenWords_data();
    void longLinesWrapBetweenWords();
    void twoColumns_data();
    void twoColumns();
    void columnCapacities_data();
    void columnCapacities();
    void longColumnTextContinuesInItsColumn();
    void columnsMustFillTwelveUnits();
    void imageStripes();
    void itemValues_data();
    void itemValues();
};

void TstEscPos::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin-1 kept") << QStringLiteral("Café ñ £") << QByteArray("Caf\xE9 \xF1 \xA3");
    // Typographic quotes, the no-break space and the bullet each become one plain ASCII byte, so
    // the text keeps its length.
    QTest::newRow("substitutions") << QStringLiteral("Jum’at ´a´ »b» c\u00A0d • e")
                                   << QByteArray("Jum'at 'a' \"b\" c d . e");
    QTest::newRow("emoji is one ?") << QStringLiteral("Kopi ☕🍵!")
                                    << QByteArray("Kopi ?"
                                                  "?!");
    // ESC followed by @ is the printer's reset command. With ESC turned into a space, text from a
    // product name or note prints its @ and cannot reset the printer halfway through a receipt.
    QTest::newRow("controls are spaces") << QStringLiteral("a\x1b@b\tc\x7f") << QByteArray("a @b c ");
    QTest::newRow("windows-1252") << QStringLiteral("Crème € …") << QByteArray("Cr\xE8me \x80 \x85");
    // These letters have no Windows-1252 byte, so the base letter is printed instead of a question
    // mark.
    QTest::newRow("outside the code page, without its accent") << QStringLiteral("Şiș ĉ") << QByteArray("Sis c");
}

void TstEscPos::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(B::encode(text), bytes);
    // Padding and column positions are worked out from the printed length, so it has to match the
    // encoded byte count even where characters were replaced.
    QCOMPARE(B::printedLength(text), int(bytes.size()));
}

void TstEscPos::longLinesWrapBetweenWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << QStringLiteral("Jl. Merdeka No. 5") << 32
                          << QStringList { QStringLiteral("Jl. Merdeka No. 5") };
    // The first line is exactly 32 characters, so a line may fill the width. "No. 17, Kecamatan
    // Bojongloa" has 27, and adding " Kidul" would make 33, so that word moves down.
    QTest::newRow("address on 58 mm") << QStringLiteral(
        "Jl. Raya Cibaduyut Gang Sukamaju No. 17, Kecamatan Bojongloa Kidul")
                                      << 32
                                      << QStringList { QStringLiteral("Jl. Raya Cibaduyut Gang Sukamaju"),
                                             QStringLiteral("No. 17, Kecamatan Bojongloa"), QStringLiteral("Kidul") };
    // The long word is cut into pieces of 16 and 16. Its last three characters do not end the
    // line: "ok" still joins them.
    QTest::newRow("a word longer than the line is cut")
        << QStringLiteral("www.tokosinarjayaabadisentosa.co.id ok") << 16
        << QStringList { QStringLiteral("www.tokosinarjay"), QStringLiteral("aabadisentosa.co"),
               QStringLiteral(".id ok") };
}

void TstEscPos::longLinesWrapBetweenWords()
{
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QCOMPARE(B::wrapWords(line, width), lines);
}

// The builder remembers the style it last sent. Going from a to b adds 1b6101 for centring and
// 1b4501 for bold; c adds just the size, 1d2111; d repeats the style of c and adds nothing; e
// sends bold off and the new size but no alignment, which is unchanged.
void TstEscPos::onlyChangedStyleIsSent()
{
    B b(Paper::Mm58);
    b.reset();
    b.text(QStringLiteral("a"));
    b.text(QStringLiteral("b"), true, B::Align::Center);
    b.text(QStringLiteral("c"), true, B::Align::Center, B::Size::Double);
    b.text(QStringLiteral("d"), true, B::Align::Center, B::Size::Double);
    b.text(QStringLiteral("e"), false, B::Align::Center, B::Size::Tall);
    // A reset also clears the remembered style. The f that follows is plain and left-aligned, yet
    // it needs no style bytes although e was centred and tall.
    b.reset();
    b.text(QStringLiteral("f"));
    QCOMPARE(b.bytes().toHex(' '),
        QByteArray::fromHex("1b40"
                            "1b7410"
                            "1b240000"
                            "1c2e"
                            "61"
                            "0a"
                            "1b240000"
                            "1b6101"
                            "1b4501"
                            "1c2e"
                            "62"
                            "0a"
                            "1b240000"
                            "1d2111"
                            "1c2e"
                            "63"
                            "0a"
                            "1b240000"
                            "1c2e"
                            "64"
                            "0a"
                            "1b240000"
                            "1b4500"
                            "1d2101"
                            "1c2e"
                            "65"
                            "0a"
                            "1b40"
                            "1b7410"
                            "1b240000"
                            "1c2e"
                            "66"
                            "0a")
            .toHex(' '));
    // Five line feeds come before the cut command on both paper widths, and the last byte tells
    // full (30) from partial (31).
    QCOMPARE(B(Paper::Mm58).cut(B::CutMode::Full).bytes(), QByteArray::fromHex("0a0a0a0a0a1d5630"));
    QCOMPARE(B(Paper::Mm80).cut(B::CutMode::Partial).bytes(), QByteArray::fromHex("0a0a0a0a0a1d5631"));
    QCOMPARE(B(Paper::Mm80).rule().bytes().count('-'), 48);
}

void TstEscPos::twoColumns_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    // 32 - 5 - 6 leaves 21 spaces between the two texts.
    QTest::newRow("fills the width") << "TOTAL"
                                     << "15.000" << 32 << "TOTAL                     15.000";
    // The left text alone fills the width. It is not shortened: the result grows to 34 characters,
    // with one space kept so the two values do not run together.
    QTest::newRow("long left keeps one space")
        << QString(32, u'x') << "1" << 32 << QString(QString(32, u'x') + QStringLiteral(" 1"));
    // The emoji counts as the one character it prints as: 10 - 6 - 1 leaves 3 spaces.
    QTest::newRow("emoji counts one") << "Kopi ☕"
                                      << "5" << 10 << "Kopi ☕   5";
}

void TstEscPos::twoColumns()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, width);
    QFETCH(QString, line);
    QCOMPARE(PrinterHelper::formatKananKiri(left, right, width), line);
}

// The capacities of a row add up to 30 characters on 58 mm and 46 on 80 mm, for the even and the
// uneven split alike. That is two fewer than the 48 dashes of a full 80 mm rule.
void TstEscPos::columnCapacities_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("leftCapacity");
    QTest::addColumn<int>("rightCapacity");
    QTest::newRow("58 6+6") << 58 << 6 << 15 << 15;
    QTest::newRow("58 7+5") << 58 << 7 << 18 << 12;
    QTest::newRow("80 6+6") << 80 << 6 << 23 << 23;
    QTest::newRow("80 7+5") << 80 << 7 << 27 << 19;
}

void TstEscPos::columnCapacities()
{
    QFETCH(int, paper);
    QFETCH(int, left);
    QFETCH(int, leftCapacity);
    QFETCH(int, rightCapacity);
    const Paper p = paper == 80 ? Paper::Mm80 : Paper::Mm58;
    QCOMPARE(B::columnCapacity(p, 0, left), leftCapacity);
    // The second argument is the unit where the column starts and the third is its span, so the
    // right column begins where the left one ends and takes the rest of the 12.
    QCOMPARE(B::columnCapacity(p, left, 12 - left), rightCapacity);
}

void TstEscPos::longColumnTextContinuesInItsColumn()
{
    B b(Paper::Mm58);
    b.reset();
    // Seven units on 58 mm hold 18 characters, which ends the first line after the K of KARUNG.
    // Columns cut inside a word, unlike wrapWords, and the remaining ARUNG goes to a second line
    // that has no right-hand text.
    b.row({ B::Column { QStringLiteral("Sisa:3 | Beli:10 KARUNG"), 7 },
        B::Column { QStringLiteral("Rp 725.000"), 5, B::Align::Right } });
    const DecodedPrint d = decodeEscPos(b.bytes());
    QVERIFY(d.problems.isEmpty());
    // 223 - 5 - 10 x 12 = 98 dots past the right column's start (223).
    QCOMPARE(d.lines,
        (QStringList { QStringLiteral("~reset"), QStringLiteral("@0[L]Sisa:3 | Beli:10 K @258[L]Rp 725.000"),
            QStringLiteral("[L] ARUNG") }));
}

void TstEscPos::columnsMustFillTwelveUnits()
{
    B b(Paper::Mm58);
    try {
        b.row({ B::Column { QStringLiteral("a"), 6 }, B::Column { QStringLiteral("b"), 5 } });
        // QFAIL records the failure and returns, so a row that is wrongly accepted does not reach
        // the message check below.
        QFAIL("a row of 11 units was accepted");
    } catch (const PrintError &e) {
        QCOMPARE(e.message(), QStringLiteral("Total columns width must be equal to 12"));
    }
}

void TstEscPos::imageStripes()
{
    QImage img(10, 30, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha. The builder has to look at alpha as well as
    // brightness, or the whole background would print as dots.
    img.fill(Qt::transparent);
    img.setPixelColor(0, 0, Qt::black); // stripe 0, column 0, top bit
    img.setPixelColor(9, 25, QColor(120, 120, 120)); // stripe 1, column 9, second byte's bit 1
    // Together with the 120 grey above, this places the dark/light limit somewhere between 120 and
    // 130.
    img.setPixelColor(5, 5, QColor(130, 130, 130)); // light: no dot
    B b(Paper::Mm58);
    b.image(img);
    const QByteArray bytes = b.bytes();
    // Three bytes for centring and three for zero line spacing, then two stripes, then two bytes
    // restoring the default spacing. A stripe is 24 dots high, so 30 rows need two; each has a
    // 5-byte header, 10 columns of 3 bytes and a line feed. The total is 80.
    QCOMPARE(bytes.size(), 3 + 3 + 2 * (5 + 30 + 1) + 2);
    QCOMPARE(bytes.left(11),
        QByteArray::fromHex("1b6101"
                            "1b3300"
                            "1b2a210a00"));
    QCOMPARE(uchar(bytes[11]), uchar(0x80));
    // The other 29 data bytes of the first stripe are empty, which also proves that the light
    // pixel at (5, 5) left no dot.
    QCOMPARE(bytes.mid(12, 29).count('\0'), 29);
    // The second stripe starts after the 11 leading bytes, 30 data bytes and one line feed, at
    // offset 42.
    const qsizetype second = 11 + 31;
    QCOMPARE(bytes.mid(second, 5), QByteArray::fromHex("1b2a210a00"));
    // Row 25 is the second row of this stripe, hence the second-highest bit, 0x40. Column 9 starts
    // 27 bytes into the data.
    QCOMPARE(uchar(bytes[second + 5 + 9 * 3]), uchar(0x40));
    QCOMPARE(bytes.right(2), QByteArray::fromHex("1b32"));
}

void TstEscPos::itemValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("quantity"); // empty: refused
    QTest::newRow("2.0") << QVariant(2.0) << "2";
    QTest::newRow("0.5") << QVariant(0.5) << "0,5";
    QTest::newRow("text number") << QVariant(QStringLiteral(" 3 ")) << "3";
    QTest::newRow("null is the default") << QVariant() << "1";
    QTest::newRow("word") << QVariant(QStringLiteral("dua")) << "";
    // NaN is a valid double, so a plain conversion would let it through; it must be refused with
    // the same message as a word.
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "";
}

void TstEscPos::itemValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, quantity);
    const QVariantMap item { { QStringLiteral("jumlah"), value } };
    try {
        const double v = PrintValues::number(item, QStringLiteral("jumlah"), 1);
        // For a row that should be refused, the expected text is empty, so a number that gets this
        // far fails the comparison.
        QCOMPARE(PrintValues::quantity(v), quantity);
    } catch (const PrintError &e) {
        QVERIFY2(quantity.isEmpty(), qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("nilai 'jumlah' bukan angka"));
    }
    // A key that is present but holds null gives the fallback text, just as a null number gives
    // its default.
    QCOMPARE(PrintValues::text({ { QStringLiteral("a"), QVariant() } }, QStringLiteral("a"), QStringLiteral("-")),
        QStringLiteral("-"));
}

ZORVO_TEST(TstEscPos)
#include "tst_escpos.moc"
