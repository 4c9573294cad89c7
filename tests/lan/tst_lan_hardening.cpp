#include "database/db_error.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using lan_test::HttpAnswer;
using lan_test::Shops;

namespace {

// A connection left open by a peer: what it sent, and whether the master
// closed it.
struct Peer {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    Peer(quint16 port, const QByteArray &bytes, const QHostAddress &from = QHostAddress::LocalHost)
    {
        socket->bind(from);
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] { received += socket->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (socket->waitForConnected(3000) && !bytes.isEmpty())
            socket->write(bytes);
        socket->flush();
    }

    // Waits at most `ms` for the master to close; the time it took, or -1.
    qint64 closedWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (socket->state() != QAbstractSocket::UnconnectedState && clock.elapsed() < ms)
            QTest::qWait(20);
        return socket->state() == QAbstractSocket::UnconnectedState ? clock.elapsed() : -1;
    }

    // Waits at most `ms` for a whole answer head; its status code, or 0.
    int statusWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!received.contains("\r\n\r\n") && clock.elapsed() < ms)
            QTest::qWait(20);
        return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
    }
};

// The start of a head whose end never comes.
const QByteArray kHalfHead = QByteArrayLiteral("GET /api/sync/master-data HTTP/1.1\r\nHost: x\r\n");

QByteArray pushHead(const QByteArray &token, qint64 length)
{
    QByteArray head = "POST /api/sync/transactions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        head += "X-Sync-Token: " + token + "\r\n";
    return head + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Lowers the master's connection caps for one case.
void capConnections(int overall, int perAddress)
{
    LocalServerService::Limits limits;
    limits.maxConnections = overall;
    limits.maxPerAddress = perAddress;
    LocalServerService::instance().setLimitsForTests(limits);
}

HttpAnswer pull(quint16 port, const QString &pin, const QHostAddress &from = QHostAddress::LocalHost)
{
    return lan_test::rawRequest(port, "GET", "/api/sync/master-data", { { "X-Sync-Token", pin.toUtf8() } }, {}, from);
}

} // namespace

