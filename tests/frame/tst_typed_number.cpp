/*
 * Pins how text typed into rupiah, percent, count and quantity fields becomes a number or an error
 * message, and how numbers are turned back into field text. Most checks are Qt Test tables: a
 * _data slot declares typed columns and fills rows, and the slot without that suffix runs once per
 * row, fetching cells by column name. Where a table has an invalid QVariant as the value, the
 * reading must fail, so one column holds both the outcome and the number. The last two tables run
 * the other way, formatting a number and then reading the shown text again, so a change to a
 * formatter or to its reader has to keep both in step.
 */
#include "test_registry.h"

#include "formats/typed_number.h"

#include <QTest>

#include <cmath>

// The reading rules of typed amount, percent and quantity fields.
class TstTypedNumber : public QObject {
    Q_OBJECT

private slots:
    // Cells are streamed in the order the columns are added, and each cell's type has to match its
    // column exactly. That is why the amounts are wrapped in QVariant and the texts are
    // QStringLiteral instead of plain literals.
    void rupiah_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negativeAllowed");
        QTest::addColumn<QVariant>("value"); // invalid: refused
        QTest::addColumn<QString>("error");
        // Two refusals are told apart: text that has no amount shape gets the format hint, while a
        // well-formed amount below zero gets the sign message.
        const QString format = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        const QString negative = QStringLiteral("Nominal tidak boleh negatif");
        QTest::newRow("grouped") << QStringLiteral("15.000") << false << QVariant(15000.0) << QString();
        QTest::newRow("with Rp") << QStringLiteral("Rp 15.000") << false << QVariant(15000.0) << QString();
        QTest::newRow("Rp. stuck on") << QStringLiteral("Rp.15.000") << false << QVariant(15000.0) << QString();
        QTest::newRow("plain") << QStringLiteral(" 15000 ") << false << QVariant(15000.0) << QString();
        // The decimals are cut off, not rounded: 12.345,67 gives 12345, although rounding would
        // give 12346.
        QTest::newRow("fraction dropped") << QStringLiteral("12.345,67") << false << QVariant(12345.0) << QString();
        // Blank text is a successful reading of 0 with no error, so an optional amount can be left
        // empty.
        QTest::newRow("empty is nothing owed") << QStringLiteral("  ") << false << QVariant(0.0) << QString();
        QTest::newRow("millions") << QStringLiteral("1.250.000") << false << QVariant(1250000.0) << QString();
        // A point must be followed by a group of three digits. Here one digit follows, so the text
        // is refused instead of being taken as 15.5 or 155.
        QTest::newRow("a point is no decimal sign") << QStringLiteral("15.5") << false << QVariant() << format;
        // The middle group 50 has two digits. Dropping the points without checking the groups
        // would turn this typing slip into 150000.
        QTest::newRow("broken groups") << QStringLiteral("1.50.000") << false << QVariant() << format;
        QTest::newRow("letters") << QStringLiteral("lima ribu") << false << QVariant() << format;
        QTest::newRow("negative refused") << QStringLiteral("-5") << false << QVariant() << negative;
        QTest::newRow("negative Rp refused") << QStringLiteral("-Rp 1.500") << false << QVariant() << negative;
        // The same text as the row above, with only the flag changed: the minus stands before the
        // Rp prefix and still applies to the whole amount, giving -1500.
        QTest::newRow("negative where allowed")
            << QStringLiteral("-Rp 1.500") << true << QVariant(-1500.0) << QString();
        // The grouping is correct and the sign is allowed, so only the size can refuse this one.
        // The row shows that a cap exists below 9999999999999, not where it lies.
        QTest::newRow("above the cap") << QStringLiteral("9.999.999.999.999") << false << QVariant()
                                       << QStringLiteral("Nominal terlalu besar");
    }
    void rupiah()
    {
        QFETCH(QString, text);
        QFETCH(bool, negativeAllowed);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        const TypedNumber::Reading r
            = TypedNumber::rupiah(text, negativeAllowed ? TypedNumber::Sign::Any : TypedNumber::Sign::NonNegative);
        // QCOMPARE leaves the slot on a mismatch, so the dereference of r.value below is reached
        // only when the reading succeeded and a value is there.
        QCOMPARE(r.ok(), value.isValid());
        if (value.isValid())
            QCOMPARE(*r.value, value.toDouble());
        // Compared for accepted rows as well: a successful reading must leave the error empty.
        QCOMPARE(r.error, error);
    }

    // An amount stored as typed takes zero decimals only; every other
    // reading is the rupiah rule's.
    void rupiahWithoutFraction_data()
    {
        // There is no error column here because the refused rows share one message, which the test
        // slot holds itself.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // Nothing is lost by dropping ,00, so the text is accepted as 12345. With the default
        // fraction rule even 12.345,67 passes, as the table above shows.
        QTest::newRow("zero decimals") << QStringLiteral("12.345,00") << QVariant(12345.0);
        QTest::newRow("a bare comma") << QStringLiteral("1.500,") << QVariant(1500.0);
        QTest::newRow("half a rupiah") << QStringLiteral("1,5") << QVariant();
        QTest::newRow("grouped with cents") << QStringLiteral("Rp 2.500,50") << QVariant();
        // The first decimal is a zero and the second is not, so the check has to look at each
        // decimal and not just the one after the comma.
        QTest::newRow("a trailing digit") << QStringLiteral("10.000,01") << QVariant();
        QTest::newRow("whole") << QStringLiteral("10.000") << QVariant(10000.0);
    }
    void rupiahWithoutFraction()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        // Only the third argument separates this call from the one in rupiah() for non-negative
        // amounts.
        const TypedNumber::Reading r
            = TypedNumber::rupiah(text, TypedNumber::Sign::NonNegative, TypedNumber::Fraction::ZerosOnly);
        QCOMPARE(r.ok(), value.isValid());
        if (value.isValid())
            QCOMPARE(*r.value, value.toDouble());
        else
            QCOMPARE(r.error, QStringLiteral("Masukkan nominal rupiah, misalnya 15.000"));
    }

    // Whole-number counts read a thousand as a shop writes it; a minimum
    // quantity that may hold a fraction reads grouped thousands the same way.
    void countAndMinimum_data()
    {
        // One table serves two readers. The flag picks count() or minimumQuantity(), so rows such
        // as 1.000 can stand side by side and show that both read it as 1000.
        QTest::addColumn<bool>("minimum"); // false: a whole count
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // invalid: refused
        QTest::addColumn<QString>("error");
        const QString whole = QStringLiteral("Masukkan bilangan bulat, misalnya 10 atau 1.000");
        QTest::newRow("count: a thousand") << false << QStringLiteral("1.000") << QVariant(1000.0) << QString();
        QTest::newRow("count: ten thousand") << false << QStringLiteral("10.000") << QVariant(10000.0) << QString();
        QTest::newRow("count: plain") << false << QStringLiteral(" 1000 ") << QVariant(1000.0) << QString();
        QTest::newRow("count: empty") << false << QStringLiteral("") << QVariant(0.0) << QString();
        QTest::newRow("count: fraction by point") << false << QStringLiteral("2.5") << QVariant() << whole;
        QTest::newRow("count: fraction by comma") << false << QStringLiteral("2,5") << QVariant() << whole;
        // Decimals are tolerated in a whole count when they are zeros: 1.000,00 is 1000, while
        // 1.000,50 in the next row is refused.
        QTest::newRow("count: decimal zeros") << false << QStringLiteral("1.000,00") << QVariant(1000.0) << QString();
        QTest::newRow("count: decimal digits") << false << QStringLiteral("1.000,50") << QVariant() << whole;
        // Two digits after the point make neither a thousands group nor an accepted decimal, so
        // the text is refused and not read as 1 or 100.
        QTest::newRow("count: broken groups") << false << QStringLiteral("1.00") << QVariant() << whole;
        QTest::newRow("count: exponent") << false << QStringLiteral("1e3") << QVariant() << whole;
        QTest::newRow("count: negative") << false << QStringLiteral("-5") << QVariant()
                                         << QStringLiteral("Jumlah tidak boleh negatif");
        QTest::newRow("minimum: a thousand") << true << QStringLiteral("1.000") << QVariant(1000.0) << QString();
        // The comma is where the two readers part: the count rows refuse 2,5, while a minimum
        // quantity accepts 1,5 as 1.5.
        QTest::newRow("minimum: fraction by comma") << true << QStringLiteral("1,5") << QVariant(1.5) << QString();
        // A point only groups thousands in a quantity.
        QTest::newRow("minimum: fraction by point")
            << true << QStringLiteral("1.5") << QVariant()
            << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)");
        QTest::newRow("minimum: plain") << true << QStringLiteral("3") << QVariant(3.0) << QString();
    }
    void countAndMinimum()
    {
        QFETCH(bool, minimum);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        const TypedNumber::Reading r = minimum ? TypedNumber::minimumQuantity(text) : TypedNumber::count(text);
        QCOMPARE(r.ok(), value.isValid());
        if (value.isValid())
            QCOMPARE(*r.value, value.toDouble());
        QCOMPARE(r.error, error);
    }

    // Percent and quantity fields read either decimal sign; a quantity also
    // reads thousands grouped by ".".
    void percentAndQuantity_data()
    {
        // Percent and quantity rows share the columns but treat the point in opposite ways: 12.5
        // is twelve and a half percent, while 1.5 is refused as a quantity.
        QTest::addColumn<bool>("quantity"); // false: a percent field
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // invalid: refused
        QTest::addColumn<QString>("error");
        const QString range = QStringLiteral("Masukkan persen 0 - 100");
        QTest::newRow("decimal point") << false << QStringLiteral("12.5") << QVariant(12.5) << QString();
        QTest::newRow("decimal comma") << false << QStringLiteral("12,5") << QVariant(12.5) << QString();
        QTest::newRow("percent sign") << false << QStringLiteral(" 12,5 % ") << QVariant(12.5) << QString();
        QTest::newRow("whole") << false << QStringLiteral("10") << QVariant(10.0) << QString();
        QTest::newRow("all") << false << QStringLiteral("100") << QVariant(100.0) << QString();
        QTest::newRow("empty") << false << QString() << QVariant(0.0) << QString();
        // The upper bound is inclusive: 100 is accepted in a row above, and 100.5 gets a message
        // of its own instead of the general range hint.
        QTest::newRow("above 100") << false << QStringLiteral("100.5") << QVariant()
                                   << QStringLiteral("Persen maksimal 100%");
        // A percent's separator is always its decimal sign: no percent has a thousands group.
        QTest::newRow("three decimals") << false << QStringLiteral("1.000") << QVariant(1.0) << QString();
        QTest::newRow("negative") << false << QStringLiteral("-5") << QVariant()
                                  << QStringLiteral("Persen tidak boleh negatif");
        QTest::newRow("two decimal signs") << false << QStringLiteral("1.2,5") << QVariant() << range;
        QTest::newRow("letters") << false << QStringLiteral("sepuluh") << QVariant() << range;
        // Quantities have two shape messages. This short one goes with text that holds no number,
        // such as abc; the longer one explains the point and goes with rows where a point is
        // misplaced.
        const QString shape = QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5");
        QTest::newRow("quantity: comma") << true << QStringLiteral("1,5") << QVariant(1.5) << QString();
        // A point is read one way only: it groups thousands.
        const QString point
            = QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)");
        QTest::newRow("quantity: point") << true << QStringLiteral("1.5") << QVariant() << point;
        QTest::newRow("quantity: quarter") << true << QStringLiteral("0,25") << QVariant(0.25) << QString();
        QTest::newRow("quantity: rice by the kilo") << true << QStringLiteral(" 12,5 ") << QVariant(12.5) << QString();
        // "." before three digits groups thousands as a shop writes them.
        QTest::newRow("quantity: a thousand") << true << QStringLiteral("1.000") << QVariant(1000.0) << QString();
        QTest::newRow("quantity: grouped") << true << QStringLiteral("1.500") << QVariant(1500.0) << QString();
        QTest::newRow("quantity: millions")
            << true << QStringLiteral("12.500.000") << QVariant(12500000.0) << QString();
        // Both signs in one text: the point groups the thousand and the comma starts the decimals,
        // so 1.250,5 is 1250.5.
        QTest::newRow("quantity: grouped with a fraction")
            << true << QStringLiteral("1.250,5") << QVariant(1250.5) << QString();
        // Three digits follow the point, yet a leading group of 0 is no way to write a thousand.
        // Accepting it would give 500 to someone who meant half.
        QTest::newRow("quantity: zero first group") << true << QStringLiteral("0.500") << QVariant() << point;
        QTest::newRow("quantity: two decimals") << true << QStringLiteral("1.50") << QVariant() << point;
        QTest::newRow("quantity: grouped weight")
            << true << QStringLiteral("1.500,25") << QVariant(1500.25) << QString();
        QTest::newRow("quantity: broken groups") << true << QStringLiteral("1.2.3") << QVariant() << point;
        QTest::newRow("quantity: whole") << true << QStringLiteral("3") << QVariant(3.0) << QString();
        QTest::newRow("quantity: empty") << true << QString() << QVariant(0.0) << QString();
        QTest::newRow("quantity: negative")
            << true << QStringLiteral("-3") << QVariant() << QStringLiteral("Jumlah tidak boleh negatif");
        QTest::newRow("quantity: letters") << true << QStringLiteral("abc") << QVariant() << shape;
        QTest::newRow("quantity: two signs") << true << QStringLiteral("1.2,5") << QVariant() << point;
        QTest::newRow("quantity: infinite") << true << QStringLiteral("inf") << QVariant() << shape;
    }
    void percentAndQuantity()
    {
        QFETCH(bool, quantity);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        const TypedNumber::Reading r = quantity ? TypedNumber::quantity(text) : TypedNumber::percent(text);
        QCOMPARE(r.ok(), value.isValid());
        if (value.isValid())
            QCOMPARE(*r.value, value.toDouble());
        QCOMPARE(r.error, error);
    }

    // Percent text uses a point and at most six significant digits: 33.33333 becomes 33.3333, and
    // 10 gets no trailing decimals. The percent reader takes either decimal sign, so the point is
    // not ambiguous there.
    void percentText()
    {
        QCOMPARE(TypedNumber::percentText(12.5), QStringLiteral("12.5"));
        QCOMPARE(TypedNumber::percentText(10), QStringLiteral("10"));
        QCOMPARE(TypedNumber::percentText(0), QStringLiteral("0"));
        QCOMPARE(TypedNumber::percentText(33.33333), QStringLiteral("33.3333"));
    }

    // A quantity is shown so that the quantity rule reads it back as the
    // same value: the decimal comma, never grouped.
    void quantityTextReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("quarter") << 0.25 << QStringLiteral("0,25");
        QTest::newRow("half") << 1.5 << QStringLiteral("1,5");
        QTest::newRow("whole") << 2.0 << QStringLiteral("2");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("thousands stay ungrouped") << 1500.0 << QStringLiteral("1500");
        // In binary floating point 0.1 + 0.2 comes out slightly above 0.3, and that excess must
        // not show up in the field.
        QTest::newRow("sum noise dropped") << 0.1 + 0.2 << QStringLiteral("0,3");
        // Three decimals are the risky case: shown with a point, 12.125 would be read back as
        // 12125.
        QTest::newRow("kilos to the gram") << 12.125 << QStringLiteral("12,125");
    }
    void quantityTextReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(TypedNumber::quantityText(value), shown);
        const TypedNumber::Reading back = TypedNumber::quantity(shown);
        QVERIFY(back.ok());
        // The text drops noise, so the reading is compared with the value rounded to six decimals:
        // 0.1 + 0.2 times 1e6 rounds to 300000, which gives 0.3 again.
        QCOMPARE(*back.value, std::round(value * 1e6) / 1e6);
    }

    // The settings fields show a point decimal ("5.0", "2.5"); a value with
    // three decimals would read back a thousand times larger ("1.125" is
    // 1125), so it takes the comma.
    void pointDecimalTextReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 5.0 << QStringLiteral("5.0");
        QTest::newRow("half") << 2.5 << QStringLiteral("2.5");
        QTest::newRow("two decimals") << 1.25 << QStringLiteral("1.25");
        QTest::newRow("three decimals") << 1.125 << QStringLiteral("1,125");
        // Four digits after the point cannot be a thousands group, so the point stays. Only the
        // three-decimal row above switches to the comma.
        QTest::newRow("four decimals") << 0.0625 << QStringLiteral("0.0625");
    }
    void pointDecimalTextReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(TypedNumber::pointDecimalText(value), shown);
        // No row uses -1, so a text that settingNumber() refuses turns into a value that fails the
        // comparison instead of being dereferenced.
        QCOMPARE(TypedNumber::settingNumber(shown).valueOr(-1), value);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the code moc generates for it must be included
// after the class is complete. Without it the test slots would have no meta-object to be found
// through.
ZORVO_TEST(TstTypedNumber)
#include "tst_typed_number.moc"
