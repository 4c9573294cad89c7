/*
 * Runs the sync client against a master and checks both databases after pulls and pushes. Where
 * the real master would not give the reply a test needs, a small TCP server stands in for it and
 * sends prepared answers, whole or cut short. The pull tests check that the six tables are
 * replaced together or left alone, and not while sales are unsent. The push tests follow the
 * `is_synced` mark on the client: it is set for what the master reports as held, and a sale sent
 * again must not be stored or taken from stock a second time.
 */
#include "database/db_error.h"
#include "database/db_helper.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "lan_fixture.h"
#include "repositories/base/shift_stamp.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using lan_test::Shops;

namespace {

// A stand-in master: each connection gets the next of its answers, the last
// one again when they run out.
class FixedMaster : public QObject {
public:
    // The plain case: one answer, given again on each connection, with its true length in the
    // head.
    FixedMaster(int status, const QByteArray &body)
        : FixedMaster(QList<QPair<int, QByteArray>> { { status, body } })
    {
    }
    // `announced`: the length its head gives, when not the body's own (a
    // master that stops sending midway).
    explicit FixedMaster(const QList<QPair<int, QByteArray>> &answers, qsizetype announced = -1)
    {
        // The whole reply is built beforehand, head and body. `announced` replaces the length in
        // the head only, so a value above the body's size makes the client wait for bytes that
        // never come.
        for (const auto &a : answers) {
            m_answers.append("HTTP/1.1 " + QByteArray::number(a.first)
                + " X\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(announced >= 0 ? announced : a.second.size()) + "\r\nConnection: close\r\n\r\n"
                + a.second);
        }
        // Port 0 lets the system pick a free one, so tests do not clash over a fixed port;
        // `port()` tells the client which.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The answer is chosen when the connection arrives. With two answers, connections
                // 1, 2 and 3 get numbers 0, 1 and 1. The list must not be empty, or the index
                // would be -1.
                const QByteArray answer = m_answers.at(std::min<qsizetype>(m_served++, m_answers.size() - 1));
                // Each connection has its own buffer, because a request may arrive in several
                // pieces. The handler holds it, so it goes when the socket does.
                auto request = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, request, answer] {
                    *request += s->readAll();
                    // The blank line ends the head; until it is in, the length cannot be read and
                    // the handler waits for more.
                    const qsizetype head = request->indexOf("\r\n\r\n");
                    if (head < 0)
                        return;
                    // Answer once the announced body is in.
                    const qsizetype at = request->toLower().indexOf("content-length:");
                    // 15 is the length of `content-length:`. From `content-length: 42` and its
                    // line end this takes ` 42`, trims it and gets 42. A request without the
                    // field, such as a pull, counts as having no body.
                    const qsizetype length
                        = at < 0 ? 0 : request->mid(at + 15, 20).split('\r').value(0).trimmed().toLongLong();
                    // Takes off the head and the four bytes of the blank line. Answering earlier
                    // would close the connection while the client is still sending.
                    if (request->size() - head - 4 >= length) {
                        m_lastRequest = *request;
                        s->write(answer);
                        // Closes once the written answer has gone out, which is also how a client
                        // learns that a shortened body has ended.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Counts connections. Each is closed after its answer, so this is the number of requests too.
    int served() const { return m_served; }
    QByteArray lastRequest() const { return m_lastRequest; }

private:
    QTcpServer m_server;
    QList<QByteArray> m_answers;
    int m_served = 0;
    QByteArray m_lastRequest;
};

// The row-object form, as an earlier master sends it. Without `jenis_kas` the body is sound JSON
// that lacks one table, which must stop the whole pull.
QByteArray sixTables(const QByteArray &produkRows, bool withJenisKas = true)
{
    QByteArray body = "{\"produk\":" + produkRows
        + ",\"kategori_produk\":[{\"id\":7,\"nama\":\"Minuman\",\"is_active\":1}],"
          "\"konsumen\":[],\"pekerja\":[],\"salesman\":[]";
    if (withJenisKas)
        body += ",\"jenis_kas\":[{\"id\":30,\"nama\":\"QRIS\",\"is_active\":1}]";
    return body + "}";
}

// The same six tables in the column form, `produk` as given.
QByteArray sixColumnTables(const QByteArray &produk)
{
    // A table in the column form keeps its names even when it has no rows.
    const QByteArray none = "{\"columns\":[\"id\",\"nama\"],\"rows\":[]}";
    return "{\"produk\":" + produk
        + ",\"kategori_produk\":{\"columns\":[\"id\",\"nama\",\"is_active\"],\"rows\":[[7,\"Minuman\",1]]},"
          "\"konsumen\":"
        + none + ",\"pekerja\":" + none + ",\"salesman\":" + none
        + ",\"jenis_kas\":{\"columns\":[\"id\",\"nama\",\"is_active\"],\"rows\":[[30,\"QRIS\",1]]}}";
}

} // namespace

// Master and client over loopback, each on its own file.
class TstLanSync : public zt::TestCase {
    Q_OBJECT

private slots:
    // Today's client asks for the column form; an earlier one's request
    // gets row objects. Either way the client ends with the same tables.
    void pullReplacesTheSixTablesWithTheMastersRows_data()
    {
        QTest::addColumn<bool>("askColumns");
        QTest::newRow("column form") << true;
        QTest::newRow("row objects") << false;
    }
    void pullReplacesTheSixTablesWithTheMastersRows()
    {
        QFETCH(bool, askColumns);
        Shops shops(home().path());
        shops.seedMaster();
        shops.seedClientOwn();
        // Cells of every kind come as the master holds them.
        shops.master().exec(
            QStringLiteral("INSERT INTO produk (id, nama, barcode, harga_jual, current_stock, is_active) "
                           "VALUES (104, ?, NULL, 1250.75, -2, 1)"),
            { QStringLiteral("Kué \"Lapis\" ☕\n🍞") });
        // The PIN goes in with blanks before it and in small letters, as someone may type it; the
        // pull works only if it is brought into the master's form first.
        SyncClientService client(QStringLiteral("127.0.0.1"), QStringLiteral("  ") + shops.pin().toLower(),
            shops.clientSource(), shops.port());
        client.setAskColumnForm(askColumns);
        client.pullMasterData();

        Database &c = shops.client();
        // Products 101 and 102 of the seed and the 104 added above.
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM produk")), 3);
        const Row teh = *c.queryOne(QStringLiteral("SELECT * FROM produk WHERE id = 101"));
        QCOMPARE(teh.value(QStringLiteral("nama")).toString(), QStringLiteral("Teh Botol"));
        QCOMPARE(teh.value(QStringLiteral("harga_jual")).toDouble(), 5000.0);
        QCOMPARE(teh.value(QStringLiteral("current_stock")).toDouble(), 20.0);
        QCOMPARE(teh.value(QStringLiteral("kategori_id")).toLongLong(), 7);
        // Product 3 was the client's own. The pull replaces the table instead of merging into it,
        // so it has to go.
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM produk WHERE id IN (3, 103)")), 0);
        // Customers come whole; one made on the client and not sent yet
        // stays, under an id of its own, to go with the next push.
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = 77")), 0);
        // The customer was 77 before the pull. It is found by its phone number now, since the id
        // is a new one.
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE no_hp = '0899'")), 1);
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = 55")), 1);
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM pekerja")), 1);
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM salesman WHERE id = 4")), 1);
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE id = 7")), 1);
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM jenis_kas WHERE id = 30")), 1);
        // Every table equals the master's active rows, ids included.
        for (const lan::MasterTable &t : lan::masterTables()) {
            // The same query runs on both databases. The customer with 0899 exists only on the
            // client and is left out; `IS NOT` keeps customers whose number is NULL, which `<>`
            // would drop.
            const QString sql = QStringLiteral("SELECT GROUP_CONCAT(id) FROM (SELECT id FROM ") + t.name
                + (t.activeOnly                 ? QStringLiteral(" WHERE is_active = 1")
                        : t.name == u"konsumen" ? QStringLiteral(" WHERE no_hp IS NOT '0899'")
                                                : QString())
                + QStringLiteral(" ORDER BY id)");
            QCOMPARE(c.scalar(sql).toString(), shops.master().scalar(sql).toString());
        }
        // The kinds are compared along with the values, so a price that arrives as text, or a
        // missing barcode that arrives as an empty text, does not pass as equal.
        const QString cells = QStringLiteral("SELECT id, nama, typeof(nama), barcode, typeof(barcode), harga_jual, "
                                             "typeof(harga_jual), current_stock, typeof(current_stock) FROM produk "
                                             "WHERE is_active = 1 ORDER BY id");
        QCOMPARE(c.query(cells), shops.master().query(cells));
    }

