#include "test_registry.h"

#include "database/db_error.h"
#include "database/row_values.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

// The readers of row values: what each family accepts, what it refuses and
// what it gives for a missing value.
class TstRowValues : public QObject {
    Q_OBJECT

private slots:
    void strictInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("acceptsText");
        QTest::addColumn<bool>("readsStrict");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("int") << QVariant(5) << true << true << qint64(5);
        QTest::newRow("long long") << QVariant(qint64(1) << 40) << true << true << (qint64(1) << 40);
        QTest::newRow("whole double") << QVariant(4.0) << true << true << qint64(4);
        QTest::newRow("digits text") << QVariant(u" 12 "_s) << true << false << qint64(12);
        QTest::newRow("fraction text") << QVariant(u"1.5"_s) << false << false << qint64(0);
        QTest::newRow("letters") << QVariant(u"abc"_s) << false << false << qint64(0);
        QTest::newRow("null") << QVariant() << false << false << qint64(0);
    }
    void strictInt()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, acceptsText);
        QFETCH(bool, readsStrict);
        QFETCH(qint64, expected);
        if (readsStrict)
            QCOMPARE(rowval::strictInt(value, u"id"_s), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictInt(value, u"id"_s));
        if (acceptsText)
            QCOMPARE(rowval::strictIntOrText(value, u"id"_s), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictIntOrText(value, u"id"_s));
    }

    void strictOthers()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictInt(QVariant(4.5), u"id"_s));
        QCOMPARE(rowval::strictNumber(QVariant(2), u"Jumlah"_s), 2.0);
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictNumber(QVariant(u"2"_s), u"Jumlah"_s));
        QCOMPARE(rowval::strictText(QVariant(u"ok"_s), u"Nama"_s), u"ok"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictText(QVariant(3), u"Nama"_s));
        // The optional forms take null as missing and still refuse a wrong kind.
        QVERIFY(!rowval::strictOptionalInt(QVariant(), u"id"_s));
        QCOMPARE(*rowval::strictOptionalInt(QVariant(7), u"id"_s), 7);
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictOptionalInt(QVariant(u"7"_s), u"id"_s));
        QVERIFY(!rowval::strictOptionalText(QVariant(), u"x"_s));
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictOptionalText(QVariant(1), u"x"_s));
        QCOMPARE(rowval::strictNumberOr(QVariant(), 0.0, u"saldo"_s), 0.0);
        QVERIFY_THROWS_EXCEPTION(DbError, rowval::strictNumberOr(QVariant(u"banyak"_s), 0.0, u"saldo"_s));
    }

    void lenient_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asNumber");
        QTest::addColumn<bool>("isTrue");
        QTest::newRow("null gives the fallback") << QVariant() << qint64(-1) << -1.0 << false;
        QTest::newRow("letters give the fallback") << QVariant(u"abc"_s) << qint64(-1) << -1.0 << false;
        QTest::newRow("number") << QVariant(12) << qint64(12) << 12.0 << true;
        QTest::newRow("number text") << QVariant(u"12"_s) << qint64(12) << 12.0 << true;
        QTest::newRow("decimal text") << QVariant(u"2.5"_s) << qint64(2) << 2.5 << true;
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
        QCOMPARE(rowval::textOr(value, u"-"_s), value.isNull() ? u"-"_s : value.toString());
    }

    void textForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("real");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("null") << QVariant() << 0.0 << qint64(0);
        QTest::newRow("integer") << QVariant(qint64(42)) << 42.0 << qint64(42);
        QTest::newRow("double") << QVariant(7.75) << 7.75 << qint64(7);
        QTest::newRow("server decimal text") << QVariant(u"1500.50"_s) << 1500.5 << qint64(1500);
        QTest::newRow("negative fraction cut toward zero") << QVariant(u"-7.9"_s) << -7.9 << qint64(-7);
        QTest::newRow("blanks around") << QVariant(u" 3 "_s) << 3.0 << qint64(3);
        QTest::newRow("letters") << QVariant(u"abc"_s) << 0.0 << qint64(0);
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
        const QVariantMap row { { u"n"_s, u"12"_s }, { u"f"_s, u"1.0"_s }, { u"x"_s, u"abc"_s },
            { u"z"_s, QVariant() } };
        // Absent or null: the fallback; present but unreadable: 0.
        QCOMPARE(rowval::textform::intOr(row, u"n"_s, 9), 12);
        QCOMPARE(rowval::textform::intOr(row, u"f"_s, 9), 0);
        QCOMPARE(rowval::textform::intOr(row, u"z"_s, 9), 9);
        QCOMPARE(rowval::textform::intOr(row, u"missing"_s, 9), 9);
        QVERIFY(!rowval::textform::optionalInt(row, u"f"_s));
        QCOMPARE(rowval::textform::realOr(row, u"f"_s, 9.0), 1.0);
        QCOMPARE(rowval::textform::realOr(row, u"x"_s, 9.0), 0.0);
        QCOMPARE(rowval::textform::realOr(row, u"z"_s, 9.0), 9.0);
        QCOMPARE(rowval::textform::textOr(row, u"z"_s, u"-"_s), u"-"_s);
        QCOMPARE(*rowval::textform::optionalText(row, u"n"_s), u"12"_s);
        QVERIFY(!rowval::textform::optionalText(row, u"z"_s));
    }
};

ZORVO_TEST(TstRowValues)
#include "tst_row_values.moc"
