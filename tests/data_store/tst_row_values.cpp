/*
 * Pins down how the rowval readers turn a QVariant from a row into a number, text or truth value.
 * The strict readers throw DbError on a wrong kind, the lenient ones give the caller's fallback,
 * and the textform ones read numbers out of text and give 0 for what they cannot read. The tables
 * in the _data functions feed one value at a time to several readers, so their differences show
 * side by side; the other two tests check single calls.
 */
#include "test_registry.h"

#include "database/db_error.h"
#include "database/row_values.h"

#include <QTest>
#include <limits>

// The readers of row values: what each family accepts, what it refuses and
// what it gives for a missing value.
class TstRowValues : public QObject {
    Q_OBJECT

private slots:
    void strictInt_data()
    {
        QTest::addColumn<QVariant>("value");
        // acceptsText says whether strictIntOrText takes the value and readsStrict whether
        // strictInt does. Where both are false, expected is not looked at.
        QTest::addColumn<bool>("acceptsText");
        QTest::addColumn<bool>("readsStrict");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("int") << QVariant(5) << true << true << qint64(5);
        // 2 to the power 40 does not fit in 32 bits, so a reader that passed through int would
        // lose it.
        QTest::newRow("long long") << QVariant(qint64(1) << 40) << true << true << (qint64(1) << 40);
        // A double is accepted when it has no fraction: 4.0 reads as 4, while strictOthers shows
        // 4.5 refused.
        QTest::newRow("whole double") << QVariant(4.0) << true << true << qint64(4);
        // The one row that separates the two readers: strictIntOrText ignores the blanks and gives
        // 12, strictInt refuses text even when it is all digits.
        QTest::newRow("digits text") << QVariant(QStringLiteral(" 12 ")) << true << false << qint64(12);
        QTest::newRow("fraction text") << QVariant(QStringLiteral("1.5")) << false << false << qint64(0);
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << false << false << qint64(0);
        QTest::newRow("null") << QVariant() << false << false << qint64(0);
    }
    void strictInt()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, acceptsText);
        QFETCH(bool, readsStrict);
        QFETCH(qint64, expected);
        // Each reader is checked on its own flag, so a refusal by one says nothing about the
        // other.
        if (readsStrict)
            QCOMPARE(rowval::strictInt(value, QStringLiteral("id")), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictInt(value, QStringLiteral("id")));
        if (acceptsText)
            QCOMPARE(rowval::strictIntOrText(value, QStringLiteral("id")), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictIntOrText(value, QStringLiteral("id")));
    }

    void strictOthers()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictInt(QVariant(4.5), QStringLiteral("id")));
        // An integer passes as a number, 2 becoming 2.0, but the text "2" is refused: the strict
        // readers do not convert between text and numbers.
        QCOMPARE(rowval::strictNumber(QVariant(2), QStringLiteral("Jumlah")), 2.0);
        QVERIFY_THROWS_EXCEPTION(
            DbError, rowval::strictNumber(QVariant(QStringLiteral("2")), QStringLiteral("Jumlah")));
        QCOMPARE(rowval::strictText(QVariant(QStringLiteral("ok")), QStringLiteral("Nama")), QStringLiteral("ok"));
        // QVariant itself would turn 3 into "3", so the refusal has to come from the reader.
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictText(QVariant(3), QStringLiteral("Nama")));
        // The optional forms take null as missing and still refuse a wrong kind.
        QVERIFY(!rowval::strictOptionalInt(QVariant(), QStringLiteral("id")));
        QCOMPARE(*rowval::strictOptionalInt(QVariant(7), QStringLiteral("id")), 7);
        QVERIFY_THROWS_EXCEPTION(
            DbError, rowval::strictOptionalInt(QVariant(QStringLiteral("7")), QStringLiteral("id")));
        QVERIFY(!rowval::strictOptionalText(QVariant(), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictOptionalText(QVariant(1), QStringLiteral("x")));
        // The fallback stands in for a null only. A text that is not a number still throws, so bad
        // data is not mistaken for a missing amount.
        QCOMPARE(rowval::strictNumberOr(QVariant(), 0.0, QStringLiteral("saldo")), 0.0);
        QVERIFY_THROWS_EXCEPTION(
            DbError, rowval::strictNumberOr(QVariant(QStringLiteral("banyak")), 0.0, QStringLiteral("saldo")));
    }

    void lenient_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asNumber");
        QTest::addColumn<bool>("isTrue");
        // The fallback is -1 in these rows because no other row expects it, which keeps a fallback
        // distinct from a real 0.
        QTest::newRow("null gives the fallback") << QVariant() << qint64(-1) << -1.0 << false;
        QTest::newRow("letters give the fallback") << QVariant(QStringLiteral("abc")) << qint64(-1) << -1.0 << false;
        QTest::newRow("number") << QVariant(12) << qint64(12) << 12.0 << true;
        QTest::newRow("number text") << QVariant(QStringLiteral("12")) << qint64(12) << 12.0 << true;
        // intOr cuts the fraction and gives 2, where strictIntOrText refuses a text such as "1.5".
        QTest::newRow("decimal text") << QVariant(QStringLiteral("2.5")) << qint64(2) << 2.5 << true;
        // Zero is a value, not a missing one: it reads as 0 rather than the fallback, yet counts
        // as false.
        QTest::newRow("zero") << QVariant(0) << qint64(0) << 0.0 << false;
        QTest::newRow("bool") << QVariant(true) << qint64(1) << 1.0 << true;
    }
    void lenient()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, asInt);
        QFETCH(double, asNumber);
        QFETCH(bool, isTrue);
        QCOMPARE(rowval::intOr(value, -1), asInt);
        QCOMPARE(rowval::numberOr(value, -1.0), asNumber);
        QCOMPARE(rowval::truthy(value), isTrue);
        // The text reader falls back on null alone, so "abc" comes back unchanged although the
        // number readers reject it.
        QCOMPARE(rowval::textOr(value, QStringLiteral("-")), value.isNull() ? QStringLiteral("-") : value.toString());
    }

    void textForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("real");
        QTest::addColumn<qint64>("integer");
        // These readers take no fallback: null, letters and infinity all give 0.
        QTest::newRow("null") << QVariant() << 0.0 << qint64(0);
        QTest::newRow("integer") << QVariant(qint64(42)) << 42.0 << qint64(42);
        QTest::newRow("double") << QVariant(7.75) << 7.75 << qint64(7);
        QTest::newRow("server decimal text") << QVariant(QStringLiteral("1500.50")) << 1500.5 << qint64(1500);
        // Cutting gives -7, where rounding down would give -8.
        QTest::newRow("negative fraction cut toward zero") << QVariant(QStringLiteral("-7.9")) << -7.9 << qint64(-7);
        QTest::newRow("blanks around") << QVariant(QStringLiteral(" 3 ")) << 3.0 << qint64(3);
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << 0.0 << qint64(0);
        // Infinity has no integer value and converting it would be undefined in C++, so it has to
        // be caught before the cast.
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << 0.0 << qint64(0);
    }
    void textForm()
    {
        QFETCH(QVariant, value);
        QFETCH(double, real);
        QFETCH(qint64, integer);
        QCOMPARE(rowval::textform::real(value), real);
        QCOMPARE(rowval::textform::integer(value), integer);
    }

    void textFormFields()
    {
        // One field for each case: whole digits, a decimal text, letters and a null. The fallback
        // 9 used below matches none of them, so it is clear which rule gave a result.
        const QVariantMap row { { QStringLiteral("n"), QStringLiteral("12") },
            { QStringLiteral("f"), QStringLiteral("1.0") }, { QStringLiteral("x"), QStringLiteral("abc") },
            { QStringLiteral("z"), QVariant() } };
        // Absent or null: the fallback; present but unreadable: 0.
        QCOMPARE(rowval::textform::intOr(row, QStringLiteral("n"), 9), 12);
        // The field reader wants whole digits, so "1.0" is unreadable and gives 0, unlike
        // textform::integer, which cuts "1500.50" to 1500.
        QCOMPARE(rowval::textform::intOr(row, QStringLiteral("f"), 9), 0);
        QCOMPARE(rowval::textform::intOr(row, QStringLiteral("z"), 9), 9);
        QCOMPARE(rowval::textform::intOr(row, QStringLiteral("missing"), 9), 9);
        // The optional form returns nothing for the same "1.0", so a caller can tell unreadable
        // text from a stored 0.
        QVERIFY(!rowval::textform::optionalInt(row, QStringLiteral("f")));
        // As a real number "1.0" is readable, while "abc" gives 0.0 and only the null takes the
        // fallback.
        QCOMPARE(rowval::textform::realOr(row, QStringLiteral("f"), 9.0), 1.0);
        QCOMPARE(rowval::textform::realOr(row, QStringLiteral("x"), 9.0), 0.0);
        QCOMPARE(rowval::textform::realOr(row, QStringLiteral("z"), 9.0), 9.0);
        QCOMPARE(rowval::textform::textOr(row, QStringLiteral("z"), QStringLiteral("-")), QStringLiteral("-"));
        // The text is handed back as stored, without being read as a number.
        QCOMPARE(*rowval::textform::optionalText(row, QStringLiteral("n")), QStringLiteral("12"));
        QVERIFY(!rowval::textform::optionalText(row, QStringLiteral("z")));
    }
};

ZORVO_TEST(TstRowValues)
#include "tst_row_values.moc"
