/*
 * Checks the master's side of the LAN sync over real HTTP and through direct calls to the helpers
 * behind it. Most tests build a Shops fixture under home(), send a raw request or a push to its
 * port, and compare the answer and then the master's database with what was sent. A test with a
 * _data twin runs once for each row of that twin. LocalServerService is one shared instance, so
 * its port, PIN and read hook are state that a test sets before its request and must not leave in
 * another's way. The functions in the lan namespace for codes, tokens, addresses and PINs are
 * tested without a server.
 */
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan_fixture.h"
#include "repositories/base/shift_stamp.h"
#include "test_case.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using lan_test::HttpAnswer;
using lan_test::Shops;

namespace {

// answers() swaps a token equal to this for shops.pin(). The rows of answers_data() are built
// before any Shops exists, so they cannot hold the real PIN.
const QByteArray kOkPin = "<pin>";

// One line that makes the entry's total of 5.000, as a till's sale has.
const QByteArray kOneLine
    = "[{\"id_produk\":0,\"nama_produk\":\"Jasa\",\"harga\":5000,\"jumlah\":1,\"subtotal\":5000}]";

// Builds one entry of a push as raw JSON text. faktur is pasted in unquoted, so a caller passes
// the quotes too, as in entry("\"INV/001\""); extraHeader follows is_synced directly and must
// therefore begin with a comma.
QByteArray entry(const QByteArray &faktur, const QByteArray &extraHeader = {}, const QByteArray &details = kOneLine)
{
    // The header carries values a client has no say in, such as created_by 3 and kup_source X.
    // Tests that store the entry look for the master's own values in their place.
    return "{\"header\":{\"id\":9,\"no_faktur\":" + faktur
        + ",\"tanggal\":\"2026-12-15T10:00:00.000\",\"total\":5000,\"bayar\":5000,\"status\":\"completed\","
          "\"created_by\":3,\"kup_source\":\"X\",\"is_synced\":0"
        + extraHeader + "},\"details\":" + details + ",\"payments\":null}";
}

} // namespace