    void pullIsRefusedWhileSalesAreUnsent()
    {
        Shops shops(home().path());
        shops.seedMaster();
        shops.seedClientOwn();
        // One unsent sale of a product that only the client has. After a pull its product id would
        // mean nothing, or something else.
        shops.clientSale(QStringLiteral("INV/1"), 3, 1, 1000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QVERIFY(
            lan_test::failureOf([&] { client.pullMasterData(); }).startsWith(QStringLiteral("Setor transaksi dulu")));
        // The refusal must come before the tables are emptied.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 1);
    }

    void aSaleMadeWhileTheMasterAnswersStopsThePull()
    {
        Shops shops(home().path());
        shops.seedMaster();
        shops.seedClientOwn();
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // The window turns while the master answers, and the till may sell:
        // that sale names this device's products, which the pull renumbers.
        QTimer::singleShot(0, [&] { shops.clientSale(QStringLiteral("INV/1"), 3, 1, 1000); });
        // There was no sale when the pull began; the timer fires only once the pull waits for its
        // answer. The refusal therefore has to come from a look at the unsent sales after the
        // answer is in.
        QVERIFY(
            lan_test::failureOf([&] { client.pullMasterData(); }).startsWith(QStringLiteral("Setor transaksi dulu")));
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 1);
        // Nothing of the master's answer may be stored, although it arrived whole.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 101")), 0);
    }

    void pullThatCannotBeStoredChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The missing table is the last one of the body, so the tables before it are good and must
        // not be kept either.
        QTest::newRow("jenis_kas missing") << 200 << sixTables("[{\"id\":101,\"nama\":\"Teh\",\"is_active\":1}]", false)
                                           << QStringLiteral("jenis_kas");
        QTest::newRow("row not an object") << 200 << sixTables("[5]") << QStringLiteral("tidak sah");
        // The value is a sound JSON text but no number, and `harga_jual` needs one. The check is
        // per column, as the same text would do for `nama`.
        QTest::newRow("value of the wrong kind")
            << 200 << sixTables("[{\"id\":101,\"nama\":\"Teh\",\"harga_jual\":\"mahal\"}]")
            << QStringLiteral("bukan angka");
        QTest::newRow("nested value") << 200 << sixTables("[{\"id\":101,\"nama\":{\"a\":1}}]")
                                      << QStringLiteral("tidak sah");
        QTest::newRow("not json") << 200 << QByteArray("<html>") << QStringLiteral("tidak sah");
        // When the reply carries a message, the user gets that message and not the HTTP code.
        QTest::newRow("403 with message")
            << 403 << lan::statusBody(QStringLiteral("error"), lan::kWrongPin) << lan::kWrongPin;
        // Without a readable message the code itself is shown.
        QTest::newRow("500 without json")
            << 500 << QByteArray("oops") << QStringLiteral("Gagal menarik data dari Master: HTTP 500");
        QTest::newRow("too deep") << 200 << sixTables("[{\"id\":[[[[[[[[[[1]]]]]]]]]]}]")
                                  << QStringLiteral("tidak sah");
        // The column form, garbled; the good first row is not kept either.
        const QByteArray head = "{\"columns\":[\"id\",\"nama\",\"harga_jual\"],\"rows\":[[101,\"Teh\",5000],";
        // Three columns but two cells. A row must match the names exactly; otherwise the cells
        // would land under the wrong columns or leave one unset.
        QTest::newRow("columns: row too short") << 200 << sixColumnTables(head + "[102,\"Kopi\"]]}")
                                                << QStringLiteral("Baris produk dari Master tidak sah");
        QTest::newRow("columns: row too long") << 200 << sixColumnTables(head + "[102,\"Kopi\",1,2]]}")
                                               << QStringLiteral("Baris produk dari Master tidak sah");
        QTest::newRow("columns: row an object")
            << 200 << sixColumnTables(head + "{\"id\":102}]}") << QStringLiteral("Baris produk dari Master tidak sah");
        QTest::newRow("columns: value of the wrong kind")
            << 200 << sixColumnTables(head + "[102,\"Kopi\",\"mahal\"]]}") << QStringLiteral("bukan angka");
        QTest::newRow("columns: nested value")
            << 200 << sixColumnTables(head + "[102,[\"Kopi\"],1]]}") << QStringLiteral("tidak sah");
        // Two cells for one column would leave open which one counts, so the names are refused
        // before a row is read.
        QTest::newRow("columns: a name twice")
            << 200 << sixColumnTables("{\"columns\":[\"id\",\"nama\",\"nama\"],\"rows\":[[101,\"Teh\",\"x\"]]}")
            << QStringLiteral("Kolom produk dari Master tidak sah");
        QTest::newRow("columns: a name not a text")
            << 200 << sixColumnTables("{\"columns\":[\"id\",5],\"rows\":[[101,\"Teh\"]]}")
            << QStringLiteral("Kolom produk dari Master tidak sah");
        // Names without rows are not taken as an empty table: that would wipe the client's
        // products. An empty table has to say `"rows":[]`.
        QTest::newRow("columns: no rows") << 200 << sixColumnTables("{\"columns\":[\"id\",\"nama\"]}")
                                          << QStringLiteral("Data produk dari Master tidak sah");
        QTest::newRow("columns: rows not a list")
            << 200 << sixColumnTables("{\"columns\":[\"id\"],\"rows\":{\"a\":[1]}}")
            << QStringLiteral("Data produk dari Master tidak sah");
        // Refused after the first slice of rows is written.
        QByteArray many = head;
        // Adds good rows with ids 1000 to 1599, each ending in a comma, so that the bad row `[5]`
        // can follow directly.
        for (int i = 0; i < 600; ++i)
            many += "[" + QByteArray::number(1000 + i) + ",\"Barang\",100],";
        QTest::newRow("columns: bad row after many")
            << 200 << sixColumnTables(many + "[5]]}") << QStringLiteral("Baris produk dari Master tidak sah");
        // A value that is neither an object nor a list gets the same message as a table that is
        // not there.
        QTest::newRow("columns: table a number")
            << 200 << sixColumnTables("5") << QStringLiteral("Data produk dari Master tidak ada");
    }
    void pullThatCannotBeStoredChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Shops shops(home().path());
        // Only the client is seeded; the stub takes the master's place, and its answer is the one
        // thing that changes from row to row.
        shops.seedClientOwn();
        FixedMaster stub(status, body);
        SyncClientService client(
            QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), stub.port());
        const QString failure = lan_test::failureOf([&] { client.pullMasterData(); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
        // Product 3 and customer 77 sit in different tables, so this also shows that the tables
        // are restored together.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 1);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE id = 77")), 1);
    }

    // A master that answers either form (an earlier one answers row
    // objects whatever the client asks): columns the client lacks are left
    // out, the rest stored.
    void pullDropsColumnsTheLocalTableLacks_data()
    {
        QTest::addColumn<QByteArray>("body");
        // One of the unknown names holds a piece of SQL. Column names cannot be bound as values;
        // they become part of the statement, so a name is used only if the local table has that
        // column.
        QTest::newRow("row objects") << sixTables(
            "[{\"id\":101,\"nama\":\"Teh\",\"is_active\":1,"
            "\"nama) VALUES (1); DROP TABLE konsumen; --\":\"x\",\"kolom_baru\":1}]");
        // The same names in the column form, where they come once in front of the rows. Dropping a
        // column here means passing over its cell in each row: from `[101,"Teh",1,"x",1]` the
        // first three are kept.
        QTest::newRow("column form") << sixColumnTables(
            "{\"columns\":[\"id\",\"nama\",\"is_active\",\"nama) VALUES (1); DROP TABLE konsumen; --\",\"kolom_baru\"],"
            "\"rows\":[[101,\"Teh\",1,\"x\",1]]}");
    }
    void pullDropsColumnsTheLocalTableLacks()
    {
        QFETCH(QByteArray, body);
        Shops shops(home().path());
        FixedMaster stub(200, body);
        SyncClientService client(
            QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), stub.port());
        client.pullMasterData();
        // Today's client asks for the column form.
        QVERIFY(stub.lastRequest().toLower().contains("\r\nx-sync-form: columns\r\n"));
        // The row itself is stored although two of its columns are not.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk")), 1);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM jenis_kas WHERE id = 30")), 1);
        QCOMPARE(shops.client().scalar(QStringLiteral("SELECT nama FROM produk WHERE id = 101")).toString(),
            QStringLiteral("Teh"));
        // Would fail if the name with the SQL in it had reached a statement.
        QVERIFY(shops.client().tableExists(QStringLiteral("konsumen")));
    }

