/*
 * Checks RowTable, a columnar query result, against the Row and Rows maps that the same database
 * returns for the same SQL. The first three tests run once for each engine row their _data
 * function supplies, opening that engine and comparing what queryTable gives with maps or literal
 * values. The last two leave the engine list aside: one builds a table by hand and edits it, the
 * other sorts a table in memory and holds it to SQLite's own ORDER BY.
 */
#include "database/row_values.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDate>
#include <QTest>

namespace {

// Same keys, and per key the same type and value.
void compareRows(const Rows &actual, const Rows &expected)
{
    // The sizes have to match first, because the loop below indexes expected with actual's
    // positions. A failed check returns from this helper, not from the test that called it.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const Row &a = actual.at(i);
        const Row &e = expected.at(i);
        // With equal keys established, a.value() below cannot mistake an absent column for a null
        // one.
        QCOMPARE(a.keys(), e.keys());
        for (auto it = e.cbegin(); it != e.cend(); ++it) {
            const QVariant v = a.value(it.key());
            // The type ids are compared separately because QVariant's == converts between numeric
            // types: an integer 2 equals a double 2.0, so a column that changed its type would
            // slip through on value alone.
            if (v.typeId() != it.value().typeId() || v != it.value()) {
                // The texts go into one multi-argument arg() call, which substitutes in a single
                // pass, so a cell that itself contains "%3" is not expanded again.
                QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 (%4) instead of %5 (%6)")
                                     .arg(i)
                                     .arg(it.key(), v.toString(), QString::fromLatin1(v.typeName()),
                                         it.value().toString(), QString::fromLatin1(it.value().typeName()))));
            }
        }
    }
}

} // namespace

class TstRowTable : public zt::TestCase {
    Q_OBJECT

private slots:
    // Enough rows to fill many cell and text blocks, with nulls, repeated
    // neighbours, non-Latin text and one text larger than a block.
    void tableReadsAsTheRowMaps_data()
    {
        // Qt Test runs this before the test of the same name. The column has to exist before rows
        // are added, and QFETCH in the test reads it under the name "engine".
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void tableReadsAsTheRowMaps()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Each é takes two bytes in UTF-8, so this is 60005 bytes long. The ending differs from
        // the rest, so a text cut short would not compare equal.
        const QString longText = QString(30000, u'é') + QStringLiteral("akhir");
        // One transaction around the 5000 inserts keeps them from being committed one by one.
        db->transaction([&] {
            for (int i = 0; i < 5000; ++i) {
                // For i = 14 the barcode is null (14 % 7 is 0), the name ends in 4 (14 / 3), the
                // price is 14003.5, the stock 14, the unit 3 and the date 2026-12-15. Dividing by
                // 3 gives neighbouring rows the same name.
                db->exec(QStringLiteral("INSERT INTO produk (barcode, nama, harga_jual, current_stock, satuan_id, "
                                        "foto_path, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("899%1").arg(i)),
                        QStringLiteral("Kopi ☕ %1").arg(i / 3), 1000.25 * i, i % 5 == 0 ? QVariant() : QVariant(i),
                        1 + i % 3, i == 4321 ? QVariant(longText) : QVariant(QString()),
                        QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')) });
            }
        });
        // p.* already contains barcode, so the extra NULL column produces the same name twice in
        // one result.
        const QString sql
            = QStringLiteral("SELECT p.*, NULL AS barcode FROM produk p WHERE p.id > ? ORDER BY p.id DESC");
        // The same statement and binding go through both readers, so a difference can only come
        // from how they hold the result.
        const RowTable table = db->queryTable(sql, { 10 });
        const Rows rows = db->query(sql, { 10 });
        // Ids count up from 1, so id > 10 leaves out the first ten of the 5000 rows.
        QCOMPARE(table.rowCount(), 4990);
        compareRows(table.toRows(), rows);
        // The later, null "barcode" wins, as it does in a map.
        QVERIFY(table.value(0, QStringLiteral("barcode")).isNull());
        // The repeated name is folded into a single column rather than listed twice.
        QCOMPARE(table.columns().count(QStringLiteral("barcode")), 1);
        // The position is looked up because p.* takes its column order from the table's
        // definition.
        const int foto = table.columnIndex(QStringLiteral("foto_path"));
        bool seenLong = false;
        for (qsizetype r = 0; r < table.rowCount(); ++r)
            seenLong = seenLong || table.cell(r, foto).toString() == longText;
        // The long text was stored for i = 4321 and the order is descending, so it sits at row
        // 4999 - 4321 = 678. The scan does not depend on that position.
        QVERIFY(seenLong);
        QCOMPARE(table.first(), rows.first());
        QCOMPARE(table.last(), rows.last());
    }

    void failuresThrow_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failuresThrow()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Three kinds of failure have to surface as DbError: an unknown column, a placeholder
        // without a value, and a failure forced by the test hook.
        QVERIFY_THROWS_EXCEPTION(DbError, db->queryTable(QStringLiteral("SELECT nope FROM produk")));
        QVERIFY_THROWS_EXCEPTION(DbError, db->queryTable(QStringLiteral("SELECT * FROM produk WHERE id = ?")));
        db->failStatementForTests(1);
        // This SQL is valid, so the exception comes from the failure armed just above. The COUNT
        // query that follows succeeds, which shows that the failure is used up by one statement.
        QVERIFY_THROWS_EXCEPTION(DbError, db->queryTable(QStringLiteral("SELECT * FROM produk")));
        // A text that looks like SQL is only a value.
        const RowTable t = db->queryTable(QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE nama = ?"),
            { QStringLiteral("x'; DROP TABLE produk; --") });
        // COUNT gives one row even when nothing matches, so the zero is read from a real cell.
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(rowval::intOr(t.cell(0, 0)), 0);
        QVERIFY(db->tableExists(QStringLiteral("produk")));
        // Outside the table there is nothing, never a crash.
        QVERIFY(!t.cell(1, 0).isValid());
        QVERIFY(!t.cell(0, 1).isValid());
    }

    // Empty texts before any other text in the table (a grouped report's
    // unnamed first row) read back as empty texts, not as a crash.
    void emptyTextsBeforeAnyOther_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void emptyTextsBeforeAnyOther()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const RowTable t = db->queryTable(QStringLiteral("SELECT '' AS nama, '' AS no_hp, 2 AS n UNION ALL "
                                                         "SELECT 'Ani', '', 1 UNION ALL SELECT '', 'x', 0"));
        QCOMPARE(t.rowCount(), 3);
        // Listed row by row, nama before no_hp, which is the order the loops below read the cells
        // in.
        const QStringList want { QString(), QString(), QStringLiteral("Ani"), QString(), QString(),
            QStringLiteral("x") };
        QStringList got;
        for (qsizetype r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                // This has to be checked separately: a null cell also turns into an empty QString,
                // and QString's == does not tell null from empty.
                QVERIFY(!t.isNull(r, c));
                got << t.cell(r, c).toString();
            }
        QCOMPARE(got, want);

        // Only empty texts: the table holds no text at all.
        const RowTable blank = db->queryTable(QStringLiteral("SELECT '' AS nama, '' AS no_hp, 3 AS n"));
        QCOMPARE(blank.cell(0, 0).toString(), QString());
        QCOMPARE(blank.value(0, QStringLiteral("no_hp")).toString(), QString());
        QCOMPARE(rowval::intOr(blank.cell(0, 2)), 3);

        // The same case without a database: the empty text is appended first and a real text after
        // it, and neither may disturb the other.
        RowTable built({ QStringLiteral("a") });
        built.appendRow({ QString(QLatin1String("")) });
        built.appendRow({ QStringLiteral("b") });
        QCOMPARE(built.cell(0, 0).toString(), QString());
        QCOMPARE(built.cell(1, 0).toString(), QStringLiteral("b"));
    }

