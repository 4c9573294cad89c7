/*
 * Gives the LAN tests a running sync server, a master and a client database, and a small HTTP
 * client on plain sockets. Shops opens both databases and starts the shared LocalServerService,
 * then stops it and puts its settings back on destruction, so one Shops should be alive at a time.
 * A request goes from push through rawRequest to rawBytes, which sends it and has parseAnswer
 * decide when the answer is complete. Waiting is done in a local event loop, so objects in the
 * same thread keep working meanwhile.
 */
#include "lan_fixture.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "lan/local_server_service.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace lan_test {

// Empty means that no DbError was thrown. Other exceptions pass through to the caller.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

namespace {

// Status, content type and body of a complete HTTP/1.1 answer in `raw`; false
// while more is to come.
bool parseAnswer(const QByteArray &raw, HttpAnswer &out)
{
    // The blank line ends the head; until it has arrived nothing is written to out.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts and the second gives 200. value() yields an empty
    // part for a broken line, which makes the status 0 instead of reading out of range.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    out.status = statusLine.value(1).toInt();
    // -1 stands for no Content-Length and stays distinct from a stated length of 0, which means a
    // complete but empty body.
    qsizetype length = -1;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            out.contentType = value;
    }
    const QByteArray rest = raw.mid(end + 4);
    // Status and content type are already in out here, so an answer cut off in its body still
    // reports them.
    if (length >= 0 && rest.size() < length)
        return false;
    // With a length of 5, "helloXY" gives "hello". Without a length, whatever has arrived so far
    // counts as the whole body.
    out.body = length >= 0 ? rest.left(length) : rest;
    return true;
}

} // namespace

HttpAnswer rawRequest(quint16 port, const QByteArray &method, const QByteArray &path, const Headers &headers,
    const QByteArray &body, const QHostAddress &from, int waitMs)
{
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto &h : headers)
        request += h.first + ": " + h.second + "\r\n";
    // A POST states its length even when the body is empty, as "Content-Length: 0"; other methods
    // get the line only with a body.
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    return rawBytes(port, request, from, waitMs);
}

// Sends the bytes exactly as given, so a test can also send a malformed request. Returns when the
// answer is complete, the connection ends or fails, or waitMs is over, and the caller tells these
// apart by what the answer holds.
HttpAnswer rawBytes(quint16 port, const QByteArray &request, const QHostAddress &from, int waitMs)
{
    QTcpSocket socket;
    // Binding sets the source address that the server sees. A failure is only logged, and the
    // request still goes out.
    if (!socket.bind(from))
        qWarning() << "bind failed" << from << socket.errorString();
    HttpAnswer answer;
    QByteArray raw;
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    // The clock starts once connected, so elapsedMs covers the server's delay but not the time to
    // connect.
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        clock.start();
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        raw += socket.readAll();
        if (parseAnswer(raw, answer))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    // Picks up bytes that were still unread when the loop ended, then parses once more so that
    // they count.
    raw += socket.readAll();
    parseAnswer(raw, answer);
    // The clock is invalid if no connection was made, and the time is then 0.
    answer.elapsedMs = clock.isValid() ? clock.elapsed() : 0;
    return answer;
}

HttpAnswer push(quint16 port, const QString &pin, const QByteArray &body, int waitMs)
{
    return rawRequest(port, "POST", "/api/sync/transactions",
        { { "X-Sync-Token", pin.toUtf8() }, { "Content-Type", "application/json" } }, body, QHostAddress::LocalHost,
        waitMs);
}

Shops::Shops(const QString &homePath)
{
    // Called for its effect: the master database is open before the server starts.
    DBHelper::database();
    clientDb = DBHelper::openFile(QDir(homePath).filePath(QStringLiteral("client.db")));
    LocalServerService &server = LocalServerService::instance();
    // Port 0 lets the system pick a free one, so tests have to ask port() for the real number.
    server.setPort(0);
    // Shorter than the 1000 ms restored in the destructor, which keeps tests that run into the
    // throttle quick.
    server.setThrottleStepMsForTests(300);
    server.startServer();
}

Shops::~Shops()
{
    LocalServerService &server = LocalServerService::instance();
    // Stopped first, so the server is not running while its settings change. The empty values then
    // drop what a test installed; a hook left behind could still refer to locals of a test that
    // has ended.
    server.stopServer();
    server.setPort(8080);
    server.setThrottleStepMsForTests(1000);
    server.setLocalAddressProviderForTests({});
    server.setLimitsForTests({});
    server.setMasterReadHookForTests({});
}

Database &Shops::master()
{
    return DBHelper::database();
}

DatabaseSource Shops::clientSource()
{
    // Captures this and looks clientDb up at each call, so the source must not be used after the
    // Shops object is gone.
    return [this]() -> Database & { return *clientDb; };
}

quint16 Shops::port() const
{
    return LocalServerService::instance().port();
}

QString Shops::pin() const
{
    return LocalServerService::instance().sessionPin();
}