// The master's side of the protocol as any peer sees it.
class TstLanProtocol : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each row is one request and what must come back. reply is only a fragment the body has to
    // contain, so a row can name the part of a message that matters to it.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");

        // Built with the server's own statusBody(), so these rows follow a change of the wrong-PIN
        // text without being edited.
        const QString wrong = QString::fromUtf8(lan::statusBody(QStringLiteral("error"), lan::kWrongPin));
        const QByteArray json = "application/json";
        const QByteArray tx = "/api/sync/transactions";
        QTest::newRow("wrong pin") << QByteArray("GET") << QByteArray("/api/sync/master-data") << QByteArray("ZZZZZZ")
                                   << QByteArray() << QByteArray() << 403 << wrong;
        QTest::newRow("short pin") << QByteArray("GET") << QByteArray("/api/sync/master-data") << QByteArray("AB")
                                   << QByteArray() << QByteArray() << 403 << wrong;
        // The content type is missing here as well, yet 403 is expected and not 415: the token is
        // checked before anything else about the push.
        QTest::newRow("no token on push")
            << QByteArray("POST") << tx << QByteArray() << QByteArray() << QByteArray("{}") << 403 << wrong;
        // answers() turns "lower" into the real PIN in lower case with blanks around it, which
        // must still be accepted. The master is not seeded, so this also shows that the produk
        // list is sent when nothing was added to it.
        QTest::newRow("lower-case pin with blanks")
            << QByteArray("GET") << QByteArray("/api/sync/master-data") << QByteArray("lower") << QByteArray()
            << QByteArray() << 200 << QStringLiteral("{\"produk\":[");
        // The PIN is right in this row and the next, so the 404 comes from the route alone: a
        // known path with the wrong method, then a known path with a slash too many.
        QTest::newRow("get on the push route") << QByteArray("GET") << tx << kOkPin << QByteArray() << QByteArray()
                                               << 404 << QStringLiteral("Route not found");
        QTest::newRow("other path") << QByteArray("GET") << QByteArray("/api/sync/master-data/") << kOkPin
                                    << QByteArray() << QByteArray() << 404 << QStringLiteral("Route not found");
        // The body {} is one that the "capitals and charset" row gets accepted, so only the
        // missing header can cause the 415.
        QTest::newRow("no content type")
            << QByteArray("POST") << tx << kOkPin << QByteArray() << QByteArray("{}") << 415
            << QStringLiteral("{\"status\":\"error\",\"message\":\"Content-Type wajib application/json\"}");
        QTest::newRow("text content type") << QByteArray("POST") << tx << kOkPin << QByteArray("text/plain")
                                           << QByteArray("{}") << 415 << QStringLiteral("Content-Type wajib");
        // The media type is compared without regard to case, and its parameters are ignored. An
        // object without transactions is a valid push of zero sales, not an error.
        QTest::newRow("capitals and charset")
            << QByteArray("POST") << tx << kOkPin << QByteArray("Application/JSON; charset=utf-8") << QByteArray("{}")
            << 200
            << QStringLiteral(
                   "{\"status\":\"success\",\"message\":\"0 transaksi berhasil disinkronisasi\",\"stored\":0,"
                   "\"already_held\":0,");
        QTest::newRow("not json") << QByteArray("POST") << tx << kOkPin << json << QByteArray("{oops") << 400
                                  << QStringLiteral("Data sinkronisasi bukan JSON yang valid");
        QTest::newRow("array body") << QByteArray("POST") << tx << kOkPin << json << QByteArray("[]") << 400
                                    << QStringLiteral("Data sinkronisasi harus berupa objek JSON.");
        QTest::newRow("transactions not an array")
            << QByteArray("POST") << tx << kOkPin << json << QByteArray("{\"transactions\":{}}") << 400
            << QStringLiteral("transactions harus berupa daftar");
        // The entry's number in the message counts from one, so the entry at index 0 is reported
        // as "ke-1".
        QTest::newRow("header not an object") << QByteArray("POST") << tx << kOkPin << json
                                              << QByteArray("{\"transactions\":[{\"header\":1,\"details\":[]}]}") << 400
                                              << QStringLiteral("Transaksi ke-1: header harus berupa objek");
        QTest::newRow("details not an array") << QByteArray("POST") << tx << kOkPin << json
                                              << QByteArray("{\"transactions\":[{\"header\":{},\"details\":{}}]}")
                                              << 400 << QStringLiteral("details berupa daftar");
        // The text "10" looks like a number but is refused: a payment's amount has to be a JSON
        // number.
        QTest::newRow("nominal not a number")
            << QByteArray("POST") << tx << kOkPin << json
            << QByteArray("{\"transactions\":[{\"header\":{\"no_faktur\":\"A/1\"},\"details\":[],"
                          "\"payments\":[{\"jenis_kas\":\"Kas\",\"nominal\":\"10\"}]}]}")
            << 400 << QStringLiteral("Transaksi ke-1: Nominal pembayaran bukan angka");
        // 0.5 cannot go into an integer column, so the whole push is refused with 400 and the
        // value is not rounded.
        QTest::newRow("fraction in an integer column")
            << QByteArray("POST") << tx << kOkPin << json
            << QByteArray("{\"transactions\":[{\"header\":{\"is_hutang\":0.5},\"details\":[]}]}") << 400
            << QStringLiteral("Transaksi ke-1:");
        QTest::newRow("header value of the wrong kind")
            << QByteArray("POST") << tx << kOkPin << json
            << QByteArray("{\"transactions\":[{\"header\":{\"total\":\"banyak\"},\"details\":[]}]}") << 400
            << QStringLiteral("Transaksi ke-1:");
        // The loop writes kMaxEntries ones and the row below closes the list with another, which
        // makes kMaxEntries + 1 entries, one over the limit. The entries are bare numbers to keep
        // the body small, so that the count is what refuses it and not the size.
        QByteArray many = "{\"transactions\":[";
        for (int i = 0; i < lan::kMaxEntries; ++i)
            many += "1,";
        QTest::newRow("too many entries") << QByteArray("POST") << tx << kOkPin << json << QByteArray(many + "1]}")
                                          << 413 << QStringLiteral("terlalu besar");
        // Eight arrays around "x", inside the header, the entry, the list and the body, make
        // twelve levels. Depth is answered with the same 413 as too many entries, not with the 400
        // of a malformed value.
        QTest::newRow("nested too deep")
            << QByteArray("POST") << tx << kOkPin << json
            << QByteArray("{\"transactions\":[{\"header\":{\"nama\":[[[[[[[[\"x\"]]]]]]]]},\"details\":[]}]}") << 413
            << QStringLiteral("terlalu besar");
    }
    // Sends the row's request to a running master and checks status, body fragment and content
    // type, then that no sale was stored.
    void answers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reply);
        Shops shops(home().path());
        // QFETCH gives a local copy, so the token can be replaced here now that the fixture's PIN
        // is known. Other tokens, "ZZZZZZ" for one, go out as they are.
        if (token == kOkPin)
            token = shops.pin().toUtf8();
        else if (token == "lower")
            token = "  " + shops.pin().toLower().toUtf8() + " ";
        // An empty token or content type leaves the header out altogether, so those rows test a
        // missing header and not one with an empty value.
        lan_test::Headers headers;
        if (!token.isEmpty())
            headers.append({ "x-sync-token", token });
        if (!contentType.isEmpty())
            headers.append({ "Content-Type", contentType });
        const HttpAnswer answer = lan_test::rawRequest(shops.port(), method, path, headers, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(QString::fromUtf8(answer.body).contains(reply), answer.body.constData());
        // A 404 is left out because the rows only fix its text, not its type.
        if (status != 404)
            QVERIFY(answer.contentType.startsWith("application/json"));
        // Holds for the accepted rows too, since none of them carries a sale. For the refused ones
        // it shows that nothing was written before the refusal.
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 0);
    }

    // The order is checked on the raw bytes because QJsonObject sorts its keys: once parsed, the
    // order in which the master wrote the tables is lost.
    void masterDataCarriesActiveRowsInTheProtocolsOrder()
    {
        Shops shops(home().path());
        shops.seedMaster();
        const HttpAnswer answer = lan_test::rawRequest(
            shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
        QCOMPARE(answer.status, 200);
        const QByteArray b = answer.body;
        QVERIFY(b.indexOf("\"produk\"") < b.indexOf("\"kategori_produk\""));
        QVERIFY(b.indexOf("\"kategori_produk\"") < b.indexOf("\"konsumen\""));
        QVERIFY(b.indexOf("\"konsumen\"") < b.indexOf("\"pekerja\""));
        QVERIFY(b.indexOf("\"pekerja\"") < b.indexOf("\"salesman\""));
        QVERIFY(b.indexOf("\"salesman\"") < b.indexOf("\"jenis_kas\""));
        const QJsonObject data = QJsonDocument::fromJson(b).object();
        // Exactly the six tables named above, so a table added to the answer shows up here as
        // well.
        QCOMPARE(data.size(), 6);
        QVERIFY(!b.contains("Produk Lama"));
        QVERIFY(!b.contains("Budi (keluar)"));
        QVERIFY(b.contains("Bu Sari"));
    }

    // A client that asks for the column form gets every table's names once
    // and each row as an array of its cells; any other request (an earlier
    // client's) gets row objects. Both carry the same rows.
    void masterDataInTheFormAsked_data()
    {
        // The form is matched without regard to case or blanks around it. A form the master does
        // not know is no error but gets row objects, as a request without the header does.
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<bool>("columns");
        QTest::newRow("no header") << QByteArray() << false;
        QTest::newRow("columns") << QByteArray("columns") << true;
        QTest::newRow("case and spaces") << QByteArray(" Columns ") << true;
        QTest::newRow("unknown form") << QByteArray("rows") << false;
    }
    void masterDataInTheFormAsked()
    {
        QFETCH(QByteArray, form);
        QFETCH(bool, columns);
        Shops shops(home().path());
        shops.seedMaster();
        lan_test::Headers headers { { "X-Sync-Token", shops.pin().toUtf8() } };
        if (!form.isEmpty())
            headers.append({ "X-Sync-Form", form });
        const HttpAnswer answer = lan_test::rawRequest(shops.port(), "GET", "/api/sync/master-data", headers);
        QCOMPARE(answer.status, 200);
        QJsonParseError parsed;
        const QJsonObject data = QJsonDocument::fromJson(answer.body, &parsed).object();
        QCOMPARE(parsed.error, QJsonParseError::NoError);
        QCOMPARE(data.size(), 6);
        // Goes through the server's own table list, so a table added there is compared with the
        // database without a change to this test.
        for (const lan::MasterTable &t : lan::masterTables()) {
            const QJsonValue member = data.value(t.name);
            // The JSON type alone tells a client which form it got: an object holding columns and
            // rows, or a plain array of row objects.
            QCOMPARE(member.isObject(), columns);
            QCOMPARE(member.isArray(), !columns);
            // Each row as a map of its cells, in either form.
            QList<QVariantMap> rows;
            if (columns) {
                // The names have to cover every column of the local table, because a cell is known
                // only by its position among them.
                const QJsonArray names = member[QStringLiteral("columns")].toArray();
                QCOMPARE(names.size(), shops.master().columnsOf(t.name).size());
                for (const QJsonValue &row : member[QStringLiteral("rows")].toArray()) {
                    // A row shorter or longer than the list of names would shift or lose cells, so
                    // the lengths must agree before the two are paired by index.
                    QCOMPARE(row.toArray().size(), names.size());
                    QVariantMap one;
                    for (qsizetype c = 0; c < names.size(); ++c)
                        one.insert(names.at(c).toString(), row.toArray().at(c).toVariant());
                    rows.append(one);
                }
            } else {
                for (const QJsonValue &row : member.toArray())
                    rows.append(row.toObject().toVariantMap());
            }
            // Says in SQL what the pull must contain: active rows only where the table has that
            // rule, all rows elsewhere, and by id in both cases, since the rows are compared by
            // position below.
            const QString sql = QStringLiteral("SELECT * FROM ") + t.name
                + (t.activeOnly ? QStringLiteral(" WHERE is_active = 1") : QString()) + QStringLiteral(" ORDER BY id");
            const Rows stored = shops.master().query(sql);
            QCOMPARE(rows.size(), stored.size());
            // Compared as text, so it does not matter which variant type JSON and the database
            // each chose for the same number.
            for (qsizetype r = 0; r < stored.size(); ++r)
                for (auto it = stored.at(r).cbegin(); it != stored.at(r).cend(); ++it)
                    QCOMPARE(rows.at(r).value(it.key()).toString(), it.value().toString());
        }
    }

    // The master writes each cell itself: numbers as the JSON library
    // writes them (older clients read the same text), texts whole with what
    // JSON escapes escaped.
    void masterDataCellsAsTheJsonLibraryWritesThem()
    {
        Shops shops(home().path());
        Database &master = shops.master();
        // Whole numbers up to 2^53 as their digits, larger ones as the
        // shortest text.
        const QList<double> prices { 12500, 0.1 + 0.2, -2.5, 1e21, 123456789.125, 0, 1.0 / 3, 10000, 100000, -100000,
            1200000, 1e15, 9007199254740992.0, 1e16, 18014398509481984.0 };
        // Quotes and a backslash, line breaks and a tab, control characters without a short
        // escape, and characters of several bytes in UTF-8: each has to survive the master's own
        // escaping.
        const QStringList names { QStringLiteral("Kopi \"Kapal\" \\ 1/2"), QStringLiteral("Baris\nbaru\ttab\r"),
            QStringLiteral("Kendali \x01\x1f akhir"), QStringLiteral("Kué ☕ 🍞") };
        // The 15 prices take ids 900 to 914. Only the first four get a special name; for the
        // others names.value() falls back to "Barang".
        for (int i = 0; i < prices.size(); ++i)
            master.exec(QStringLiteral("INSERT INTO produk (id, nama, harga_jual, is_active) VALUES (?, ?, ?, 1)"),
                { 900 + i, names.value(i, QStringLiteral("Barang")), prices.at(i) });
        const HttpAnswer answer = lan_test::rawRequest(
            shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
        QCOMPARE(answer.status, 200);
        for (const double price : prices) {
            // The library writes a whole document, not a single number, so the price is wrapped in
            // an array and the brackets are cut off again: [12500] becomes 12500.
            const QByteArray one = QJsonDocument(QJsonArray { price }).toJson(QJsonDocument::Compact);
            const QByteArray cell = "\"harga_jual\":" + one.mid(1, one.size() - 2);
            // The character after the number is part of the search. Without it 10000 would be
            // found inside 100000, and a wrongly written price could pass.
            QVERIFY2(answer.body.contains(QByteArray(cell + ',')) || answer.body.contains(QByteArray(cell + '}')),
                cell.constData());
        }
        // Parsing the whole body proves that the escapes are valid JSON; the names are then looked
        // up by id, so the check does not lean on row order.
        QJsonParseError parsed;
        const QJsonObject data = QJsonDocument::fromJson(answer.body, &parsed).object();
        QCOMPARE(parsed.error, QJsonParseError::NoError);
        QHash<qint64, QString> got;
        for (const QJsonValue &p : data.value(QStringLiteral("produk")).toArray())
            got.insert(p.toObject().value(QStringLiteral("id")).toInteger(),
                p.toObject().value(QStringLiteral("nama")).toString());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(got.value(900 + i), names.at(i));
    }

    // Received rows checked for a run stored together: their values in the
    // run's column order, keys no local column takes dropped, and a row with
    // other columns left out of the run (nothing of it added).
    void rowsCheckedForOneRun()
    {
        // names and values belong to the caller and grow over the calls: the first row fixes the
        // run's columns, and each row that fits adds its cells to the one flat list.
        Shops shops(home().path());
        lan::RowChecker checker(shops.master());
        QStringList names;
        QVariantList values;
        const QJsonObject first { { QStringLiteral("id"), 7 }, { QStringLiteral("nama"), QStringLiteral("Kopi") },
            { QStringLiteral("harga_jual"), 2500 }, { QStringLiteral("kolom_baru"), 1 } };
        QVERIFY(checker.appendRow(QStringLiteral("produk"), first, names, values));
        // QJsonObject keeps its keys sorted, so the run's order is alphabetical and not the order
        // in which the row was written.
        QCOMPARE(names, QStringList({ QStringLiteral("harga_jual"), QStringLiteral("id"), QStringLiteral("nama") }));
        // The values already have their column's type: the price 2500 is a real, the id a 64-bit
        // integer.
        QCOMPARE(values, QVariantList({ 2500.0, qint64(7), QStringLiteral("Kopi") }));
        QCOMPARE(checker.dropped(), QStringList { QStringLiteral("kolom_baru") });
        // The same columns with harder values: a price sent as text, which becomes a number, and a
        // JSON null, which stays a null in its place.
        const QJsonObject same { { QStringLiteral("id"), 8 }, { QStringLiteral("nama"), QJsonValue() },
            { QStringLiteral("harga_jual"), QStringLiteral("3000") } };
        QVERIFY(checker.appendRow(QStringLiteral("produk"), same, names, values));
        QCOMPARE(values.size(), 6);
        // With three cells to a row the second row begins at index 3: harga_jual at 3, id at 4 and
        // nama at 5.
        QCOMPARE(values.at(3), QVariant(3000.0));
        QVERIFY(values.at(5).isNull());
        // One row lacks a column of the run. The other has three columns like the run but barcode
        // in place of harga_jual, so comparing the number of columns would not be enough.
        const QJsonObject fewer { { QStringLiteral("id"), 9 }, { QStringLiteral("nama"), QStringLiteral("Teh") } };
        const QJsonObject other { { QStringLiteral("id"), 9 }, { QStringLiteral("barcode"), QStringLiteral("89") },
            { QStringLiteral("nama"), QStringLiteral("Teh") } };
        QVERIFY(!checker.appendRow(QStringLiteral("produk"), fewer, names, values));
        QVERIFY(!checker.appendRow(QStringLiteral("produk"), other, names, values));
        // Still two rows of three cells. A cell left behind by a refused row would shift all the
        // rows stored after it.
        QCOMPARE(values.size(), 6);
        // A value its column cannot hold refuses the row as row() does.
        const QJsonObject bad { { QStringLiteral("id"), 1.5 }, { QStringLiteral("nama"), QStringLiteral("X") },
            { QStringLiteral("harga_jual"), 1 } };
        QVERIFY_THROWS_EXCEPTION(DbError, checker.appendRow(QStringLiteral("produk"), bad, names, values));
    }

    // A big catalogue is read a few thousand rows at a time: every active
    // product comes once, in order, none left at a boundary.
    void masterDataOfABigCatalogueIsWhole()
    {
        Shops shops(home().path());
        Database &master = shops.master();
        // One transaction for all the inserts; otherwise SQLite would commit each of the 4501 rows
        // on its own, which is far slower.
        master.transaction([&] {
            for (int i = 1; i <= 4501; ++i)
                master.exec(QStringLiteral("INSERT INTO produk (nama, harga_jual, is_active) VALUES (?, 1000, ?)"),
                    { QStringLiteral("Barang \"%1\"\n").arg(i), i % 3 == 0 ? 0 : 1 });
        });
        const HttpAnswer answer = lan_test::rawRequest(
            shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
        QCOMPARE(answer.status, 200);
        QJsonParseError parsed;
        const QJsonObject data = QJsonDocument::fromJson(answer.body, &parsed).object();
        QCOMPARE(parsed.error, QJsonParseError::NoError);
        const QJsonArray products = data.value(QStringLiteral("produk")).toArray();
        // Every third product is inactive, 1500 of the 4501, which leaves 3001.
        QCOMPARE(products.size(), 3001);
        // Each id must be greater than the one before, which catches a row sent twice where two
        // reads meet as well as rows out of order. Together with the count it also rules out a
        // gap.
        qint64 last = 0;
        for (const QJsonValue &p : products) {
            QVERIFY(p.toObject().value(QStringLiteral("id")).toInteger() > last);
            last = p.toObject().value(QStringLiteral("id")).toInteger();
        }
        // Product 1 and product 4501 are both active, since neither number divides by three, so
        // the first and last rows stand at the ends of the catalogue.
        QCOMPARE(
            products.first().toObject().value(QStringLiteral("nama")).toString(), QStringLiteral("Barang \"1\"\n"));
        QCOMPARE(products.last().toObject().value(QStringLiteral("harga_jual")).toDouble(), 1000.0);
    }

    // The till saves between two reads of a pull (on a connection of its
    // own, as the master's window does): the body holds one state of the
    // shop, never rows from before and after the save.
    void aPullHoldsOneStateOfTheShop_data()
    {
        QTest::addColumn<QString>("afterTable"); // the save lands after the first read of this table
        QTest::addColumn<QStringList>("save"); // one transaction
        // Customer 1 is read in the first chunk and customer 2500 in a later one. A mixed body
        // would show 0800-1 for both: the old number of the first and the new one of the second.
        // The save parks customer 1 at 'x' so that the two never share a number on the way.
        QTest::newRow("two customers' numbers swapped between chunks")
            << QStringLiteral("konsumen")
            << QStringList { QStringLiteral("UPDATE konsumen SET no_hp = 'x' WHERE id = 1"),
                   QStringLiteral("UPDATE konsumen SET no_hp = '0800-1' WHERE id = 2500"),
                   QStringLiteral("UPDATE konsumen SET no_hp = '0800-2500' WHERE id = 1") };
        // Products are read before categories. A mixed body would still hold product 101 while its
        // category 7 is already gone, so a client would get a reference to a row it never
        // receives.
        QTest::newRow("a category and its product archived after the products were read")
            << QStringLiteral("produk")
            << QStringList { QStringLiteral("UPDATE produk SET is_active = 0 WHERE id = 101"),
                   QStringLiteral("UPDATE kategori_produk SET is_active = 0 WHERE id = 7") };
    }
    // Saves from a second connection in the middle of a pull, then compares the body with the
    // shop's state before and after that save.
    void aPullHoldsOneStateOfTheShop()
    {
        QFETCH(QString, afterTable);
        QFETCH(QStringList, save);
        Shops shops(home().path());
        Database &master = shops.master();
        master.transaction([&] {
            master.exec(QStringLiteral("INSERT INTO kategori_produk (id, nama, is_active) VALUES (7, 'Minuman', 1)"));
            master.exec(QStringLiteral("INSERT INTO produk (id, nama, harga_jual, kategori_id, is_active) "
                                       "VALUES (101, 'Teh Botol', 5000, 7, 1), (102, 'Gula', 15000, NULL, 1)"));
            // More customers than one read takes.
            for (int i = 1; i <= 2500; ++i)
                master.exec(QStringLiteral("INSERT INTO konsumen (id, nama, no_hp) VALUES (?, ?, ?)"),
                    { i, QStringLiteral("Pelanggan %1").arg(i), QStringLiteral("0800-%1").arg(i) });
        });
        const QString path = DBHelper::databasePath();
        // Each table as the file holds it: before the till's save and after.
        auto stateOf = [&master] {
            QMap<QString, QMap<qint64, QString>> state;
            for (const lan::MasterTable &t : lan::masterTables()) {
                const QString column
                    = t.name == QLatin1String("konsumen") ? QStringLiteral("no_hp") : QStringLiteral("nama");
                const Rows rows = master.query(QStringLiteral("SELECT id, ") + column + QStringLiteral(" FROM ")
                    + t.name + (t.activeOnly ? QStringLiteral(" WHERE is_active = 1") : QString()));
                // A table without rows gets no key in the map. The map made from the answer is
                // filled in the same way, so empty tables do not make the two differ.
                for (const Row &row : rows)
                    state[t.name].insert(row.value(QStringLiteral("id")).toLongLong(), row.value(column).toString());
            }
            return state;
        };
        const QMap<QString, QMap<qint64, QString>> before = stateOf();
        bool saved = false;
        // Called with a table's name while the pull is reading. It acts once and then stays quiet,
        // so a pull that starts over finds a shop at rest and can finish.
        LocalServerService::instance().setMasterReadHookForTests([&](const QString &table) {
            if (saved || table != afterTable)
                return;
            saved = true;
            const std::unique_ptr<SqliteDatabase> till = SqliteDatabase::open(path);
            // Both or all three statements become visible together. Saved one by one, they would
            // give the file states that are neither before nor after.
            till->transaction([&] {
                for (const QString &sql : save)
                    till->exec(sql);
            });
        });
        const HttpAnswer answer = lan_test::rawRequest(
            shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
        QCOMPARE(answer.status, 200);
        // If the hook had not run, the comparison below would pass without having tested anything.
        QVERIFY(saved);
        const QJsonObject data = QJsonDocument::fromJson(answer.body).object();
        // Every table as the file held it at one moment: all before the save
        // (a read of one snapshot) or all after it (read again), never a mix.
        QMap<QString, QMap<qint64, QString>> pulled;
        for (const lan::MasterTable &t : lan::masterTables()) {
            const QString column
                = t.name == QLatin1String("konsumen") ? QStringLiteral("no_hp") : QStringLiteral("nama");
            for (const QJsonValue &row : data.value(t.name).toArray())
                pulled[t.name].insert(
                    row.toObject().value(QStringLiteral("id")).toInteger(), row.toObject().value(column).toString());
        }
        const QMap<QString, QMap<qint64, QString>> after = stateOf();
        // Makes sure the save changed something the maps can see; with equal states a mixed body
        // could not be told from a whole one.
        QVERIFY(before != after);
        QVERIFY2(pulled == before || pulled == after, qPrintable(afterTable));
        // The same rule without the maps: each customer has a number of their own in both states,
        // so a body mixed from the two would have one number fewer than it has customers.
        const QJsonArray customers = data.value(QStringLiteral("konsumen")).toArray();
        QSet<QString> numbers;
        for (const QJsonValue &c : customers)
            numbers.insert(c.toObject().value(QStringLiteral("no_hp")).toString());
        QCOMPARE(numbers.size(), customers.size());
    }

    // A till that saves through every reading: the pull is read again a few
    // times only, and then the last body read goes.
    void aPullUnderConstantSavesEnds()
    {
        Shops shops(home().path());
        shops.seedMaster();
        const QString path = DBHelper::databasePath();
        int readings = 0;
        LocalServerService::instance().setMasterReadHookForTests([&](const QString &table) {
            if (table != QLatin1String("produk"))
                return;
            // Counts the readings of the products, which stands for the number of times the pull
            // was begun.
            ++readings;
            const std::unique_ptr<SqliteDatabase> till = SqliteDatabase::open(path);
            till->exec(QStringLiteral("UPDATE produk SET current_stock = current_stock - 1 WHERE id = 101"));
        });
        const HttpAnswer answer = lan_test::rawRequest(
            shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
        QCOMPARE(answer.status, 200);
        // In the write-ahead log the pull reads one snapshot, once; in the
        // rollback journal it reads again a few times only.
        const bool wal
            = DBHelper::database().scalar(QStringLiteral("PRAGMA journal_mode")).toString() == QLatin1String("wal");
        // With the rollback journal the third body is sent although the shop changed again during
        // it; the client gets an answer and not an endless wait.
        QCOMPARE(readings, wal ? 1 : 3);
        const QJsonObject data = QJsonDocument::fromJson(answer.body).object();
        // The body sent last must still be complete, with both products and the customer.
        QCOMPARE(data.value(QStringLiteral("produk")).toArray().size(), 2);
        QCOMPARE(data.value(QStringLiteral("konsumen")).toArray().size(), 1);
    }

    // The column holds a QJsonValue so that a missing member and an explicit null can be told
    // apart; both end as CLIENT, as does a code with nothing usable in it.
    void clientCodeIsCleaned_data()
    {
        QTest::addColumn<QJsonValue>("kup");
        QTest::addColumn<QString>("code");
        QTest::newRow("blanks and punctuation") << QJsonValue(QStringLiteral("c 01!")) << QStringLiteral("C01");
        QTest::newRow("dash and underscore kept") << QJsonValue(QStringLiteral(" m-01_a ")) << QStringLiteral("M-01_A");
        QTest::newRow("only punctuation") << QJsonValue(QStringLiteral("!?. ")) << QStringLiteral("CLIENT");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("CLIENT");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("CLIENT");
        // Letters, digits, dash and underscore stay and letters become capitals; the quote, the
        // semicolons and the blanks go. What is left is one harmless word with the two dashes at
        // its end.
        QTest::newRow("sql in the code") << QJsonValue(QStringLiteral("C1'; DROP TABLE penjualan;--"))
                                         << QStringLiteral("C1DROPTABLEPENJUALAN--");
    }
    void clientCodeIsCleaned()
    {
        QFETCH(QJsonValue, kup);
        QFETCH(QString, code);
        QCOMPARE(lan::cleanClientKup(kup), code);
    }

    // The client's code is put before the number with a dash, after blanks around the number are
    // dropped, so that equal numbers from two tills stay apart on the master.
    void invoiceNumbersGetTheCode_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QVariant(QStringLiteral("INV/001")) << QStringLiteral("C-01-INV/001");
        QTest::newRow("blanks around") << QVariant(QStringLiteral("  INV/001 ")) << QStringLiteral("C-01-INV/001");
        // A number that already has the prefix is left alone, so sending the same sale again leads
        // to the same stored number and not to C-01-C-01-INV/001.
        QTest::newRow("already prefixed") << QVariant(QStringLiteral("C-01-INV/001")) << QStringLiteral("C-01-INV/001");
        QTest::newRow("missing") << QVariant() << QStringLiteral("C-01-");
    }
    void invoiceNumbersGetTheCode()
    {
        QFETCH(QVariant, number);
        QFETCH(QString, stored);
        QCOMPARE(lan::prefixedFaktur(QStringLiteral("C-01"), number), stored);
    }

    // Pushes a good sale, a bare number and a good sale with blanks in its number, under a code
    // that needs cleaning.
    void aPushCleansTheCodeAndCountsSkippedEntries()
    {
        Shops shops(home().path());
        // Three entries, one of them a number: two sales stored, three reported.
        const QByteArray body = "{\"client_kup\":\"c 01!\",\"transactions\":[" + entry("\"INV/001\"") + ",7,"
            + entry("\" INV/002 \"") + "]}";
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), body);
        QCOMPARE(answer.status, 200);
        // The two members every client reads come first, in their order; `stored` says
        // how many entries from the first on the master holds, then how many of
        // the sales were new and how many it had already.
        // A device the master has not named before is offered its key.
        QVERIFY2(answer.body.startsWith(
                     "{\"status\":\"success\",\"message\":\"3 transaksi berhasil disinkronisasi\",\"stored\":3,"
                     "\"already_held\":0,\"device_key\":\""),
            answer.body.constData());
        QVERIFY2(answer.body.endsWith("\",\"new\":2}"), answer.body.constData());
        const Rows stored = shops.master().query(QStringLiteral("SELECT * FROM penjualan ORDER BY no_faktur"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).value(QStringLiteral("no_faktur")).toString(), QStringLiteral("C01-INV/001"));
        QCOMPARE(stored.at(1).value(QStringLiteral("no_faktur")).toString(), QStringLiteral("C01-INV/002"));
        // The header said "X"; the source is taken from the push's cleaned client_kup.
        QCOMPARE(stored.at(0).value(QStringLiteral("kup_source")).toString(), QStringLiteral("C01"));
        // Never the client's user: the mark of money another device took.
        QCOMPARE(stored.at(0).value(QStringLiteral("created_by")).toLongLong(), ShiftStamp::kOtherDevice);
    }

    // A repeated entry counts as held in the message, which says 3, while only 2 sales are stored.
    void anEntryRepeatedInOnePushIsStoredOnce()
    {
        Shops shops(home().path());
        const QByteArray body = "{\"client_kup\":\"C-05\",\"transactions\":[" + entry("\"INV/001\"") + ","
            + entry("\"INV/001\"") + "," + entry("\"INV/002\"") + "]}";
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), body);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.contains("\"3 transaksi berhasil disinkronisasi\""));
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 2);
        // The same number with another total is another sale.
        const QByteArray other = "{\"client_kup\":\"C-05\",\"transactions\":["
            + entry("\"INV/001\"", ",\"total\":6000", QByteArray(kOneLine).replace("5000", "6000"))
                  .replace("\"total\":5000,", "")
            + "]}";
        QCOMPARE(lan_test::push(shops.port(), shops.pin(), other).status, 200);
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 3);
    }

    // Column names come from the client's JSON keys and so could carry SQL into an INSERT. Unknown
    // ones must be dropped while the sale itself is still stored.
    void hostileColumnNamesAreStripped()
    {
        Shops shops(home().path());
        const QByteArray details = "[{\"id\":4,\"id_produk\":0,\"nama_produk\":\"X\",\"jumlah\":1,\"subtotal\":5000,"
                                   "\"harga) VALUES (0); DROP TABLE penjualan_detail; --\":1,\"kolom_baru\":2}]";
        const QByteArray body = "{\"client_kup\":\"C-06\",\"transactions\":["
            + entry("\"INV/001\"", ",\"total) VALUES (1); DROP TABLE penjualan; --\":1,\"bayar_tabungan\":99", details)
            + "]}";
        // The unknown names are logged; columns the master does not take
        // from a client (bayar_tabungan, created_by) are not.
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression(QStringLiteral("^LAN sync: kolom tidak dikenal dibuang dari transaksi dari C-06: "
                                              "total\\) VALUES .*, kolom_baru$")));
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), body);
        QCOMPARE(answer.status, 200);
        Database &m = shops.master();
        QVERIFY(m.tableExists(QStringLiteral("penjualan")));
        QVERIFY(m.tableExists(QStringLiteral("penjualan_detail")));
        // The line is kept without its unknown columns; a strange name does not cost the client
        // the whole row.
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail")), 1);
        // Outside the whitelist though a column exists.
        QCOMPARE(m.scalar(QStringLiteral("SELECT bayar_tabungan FROM penjualan")).toDouble(), 0.0);
        // The line must point to the sale as the master stored it, whatever ids the client sent (9
        // for the sale, 4 for the line).
        QCOMPARE(m.scalar(QStringLiteral("SELECT id_penjualan FROM penjualan_detail")).toLongLong(),
            m.scalar(QStringLiteral("SELECT id FROM penjualan")).toLongLong());
    }

    void anOversizedBodyIsRefused()
    {
        Shops shops(home().path());
        // The padding alone fills kMaxPushBody and the JSON around it takes the body over the
        // limit. The text is valid JSON with an empty list, so nothing but its size can refuse it.
        QByteArray big = "{\"client_kup\":\"C\",\"transactions\":[],\"pad\":\"";
        big += QByteArray(lan::kMaxPushBody, 'x');
        big += "\"}";
        HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), big);
        QCOMPARE(answer.status, 413);
        QVERIFY(answer.body.contains("terlalu besar"));

        // A head that announces a huge body is answered before the body comes.
        const lan_test::Headers headers { { "X-Sync-Token", shops.pin().toUtf8() },
            { "Content-Type", "application/json" } };
        // Only one byte of the announced 4000000000 is sent. A server that waited for the rest
        // would not answer, so the 413 has to come from the Content-Length in the head.
        const QByteArray announced = "POST /api/sync/transactions HTTP/1.1\r\nHost: x\r\nX-Sync-Token: "
            + shops.pin().toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: 4000000000\r\n\r\n{";
        answer = lan_test::rawBytes(shops.port(), announced);
        QCOMPARE(answer.status, 413);
        // A chunked body does not say its length beforehand, so the limit cannot be checked from
        // the head; it is refused with 411. The closing chunk is not sent, so the answer cannot
        // depend on the body's end.
        const QByteArray chunked
            = "POST /api/sync/transactions HTTP/1.1\r\nHost: x\r\nX-Sync-Token: " + shops.pin().toUtf8()
            + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n";
        answer = lan_test::rawBytes(shops.port(), chunked);
        QCOMPARE(answer.status, 411);
        QVERIFY(answer.body.contains("tidak didukung"));

        // The master still serves the next request.
        QCOMPARE(lan_test::push(shops.port(), shops.pin(), "{}").status, 200);
    }

    // Wrong PINs are answered at once up to kThrottleAfter from one address; after that the
    // address is held back, whatever it sends.
    void repeatedWrongPinsAreThrottled()
    {
        Shops shops(home().path());
        const lan_test::Headers wrong { { "X-Sync-Token", "ZZZZZZ" } };
        for (int i = 0; i < LocalServerService::kThrottleAfter; ++i) {
            const HttpAnswer a = lan_test::rawRequest(shops.port(), "GET", "/api/sync/master-data", wrong);
            QCOMPARE(a.status, 403);
            // The bound lies below the 290 ms that the first delayed answer must take, so a delay
            // that begins one request too early is caught.
            QVERIFY2(a.elapsedMs < 250, qPrintable(QString::number(a.elapsedMs)));
        }
        // Now every answer waits, longer each time, and even the right PIN is
        // not looked at until the window has passed.
        qint64 previous = 0;
        for (int i = 0; i < 3; ++i) {
            const HttpAnswer a = lan_test::rawRequest(
                shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", shops.pin().toUtf8() } });
            QCOMPARE(a.status, 403);
            // At least 290, 580 and 870 ms for the three answers, so the delay grows by about the
            // same step each time. The right PIN still gets 403.
            QVERIFY2(a.elapsedMs >= 290 * (i + 1), qPrintable(QString::number(a.elapsedMs)));
            QVERIFY(a.elapsedMs > previous);
            previous = a.elapsedMs;
        }
        // Another address is not held back.
        const HttpAnswer other = lan_test::rawRequest(shops.port(), "GET", "/api/sync/master-data",
            { { "X-Sync-Token", shops.pin().toUtf8() } }, {}, QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(other.status, 200);
    }

    // Wrong tokens are also counted over all addresses, which catches guesses spread so thinly
    // that no single address is throttled.
    void fiftyWrongTokensAskForANewPin()
    {
        Shops shops(home().path());
        const QString old = shops.pin();
        // The spies must exist before the first request, since they record only the signals sent
        // after they are made.
        QSignalSpy asked(&LocalServerService::instance(), &LocalServerService::renewalSuggestedChanged);
        QSignalSpy renewed(&LocalServerService::instance(), &LocalServerService::pinRenewed);
        // Five wrong tokens from each of ten addresses: none is throttled.
        for (int a = 1; a <= 10; ++a) {
            const QHostAddress from(QStringLiteral("127.0.0.%1").arg(a + 10));
            for (int i = 0; i < 5; ++i)
                QCOMPARE(lan_test::rawRequest(
                             shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", "ZZZZZZ" } }, {}, from)
                             .status,
                    403);
        }
        // The administrator is asked; the PIN and the paired tills stay.
        QCOMPARE(asked.count(), 1);
        QCOMPARE(renewed.count(), 0);
        QCOMPARE(shops.pin(), old);
        QCOMPARE(LocalServerService::instance().wrongTokenCount(), LocalServerService::kAskRenewalAfter);
        // An address that has sent nothing wrong yet, so no throttle can stand between the old PIN
        // and its 200.
        const QHostAddress from(QStringLiteral("127.0.0.40"));
        QCOMPARE(lan_test::rawRequest(
                     shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", old.toUtf8() } }, {}, from)
                     .status,
            200);
    }

    // Two questions for each address: may it talk to the master, and is it a private IPv4 address
    // fit for pairing. Loopback, link-local, carrier NAT and local IPv6 addresses may connect but
    // are not fit for pairing.
    void peersOutsideTheLocalNetworkAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("pairable");
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << true << false;
        QTest::newRow("10/8") << QStringLiteral("10.1.2.3") << true << true;
        // A /12 fixes the first 12 bits, so 172.16 to 172.31 belong to the block and 172.32 is the
        // first outside. In the same way the carrier block ends at 100.127.255.255.
        QTest::newRow("172.16/12 low") << QStringLiteral("172.16.0.1") << true << true;
        QTest::newRow("172.16/12 high") << QStringLiteral("172.31.255.254") << true << true;
        QTest::newRow("172.32 outside") << QStringLiteral("172.32.0.1") << false << false;
        QTest::newRow("192.168/16") << QStringLiteral("192.168.1.10") << true << true;
        QTest::newRow("192.169 outside") << QStringLiteral("192.169.0.1") << false << false;
        QTest::newRow("carrier nat") << QStringLiteral("100.64.0.1") << true << false;
        QTest::newRow("carrier nat top") << QStringLiteral("100.127.255.255") << true << false;
        QTest::newRow("100.128 outside") << QStringLiteral("100.128.0.1") << false << false;
        QTest::newRow("link-local v4") << QStringLiteral("169.254.10.1") << true << false;
        QTest::newRow("public v4") << QStringLiteral("8.8.8.8") << false << false;
        // An IPv4 address mapped into IPv6 is judged by the IPv4 address inside it, as a socket
        // serving both families may report peers in this form.
        QTest::newRow("mapped private") << QStringLiteral("::ffff:192.168.1.5") << true << true;
        QTest::newRow("mapped public") << QStringLiteral("::ffff:8.8.8.8") << false << false;
        QTest::newRow("v6 loopback") << QStringLiteral("::1") << true << false;
        QTest::newRow("v6 link-local") << QStringLiteral("fe80::1") << true << false;
        QTest::newRow("v6 unique local") << QStringLiteral("fd12:3456::1") << true << false;
        QTest::newRow("v6 public") << QStringLiteral("2001:db8::1") << false << false;
    }
    void peersOutsideTheLocalNetworkAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QFETCH(bool, pairable);
        QCOMPARE(lan::isAllowedPeer(QHostAddress(address)), allowed);
        QCOMPARE(lan::isPrivateIpv4(QHostAddress(address)), pairable);
    }

    void thePairingAddressIsAPrivateIpv4Address()
    {
        // Whatever this machine's interfaces are, only an RFC 1918 address
        // may come back.
        const std::optional<QString> ip = LocalServerService::instance().getLocalIpAddress();
        // No address at all is a valid result on a machine without a private one, so the check
        // applies only when something came back.
        if (ip)
            QVERIFY2(lan::isPrivateIpv4(QHostAddress(*ip)), qPrintable(*ip));
    }

    // Case and blanks around the token are forgiven, also a tab, but the length must be the same:
    // neither a beginning of the PIN nor the PIN with one more character passes.
    void tokensAreComparedWhole_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << QStringLiteral("AB2CD3") << true;
        QTest::newRow("lower case, blanks") << QStringLiteral(" ab2cd3\t") << true;
        QTest::newRow("last differs") << QStringLiteral("AB2CD4") << false;
        QTest::newRow("first differs") << QStringLiteral("BB2CD3") << false;
        QTest::newRow("longer") << QStringLiteral("AB2CD33") << false;
        QTest::newRow("prefix") << QStringLiteral("AB2CD") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void tokensAreComparedWhole()
    {
        QFETCH(QString, token);
        QFETCH(bool, accepted);
        QCOMPARE(lan::tokenMatches(QStringLiteral("AB2CD3"), token), accepted);
        // With an empty expected PIN no token may match, not even the empty one; comparing the
        // texts alone would let that row through. A stopped server has an empty sessionPin().
        QVERIFY(!lan::tokenMatches(QString(), token));
    }

    void sessionPinsUseTheUnambiguousSymbols()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString pin = lan::makeSessionPin();
            QCOMPARE(pin.size(), 6);
            for (const QChar c : pin)
                QVERIFY(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").contains(c));
            seen.insert(pin);
        }
        // Six places of 32 symbols give 32^6, over a thousand million PINs, so repeats among 200
        // are very unlikely. The margin of nine keeps chance from failing the test, while a
        // generator stuck on a few values still does.
        QVERIFY(seen.size() > 190);
    }

    // A failed start must throw and leave no half-started state: not running, and no PIN that
    // could be shown or accepted.
    void aStartOnATakenPortStaysStopped()
    {
        QTcpServer taken;
        // Port 0 lets the system choose a free port, and the socket holds it until the test ends,
        // so the start below is certain to find it taken.
        QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
        LocalServerService &server = LocalServerService::instance();
        server.setPort(taken.serverPort());
        bool threw = false;
        // Caught by hand and only noted, because a failing QtTest macro returns from the function
        // at once and would skip the line that puts the port back.
        try {
            server.startServer();
        } catch (const DbError &) {
            threw = true;
        }
        // The service is shared with the other tests, so the port is reset before the first check
        // that can leave the function.
        server.setPort(8080);
        QVERIFY(threw);
        QVERIFY(!server.isRunning());
        QVERIFY(server.sessionPin().isEmpty());
    }
};

// The moc file is included at the very end because the Q_OBJECT class is declared in this source
// and not in a header, so the generated code needs the class above it.
ZORVO_TEST(TstLanProtocol)
#include "tst_lan_protocol.moc"