    void cellsCanBeChanged()
    {
        // The table is large enough that edits near its start can be checked against row 9999 and
        // row 5000 far away.
        RowTable t({ QStringLiteral("a"), QStringLiteral("b") });
        for (int i = 0; i < 10000; ++i)
            t.appendRow({ qint64(i), QStringLiteral("t%1").arg(i % 4) });
        t.appendRow({ 1.5 }); // a short row ends in nulls
        QVERIFY(t.isNull(10000, 1));

        // Column a was filled with integers. These edits put a text, a null and a date into it, so
        // a cell's type is free to differ from its neighbours'.
        t.setCell(0, 0, QStringLiteral("teks"));
        t.setCell(1, 0, QVariant());
        t.setCell(2, 0, QDate(2026, 12, 15));
        t.setText(3, 1, "satu");
        QCOMPARE(t.cell(0, 0), QVariant(QStringLiteral("teks")));
        QVERIFY(t.isNull(1, 0) && !t.cell(1, 0).isValid());
        QCOMPARE(t.cell(2, 0), QVariant(QDate(2026, 12, 15)));
        QCOMPARE(t.cell(3, 1), QVariant(QStringLiteral("satu")));
        // The edits above leave distant rows alone: row 9999 keeps its number, and its text is t3
        // because 9999 % 4 is 3.
        QCOMPARE(t.cell(9999, 0), QVariant(qint64(9999)));
        QCOMPARE(t.cell(9999, 1), QVariant(QStringLiteral("t3")));

        // A copy is its own table.
        RowTable copy = t;
        QVERIFY(copy == t);
        // Changing the copy must not reach t, even if the two share storage until one of them is
        // written.
        copy.setCell(9999, 0, 7.0);
        QCOMPARE(t.cell(9999, 0), QVariant(qint64(9999)));
        QVERIFY(copy != t);

        // A column added to a filled table starts null and keeps the others.
        const int c = t.addColumn(QStringLiteral("c"));
        QCOMPARE(c, 2);
        // Adding a name that already exists returns that column's index, here 0, and creates no
        // second column.
        QCOMPARE(t.addColumn(QStringLiteral("a")), 0);
        QVERIFY(t.isNull(5000, c));
        QCOMPARE(t.cell(5000, 0), QVariant(qint64(5000)));
        QCOMPARE(t.cell(5000, 1), QVariant(QStringLiteral("t0")));
        t.setCell(5000, c, qint64(42));
        QCOMPARE(t.value(5000, QStringLiteral("c")), QVariant(qint64(42)));
        QVERIFY(!t.value(5000, QStringLiteral("missing")).isValid());

        int n = 0;
        // Iterating yields each row as a map, built with the column names and including the column
        // added later.
        for (const Row &row : t) {
            if (n == 5000)
                QCOMPARE(row,
                    (Row { { QStringLiteral("a"), qint64(5000) }, { QStringLiteral("b"), QStringLiteral("t0") },
                        { QStringLiteral("c"), qint64(42) } }));
            ++n;
        }
        // The 10000 full rows plus the short one.
        QCOMPARE(n, 10001);
        // A table converts implicitly to Rows, so code that expects the maps can take it directly.
        const Rows rows = t;
        QCOMPARE(rows.size(), 10001);
        QCOMPARE(rows.at(2).value(QStringLiteral("a")), QVariant(QDate(2026, 12, 15)));
    }