// The master against peers that are slow, many, or not who they claim.
class TstLanHardening : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        LocalServerService::instance().setLimitsForTests({});
        zt::TestCase::cleanup();
    }

    void slowAndSilentConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("nothing sent") << QByteArray() << false;
        QTest::newRow("half a head") << kHalfHead << false;
        QTest::newRow("body stalls") << QByteArray("{\"transactions\":[") << true;
    }
    void slowAndSilentConnectionsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, withToken);
        LocalServerService::Limits limits;
        limits.headTimeoutMs = 400;
        limits.idleTimeoutMs = 400;
        limits.requestTimeoutMs = 5000;
        LocalServerService::instance().setLimitsForTests(limits);
        Shops shops(home().path());
        const QByteArray bytes = withToken ? pushHead(shops.pin().toUtf8(), 1000) + sent : sent;
        Peer peer(shops.port(), bytes);
        const qint64 closed = peer.closedWithin(4000);
        QVERIFY2(closed >= 0, "the master kept the connection open");
        QVERIFY2(closed >= 250, qPrintable(QString::number(closed)));
        QTRY_COMPARE_WITH_TIMEOUT(LocalServerService::instance().openConnections(), 0, 2000);
        // The master still serves.
        QCOMPARE(pull(shops.port(), shops.pin()).status, 200);
    }

    void connectionsAreCappedOverallAndPerAddress()
    {
        capConnections(5, 3);
        LocalServerService &server = LocalServerService::instance();
        Shops shops(home().path());
        std::vector<std::unique_ptr<Peer>> idle;
        for (int i = 0; i < 3; ++i)
            idle.push_back(std::make_unique<Peer>(shops.port(), QByteArray()));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 3, 2000);

        // A fourth from the same address is turned away; another address is served.
        Peer fourth(shops.port(), QByteArray());
        QCOMPARE(fourth.statusWithin(2000), 503);
        QCOMPARE(pull(shops.port(), shops.pin(), QHostAddress(QStringLiteral("127.0.0.2"))).status, 200);

        // The cap over all addresses, every place held by a paired device
        // whose push is still coming.
        idle.clear();
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 2000);
        const QByteArray stalled = pushHead(shops.pin().toUtf8(), 1000) + "{";
        for (int i = 0; i < 5; ++i)
            idle.push_back(
                std::make_unique<Peer>(shops.port(), stalled, QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 3))));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 5, 2000);
        QTest::qWait(100);
        QCOMPARE(pull(shops.port(), shops.pin(), QHostAddress(QStringLiteral("127.0.0.9"))).status, 503);
        QCOMPARE(server.openConnections(), 5);

        // Once they go, the till is served again.
        idle.clear();
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 2000);
        QCOMPARE(pull(shops.port(), shops.pin()).status, 200);
    }

    // Connections without a token that fill every place (slow heads from
    // many addresses) make room for a paired device, oldest first.
    void aPairedClientIsServedWhileUnprovenConnectionsFillTheCap_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("slow head") << kHalfHead;
    }
    void aPairedClientIsServedWhileUnprovenConnectionsFillTheCap()
    {
        QFETCH(QByteArray, sent);
        capConnections(6, 2);
        LocalServerService &server = LocalServerService::instance();
        Shops shops(home().path());
        std::vector<std::unique_ptr<Peer>> flood;
        // The flood takes every free place again before each pull.
        auto fill = [&] {
            while (server.openConnections() < 6 && flood.size() < 20) {
                const int before = server.openConnections();
                const int n = int(flood.size());
                flood.push_back(std::make_unique<Peer>(
                    shops.port(), sent, QHostAddress(QStringLiteral("127.0.2.%1").arg(n / 2 + 1))));
                QTRY_VERIFY_WITH_TIMEOUT(server.openConnections() != before, 2000);
            }
        };
        for (int round = 0; round < 3; ++round) {
            fill();
            QCOMPARE(server.openConnections(), 6);
            QCOMPARE(pull(shops.port(), shops.pin(), QHostAddress(QStringLiteral("127.0.0.2"))).status, 200);
        }
        // The oldest made room; the newest still waits.
        QVERIFY(flood.front()->closedWithin(2000) >= 0);
        QCOMPARE(flood.back()->socket->state(), QAbstractSocket::ConnectedState);
    }

    // A sender refused at its head that goes on streaming its body gets its
    // answer and the end of the connection at once; the master reads no more
    // of it.
    void aRefusedSenderThatKeepsStreamingIsClosedAtOnce()
    {
        Shops shops(home().path());
        QTcpSocket sender;
        QByteArray received;
        qint64 sent = 0;
        bool ended = false;
        const QByteArray chunk(256 * 1024, 'x');
        QObject::connect(&sender, &QTcpSocket::readyRead, &sender, [&] { received += sender.readAll(); });
        // The end of the master's stream: Qt reports it, and closes its side.
        QObject::connect(&sender, &QTcpSocket::readChannelFinished, &sender, [&] { ended = true; });
        QObject::connect(&sender, &QTcpSocket::stateChanged, &sender, [&](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ClosingState || state == QAbstractSocket::UnconnectedState)
                ended = true;
        });
        QObject::connect(&sender, &QTcpSocket::bytesWritten, &sender, [&](qint64 n) {
            sent += n;
            if (!ended && sender.state() == QAbstractSocket::ConnectedState && sender.bytesToWrite() < chunk.size())
                sender.write(chunk);
        });
        sender.connectToHost(QHostAddress::LocalHost, shops.port());
        QVERIFY(sender.waitForConnected(3000));
        sender.write(pushHead(QByteArray(), qint64(1) << 30) + chunk);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
        QVERIFY2(received.startsWith("HTTP/1.1 403"), received.left(100).constData());
        QVERIFY2(received.contains("PIN / Token Keamanan"), received.left(300).constData());
        QVERIFY2(ended, "the master did not end the connection");
        // No more than the buffers on the way hold.
        QVERIFY2(sent < 64 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

#ifdef Q_OS_UNIX
    void aShareOfDescriptorsStaysWithTheTill()
    {
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit lower = saved;
        lower.rlim_cur = 300;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lower), 0);
        const int cap = LocalServerService::instance().connectionCap();
        setrlimit(RLIMIT_NOFILE, &saved);
        // Of 300 descriptors, 256 stay with the till's files and printers.
        QCOMPARE(cap, 300 - 256);
    }
