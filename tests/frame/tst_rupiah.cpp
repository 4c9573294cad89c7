/*
 * Pins down how rupiah amounts are written and read back: dots between groups of three digits, a
 * comma before a fraction. Writing is tested for whole numbers, for doubles with and without the
 * currency sign, and for plain quantities; reading is tested through parseWhole() and parse().
 * Apart from the round trip at the end, each test method runs once per row of the data method
 * beside it, and the tests share no state.
 */
#include "test_registry.h"

#include "formats/rupiah.h"

#include <QTest>
#include <limits>

class TstRupiah : public QObject {
    Q_OBJECT

private slots:
    void group_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        QTest::newRow("three digits") << qint64(999) << QStringLiteral("999");
        QTest::newRow("four digits") << qint64(1500) << QStringLiteral("1.500");
        QTest::newRow("seven digits") << qint64(1234567) << QStringLiteral("1.234.567");
        QTest::newRow("six digits") << qint64(150000) << QStringLiteral("150.000");
        QTest::newRow("negative") << qint64(-1500) << QStringLiteral("-1.500");
        // The sign does not count as a digit: -7 gets no separator.
        QTest::newRow("negative small") << qint64(-7) << QStringLiteral("-7");
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << QStringLiteral("9.223.372.036.854.775.807");
        // The smallest qint64 has no positive counterpart, so an implementation that simply
        // negates the value before grouping would overflow here.
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << QStringLiteral("-9.223.372.036.854.775.808");
    }
    void group()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(Rupiah::group(value), text);
    }

    // Each row gives one double and two expected texts, since number() and format() must round
    // alike and differ only in the currency sign.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0") << QStringLiteral("Rp 0");
        QTest::newRow("whole") << 15000.0 << QStringLiteral("15.000") << QStringLiteral("Rp 15.000");
        QTest::newRow("millions") << 1500000.0 << QStringLiteral("1.500.000") << QStringLiteral("Rp 1.500.000");
        QTest::newRow("half rounds up") << 1250.5 << QStringLiteral("1.251") << QStringLiteral("Rp 1.251");
        QTest::newRow("below half rounds down") << 1250.49 << QStringLiteral("1.250") << QStringLiteral("Rp 1.250");
        // Rounding goes by distance from zero, so -2.5 becomes -3, not -2. In the currency form
        // the minus stands before "Rp", not before the digits.
        QTest::newRow("negative half away from zero") << -2.5 << QStringLiteral("-3") << QStringLiteral("-Rp 3");
        QTest::newRow("negative") << -1500.0 << QStringLiteral("-1.500") << QStringLiteral("-Rp 1.500");
        // -0.4 rounds to zero and must then lose its sign, so neither "-0" nor "-Rp 0" appears.
        QTest::newRow("tiny negative rounds to zero") << -0.4 << QStringLiteral("0") << QStringLiteral("Rp 0");
        // NaN has no integer value, and converting it to an integer is undefined in C++, so it
        // needs a case of its own; the expected result is zero.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0")
                                      << QStringLiteral("Rp 0");
        // 1e30 does not fit in a qint64; the expected text is the largest qint64 instead.
        QTest::newRow("beyond range") << 1e30 << QStringLiteral("9.223.372.036.854.775.807")
                                      << QStringLiteral("Rp 9.223.372.036.854.775.807");
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, number);
        QFETCH(QString, shown);
        QCOMPARE(Rupiah::number(value), number);
        QCOMPARE(Rupiah::format(value), shown);
    }

    // Quantities and durations in rental and item texts: the decimal comma,
    // never grouped, no trailing ",0".
    void quantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << QStringLiteral("2");
        QTest::newRow("half") << 1.5 << QStringLiteral("1,5");
        QTest::newRow("quarter") << 0.25 << QStringLiteral("0,25");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        // The same digits would read 1.250.000 as an amount; a quantity stays without dots.
        QTest::newRow("large, not grouped") << 1250000.0 << QStringLiteral("1250000");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
    }
    void quantity()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Rupiah::quantity(value), text);
    }

    // "reads" says whether parseWhole() returns a value. The "value" column also serves as the
    // expected result of parse(), so rows that do not read carry 0.
    void parseWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain digits") << QStringLiteral("1500") << true << qint64(1500);
        QTest::newRow("grouped") << QStringLiteral("1.234.567") << true << qint64(1234567);
        QTest::newRow("decimal fraction dropped") << QStringLiteral("12.345,00") << true << qint64(12345);
        // Reading cuts the fraction off, unlike format(): 12.345,99 gives 12345, not 12346.
        QTest::newRow("fraction not rounded") << QStringLiteral("12.345,99") << true << qint64(12345);
        // A comma with nothing after it counts as an empty fraction and is accepted.
        QTest::newRow("trailing comma") << QStringLiteral("1.500,") << true << qint64(1500);
        QTest::newRow("leading zeros") << QStringLiteral("0012") << true << qint64(12);
        QTest::newRow("negative") << QStringLiteral("-1.500") << true << qint64(-1500);
        QTest::newRow("plus sign") << QStringLiteral("+12") << true << qint64(12);
        QTest::newRow("blanks around") << QStringLiteral("  2.000 ") << true << qint64(2000);
        QTest::newRow("max") << QStringLiteral("9.223.372.036.854.775.807") << true
                             << std::numeric_limits<qint64>::max();
        // One above the largest qint64 is refused, whereas format() limits a value that is too
        // large.
        QTest::newRow("beyond max") << QStringLiteral("9.223.372.036.854.775.808") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        // Separators alone are not a number; at least one digit is needed.
        QTest::newRow("separators only") << QStringLiteral(".,") << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("1.5a0") << false << qint64(0);
        QTest::newRow("second sign") << QStringLiteral("--5") << false << qint64(0);
        QTest::newRow("sign inside") << QStringLiteral("1-5") << false << qint64(0);
        QTest::newRow("second comma") << QStringLiteral("1,2,3") << false << qint64(0);
        // The fraction is dropped but still checked: "-" after the comma makes the whole text
        // unreadable.
        QTest::newRow("letters in fraction") << QStringLiteral("15.000,-") << false << qint64(0);
        QTest::newRow("blank inside") << QStringLiteral("1 500") << false << qint64(0);
        QTest::newRow("currency symbol") << QStringLiteral("Rp 1.500") << false << qint64(0);
    }
    void parseWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(qint64, value);
        const std::optional<qint64> parsed = Rupiah::parseWhole(text);
        QCOMPARE(parsed.has_value(), reads);
        // Dereferencing an empty optional is undefined, so the value is compared only when one is
        // expected.
        if (reads)
            QCOMPARE(*parsed, value);
        // parse() returns 0 for unreadable text, so its result alone cannot tell "0" from a
        // failure; parseWhole() can.
        QCOMPARE(Rupiah::parse(text), value);
    }

    // Covers values with and without separators and a negative one: -999999 is written as
    // "-999.999" and must read back unchanged.
    void formatThenParseRoundTrips()
    {
        for (qint64 v : { qint64(0), qint64(7), qint64(1000), qint64(-999999), qint64(123456789012) })
            QCOMPARE(Rupiah::parse(Rupiah::group(v)), v);
    }
};

ZORVO_TEST(TstRupiah)
#include "tst_rupiah.moc"