    // Sorting in place orders the rows exactly as the database's ORDER BY
    // does (nulls, numbers of both kinds, texts by bytes, a text longer than
    // a block), keeps tied rows in their order, and moves whole rows.
    void sortRowsMatchesOrderBy()
    {
        auto db = zt::freshSqliteDatabase();
        // k1 and k2 have no declared type, so SQLite stores the integers, reals and texts as they
        // are bound instead of converting them to one kind.
        db->exec(QStringLiteral("CREATE TABLE s (seq INTEGER, k1, k2, note TEXT)"));
        const QString longText = QStringLiteral("2026-03-01") + QString(40000, QLatin1Char('x'));
        // SQLite puts nulls first, then numbers by value, then texts by bytes. So 3 and 3.0 tie,
        // "2026-03-0" precedes "2026-03-01", the T10:00 text precedes the long one ('T' is below
        // 'x'), and "Élan" follows "abc".
        const QVariantList firsts { QVariant(), qint64(3), 2.5, qint64(-1), QStringLiteral("2026-03-01"),
            QStringLiteral("2026-03-01T10:00"), QStringLiteral("2026-03-0"), QStringLiteral(""), QStringLiteral("Élan"),
            QStringLiteral("abc"), longText, 3.0 };
        const QVariantList seconds { qint64(2), qint64(1), QVariant(), QStringLiteral("b"), QStringLiteral("a") };
        db->transaction([&] {
            int seq = 0;
            // A fixed shuffle: every pair several times, out of order.
            for (int round = 0; round < 3; ++round) {
                for (qsizetype i = 0; i < firsts.size(); ++i) {
                    for (qsizetype j = 0; j < seconds.size(); ++j) {
                        // The steps 7 and 3 share no factor with the list sizes 12 and 5, so each
                        // round visits all 60 pairs once, and three rounds give 180 rows with
                        // every pair three times.
                        const QVariant a = firsts.at((i * 7 + round * 5) % firsts.size());
                        const QVariant b = seconds.at((j * 3 + i + round) % seconds.size());
                        // A braced list is evaluated left to right, so the note is built from the
                        // seq just incremented: row 1 carries "n1".
                        db->exec(QStringLiteral("INSERT INTO s (seq, k1, k2, note) VALUES (?, ?, ?, ?)"),
                            { ++seq, a, b, QStringLiteral("n%1").arg(seq) });
                    }
                }
            }
        });
        // Loading in seq order makes the tied rows' starting order known, which the check for a
        // stable sort relies on.
        RowTable t = db->queryTable(QStringLiteral("SELECT seq, k1, k2, note FROM s ORDER BY seq"));
        t.sortRows({ t.columnIndex(QStringLiteral("k1")), t.columnIndex(QStringLiteral("k2")) });
        QList<qint64> expected;
        // Adding seq as the last key spells out what keeping tied rows in their order means, so
        // the two lists can be compared exactly.
        for (const Row &r : db->query(QStringLiteral("SELECT seq FROM s ORDER BY k1, k2, seq")))
            expected << r.value(QStringLiteral("seq")).toLongLong();
        QList<qint64> actual;
        for (qsizetype r = 0; r < t.rowCount(); ++r) {
            actual << t.cell(r, 0).toLongLong();
            // The row's other cells came along.
            QCOMPARE(t.cell(r, 3).toString(), QStringLiteral("n%1").arg(actual.last()));
        }
        QCOMPARE(actual, expected);

        // Sorted already: nothing moves; a missing column is refused.
        const RowTable before = t;
        t.sortRows({ t.columnIndex(QStringLiteral("k1")), t.columnIndex(QStringLiteral("k2")) });
        QVERIFY(t == before);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.sortRows({ 9 }));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after the class
// definition.
ZORVO_TEST(TstRowTable)
#include "tst_row_table.moc"
