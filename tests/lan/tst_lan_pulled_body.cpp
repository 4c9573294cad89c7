/*
 * Stores one pulled body twice in the same database, once through the JSON library's tree and once
 * as a stream, and compares the stored cells as text. The helpers at the top build a body around a
 * given `produk` member, store it either way inside one transaction that first empties the six
 * tables, and turn the result into comparable lines. Two further tests use the streamed way alone:
 * one hands it broken bodies and checks that an old row, the indexes and the cache size outlast
 * the refusal, the other checks what a good pull leaves behind and hands back.
 */
#include "database/db_error.h"
#include "engines.h"
#include "lan/lan_protocol.h"
#include "lan/master_data_body.h"
#include "lan/pulled_body.h"
#include "lan_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// The five tables besides `produk`, in the column form, one row each.
QByteArray otherTables()
{
    // Starts with a comma and leaves the outer object open, so it can only follow a first member;
    // the caller adds the last brace. `pekerja` has no rows, which keeps an empty table in each
    // body built from this.
    return ",\"kategori_produk\":{\"columns\":[\"id\",\"nama\",\"is_active\"],\"rows\":[[7,\"Minuman\",1]]},"
           "\"konsumen\":{\"columns\":[\"id\",\"nama\",\"no_hp\"],\"rows\":[[55,\"Bu Sari\",\"0811\"]]},"
           "\"pekerja\":{\"columns\":[\"id\",\"nama\"],\"rows\":[]},\"salesman\":{\"columns\":[\"id\",\"nama\"],"
           "\"rows\":[[4,\"Andi\"]]},\"jenis_kas\":{\"columns\":[\"id\",\"nama\",\"is_active\"],\"rows\":[[30,\"QRIS\","
           "1]]}";
}

// Puts `produk` in as raw JSON without looking at it, so a test can pass broken text: `5` gives
// `{"produk":5,"kategori_produk":...}`.
QByteArray withProduk(const QByteArray &produk)
{
    return "{\"produk\":" + produk + otherTables() + "}";
}

// The six tables emptied and stored from `body` in one transaction.
void storeStreamed(Database &db, const QByteArray &body)
{
    lan::RowChecker checker(db);
    // The emptying and the storing share one transaction, so a body refused halfway brings the
    // removed rows back too. The refusal test below rests on this.
    db.transaction([&] {
        for (const lan::MasterTable &t : lan::masterTables())
            db.remove(t.name);
        lan::storePulledBody(db, checker, body);
    });
}

// The same through the JSON library's tree, table by table: what the
// client stored before it read the body as it came.
void storeThroughTree(Database &db, const QByteArray &body)
{
    lan::RowChecker checker(db);
    // A body that does not parse gives an empty object here, so each table's value would be
    // undefined rather than an error from the parser.
    const QJsonObject data = QJsonDocument::fromJson(body).object();
    db.transaction([&] {
        for (const lan::MasterTable &t : lan::masterTables())
            db.remove(t.name);
        for (const lan::MasterTable &t : lan::masterTables())
            lan::storePulledTable(db, checker, t.name, data.value(t.name));
    });
}

// Every stored cell of the six tables with its kind, as text.
QStringList cellsOf(Database &db, bool sqlite)
{
    QStringList out;
    for (const lan::MasterTable &t : lan::masterTables()) {
        // Sorted by id, as is the query for the kinds below, so row r is the same row in both
        // results.
        const RowTable rows = db.queryTable(QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" ORDER BY id"));
        QStringList kinds;
        if (sqlite) {
            // Asks for the kinds in the column order of the first result; cell (r, c) of `typed`
            // is then the kind of cell (r, c) of `rows`.
            for (const QString &c : rows.columns())
                kinds.append(QStringLiteral("typeof(") + c + u')');
        }
        // `typeof` is a function of SQLite, so on MySQL the kinds stay out and the table is left
        // empty; it is not read there.
        const RowTable typed = sqlite ? db.queryTable(QStringLiteral("SELECT ") + kinds.join(u',')
                                   + QStringLiteral(" FROM ") + t.name + QStringLiteral(" ORDER BY id"))
                                      : RowTable();
        for (qsizetype r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columns().size(); ++c) {
                const QVariant v = rows.cell(r, c);
                // Gives lines such as `produk.nama=Teh Botol:text`. With the kind at the end, a
                // stored NULL (`NULL:null`) differs from the text "NULL", and the number 15 from
                // the text "15".
                out.append(t.name + u'.' + rows.columns().at(c) + u'='
                    + (v.isNull() ? QStringLiteral("NULL") : v.toString())
                    + (sqlite ? QStringLiteral(":") + typed.cell(r, c).toString() : QString()));
            }
        }
    }
    return out;
}

} // namespace