    void pushStoresTheSalesUnderTheClientsCode()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        // Three pieces at 5000, the sale that the checks on lines, payments and stock below look
        // at.
        const qint64 first = shops.clientSale(QStringLiteral("INV/001"), 101, 3, 5000, true);
        shops.clientSale(QStringLiteral("INV/002"), 102, 1, 7000);
        // An open bill is sent along with the finished sales, so three are counted.
        shops.clientSale(QStringLiteral("BILL/003"), 101, 2, 5000, false, QStringLiteral("pending"));

        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 3);

        Database &m = shops.master();
        // Sorted by number, which puts the bill before the two sales; the list compared below
        // relies on that order.
        const Rows stored = m.query(QStringLiteral("SELECT * FROM penjualan ORDER BY no_faktur"));
        QCOMPARE(stored.size(), 3);
        QStringList numbers;
        for (const Row &r : stored) {
            numbers << r.value(QStringLiteral("no_faktur")).toString();
            QCOMPARE(r.value(QStringLiteral("kup_source")).toString(), QStringLiteral("C-01"));
            QCOMPARE(r.value(QStringLiteral("is_synced")).toInt(), 1);
            // Never the client's user 1: the mark of money another device took.
            QCOMPARE(r.value(QStringLiteral("created_by")).toLongLong(), ShiftStamp::kOtherDevice);
        }
        QCOMPARE(numbers,
            QStringList(
                { QStringLiteral("C-01-BILL/003"), QStringLiteral("C-01-INV/001"), QStringLiteral("C-01-INV/002") }));
        // The master gives the sale its own id, so lines and payments must be looked up under that
        // one and not under the client's `first`.
        const qint64 masterId
            = m.scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'C-01-INV/001'")).toLongLong();
        QCOMPARE(shops.count(
                     m, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?"), { masterId }),
            1);
        QCOMPARE(m.scalar(QStringLiteral("SELECT SUM(nominal) FROM penjualan_pembayaran WHERE id_penjualan = ?"),
                      { masterId })
                     .toDouble(),
            15000.0);
        // The finished sale of the stock-tracked product leaves the master's
        // shelf; the open bill does not yet.
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 17.0);
        // The sale of three pieces makes one movement, and the open bill of the same product makes
        // none.
        QCOMPARE(
            shops.count(m, QStringLiteral("SELECT COUNT(*) FROM inventory WHERE id_produk = 101 AND jenis = 'OUT'")),
            1);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")), 0);
        // Asks for one sale by its id, so a mark set on the wrong row would show.
        QCOMPARE(shops.count(shops.client(),
                     QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE id = ? AND is_synced = 1"), { first }),
            1);
        // Nothing left to send: no second request.
        QCOMPARE(client.pushTransactions(), 0);
    }

    void aRepeatedPushStoresNothingNew()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-02"));
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        shops.clientSale(QStringLiteral("INV/002"), 101, 1, 5000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // Two sales of one piece each bring the stock of 101 from 20 to 18.
        QCOMPARE(client.pushTransactions(), 2);
        // The reply was lost: the client sends the same sales again.
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        // The replay reports 2 again: the result counts sales the master holds, whether they are
        // new there or not. If it counted only new ones, a client that lost a reply would look as
        // if nothing had been sent.
        QCOMPARE(client.pushTransactions(), 2);
        Database &m = shops.master();
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 2);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail")), 2);
        // Still 18, as after the first push; a replay taken as new would have made it 16.
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 18.0);
    }

    // The master already held another sale under the sender's number, so the
    // first push stored this one under the next free number; its replay is
    // still known for what it is.
    void aRenumberedSaleIsNotStoredAgainOnReplay()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-03"));
        // Takes up the number C-03-INV/001 with a sale of another date and total, so the pushed
        // one is a different sale and not a replay.
        shops.master().insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("C-03-INV/001") },
                { QStringLiteral("kup_source"), QStringLiteral("C-03") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-01-02T08:00:00.000") },
                { QStringLiteral("total"), 999.0 }, { QStringLiteral("status"), QStringLiteral("completed") } });
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        Database &m = shops.master();
        // The sale held before and the pushed one, which got another number.
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 2);
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 2);
        // Taken from stock once: 20 less 1. The replay could not be known by its number alone, as
        // the master holds that number for the other sale.
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 19.0);
    }

    // A failure in the middle of a push keeps the sales stored before it;
    // the answer says how many, the client marks those sent, and its next
    // push stores the rest and nothing twice.
    void aPushFailingMidwayKeepsWhatItStored()
    {
        // The limits are set before the shops are made, so the master works with them from the
        // first push.
        LocalServerService::Limits limits;
        limits.storeSliceMs = 0; // one sale a slice
        LocalServerService::instance().setLimitsForTests(limits);
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-03"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        Database &m = shops.master();
        // What storing one sale costs the master once its statements are
        // prepared, so the failure below falls inside the second sale of two.
        shops.clientSale(QStringLiteral("CAL/1"), 101, 1, 5000);
        // The first push also pays for preparing statements, so it is not the one measured.
        QCOMPARE(client.pushTransactions(), 1);
        shops.clientSale(QStringLiteral("CAL/2"), 101, 1, 5000);
        // The difference between two readings gives the statements for one push of one sale.
        // Nothing else may use the master's database in between, or the figure would be too high.
        const qint64 before = m.statementCount();
        QCOMPARE(client.pushTransactions(), 1);
        const qint64 oneSale = m.statementCount() - before;

        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        const qint64 second = shops.clientSale(QStringLiteral("INV/002"), 101, 1, 5000);
        // Counts from here on. If one sale took 12 statements, the 13th would fail: the first sale
        // is then stored and the second has begun.
        m.failStatementForTests(int(oneSale) + 1);
        QCOMPARE(lan_test::failureOf([&] { client.pushTransactions(); }),
            QStringLiteral("Gagal memproses sinkronisasi transaksi. (1 transaksi sebelumnya sudah terkirim)"));
        // Zero switches the failure off again, so that the queries below run.
        m.failStatementForTests(0);
        // The two sales used for measuring and INV/001. Lines, movements and stock (20 less 3)
        // have to agree with that, or INV/002 would have left something behind.
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 3);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail")), 3);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM inventory")), 3);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 17.0);
        // The query returns an id and not a count: the unsent sale is the second one, and the
        // first is marked although the push failed.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT id FROM penjualan WHERE is_synced = 0")), second);
        // The next push sends the rest.
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 4);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 16.0);
        // A whole replay stores nothing twice.
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        // All four are sent and reported as held, while the master's sales and stock stay the
        // same.
        QCOMPARE(client.pushTransactions(), 4);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 4);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 16.0);
    }

    void aLongBacklogGoesInParts()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-04"));
        for (int i = 1; i <= 5; ++i)
            shops.clientSale(QStringLiteral("INV/%1").arg(i), 102, 1, 7000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // Five sales in parts of two make three requests, of 2, 2 and 1; the result adds them up.
        client.setBatchSize(2);
        QCOMPARE(client.pushTransactions(), 5);
        QCOMPARE(
            shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE kup_source = 'C-04'")), 5);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")), 0);
    }

    // What the master says it holds is marked sent, and only that: all of a
    // part on success when it does not say (a master of an earlier version).
    void whatTheMasterHoldsIsMarkedSent_data()
    {
        const QString failed = QStringLiteral("Gagal memproses sinkronisasi transaksi.");
        const QByteArray success = lan::statusBody(QStringLiteral("success"), QStringLiteral("2 transaksi berhasil"));
        using Answers = QList<QPair<int, QByteArray>>;
        // The alias is needed by the macros that take a type: the comma inside the full type would
        // be read as the start of another argument.
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("failure");
        // Five sales go in parts of two. The first reply gives no count, so both of its sales are
        // marked; the second is an error without a count, so none of its part is. That makes 2,
        // and the message says so.
        QTest::newRow("second part refused whole")
            << Answers { { 200, success }, { 500, lan::statusBody(QStringLiteral("error"), failed) } } << 2 << 2
            << failed + QStringLiteral(" (2 transaksi sebelumnya sudah terkirim)");
        // The error says that one sale was stored before it: 2 and 1 make 3. A failed request can
        // therefore still mark sales.
        QTest::newRow("second part refused after one stored")
            << Answers { { 200, success }, { 500, lan::pushReplyBody(QStringLiteral("error"), failed, 1) } } << 2 << 3
            << failed + QStringLiteral(" (3 transaksi sebelumnya sudah terkirim)");
        // The first reply holds only one of the two, so the second sale goes again with the third:
        // 1, then 2, then 2 make 5. The third request gets the last answer once more.
        QTest::newRow("first part taken in part, the rest follows") << Answers {
            { 200, lan::pushReplyBody(QStringLiteral("success"), QStringLiteral("ok"), 1) }, { 200, success }
        } << 3 << 5 << QString();
        // Nothing is held yet, so the message comes without the addition about sales already sent,
        // and the client stops after one request.
        QTest::newRow("refused before storing any")
            << Answers { { 500, lan::pushReplyBody(QStringLiteral("error"), failed, 0) } } << 1 << 0 << failed;
    }
    void whatTheMasterHoldsIsMarkedSent()
    {
        using Answers = QList<QPair<int, QByteArray>>;
        QFETCH(Answers, answers);
        QFETCH(int, requests);
        QFETCH(int, sent);
        QFETCH(QString, failure);
        Shops shops(home().path());
        // The client's file is new, so the sales get the ids 1 to 5 in the order they are made;
        // the check by id further down relies on this.
        for (int i = 1; i <= 5; ++i)
            shops.clientSale(QStringLiteral("INV/%1").arg(i), 102, 1, 7000);
        FixedMaster stub(answers);
        SyncClientService client(
            QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), stub.port());
        client.setBatchSize(2);
        if (failure.isEmpty())
            QCOMPARE(client.pushTransactions(), sent);
        else
            QCOMPARE(lan_test::failureOf([&] { client.pushTransactions(); }), failure);
        // Shows that the client stops at the first error instead of trying the next part.
        QCOMPARE(stub.served(), requests);
        // The oldest sales go first, and those are the ones marked.
        QCOMPARE(shops.count(shops.client(),
                     QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 1 AND id <= ?"), { sent }),
            sent);
        // Together with the count above, this leaves no sale that is marked out of turn.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")),
            5 - sent);
    }

    void pushFailuresMarkNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The HTTP code alone does not make a success; the status inside the body has the last
        // word.
        QTest::newRow("200 with error status")
            << 200 << lan::statusBody(QStringLiteral("error"), QStringLiteral("Ditolak")) << QStringLiteral("Ditolak");
        // A reply that cannot be read says nothing about what is stored, so the sales stay unsent.
        // Sending them again does no harm, as the master knows a replay.
        QTest::newRow("200 not json") << 200 << QByteArray("ok") << QStringLiteral("tidak dapat dibaca");
        QTest::newRow("403") << 403 << lan::statusBody(QStringLiteral("error"), lan::kWrongPin) << lan::kWrongPin;
        // One byte over the limit, all of it blanks, so the refusal is about the size before it is
        // about the content.
        QTest::newRow("reply over the cap")
            << 200 << QByteArray(lan::kMaxPushReply + 1, ' ') << QStringLiteral("terlalu besar");
        QTest::newRow("502 plain") << 502 << QByteArray("bad gateway")
                                   << QStringLiteral("Gagal mengirim transaksi: HTTP 502");
        // An answer that reads whole, but its head announced twice as much:
        // the connection closed midway.
        QTest::newRow("cut off midway") << 200 << QByteArray(R"({"status":"success","stored":1,"new":1})")
                                        << QStringLiteral("terputus sebelum selesai");
    }
    void pushFailuresMarkNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Shops shops(home().path());
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        // Only this row announces a wrong length, twice the body's own; -1 leaves the true one in
        // the head. The JSON that arrives is complete and reports a success, so the missing bytes
        // are the only sign that something went wrong.
        const bool cut = QByteArray(QTest::currentDataTag()) == "cut off midway";
        FixedMaster stub({ { status, body } }, cut ? body.size() * 2 : -1);
        SyncClientService client(
            QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), stub.port());
        const QString failure = lan_test::failureOf([&] { client.pushTransactions(); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
        // Holds for each of these replies: a sale that is wrongly marked would never be sent
        // again.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")), 1);
    }

    void wrongAddressesAreRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // The field takes a bare IPv4 address or host name. The signs `/`, `@`, `:` and `?` have a
        // meaning in a URL and would change where the request goes or what it asks for.
        QTest::newRow("ipv4") << QStringLiteral("192.168.1.10") << true;
        QTest::newRow("host name") << QStringLiteral("kasir-depan.local") << true;
        QTest::newRow("path") << QStringLiteral("192.168.1.10/evil") << false;
        QTest::newRow("user part") << QStringLiteral("a@192.168.1.10") << false;
        QTest::newRow("port") << QStringLiteral("192.168.1.10:9000") << false;
        QTest::newRow("query") << QStringLiteral("host?x=1") << false;
        QTest::newRow("blank inside") << QStringLiteral("192.168. 1.10") << false;
        // 300 is above 255. Digits and dots alone are not passed off as a host name instead.
        QTest::newRow("bad ipv4") << QStringLiteral("192.168.1.300") << false;
        // Refused although it is a real address: IPv6 is not taken here, and the colon already has
        // the meaning of a port.
        QTest::newRow("ipv6") << QStringLiteral("fe80::1") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void wrongAddressesAreRefusedBeforeAnyRequest()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        // A static check of the text, so it needs neither a database nor a master.
        QCOMPARE(SyncClientService::isValidAddress(address), valid);
    }

    void pushWithNothingUnsentNeedsNoMaster()
    {
        Shops shops(home().path());
        // Neither this PIN nor port 1 would get an answer, so the 0 below shows that the client
        // looks for unsent sales before it connects.
        SyncClientService client(QStringLiteral("127.0.0.1"), QStringLiteral("SALAH1"), shops.clientSource(), 1);
        QCOMPARE(client.pushTransactions(), 0);
    }

    void anUnreachableMasterIsATransportError()
    {
        Shops shops(home().path());
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        // Listens for a moment to learn a free port and closes it again; a connection to it is
        // then refused at once instead of waiting for a timeout.
        const quint16 port = closed.serverPort();
        closed.close();
        SyncClientService client(QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), port);
        QVERIFY(lan_test::failureOf([&] {
            client.pushTransactions();
        }).startsWith(QStringLiteral("Tidak dapat terhubung")));
        // The sale was not marked, so a later push can still send it.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")), 1);
    }
};

ZORVO_TEST(TstLanSync)
#include "tst_lan_sync.moc"