#endif

    void theTokenComesBeforeAnyBody_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray() << 403;
        QTest::newRow("wrong token") << QByteArray("ZZZZZZ") << 403;
    }
    void theTokenComesBeforeAnyBody()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        Shops shops(home().path());
        // A large body is announced but never sent: the answer comes at once.
        Peer peer(shops.port(), pushHead(token, 31 * 1024 * 1024) + "{");
        QCOMPARE(peer.statusWithin(3000), status);
        QVERIFY(peer.received.contains("PIN / Token Keamanan"));
        QVERIFY(peer.closedWithin(5000) >= 0);
    }

    void bodiesBeingReceivedShareOneBudget()
    {
        LocalServerService::Limits limits;
        limits.maxHeldBytes = 1000;
        LocalServerService &server = LocalServerService::instance();
        server.setLimitsForTests(limits);
        Shops shops(home().path());
        const QByteArray pin = shops.pin().toUtf8();
        const QByteArray body = "{\"client_kup\":\"C1\",\"transactions\":[],\"pad\":\"" + QByteArray(700, 'x') + "\"}";

        // One push whose body is still coming holds most of the budget.
        Peer first(shops.port(), pushHead(pin, body.size()) + body.left(100));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, 2000);
        QTest::qWait(100);
        Peer second(shops.port(), pushHead(pin, body.size()), QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(second.statusWithin(2000), 503);

        // The first completes, and then there is room again.
        first.socket->write(body.mid(100));
        QCOMPARE(first.statusWithin(3000), 200);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 4000);
        QCOMPARE(lan_test::push(shops.port(), shops.pin(), body).status, 200);
    }

    void manyWrongPinsAskTheAdministratorInsteadOfCuttingOffTills()
    {
        Shops shops(home().path());
        LocalServerService &server = LocalServerService::instance();
        const QString pin = shops.pin();
        QSignalSpy asked(&server, &LocalServerService::renewalSuggestedChanged);
        QSignalSpy renewed(&server, &LocalServerService::pinRenewed);
        // One wrong try from each of 60 addresses: none is held back by its delay.
        for (int a = 0; a < 60; ++a) {
            const QHostAddress from(QStringLiteral("127.0.1.%1").arg(a + 1));
            QCOMPARE(lan_test::rawRequest(
                         shops.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", "ZZZZZZ" } }, {}, from)
                         .status,
                403);
        }
        QCOMPARE(server.sessionPin(), pin);
        QCOMPARE(renewed.count(), 0);
        QCOMPARE(asked.count(), 1);
        QVERIFY(server.renewalSuggested());
        // The paired till goes on working.
        QCOMPARE(pull(shops.port(), pin).status, 200);

        // The administrator's answer renews, and only then is the old PIN refused.
        server.renewPin();
        QCOMPARE(renewed.count(), 1);
        QVERIFY(server.sessionPin() != pin);
        QVERIFY(!server.renewalSuggested());
        QCOMPARE(pull(shops.port(), pin).status, 403);
        QCOMPARE(pull(shops.port(), server.sessionPin(), QHostAddress(QStringLiteral("127.0.0.9"))).status, 200);
    }

    void requestsOfTheWrongFormAreTold_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("chunked") << QByteArray(
            "POST /api/sync/transactions HTTP/1.1\r\nHost: x\r\nX-Sync-Token: <pin>\r\n"
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")
                                 << 411 << QStringLiteral("chunked) tidak didukung");
        QTest::newRow("broken json") << QByteArray("{\"transactions\":[") << 400
                                     << QStringLiteral("bukan JSON yang valid");
        QTest::newRow("json array") << QByteArray("[]") << 400 << QStringLiteral("harus berupa objek JSON");
    }
    void requestsOfTheWrongFormAreTold()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        QFETCH(QString, text);
        Shops shops(home().path());
        const HttpAnswer answer = raw.startsWith("POST")
            ? lan_test::rawBytes(shops.port(), QByteArray(raw).replace("<pin>", shops.pin().toUtf8()))
            : lan_test::push(shops.port(), shops.pin(), raw);
        QCOMPARE(answer.status, status);
        QVERIFY2(QString::fromUtf8(answer.body).contains(text), answer.body.constData());
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 0);
    }

    void theMasterDoesNotStartOnTheServerEngine()
    {
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        LocalServerService &server = LocalServerService::instance();
        server.setPort(0);
        QString message;
        try {
            server.startServer();
        } catch (const std::exception &e) {
            message = errorText(e);
        }
        QCOMPARE(message, lan::kSharedDatabaseText);
        QVERIFY(!server.isRunning());
        QVERIFY(server.sessionPin().isEmpty());
        server.setPort(8080);
    }
};

ZORVO_TEST(TstLanHardening)
#include "tst_lan_hardening.moc"