// The client reads a pull's body as it stores it; what it stores is what
// the JSON library's tree gave, cell for cell, on either engine.
class TstLanPulledBody : public zt::TestCase {
    Q_OBJECT

private slots:
    void storesWhatTheTreeGave_data()
    {
        // The engine column has to come first: the rows below stream the engine's name before the
        // body.
        zt::addEngineColumn();
        QTest::addColumn<QByteArray>("body");
        // Leaves the list of rows and the table object open; each case that uses it ends with
        // `]}`. A row needs seven cells, in this order of columns.
        const QByteArray head = "{\"columns\":[\"id\",\"nama\",\"barcode\",\"harga_jual\",\"current_stock\","
                                "\"kategori_id\",\"is_active\"],\"rows\":[";
        const QList<QPair<const char *, QByteArray>> bodies {
            { "plain cells",
                withProduk(head
                    + "[101,\"Teh Botol\",\"899100\",5000,20,7,1],[102,\"Kopi\",null,"
                      "1250.75,-2.5,1,1]]}") },
            { "escaped and wide texts",
                withProduk(head
                    + "[101,\"Ku\\u00e9 \\\"Lapis\\\" \\\\ 1\\/2\\n\\t\",\"\\ud83c\\udf5e\",1,1,1,1],"
                      "[102,\"Kué ☕ 🍞\",\"\\u0000x\",1,1,1,1]]}") },
            { "numbers of every form",
                withProduk(head
                    + "[101,\"a\",12,1e3,-0,2.0,1],[102,\"b\",1.5,0.1,1E-2,-0.0,1],"
                      "[103,\"c\",9007199254740993,123456789012345678901234567890,1.,7,1],"
                      "[104,\"d\",-12e+2,\"15\",\" 2.5 \",true,false]]}") },
            { "columns of no local table and nested cells there",
                withProduk("{\"columns\":[\"id\",\"baru\",\"nama\",\"lain\"],\"rows\":[[101,{\"a\":[1,2]},\"Teh\","
                           "[true,null]],[102,\"x\",\"Kopi\",5]]}") },
            { "spaces everywhere and a byte order mark",
                "\xEF\xBB\xBF { \"produk\" : { \"columns\" : [ \"id\" , \"nama\" ] , \"rows\" : [ [ 101 , \"Teh\" "
                "] ,\n\t[ 102 , \"Kopi\" ] ] }\r\n"
                    + otherTables() + " }\n" },
            { "rows before columns", withProduk("{\"rows\":[[101,\"Teh\"]],\"columns\":[\"id\",\"nama\"]}") },
            { "columns given twice",
                withProduk("{\"columns\":[\"id\"],\"columns\":[\"id\",\"nama\"],\"rows\":"
                           "[[101,\"Teh\"]]}") },
            { "rows given twice",
                withProduk("{\"columns\":[\"id\",\"nama\"],\"rows\":[[101,\"Teh\"]],\"rows\":"
                           "[[102,\"Kopi\"]]}") },
            { "a table given twice",
                "{\"produk\":{\"columns\":[\"id\",\"nama\"],\"rows\":[[101,\"Teh\"]]}" + otherTables()
                    + ",\"produk\":{\"columns\":[\"id\",\"nama\"],\"rows\":[[102,\"Kopi\"]]}}" },
            { "row objects of an earlier master",
                withProduk("[{\"id\":101,\"nama\":\"Teh\",\"harga_jual\":5000,\"kolom_baru\":1},{\"nama\":\"Kopi\","
                           "\"id\":102}]") },
        };
        // Two engines times ten bodies make twenty rows, named like `sqlite: plain cells`.
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const auto &[name, body] : bodies)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name))))
                    << QString::fromLatin1(engine) << body;
        }
    }
    void storesWhatTheTreeGave()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, body);
        auto db = ZT_OPEN_ENGINE(engine);
        const bool sqlite = engine == QLatin1String("sqlite");
        // The tree's cells are read out as text before the second store, which empties the same
        // tables. Using one database for both means the same schema and column kinds.
        storeThroughTree(*db, body);
        const QStringList expected = cellsOf(*db, sqlite);
        storeStreamed(*db, body);
        // Each line names its table and column, so a mismatch shows which cell differs.
        QCOMPARE(cellsOf(*db, sqlite), expected);
    }

    // A body the JSON library refuses, or a row the checks refuse, leaves
    // the tables as they were, their indexes and the page cache too.
    void refusedBodyLeavesTheTables_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A part of the expected message, looked for anywhere in the failure's text.
        QTest::addColumn<QString>("message");
        // Begins with a good row, so the cases built on it fail after a row that could have been
        // stored.
        const QByteArray head = "{\"columns\":[\"id\",\"nama\",\"harga_jual\"],\"rows\":[[101,\"Teh\",5000],";
        QTest::newRow("invalid UTF-8") << withProduk(head
            + "[102,\"K\xff"
              "pi\",1]]}") << QStringLiteral("tidak sah");
        // C0 AF spells `/` (2F) in two bytes where one is enough; UTF-8 forbids such longer forms.
        QTest::newRow("overlong UTF-8") << withProduk(head + "[102,\"\xc0\xaf\",1]]}") << QStringLiteral("tidak sah");
        // ED A0 80 decodes to D800, half of a surrogate pair, which is no character of its own in
        // UTF-8.
        QTest::newRow("UTF-8 surrogate") << withProduk(head + "[102,\"\xed\xa0\x80\",1]]}")
                                         << QStringLiteral("tidak sah");
        // Dropping 40 bytes ends the body inside the column names of `jenis_kas`, after `"nam`.
        // The five tables before it are complete and must still not be kept.
        QTest::newRow("cut off") << withProduk(head + "[102,\"Kopi\",1]]}").chopped(40) << QStringLiteral("tidak sah");
        QTest::newRow("text not closed") << QByteArray("{\"produk\":{\"columns\":[\"id\",\"nama\"],\"rows\":[[1,\"ab")
                                         << QStringLiteral("tidak sah");
        // The object itself is complete and good; the refusal comes from what follows it.
        QTest::newRow("garbage after") << withProduk(head + "[102,\"Kopi\",1]]}") + " x" << QStringLiteral("tidak sah");
        QTest::newRow("a comma too many") << withProduk(head + "[102,\"Kopi\",1],]}") << QStringLiteral("tidak sah");
        QTest::newRow("no comma") << withProduk(head + "[102 \"Kopi\",1]]}") << QStringLiteral("tidak sah");
        QTest::newRow("leading zero") << withProduk(head + "[102,\"Kopi\",01]]}") << QStringLiteral("tidak sah");
        QTest::newRow("plus sign") << withProduk(head + "[102,\"Kopi\",+1]]}") << QStringLiteral("tidak sah");
        QTest::newRow("bare exponent") << withProduk(head + "[102,\"Kopi\",1e]]}") << QStringLiteral("tidak sah");
        QTest::newRow("misspelt null") << withProduk(head + "[102,\"Kopi\",nul]]}") << QStringLiteral("tidak sah");
        // `baru` is no column of the local table, so its cells are not stored, yet they must still
        // be sound JSON. The six arrays here sit inside a cell four levels down, ten in all; the
        // two levels of `{"a":[1,2]}` pass in the test above.
        QTest::newRow("too deep in a dropped column")
            << withProduk("{\"columns\":[\"id\",\"baru\"],\"rows\":[[1,[[[[[[1]]]]]]]]}")
            << QStringLiteral("tidak sah");
        QTest::newRow("a bad escape in a dropped column")
            << withProduk("{\"columns\":[\"id\",\"baru\"],\"rows\":[[1,\"a\\u12G4\"]]}") << QStringLiteral("tidak sah");
        QTest::newRow("an unknown escape in a dropped column")
            << withProduk("{\"columns\":[\"id\",\"baru\"],\"rows\":[[1,\"a\\q\"]]}") << QStringLiteral("tidak sah");
        // 9e15 is whole, but too large for an id. The limit goes by column: `harga_jual` takes a
        // number of thirty digits in the test above.
        QTest::newRow("a whole number too large")
            << withProduk(head + "[9e15,\"Kopi\",1]]}") << QStringLiteral("bukan bilangan bulat");
        // A double ends near 1.8e308, so 1e999 has no finite value.
        QTest::newRow("a number past the range")
            << withProduk(head + "[102,\"Kopi\",1e999]]}") << QStringLiteral("tidak sah");
        // Sound JSON that lacks tables; the message names the missing table instead of calling the
        // body malformed.
        QTest::newRow("a table missing") << QByteArray("{\"produk\":{\"columns\":[\"id\"],\"rows\":[[1]]}}")
                                         << QStringLiteral("Data kategori_produk dari Master tidak ada");
        QTest::newRow("an array at the top") << QByteArray("[]") << QStringLiteral("tidak sah");
    }
    void refusedBodyLeavesTheTables()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        auto db = zt::freshSqliteDatabase();
        // The row that has to survive; its id is in none of the bodies.
        db->exec(QStringLiteral("INSERT INTO produk (id, nama, is_active) VALUES (3, 'Lama', 1)"));
        const QString indexes
            = QStringLiteral("SELECT GROUP_CONCAT(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND "
                             "tbl_name = 'produk' ORDER BY name)");
        const QString before = db->scalar(indexes).toString();
        // Without this, two empty lists of indexes would compare equal below and prove nothing.
        QVERIFY(before.contains(QStringLiteral("idx_produk_nama")));
        const QVariant cache = db->scalar(QStringLiteral("PRAGMA cache_size"));
        const QString failure = lan_test::failureOf([&] { storeStreamed(*db, body); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
        // Checks both sides at once: the old row is back, and a kept row 101 would give `3,101`.
        QCOMPARE(db->scalar(QStringLiteral("SELECT GROUP_CONCAT(id) FROM produk")).toString(), QStringLiteral("3"));
        QCOMPARE(db->scalar(indexes).toString(), before);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA cache_size")), cache);
    }

    // A stored pull has its tables' indexes back, and the connection its
    // page cache; `pushed_sales` and any other member come back as JSON.
    void storedPullKeepsIndexesAndHandsBackTheRest()
    {
        auto db = zt::freshSqliteDatabase();
        // Compares the SQL that made each index, not just its name, so an index put back with
        // other columns would show.
        const QString indexes = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name IN "
                                               "('produk', 'konsumen', 'kategori_produk') ORDER BY name");
        const QStringList before = [&] {
            QStringList out;
            for (const Row &r : db->query(indexes))
                out.append(r.value(QStringLiteral("sql")).toString());
            return out;
        }();
        const QVariant cache = db->scalar(QStringLiteral("PRAGMA cache_size"));
        lan::RowChecker checker(*db);
        // Declared outside the transaction because the checks below read it after the commit.
        QJsonObject rest;
        db->transaction([&] {
            for (const lan::MasterTable &t : lan::masterTables())
                db->remove(t.name);
            rest = lan::storePulledBody(*db, checker,
                "{\"produk\":{\"columns\":[\"id\",\"nama\"],\"rows\":[[101,\"Teh\"]]}" + otherTables()
                    + ",\"pushed_sales\":[{\"no_faktur\":\"A\\u002f1\"}],\"lain\":5}");
        });
        QStringList after;
        for (const Row &r : db->query(indexes))
            after.append(r.value(QStringLiteral("sql")).toString());
        QCOMPARE(after, before);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA cache_size")), cache);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT nama FROM produk WHERE id = 101")).toString(), QStringLiteral("Teh"));
        QCOMPARE(rest.value(lan::kPushedSalesMember).toArray().at(0).toObject().value(QStringLiteral("no_faktur")),
            QJsonValue(QStringLiteral("A/1")));
        QCOMPARE(rest.value(QStringLiteral("lain")), QJsonValue(5));
    }
};

// The moc file included next holds the meta-object code for a Q_OBJECT class declared in a .cpp;
// without it the build fails at linking.
ZORVO_TEST(TstLanPulledBody)
#include "tst_lan_pulled_body.moc"