// The ids are fixed so that tests can name them. The rows differ on purpose: product 101 has a
// category and a stock of 20, 102 keeps no stock and has no category, and product 103 and worker
// 10 are inactive.
void Shops::seedMaster()
{
    Database &m = master();
    m.insert(QStringLiteral("kategori_produk"),
        { { QStringLiteral("id"), 7 }, { QStringLiteral("nama"), QStringLiteral("Minuman") },
            { QStringLiteral("is_active"), 1 } });
    m.insert(QStringLiteral("produk"),
        { { QStringLiteral("id"), 101 }, { QStringLiteral("nama"), QStringLiteral("Teh Botol") },
            { QStringLiteral("harga_jual"), 5000.0 }, { QStringLiteral("kategori_id"), 7 },
            { QStringLiteral("use_stock"), 1 }, { QStringLiteral("current_stock"), 20.0 },
            { QStringLiteral("is_active"), 1 } });
    m.insert(QStringLiteral("produk"),
        { { QStringLiteral("id"), 102 }, { QStringLiteral("nama"), QStringLiteral("Jasa Setrika") },
            { QStringLiteral("harga_jual"), 7000.0 }, { QStringLiteral("use_stock"), 0 },
            { QStringLiteral("is_active"), 1 } });
    m.insert(QStringLiteral("produk"),
        { { QStringLiteral("id"), 103 }, { QStringLiteral("nama"), QStringLiteral("Produk Lama") },
            { QStringLiteral("harga_jual"), 1000.0 }, { QStringLiteral("is_active"), 0 } });
    m.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("id"), 55 }, { QStringLiteral("nama"), QStringLiteral("Bu Sari") },
            { QStringLiteral("no_hp"), QStringLiteral("0812") } });
    m.insert(QStringLiteral("pekerja"),
        { { QStringLiteral("id"), 9 }, { QStringLiteral("nama"), QStringLiteral("Andi") },
            { QStringLiteral("is_active"), 1 } });
    m.insert(QStringLiteral("pekerja"),
        { { QStringLiteral("id"), 10 }, { QStringLiteral("nama"), QStringLiteral("Budi (keluar)") },
            { QStringLiteral("is_active"), 0 } });
    m.insert(QStringLiteral("salesman"),
        { { QStringLiteral("id"), 4 }, { QStringLiteral("nama"), QStringLiteral("Citra") },
            { QStringLiteral("is_active"), 1 } });
    m.insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("id"), 30 }, { QStringLiteral("nama"), QStringLiteral("QRIS") },
            { QStringLiteral("is_active"), 1 } });
}

// Product 3 and customer 77 use ids that seedMaster does not, so the client's own rows can be told
// from the master's.
void Shops::seedClientOwn()
{
    Database &c = client();
    c.insert(QStringLiteral("produk"),
        { { QStringLiteral("id"), 3 }, { QStringLiteral("nama"), QStringLiteral("Produk Client") },
            { QStringLiteral("harga_jual"), 1.0 }, { QStringLiteral("is_active"), 1 } });
    c.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("id"), 77 }, { QStringLiteral("nama"), QStringLiteral("Hanya di Client") },
            { QStringLiteral("no_hp"), QStringLiteral("0899") } });
}

// Saves a one-line sale in the client database and returns its id. The sale is paid in full with
// no change: 2 pieces at 5000 give 10000 as total, bayar and subtotal.
qint64 Shops::clientSale(
    const QString &noFaktur, qint64 product, double qty, double price, bool payments, const QString &status)
{
    SqliteTransaksiRepository sales(clientSource(), [] { return DeviceSettingsService::instance().getKup(); });
    const double total = qty * price;
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(10, 0))) },
        { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("Umum") },
        { QStringLiteral("jenis_kas"), payments ? QStringLiteral("Split") : QStringLiteral("Kas") },
        { QStringLiteral("status"), status }, { QStringLiteral("created_by"), 1 } };
    sale.lines = { { { QStringLiteral("id_produk"), product }, { QStringLiteral("nama_produk"), QStringLiteral("P") },
        { QStringLiteral("harga"), price }, { QStringLiteral("jumlah"), qty },
        { QStringLiteral("subtotal"), total } } };
    if (payments) {
        // Of a total of 10000, 9000 goes to Kas and 1000 to QRIS. The total has to be above 1000
        // for the first part to stay positive.
        sale.splitPayments
            = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), total - 1000 } },
                  { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 1000.0 } } };
    }
    // Only a completed sale goes through the call that takes the split payments. With another
    // status just header and lines are handed over, so payments then shows only as "Split" in the
    // header.
    if (status == QLatin1String("completed"))
        return sales.simpanPenjualanLengkap(sale).id;
    const qint64 id = sales.simpanPenjualan(sale.header, sale.lines);
    return id;
}

qint64 Shops::count(Database &db, const QString &sql, const QVariantList &args)
{
    // A null or non-numeric result reads as 0.
    return db.scalar(sql, args).toLongLong();
}

} // namespace lan_test
