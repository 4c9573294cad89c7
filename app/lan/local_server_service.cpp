#include "local_server_service.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/own_connection.h"
#include "database/sql_dialect.h"
#include "database/sqlite_database.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "lan_debt_payments.h"
#include "lan_protocol.h"
#include "master_data_body.h"
#include "repositories/base/base_transaksi_repository.h"
#include "repositories/base/money.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "services/read_job.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

const QString kLoadFailed = QStringLiteral("Gagal memuat master data.");
const QString kPushFailed = QStringLiteral("Gagal memproses sinkronisasi transaksi.");
const QString kWrongDeviceKey = QStringLiteral(
    "Perangkat ini bukan perangkat %1 yang terdaftar di Master (kunci perangkat tidak cocok), sehingga tidak ada "
    "transaksi yang disimpan. Pakai kode perangkat lain, atau minta Master menghapus pasangan perangkat lama.");
const QByteArray kJson = QByteArrayLiteral("application/json");

LocalServerService::Reply json(int status, const QByteArray &body)
{
    return { status, kJson, body, 0 };
}

LocalServerService::Reply error(int status, const QString &message)
{
    return json(status, lan::statusBody(QStringLiteral("error"), message));
}

QByteArray header(const QHttpServerRequest &request, const QString &name)
{
    const QByteArray wanted = name.toLatin1().toLower();
    const auto headers = request.headers();
    for (const auto &h : headers) {
        if (h.first.toLower() == wanted)
            return h.second;
    }
    return {};
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 411:
        return QByteArrayLiteral("Length Required");
    case 413:
        return QByteArrayLiteral("Payload Too Large");
    case 415:
        return QByteArrayLiteral("Unsupported Media Type");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    default:
        return QByteArrayLiteral("Error");
    }
}

// What became of the sales a device pushed that its copy may still hold
// open: its held bills still held here, and its credit sales and rentals
// with their debt and rental state as the master has them now.
// A sale stored under another number than it was pushed with is named by
// the pushed one, which is the number the device knows it by.
RowTable pushedSalesOf(Database &db, const QString &device)
{
    const QString renumbered = lan::renumberedKey(device, QString(), QString()).chopped(1);
    return db.queryTable(
        QStringLiteral(
            "SELECT COALESCE((SELECT substr(s.kunci, length(?) + 1, instr(s.kunci, '|') - length(?) - 1) "
            "FROM lan_sinkron s WHERE s.id_lokal = p.id AND s.kunci >= ? AND s.kunci < ? LIMIT 1), "
            "no_faktur) AS no_faktur, tanggal, total, bayar, is_hutang, status, status_sewa, waktu_kembali_aktual, "
            "denda_sewa FROM penjualan p WHERE kup_source = ? AND is_synced = 1 AND (status = 'pending' OR "
            "is_hutang = 1 OR COALESCE(is_transaksi_sewa, 0) = 1 OR EXISTS (SELECT 1 FROM "
            "pembayaran_hutang h WHERE h.id_penjualan = p.id)) ORDER BY id"),
        { renumbered, renumbered, renumbered, QString(renumbered.chopped(1) + u'0'), device });
}

// Milliseconds on a clock that a change of the wall clock does not move.
qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Thrown for a request that is larger than the master takes.
struct TooLarge { };
// Thrown for a push the master refuses as it stands (400 with the text).
struct BadPush {
    QString message;
};

// The status line and headers of an answer whose body has `bodySize` bytes.
QByteArray answerHead(int status, const QByteArray &contentType, qsizetype bodySize)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reasonOf(status)
        + QByteArrayLiteral("\r\nContent-Type: ") + contentType + QByteArrayLiteral("\r\nContent-Length: ")
        + QByteArray::number(bodySize) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n");
}

QByteArray rawAnswer(int status, const QByteArray &contentType, const QByteArray &body)
{
    return answerHead(status, contentType, body.size()) + body;
}

constexpr qsizetype kMaxHead = 64 * 1024;
const char *const kConnectionProperty = "lanConnection";
// How long an answered connection may take to read its answer.
constexpr int kLingerMs = 3000;
// What a connection refused at its head may still send before it is read no more.
constexpr qint64 kMaxDroppedAfterRefusal = 64 * 1024;

// The head of a request from its raw bytes; false when it is no HTTP/1.x head.
bool parseHead(const QByteArray &raw, LocalServerService::Head &head)
{
    const QList<QByteArray> lines = raw.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || !request.at(2).startsWith("HTTP/1."))
        return false;
    head.method = request.at(0);
    head.path = request.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        head.headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
    }
    return true;
}

// Takes each connection within the caps and hands it to its LanConnection;
// the HTTP layer gets it only once its head has passed.
class Listener : public QTcpServer {
public:
    Listener(LocalServerService &owner, QObject *parent)
        : QTcpServer(parent)
        , m_owner(owner)
    {
    }

    int open() const { return int(m_open.size()); }
    // The HTTP layer takes the connection from here on.
    void handOver(QTcpSocket *socket)
    {
        addPendingConnection(socket);
        emit newConnection();
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Open {
        quint64 serial;
        LanConnection *connection;
        QString address;
    };
    void forget(quint64 serial);
    // The connection that makes room for a newcomer when every place is
    // taken: a refused one first, else the one that has waited longest for
    // its head. Connections that showed the token are never among them.
    qsizetype yielding() const;

    LocalServerService &m_owner;
    QList<Open> m_open; // in the order they came
    QHash<QString, int> m_perAddress;
    quint64 m_serial = 0;
};

// Ends what the master sends once the answer has gone out: the peer reads
// the answer and sees the connection end, and nothing more of its bytes is
// read.
void endSendingOnceWritten(QTcpSocket *socket)
{
    auto end = [socket] {
        const qintptr descriptor = socket->socketDescriptor();
        if (descriptor == -1)
            return;
#ifdef Q_OS_WIN
        ::shutdown(SOCKET(descriptor), SD_SEND);
#else
        ::shutdown(int(descriptor), SHUT_WR);
#endif
    };
    socket->flush();
    if (socket->bytesToWrite() == 0) {
        end();
        return;
    }
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, end] {
        if (socket->bytesToWrite() == 0)
            end();
    });
}

} // namespace

QByteArray LocalServerService::Head::header(const QByteArray &lowerName) const
{
    for (const auto &h : headers) {
        if (h.first == lowerName)
            return h.second;
    }
    return {};
}

// One connection from accept to close. The head is read (peeked) here first
// and screened; only a head that passed goes on to the HTTP layer, which then
// reads the body. Every stage has its time limit, and the connection closes
// after its one answer.
class LanConnection : public QObject {
public:
    // Head: waiting for the head. Refused: answered at its head, nothing more
    // is read. Body: the token passed and the HTTP layer reads the body.
    // Working: the master works on the request. Answered: the answer is out.
    enum class Stage { Head, Refused, Body, Working, Answered };

    LanConnection(LocalServerService &owner, QTcpSocket *socket, const QString &address)
        : QObject(socket)
        , m_owner(owner)
        , m_socket(socket)
        , m_address(address)
    {
        const LocalServerService::Limits &limits = owner.limits();
        m_deadline.setSingleShot(true);
        m_idle.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
        m_deadline.start(limits.headTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onBytes(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->setProperty(kConnectionProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    }

    ~LanConnection() override { m_owner.m_heldBytes -= m_reserved; }

    static LanConnection *of(QTcpSocket *socket)
    {
        return static_cast<LanConnection *>(socket->property(kConnectionProperty).value<QObject *>());
    }
    Stage stage() const { return m_stage; }
    QString address() const { return m_address; }
    QTcpSocket *socket() const { return m_socket; }
    // Whether the peer is still there to take the answer.
    bool peerConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    // The whole request is in and the master works on it: no time limit of
    // the peer runs out meanwhile.
    void startWork()
    {
        m_stage = Stage::Working;
        m_idle.stop();
        m_deadline.stop();
    }

    // Sends the one answer (now or after `delayMs`) and closes.
    void answer(const LocalServerService::Reply &r)
    {
        const bool atHead = m_stage == Stage::Head;
        m_stage = atHead ? Stage::Refused : Stage::Answered;
        m_idle.stop();
        m_deadline.stop();
        if (atHead)
            dropAfterRefusal();
        // Head and body go out as two writes: the socket keeps the body as
        // it is, where one answer of both was a copy of the master data
        // (50 MB, 0.2 s of the window's thread) made only to be sent.
        const QByteArray head = answerHead(r.status, r.contentType, r.body.size());
        const QByteArray body = r.body;
        QPointer<QTcpSocket> target(m_socket);
        auto send = [target, head, body, atHead] {
            if (!target || target->state() != QAbstractSocket::ConnectedState)
                return;
            target->write(head);
            if (!body.isEmpty())
                target->write(body);
            // A close with the peer's bytes unread would reset the connection
            // before it reads the answer: a refused peer gets the answer and
            // the end of the stream, and the socket goes after a while.
            if (atHead)
                endSendingOnceWritten(target);
            else
                target->disconnectFromHost();
            QTimer::singleShot(kLingerMs, target, [target] {
                if (target)
                    target->abort();
            });
        };
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, m_socket, send);
        else
            send();
    }

private:
    void onBytes()
    {
        if (m_stage == Stage::Working)
            return;
        if (m_stage == Stage::Refused) {
            dropAfterRefusal();
            return;
        }
        if (m_stage == Stage::Answered) {
            m_socket->readAll();
            return;
        }
        if (m_stage == Stage::Body) {
            m_idle.start(m_owner.limits().idleTimeoutMs);
            return;
        }
        const QByteArray head = m_socket->peek(kMaxHead + 4);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() > kMaxHead)
                answer(tooLarge(QStringLiteral("Header permintaan terlalu besar.")));
            return;
        }
        LocalServerService::Head parsed;
        parsed.peer = m_socket->peerAddress();
        if (!parseHead(head.left(end), parsed)) {
            answer({ 400, QByteArrayLiteral("text/plain"), QByteArrayLiteral("Bad Request"), 0 });
            return;
        }
        if (const std::optional<LocalServerService::Reply> refused = m_owner.screen(parsed)) {
            answer(*refused);
            return;
        }
        // The body may come: its announced size is held against the budget
        // until the connection goes.
        m_reserved = parsed.header("content-length").toLongLong();
        m_owner.m_heldBytes += m_reserved;
        m_stage = Stage::Body;
        const LocalServerService::Limits &limits = m_owner.limits();
        m_deadline.start(limits.requestTimeoutMs);
        m_idle.start(limits.idleTimeoutMs);
        static_cast<Listener *>(m_socket->parent())->handOver(m_socket);
        // The HTTP layer reads what is already here once it is listening.
        QPointer<QTcpSocket> target(m_socket);
        QMetaObject::invokeMethod(
            m_socket,
            [target] {
                if (target && target->bytesAvailable() > 0)
                    emit target->readyRead();
            },
            Qt::QueuedConnection);
    }

    // Refused before its body was read, the peer may still be sending. A
    // little is read and dropped, so that a peer that goes after the answer
    // is seen going; a peer that keeps sending is read no more at all: Qt
    // takes no more bytes once its buffer holds one, the peer's window
    // closes, and it costs the master nothing until the socket goes.
    void dropAfterRefusal()
    {
        if (m_dropped > kMaxDroppedAfterRefusal)
            return;
        m_dropped += m_socket->readAll().size();
        if (m_dropped > kMaxDroppedAfterRefusal)
            m_socket->setReadBufferSize(1);
    }

    static LocalServerService::Reply tooLarge(const QString &message)
    {
        return { 413, kJson, lan::statusBody(QStringLiteral("error"), message), 0 };
    }

    LocalServerService &m_owner;
    QTcpSocket *m_socket;
    QString m_address;
    Stage m_stage = Stage::Head;
    QTimer m_deadline;
    QTimer m_idle;
    qint64 m_reserved = 0;
    qint64 m_dropped = 0;
};

namespace {

QString addressKey(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

void Listener::forget(quint64 serial)
{
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open.at(i).serial != serial)
            continue;
        const QString address = m_open.at(i).address;
        m_open.removeAt(i);
        if (--m_perAddress[address] <= 0)
            m_perAddress.remove(address);
        return;
    }
}

qsizetype Listener::yielding() const
{
    for (const LanConnection::Stage wanted : { LanConnection::Stage::Refused, LanConnection::Stage::Head }) {
        for (qsizetype i = 0; i < m_open.size(); ++i) {
            if (m_open.at(i).connection->stage() == wanted)
                return i;
        }
    }
    return -1;
}

void Listener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString address = addressKey(socket->peerAddress());
    const bool addressFull = m_perAddress.value(address) >= m_owner.limits().maxPerAddress;
    // Peers without a token cannot keep the shop's own devices out: when
    // every place is taken, the oldest of them makes room. A paired device
    // sends its head at once, so it is past this stage before it could be
    // the oldest.
    if (!addressFull && open() >= m_owner.connectionCap()) {
        if (const qsizetype i = yielding(); i >= 0) {
            QTcpSocket *old = m_open.at(i).connection->socket();
            forget(m_open.at(i).serial);
            old->abort();
        }
    }
    if (addressFull || open() >= m_owner.connectionCap()) {
        // Busy: a short answer, and the descriptor is free again at once.
        socket->write(rawAnswer(503, kJson,
            lan::statusBody(
                QStringLiteral("error"), QStringLiteral("Server Master sedang sibuk. Coba lagi sebentar lagi."))));
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(1000, this, [target] {
            if (target) {
                target->abort();
                target->deleteLater();
            }
        });
        return;
    }
    const quint64 serial = ++m_serial;
    m_open.append({ serial, new LanConnection(m_owner, socket, address), address });
    ++m_perAddress[address];
    connect(socket, &QObject::destroyed, this, [this, serial] { forget(serial); });
}

} // namespace

// The HTTP side: each screened request goes to the service, which answers it.
class LocalServerService::Server : public QAbstractHttpServer {
public:
    explicit Server(LocalServerService &owner)
        : m_owner(owner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        LanConnection *connection = LanConnection::of(socket);
        // One answer per connection; anything after it is not read.
        if (!connection || connection->stage() != LanConnection::Stage::Body)
            return true;
        m_owner.serve(request, *connection);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override
    {
        if (LanConnection *connection = LanConnection::of(socket))
            connection->answer({ 404, QByteArrayLiteral("text/plain"), QByteArrayLiteral("Route not found"), 0 });
    }

private:
    LocalServerService &m_owner;
};

LocalServerService &LocalServerService::instance()
{
    static LocalServerService service;
    // Connections go before the application's objects do.
    static const bool hooked = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &service, [] { service.stopServer(); });
        return true;
    }();
    (void)hooked;
    return service;
}

LocalServerService::LocalServerService() = default;

LocalServerService::~LocalServerService()
{
    stopServer();
}

void LocalServerService::startServer()
{
    if (m_server)
        return;
    // With the server engine every PC already works on one database.
    if (lan::sharesOneDatabase())
        throw DbError(lan::kSharedDatabaseText);
    auto server = std::make_unique<Server>(*this);
    auto *tcp = new Listener(*this, server.get());
    if (!tcp->listen(QHostAddress::AnyIPv4, m_port)) {
        const QString reason = tcp->errorString();
        throw DbError(
            QStringLiteral("Port ") + QString::number(m_port) + QStringLiteral(" tidak dapat dipakai: ") + reason);
    }
    server->bind(tcp);
    m_pin = lan::makeSessionPin();
    m_wrongTokens = 0;
    m_renewalSuggested = false;
    m_heldBytes = 0;
    m_failures.clear();
    m_server = std::move(server);
    emit runningChanged(true);
}

void LocalServerService::stopServer()
{
    if (!m_server)
        return;
    const auto servers = m_server->servers();
    for (QTcpServer *tcp : servers)
        tcp->close();
    // Open connections go at once; none waits for its answer.
    const auto sockets = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->abort();
    m_server.reset();
    m_pin.clear();
    m_lastPushNote.clear();
    m_failures.clear();
    m_wrongTokens = 0;
    const bool asked = m_renewalSuggested;
    m_renewalSuggested = false;
    if (asked)
        emit renewalSuggestedChanged(false);
    emit runningChanged(false);
}

void LocalServerService::renewPin()
{
    if (!m_server)
        return;
    m_pin = lan::makeSessionPin();
    m_wrongTokens = 0;
    const bool asked = m_renewalSuggested;
    m_renewalSuggested = false;
    if (asked)
        emit renewalSuggestedChanged(false);
    emit pinRenewed(m_pin);
}

int LocalServerService::connectionCap() const
{
    int cap = std::max(1, m_limits.maxConnections);
#ifdef Q_OS_UNIX
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 total = qint64(limit.rlim_cur);
        const qint64 keep = std::max<qint64>(m_limits.reservedDescriptors, total / 4);
        cap = int(std::clamp<qint64>(total - keep, 1, cap));
    }
#endif
    return cap;
}

int LocalServerService::openConnections() const
{
    if (!m_server)
        return 0;
    int open = 0;
    const auto servers = m_server->servers();
    for (QTcpServer *tcp : servers) {
        if (auto *listener = dynamic_cast<Listener *>(tcp))
            open += listener->open();
    }
    return open;
}

bool LocalServerService::isRunning() const
{
    return m_server != nullptr;
}

QString LocalServerService::sessionPin() const
{
    return m_pin;
}

quint16 LocalServerService::port() const
{
    if (m_server) {
        const auto servers = m_server->servers();
        if (!servers.isEmpty())
            return servers.first()->serverPort();
    }
    return m_port;
}

void LocalServerService::setLocalAddressProviderForTests(std::function<std::optional<QString>()> provider)
{
    m_addressProvider = std::move(provider);
}

std::optional<QString> LocalServerService::getLocalIpAddress() const
{
    if (m_addressProvider)
        return m_addressProvider();
    try {
        std::optional<QString> other;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &iface : interfaces) {
            if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
                continue;
            const auto entries = iface.addressEntries();
            for (const QNetworkAddressEntry &entry : entries) {
                const QHostAddress ip = entry.ip();
                if (!lan::isPrivateIpv4(ip))
                    continue;
                const QString text = ip.toString();
                if (text.startsWith(QLatin1String("192.168.")) || text.startsWith(QLatin1String("10.")))
                    return text;
                if (!other)
                    other = text;
            }
        }
        return other;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Gagal mendapatkan IP Lokal: ") + errorText(e);
        return std::nullopt;
    }
}

void LocalServerService::noteWrongToken(const QString &address)
{
    QList<qint64> &times = m_failures[address];
    times.append(monotonicMs());
    if (times.size() > 64)
        times.remove(0, times.size() - 64);
    // Bounded memory against many sending addresses.
    if (m_failures.size() > 4096)
        m_failures.clear();
    // Renewing on its own would cut off every paired till because of
    // strangers' guesses: the administrator decides on the master.
    if (++m_wrongTokens >= kAskRenewalAfter && !m_renewalSuggested) {
        m_renewalSuggested = true;
        qWarning().noquote() << QStringLiteral("LAN sync: terlalu banyak PIN salah, admin diminta mengganti PIN sesi");
        emit renewalSuggestedChanged(true);
    }
}

int LocalServerService::throttleDelay(const QString &address)
{
    auto it = m_failures.find(address);
    if (it == m_failures.end())
        return 0;
    const qint64 since = monotonicMs() - kThrottleWindowMs;
    QList<qint64> &times = *it;
    while (!times.isEmpty() && times.first() < since)
        times.removeFirst();
    if (times.isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    if (times.size() < kThrottleAfter)
        return 0;
    const int over = int(times.size()) - kThrottleAfter + 1;
    times.append(monotonicMs());
    if (times.size() > 64)
        times.remove(0, times.size() - 64);
    return std::min(over * m_throttleStepMs, 10 * m_throttleStepMs);
}

std::optional<LocalServerService::Reply> LocalServerService::screen(const Head &head)
{
    const QByteArray path = head.path.left(head.path.indexOf('?') < 0 ? head.path.size() : head.path.indexOf('?'));
    const bool isMasterData = head.method == "GET" && path == "/api/sync/master-data";
    const bool isTransactions = head.method == "POST" && path == "/api/sync/transactions";
    if (!isMasterData && !isTransactions)
        return Reply { 404, QByteArrayLiteral("text/plain"), QByteArrayLiteral("Route not found"), 0 };

    if (!lan::isAllowedPeer(head.peer))
        return error(403, QStringLiteral("Server Master hanya melayani perangkat di jaringan lokal."));
    const QString address = head.peer.toString();
    if (const int delay = throttleDelay(address); delay > 0) {
        Reply r = error(403, lan::kWrongPin);
        r.delayMs = delay;
        return r;
    }
    // The token first: without it no byte of a body is read.
    if (!lan::tokenMatches(m_pin, QString::fromUtf8(head.header("x-sync-token")))) {
        noteWrongToken(address);
        return error(403, lan::kWrongPin);
    }
    if (!head.header("transfer-encoding").isEmpty())
        return error(411,
            QStringLiteral("Pengiriman data bertahap (chunked) tidak didukung. Kirim data dengan Content-Length."));
    const QByteArray lengthText = head.header("content-length");
    qint64 length = 0;
    if (!lengthText.isEmpty()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return error(400, QStringLiteral("Content-Length tidak valid."));
    }
    if (isMasterData && length > 0)
        return error(400, QStringLiteral("Permintaan master data tidak boleh membawa isi."));
    if (isTransactions) {
        if (!QString::fromLatin1(head.header("content-type")).toLower().contains(QLatin1String("application/json")))
            return error(415, QStringLiteral("Content-Type wajib application/json"));
        if (length > lan::kMaxPushBody)
            return error(413, QStringLiteral("Data sinkronisasi terlalu besar."));
        if (m_heldBytes + length > m_limits.maxHeldBytes)
            return error(503, QStringLiteral("Server Master sedang menerima data lain. Coba lagi sebentar lagi."));
    }
    return std::nullopt;
}

void LocalServerService::serve(const QHttpServerRequest &request, LanConnection &connection)
{
    const QString path = request.url().path();
    const bool isMasterData
        = request.method() == QHttpServerRequest::Method::Get && path == QLatin1String("/api/sync/master-data");
    const bool isTransactions
        = request.method() == QHttpServerRequest::Method::Post && path == QLatin1String("/api/sync/transactions");
    if (!isMasterData && !isTransactions) {
        connection.answer({ 404, QByteArrayLiteral("text/plain"), QByteArrayLiteral("Route not found"), 0 });
        return;
    }
    // A PIN renewed while the body came counts as well.
    if (!lan::tokenMatches(m_pin, QString::fromUtf8(header(request, lan::kTokenHeader)))) {
        connection.answer(error(403, lan::kWrongPin));
        return;
    }
    if (isMasterData) {
        const QByteArray device = header(request, lan::kDeviceHeader);
        const lan::RowForm form = header(request, lan::kFormHeader).trimmed().toLower() == lan::kColumnsForm
            ? lan::RowForm::Columns
            : lan::RowForm::Objects;
        masterData(connection,
            device.isEmpty() ? QString() : lan::cleanClientKup(QJsonValue(QString::fromUtf8(device))), form);
    } else
        transactions(request, connection);
}

void LocalServerService::masterData(LanConnection &connection, const QString &device, lan::RowForm form)
{
    QString path;
    try {
        // Through the shop's own handle: refused while a restore puts
        // another file in place of this one.
        path = DBHelper::database().path();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: master data gagal dibaca: ") + errorText(e);
        connection.answer(error(500, kLoadFailed));
        return;
    }
    connection.startWork();
    // A read job: the application waits for it at quit, before Qt's SQL layer
    // goes. It answers only a connection still there (a peer that left
    // meanwhile gets nothing).
    LanConnection *target = &connection;
    ReadJob::start(
        target, [path]() -> std::unique_ptr<Database> { return SqliteDatabase::openReadOnly(path); },
        [target, device, form, afterRead = m_masterReadHook]() -> ReadJob::Apply {
            Database &db = *OwnConnection::ofThisThread();
            QByteArray body = lan::masterDataBody(db, afterRead, form);
            if (!device.isEmpty()) {
                body.chop(1);
                body += ",\"" + lan::kPushedSalesMember.toLatin1() + "\":[";
                qsizetype rows = 0;
                lan::appendRows(body, pushedSalesOf(db, device), rows);
                body += "]}";
            }
            return [target, body] { target->answer(json(200, body)); };
        },
        [target](const QString &why) {
            qWarning().noquote() << QStringLiteral("LAN sync: master data gagal dibaca: ") + why;
            target->answer(error(500, kLoadFailed));
        });
}

namespace {

const QString kTooLarge = QStringLiteral("Data sinkronisasi terlalu besar.");

using lan::applyDebtPayments;
using lan::DebtOutcome;
using lan::DebtPayment;
using lan::DeviceIdentity;
using lan::identify;
using lan::renumberedKey;
using lan::SaleRef;

// One received entry as the master stores it.
struct Entry {
    SaleToSave sale;
    bool completed = true;
    int position = 0; // its place in the received array
};

Entry readEntry(lan::RowChecker &checker, const QJsonObject &entry, const QString &code)
{
    const QJsonValue headerValue = entry.value(QStringLiteral("header"));
    const QJsonValue detailsValue = entry.value(QStringLiteral("details"));
    const QJsonValue paymentsValue = entry.value(QStringLiteral("payments"));
    if (!headerValue.isObject() || !detailsValue.isArray())
        throw DbError(QStringLiteral("header harus berupa objek dan details berupa daftar"));
    if (!paymentsValue.isUndefined() && !paymentsValue.isNull() && !paymentsValue.isArray())
        throw DbError(QStringLiteral("Format pembayaran tidak sah"));
    const QJsonArray details = detailsValue.toArray();
    const QJsonArray payments = paymentsValue.toArray();
    if (details.size() > lan::kMaxLinesPerEntry || payments.size() > lan::kMaxPaymentsPerEntry)
        throw TooLarge {};

    Entry out;
    const QJsonObject received = headerValue.toObject();
    QJsonObject kept;
    for (const QString &column : lan::headerWhitelist()) {
        if (received.contains(column))
            kept.insert(column, received.value(column));
    }
    for (auto it = received.begin(); it != received.end(); ++it) {
        // Columns the master does not take from a client go quietly; keys
        // that are no column at all are noted.
        if (!lan::headerWhitelist().contains(it.key()) && !checker.hasColumn(QStringLiteral("penjualan"), it.key()))
            checker.drop(it.key());
    }
    Row &h = out.sale.header;
    h = checker.row(QStringLiteral("penjualan"), kept);
    h.insert(QStringLiteral("kup_source"), code);
    h.insert(QStringLiteral("is_synced"), 1);
    h.insert(QStringLiteral("no_faktur"), lan::prefixedFaktur(code, h.value(QStringLiteral("no_faktur"))));
    // Only what a till writes: any other word would be counted or sold wrongly.
    const QVariant status = h.value(QStringLiteral("status"));
    if (!status.isNull() && status.toString() != QLatin1String("completed")
        && status.toString() != QLatin1String("pending"))
        throw BadPush { QStringLiteral("Status transaksi %1 tidak dikenal: \"%2\"")
                            .arg(h.value(QStringLiteral("no_faktur")).toString(), status.toString().left(40)) };
    out.completed = status.isNull() || status.toString() == QLatin1String("completed");

    for (const QJsonValue &lineValue : details) {
        if (!lineValue.isObject())
            throw DbError(QStringLiteral("Format item transaksi tidak sah"));
        QJsonObject line = lineValue.toObject();
        // The master's database gives the line its own key and sale id.
        line.remove(QStringLiteral("id"));
        line.remove(QStringLiteral("id_penjualan"));
        out.sale.lines.append(checker.row(QStringLiteral("penjualan_detail"), line));
    }
    for (const QJsonValue &paymentValue : payments) {
        if (!paymentValue.isObject())
            throw DbError(QStringLiteral("Format pembayaran tidak sah"));
        const QJsonObject p = paymentValue.toObject();
        const QJsonValue kas = p.value(QStringLiteral("jenis_kas"));
        const QJsonValue nominal = p.value(QStringLiteral("nominal"));
        if (!nominal.isDouble())
            throw DbError(QStringLiteral("Nominal pembayaran bukan angka"));
        Row part;
        if (kas.isString())
            part.insert(QStringLiteral("jenis_kas"), kas.toString());
        else if (!kas.isUndefined() && !kas.isNull())
            throw DbError(QStringLiteral("Jenis kas pembayaran tidak sah"));
        part.insert(QStringLiteral("nominal"), nominal.toDouble());
        out.sale.splitPayments.append(part);
    }
    return out;
}

// Ids a client may name: whole numbers that a double holds exactly, so that
// the id the master answers is the one the client sent.
constexpr double kMaxClientId = 9007199254740991.0; // 2^53 - 1

SaleRef readSaleRef(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw BadPush { where + QStringLiteral(": transaksi asal tidak disebut.") };
    const QJsonObject o = value.toObject();
    const QJsonValue number = o.value(QStringLiteral("no_faktur"));
    const QJsonValue tanggal = o.value(QStringLiteral("tanggal"));
    const QJsonValue total = o.value(QStringLiteral("total"));
    const QJsonValue bayar = o.value(QStringLiteral("bayar"));
    const auto numberOrAbsent = [](const QJsonValue &v) { return v.isDouble() || v.isUndefined() || v.isNull(); };
    if (!number.isString() || !(tanggal.isString() || tanggal.isNull()) || !numberOrAbsent(total)
        || !numberOrAbsent(bayar))
        throw BadPush { where + QStringLiteral(": transaksi asal tidak lengkap.") };
    SaleRef ref;
    ref.noFaktur = number.toString();
    ref.tanggal = tanggal.isString() ? QVariant(tanggal.toString()) : QVariant(QMetaType(QMetaType::QString));
    return ref;
}

// The form of the payments: a payment the master cannot even name is a bad
// body (400); what it can name and refuses goes back in `refused`.
std::vector<DebtPayment> readDebtPayments(const QJsonValue &value)
{
    std::vector<DebtPayment> out;
    if (value.isUndefined() || value.isNull())
        return out;
    if (!value.isArray())
        throw BadPush { QStringLiteral("Data pembayaran hutang tidak sah: debt_payments harus berupa daftar.") };
    const QJsonArray list = value.toArray();
    if (list.size() > lan::kMaxEntries)
        throw TooLarge {};
    QSet<qint64> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("Pembayaran hutang ke-%1").arg(i + 1);
        const QJsonValue &v = list.at(i);
        if (!v.isObject())
            throw BadPush { where + QStringLiteral(" bukan objek.") };
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const double idValue = id.toDouble();
        if (!id.isDouble() || !(idValue >= 1 && idValue <= kMaxClientId) || idValue != std::floor(idValue))
            throw BadPush { where + QStringLiteral(": id harus bilangan bulat 1 sampai 9007199254740991.") };
        const QJsonValue tanggal = o.value(QStringLiteral("tanggal"));
        const QJsonValue jumlah = o.value(QStringLiteral("jumlah"));
        const QJsonValue kas = o.value(QStringLiteral("jenis_kas"));
        if (!tanggal.isString())
            throw BadPush { where + QStringLiteral(": tanggal harus berupa teks.") };
        if (!jumlah.isDouble())
            throw BadPush { where + QStringLiteral(": jumlah harus berupa angka.") };
        if (!(kas.isString() || kas.isNull() || kas.isUndefined()))
            throw BadPush { where + QStringLiteral(": jenis_kas harus berupa teks.") };
        DebtPayment p;
        p.clientId = qint64(idValue);
        if (seen.contains(p.clientId))
            throw BadPush { where + QStringLiteral(": id %1 disebut dua kali.").arg(p.clientId) };
        seen.insert(p.clientId);
        p.tanggal = tanggal.toString();
        p.jumlah = jumlah.toDouble();
        p.jenisKas = kas.isString() ? kas.toString().trimmed() : QString();
        p.sale = readSaleRef(o.value(QStringLiteral("sale")), where);
        const QJsonValue with = o.value(QStringLiteral("paid_with"));
        if (!with.isUndefined() && !with.isNull())
            p.paidWith = readSaleRef(with, where);
        out.push_back(std::move(p));
    }
    return out;
}

// A push as read from its body, before anything is stored: the entries, or
// the answer that refuses it whole.
struct ReadPush {
    std::optional<LocalServerService::Reply> refusal;
    QString code;
    int received = 0; // entries of the array, skipped ones included
    std::vector<Entry> entries;
    // The held bills the client still holds, by their number on the master;
    // none when the push does not name them.
    std::optional<QSet<QString>> openBills;
    // Instalments and old-debt payments taken on the client.
    std::vector<DebtPayment> debtPayments;
    bool namesDebtPayments = false;
    // The key this device was given by the master (empty: none yet).
    QString deviceKey;
    // Codes it pushed under before, with their keys.
    QList<lan::EarlierCode> earlierCodes;
    // Customers typed on the client (name, phone), added here when new.
    QList<QPair<QString, QString>> customers;
};

// The customers a client made: {nama, no_hp} objects with a phone number,
// the number being what tells one customer from another.
QList<QPair<QString, QString>> readCustomers(const QJsonValue &value)
{
    QList<QPair<QString, QString>> out;
    if (value.isUndefined() || value.isNull())
        return out;
    const QString bad = QStringLiteral("Data pelanggan tidak sah: customers harus berupa daftar {nama, no_hp}.");
    if (!value.isArray())
        throw BadPush { bad };
    const QJsonArray list = value.toArray();
    if (list.size() > lan::kMaxEntries)
        throw TooLarge {};
    for (const QJsonValue &v : list) {
        const QJsonValue nama = v.toObject().value(QStringLiteral("nama"));
        const QJsonValue phone = v.toObject().value(QStringLiteral("no_hp"));
        if (!v.isObject() || !phone.isString() || !(nama.isString() || nama.isNull() || nama.isUndefined()))
            throw BadPush { bad };
        const QString number = phone.toString().trimmed();
        if (number.isEmpty() || number.size() > 30 || nama.toString().size() > 200)
            throw BadPush { bad };
        out.append({ nama.toString().trimmed(), number });
    }
    return out;
}

// The codes a device held before ({kup, device_key}); the master believes
// only those whose key it bound to them.
QList<lan::EarlierCode> readEarlierCodes(const QJsonValue &value)
{
    QList<lan::EarlierCode> out;
    if (value.isUndefined() || value.isNull())
        return out;
    const QString bad = QStringLiteral("Data perangkat sebelumnya tidak sah: earlier_devices harus berupa daftar "
                                       "{kup, device_key}.");
    if (!value.isArray() || value.toArray().size() > lan::kMaxEarlierDevices)
        throw BadPush { bad };
    for (const QJsonValue &v : value.toArray()) {
        const QJsonValue kup = v.toObject().value(QStringLiteral("kup"));
        const QJsonValue key = v.toObject().value(lan::kDeviceKeyMember);
        if (!v.isObject() || !kup.isString() || !key.isString() || key.toString().size() > 128)
            throw BadPush { bad };
        out.append({ lan::cleanClientKup(kup), key.toString() });
    }
    return out;
}

// Adds the client's customers the master does not have yet (by phone number).
int addClientCustomers(Database &db, const QList<QPair<QString, QString>> &customers)
{
    int added = 0;
    const QString now = IsoDate::now();
    for (const auto &[nama, phone] : customers) {
        if (db.scalar(QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ? LIMIT 1"), { phone }).isValid())
            continue;
        db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), nama.isEmpty() ? phone : nama }, { QStringLiteral("no_hp"), phone },
                { QStringLiteral("created_at"), now } },
            Database::Conflict::Ignore);
        ++added;
    }
    return added;
}

// Reads and checks a push body. It touches no database (the checker knows
// its columns already), so it runs off the window's thread: a body of many
// thousand sales takes a while to parse.
ReadPush readPush(const QByteArray &body, lan::RowChecker checker)
{
    ReadPush out;
    if (lan::jsonDepth(body, lan::kMaxJsonDepth) > lan::kMaxJsonDepth) {
        out.refusal = error(413, kTooLarge);
        return out;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.refusal = error(400,
            QStringLiteral("Data sinkronisasi bukan JSON yang valid (%1 pada posisi %2).")
                .arg(parseError.errorString())
                .arg(parseError.offset));
        return out;
    }
    if (!doc.isObject()) {
        out.refusal = error(400, QStringLiteral("Data sinkronisasi harus berupa objek JSON."));
        return out;
    }
    const QJsonObject root = doc.object();
    const QJsonValue list = root.value(QStringLiteral("transactions"));
    if (!list.isUndefined() && !list.isNull() && !list.isArray()) {
        out.refusal = error(400, QStringLiteral("Data sinkronisasi tidak sah: transactions harus berupa daftar."));
        return out;
    }
    const QJsonArray entries = list.toArray();
    const QJsonValue kup = root.value(QStringLiteral("client_kup"));
    const QJsonValue deviceKey = root.value(QStringLiteral("device_key"));
    if (!kup.isUndefined() && !kup.isNull() && !kup.isString()) {
        out.refusal = error(400, QStringLiteral("Kode perangkat (client_kup) harus berupa teks."));
        return out;
    }
    if (!deviceKey.isUndefined() && !deviceKey.isNull()
        && (!deviceKey.isString() || deviceKey.toString().size() > 128)) {
        out.refusal = error(400, QStringLiteral("Kunci perangkat (device_key) tidak sah."));
        return out;
    }
    out.deviceKey = deviceKey.toString();
    if (entries.size() > lan::kMaxEntries) {
        out.refusal = error(413, kTooLarge);
        return out;
    }
    const QString badOpenBills = QStringLiteral("Daftar bill terbuka tidak valid.");
    const QJsonValue openBills = root.value(QStringLiteral("open_bills"));
    if (!openBills.isUndefined() && !openBills.isNull() && !openBills.isArray()) {
        out.refusal = error(400, badOpenBills);
        return out;
    }
    out.code = lan::cleanClientKup(root.value(QStringLiteral("client_kup")));
    out.received = int(entries.size());
    try {
        if (openBills.isArray()) {
            QSet<QString> held;
            for (const QJsonValue &v : openBills.toArray()) {
                if (!v.isString())
                    throw BadPush { badOpenBills };
                held.insert(lan::prefixedFaktur(out.code, v.toString()));
            }
            out.openBills = held;
        }
        const QJsonValue debt = root.value(QStringLiteral("debt_payments"));
        out.namesDebtPayments = !debt.isUndefined() && !debt.isNull();
        out.debtPayments = readDebtPayments(debt);
        out.customers = readCustomers(root.value(lan::kCustomersMember));
        out.earlierCodes = readEarlierCodes(root.value(lan::kEarlierDevicesMember));
        out.entries.reserve(size_t(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries.at(i).isObject())
                continue;
            try {
                out.entries.push_back(readEntry(checker, entries.at(i).toObject(), out.code));
            } catch (const DbError &e) {
                throw BadPush { QStringLiteral("Transaksi ke-%1: %2.").arg(i + 1).arg(e.message()) };
            }
            out.entries.back().position = int(i);
        }
        checker.logDropped(QStringLiteral("transaksi dari ") + out.code);
    } catch (const TooLarge &) {
        out.refusal = error(413, kTooLarge);
    } catch (const BadPush &bad) {
        out.refusal = error(400, bad.message);
    } catch (const DbError &e) {
        // Reading touches no database: what fails here is the body itself.
        out.refusal = error(400, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi dari ") + out.code + QStringLiteral(" gagal: ")
                + errorText(e);
        out.refusal = error(500, kPushFailed);
    }
    return out;
}

// Whether this sale of this sender was stored before (a retried or replayed
// push). A sale that found its number taken by another sale was stored under
// the next free number of the same series; only then is the series looked
// at. Both look-ups read the sender's sales of that very time through their
// index, never the whole table.
bool alreadyStored(Database &db, const Row &h)
{
    const QVariant total = h.value(QStringLiteral("total"));
    const QString number = h.value(QStringLiteral("no_faktur")).toString();
    const QString sameSale = QStringLiteral(" AND ((total IS NULL AND ? IS NULL) OR ABS(total - ?) < 0.5) LIMIT 1");
    const QVariant kup = h.value(QStringLiteral("kup_source"));
    const QVariant tanggal = h.value(QStringLiteral("tanggal"));
    if (db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND tanggal IS ? AND no_faktur = ?")
                + sameSale,
            { kup, tanggal, number, total, total }))
        return true;
    const qsizetype slash = number.lastIndexOf(u'/');
    if (slash <= 0 || !db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = ? LIMIT 1"), { number }))
        return false;
    // The series "prefix/…" is the text range from "prefix/" up to "prefix0"
    // ('0' follows '/').
    const QString low = number.left(slash + 1);
    const QString high = number.left(slash) + u'0';
    return db
        .queryOne(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND tanggal IS ? "
                                 "AND no_faktur >= ? AND no_faktur < ? AND no_faktur <> ?")
                + sameSale,
            { kup, tanggal, low, high, number, total, total })
        .has_value();
}

// Product ids named by lines that take stock.
QSet<qint64> stockedProductIds(const Entry &entry)
{
    QSet<qint64> wanted;
    for (const Row &line : entry.sale.lines) {
        const QVariant digital = line.value(QStringLiteral("is_digital"));
        if (!digital.isNull() && digital.toLongLong() != 0)
            continue;
        const QVariant id = line.value(QStringLiteral("id_produk"));
        // Digital vouchers carry negated ids; a line without an id fails on storing.
        if (!id.isNull() && id.toLongLong() > 0)
            wanted.insert(id.toLongLong());
    }
    return wanted;
}

// Of the products the push names, those the master does not know: read once a push.
QSet<qint64> unknownProducts(Database &db, const std::vector<Entry> &entries)
{
    QSet<qint64> wanted;
    for (const Entry &entry : entries)
        wanted.unite(stockedProductIds(entry));
    if (wanted.isEmpty())
        return {};
    QSet<qint64> known;
    const RowTable rows = db.queryTable(QStringLiteral("SELECT id FROM produk"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        known.insert(rows.cell(r, 0).toLongLong());
    return wanted.subtract(known);
}

// A sale naming a product the master does not have is refused on its own:
// its lines would count another product, or none.
void refuseUnknownProducts(const Entry &entry, const QSet<qint64> &unknown)
{
    if (unknown.isEmpty())
        return;
    QList<qint64> missing;
    for (const qint64 id : stockedProductIds(entry)) {
        if (unknown.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return;
    std::sort(missing.begin(), missing.end());
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(missing.size(), 10); ++i)
        ids.append(QString::number(missing.at(i)));
    if (missing.size() > 10)
        ids.append(QStringLiteral("…"));
    throw LimitRefused(QStringLiteral("Produk dengan ID %1 tidak ada di Master. Tambahkan produk itu di Master, atau "
                                      "hapus transaksi ini di perangkat Client.")
                           .arg(ids.join(QStringLiteral(", "))));
}

// Held bills of this client that it no longer holds (finished or cancelled
// there) leave the master too, so they cannot be sold there a second time.
// `stillOpen` names the client's held bills by their number on the master.
int closeReleasedBills(Database &db, const QString &code, const QSet<QString> &stillOpen)
{
    const RowTable held = db.queryTable(
        QStringLiteral("SELECT id, no_faktur FROM penjualan WHERE kup_source = ? AND status = 'pending'"), { code });
    // Bills stored under another number than they were pushed with: the
    // client names them by the number it pushed.
    const QString renumbered = renumberedKey(code, QString(), QString()).chopped(1);
    QHash<qint64, QString> pushedAs;
    if (!held.isEmpty()) {
        const RowTable keys = db.queryTable(QStringLiteral("SELECT id_lokal, kunci FROM lan_sinkron WHERE kunci >= ? "
                                                           "AND kunci < ? AND id_lokal IN (SELECT id FROM penjualan "
                                                           "WHERE kup_source = ? AND status = 'pending')"),
            { renumbered, QString(renumbered.chopped(1) + u'0'), code });
        for (qsizetype r = 0; r < keys.rowCount(); ++r) {
            const QString key = keys.cell(r, 1).toString();
            pushedAs.insert(keys.cell(r, 0).toLongLong(), key.mid(renumbered.size()).section(u'|', 0, 0));
        }
    }
    int closed = 0;
    for (qsizetype r = 0; r < held.rowCount(); ++r) {
        if (stillOpen.contains(held.cell(r, 1).toString()))
            continue;
        if (const auto as = pushedAs.constFind(held.cell(r, 0).toLongLong());
            as != pushedAs.cend() && stillOpen.contains(*as))
            continue;
        const QVariant id = held.cell(r, 0);
        // A received held bill took no stock on the master; only its serials come back.
        db.exec(QStringLiteral("UPDATE produk_imei SET status = 'available', sold_at = NULL, id_penjualan = NULL "
                               "WHERE id_penjualan = ? AND status = 'sold'"),
            { id });
        db.exec(QStringLiteral("DELETE FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id });
        db.exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { id });
        db.exec(QStringLiteral("DELETE FROM penjualan WHERE id = ? AND status = 'pending'"), { id });
        ++closed;
    }
    return closed;
}

// Stores one received sale unless it is there already; whether it stored it.
// The client's till sold it already: the master's stock goes past zero
// where it must, and `pastStock` names what did.
bool storeEntry(Database &db, SqliteTransaksiRepository &sales, Entry &entry, const QSet<qint64> &unknownProducts,
    QList<QPair<QString, double>> &pastStock)
{
    if (alreadyStored(db, entry.sale.header))
        return false;
    refuseUnknownProducts(entry, unknownProducts);
    qint64 id = 0;
    // The shift the client's till named (or none): the master's own shift
    // stamp does not apply to a sale another device took.
    QVariant pushedShift = entry.sale.header.value(QStringLiteral("session_id"));
    if (!pushedShift.isValid())
        pushedShift = QVariant(QMetaType(QMetaType::LongLong));
    if (entry.completed) {
        // Stock leaves the master's shelves as it does for the till's own sales,
        // on the day of the sale.
        const QString pushedNumber = entry.sale.header.value(QStringLiteral("no_faktur")).toString();
        entry.sale.takenElsewhere = true;
        const SavedSale saved = sales.simpanPenjualanLengkap(entry.sale);
        pastStock = saved.pastStock;
        id = saved.id;
        const QVariant tanggal = entry.sale.header.value(QStringLiteral("tanggal"));
        // Its own number was taken: the device's payments on it name the
        // number it pushed.
        if (saved.noFaktur != pushedNumber)
            db.insert(QStringLiteral("lan_sinkron"),
                { { QStringLiteral("kunci"),
                      renumberedKey(
                          entry.sale.header.value(QStringLiteral("kup_source")).toString(), pushedNumber, tanggal) },
                    { QStringLiteral("id_lokal"), id }, { QStringLiteral("created_at"), IsoDate::now() } },
                Database::Conflict::Ignore);
        if (!tanggal.isNull() && !tanggal.toString().isEmpty()) {
            db.exec(QStringLiteral("UPDATE inventory SET timestamp = ? WHERE id_transaksi = ? "
                                   "AND no_faktur = ? AND referensi = 'Penjualan' AND jenis = 'OUT'"),
                { tanggal.toString(), saved.id, saved.noFaktur });
        }
    } else {
        const QString pushedNumber = entry.sale.header.value(QStringLiteral("no_faktur")).toString();
        try {
            id = sales.simpanPenjualan(entry.sale.header, entry.sale.lines);
        } catch (const LimitRefused &) {
            throw;
        } catch (const DbError &e) {
            // A held bill that fails the store's checks is refused by itself;
            // what the engine says (a full disk) stops the push.
            if (!e.nativeCode().isEmpty())
                throw;
            throw LimitRefused(e.message());
        }
        sales.simpanSplitPayment(id, entry.sale.splitPayments);
        // A held bill whose number the master holds already (a second copy of
        // the client's file) is stored under the next free one; the client
        // still names it by its own, in its open bills and its pull.
        if (entry.sale.header.value(QStringLiteral("no_faktur")).toString() != pushedNumber)
            db.insert(QStringLiteral("lan_sinkron"),
                { { QStringLiteral("kunci"),
                      renumberedKey(entry.sale.header.value(QStringLiteral("kup_source")).toString(), pushedNumber,
                          entry.sale.header.value(QStringLiteral("tanggal"))) },
                    { QStringLiteral("id_lokal"), id }, { QStringLiteral("created_at"), IsoDate::now() } },
                Database::Conflict::Ignore);
    }
    // The client's till sold it, not the user signed in here: no shift of
    // the master counts it.
    db.exec(QStringLiteral("UPDATE penjualan SET created_by = ?, session_id = ? WHERE id = ?"),
        { ShiftStamp::kOtherDevice, pushedShift, id });
    return true;
}

} // namespace

// Stores a read push on the window's thread in slices, each its own unit of
// work, with the window's events between them: the master's own till saves
// between two slices and never waits for the whole push. A push cut off
// midway (its peer gone, the server stopped, a failure) keeps the slices
// stored so far; storing is idempotent, so the client's next push stores the
// rest and nothing twice. The answer says how many entries are stored.
class PushJob : public QObject {
public:
    PushJob(LanConnection &connection, ReadPush push)
        : QObject(&connection)
        , m_connection(connection)
        , m_push(std::move(push))
    {
        QTimer::singleShot(0, this, [this] { start(); });
    }

private:
    void start()
    {
        try {
            // Every device shares the session PIN: only the key its code was
            // given proves a push is that device's. Nothing of another's is stored.
            if (lan::showsAnotherDevicesCode(DBHelper::database(), m_push.code, m_push.deviceKey)) {
                qWarning().noquote() << QStringLiteral("LAN sync: setoran atas nama %1 ditolak: kunci perangkat "
                                                       "tidak cocok")
                                            .arg(m_push.code);
                m_connection.answer(error(403, kWrongDeviceKey.arg(m_push.code)));
                return;
            }
            m_unknownProducts = unknownProducts(DBHelper::database(), m_push.entries);
        } catch (const std::exception &e) {
            fail(e);
            return;
        }
        step();
    }

    // The entries from the first on that are on the master now.
    int storedPrefix() const
    {
        return m_next < m_push.entries.size() ? m_push.entries[m_next].position : m_push.received;
    }

    void step()
    {
        if (!m_connection.peerConnected()) {
            announce(m_stored > 0); // cut off: the slices stored so far stay
            return;
        }
        Database &db = DBHelper::database();
        // Never inside a unit of work of the till's (one waiting in an event
        // loop of its own): a slice would join it and go with its rollback.
        if (db.transactionDepth() > 0) {
            QTimer::singleShot(5, this, [this] { step(); });
            return;
        }
        const size_t first = m_next;
        const int storedBefore = m_stored;
        const qsizetype refusedBefore = m_refused.size();
        bool done = false;
        bool full = false;
        try {
            QElapsedTimer clock;
            clock.start();
            SqliteTransaksiRepository sales(localDatabaseSource());
            Transaction unit(db);
            // At least one sale a slice, so that every slice makes progress.
            while (m_next < m_push.entries.size()) {
                Entry &entry = m_push.entries[m_next];
                // A sale the master's limits refuse (one it cannot take as
                // it came) is named and left unsent on the client; the rest
                // of the push goes on. Any other failure stops the slice.
                try {
                    QList<QPair<QString, double>> past;
                    if (db.transaction([&] { return storeEntry(db, sales, entry, m_unknownProducts, past); })) {
                        ++m_stored;
                        for (const auto &[name, left] : std::as_const(past))
                            m_pastStock.insert(name, left);
                    }
                } catch (const LimitRefused &refused) {
                    m_refused.append({ entry.position, entry.sale.header.value(QStringLiteral("no_faktur")).toString(),
                        refused.message() });
                }
                ++m_next;
                // The answer names every refusal: past so many, the rest
                // waits for the next push.
                if (m_refused.size() >= lan::kMaxNamedInReply) {
                    full = true;
                    break;
                }
                if (clock.elapsed() >= m_sliceMs)
                    break;
            }
            done = full || m_next == m_push.entries.size();
            if (done) {
                m_device = identify(db, m_push.code, m_push.deviceKey);
                // Another device's held bills are not this one's to let go.
                if (m_push.openBills && m_device.state != DeviceIdentity::State::Wrong)
                    m_closed = closeReleasedBills(db, m_push.code, *m_push.openBills);
                m_customers = addClientCustomers(db, m_push.customers);
                // After the sales, which the payments may be made on.
                m_debt = applyDebtPayments(db, m_push.code, m_device, m_push.debtPayments,
                    lan::provenCodes(db, m_push.code, m_push.earlierCodes));
            }
            unit.commit();
        } catch (const std::exception &e) {
            m_next = first;
            m_stored = storedBefore;
            m_refused.resize(refusedBefore);
            m_debt = {};
            m_device = {};
            fail(e);
            return;
        }
        if (!done) {
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        qInfo().noquote() << QStringLiteral("LAN sync: %1 transaksi baru dari %2 (%3 diterima, %4 bill ditutup, "
                                            "%5 pembayaran hutang baru)")
                                 .arg(m_stored)
                                 .arg(m_push.code)
                                 .arg(m_push.received)
                                 .arg(m_closed)
                                 .arg(m_debt.applied.size());
        announce(m_stored > 0 || !m_debt.applied.isEmpty() || m_customers > 0);
        QJsonObject extra;
        extra.insert(lan::kNewMember, m_stored);
        if (!m_push.customers.isEmpty())
            extra.insert(lan::kCustomersMember, m_customers);
        extra.insert(lan::kAlreadyHeldMember, int(m_next) - m_stored - int(m_refused.size()));
        if (!m_device.offeredKey.isEmpty())
            extra.insert(lan::kDeviceKeyMember, m_device.offeredKey);
        addRefused(extra);
        if (!m_pastStock.isEmpty()) {
            // One line per product, however many sales took it: the answer stays small.
            QJsonArray past;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend() && past.size() < lan::kMaxNamedInReply; ++it)
                past.append(QJsonObject {
                    { QStringLiteral("produk"), it.key().left(80) }, { QStringLiteral("stok"), it.value() } });
            extra.insert(lan::kPastStockMember, past);
            QStringList named;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend(); ++it)
                named.append(it.key() + QStringLiteral(" ") + QString::number(it.value(), 'f', 0));
            qWarning().noquote() << QStringLiteral("LAN sync: penjualan dari %1 sudah terjadi dan disimpan melewati "
                                                   "stok Master: %2")
                                        .arg(m_push.code, named.join(QStringLiteral(", ")));
        }
        for (const Refused &r : std::as_const(m_refused))
            qWarning().noquote()
                << QStringLiteral("LAN sync: transaksi %1 dari %2 ditolak: %3").arg(r.noFaktur, m_push.code, r.reason);
        noteOnMaster();
        if (m_push.namesDebtPayments) {
            QJsonObject debt;
            const auto ids = [](const QList<qint64> &list) {
                QJsonArray a;
                for (const qint64 id : list)
                    a.append(double(id));
                return a;
            };
            debt.insert(QStringLiteral("applied"), ids(m_debt.applied));
            debt.insert(QStringLiteral("held"), ids(m_debt.held));
            QJsonArray refused;
            for (const auto &r : std::as_const(m_debt.refused))
                refused.append(
                    QJsonObject { { QStringLiteral("id"), double(r.first) }, { QStringLiteral("reason"), r.second } });
            debt.insert(QStringLiteral("refused"), refused);
            QJsonArray kept;
            for (const auto &k : std::as_const(m_debt.kept))
                kept.append(QJsonObject { { QStringLiteral("id"), double(k.clientId) },
                    { QStringLiteral("nominal"), k.nominal }, { QStringLiteral("tabungan"), k.savings },
                    { QStringLiteral("no_faktur"), k.noFaktur.left(80) } });
            debt.insert(QStringLiteral("kept"), kept);
            extra.insert(lan::kDebtPaymentsMember, debt);
        }
        m_connection.answer(json(200,
            lan::pushReplyBody(QStringLiteral("success"),
                QString::number(m_push.received) + QStringLiteral(" transaksi berhasil disinkronisasi"), storedPrefix(),
                extra)));
    }

    // Once per push that stored something: the master's till reads its
    // products again.
    void announce(bool stored)
    {
        if (!stored || m_announced)
            return;
        m_announced = true;
        emit LocalServerService::instance().pushStored();
    }

    void fail(const std::exception &e)
    {
        announce(m_stored > 0);
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi dari ") + m_push.code + QStringLiteral(" gagal: ")
                + errorText(e)
                + QStringLiteral(" (%1 dari %2 sudah tersimpan)").arg(storedPrefix()).arg(m_push.received);
        // The refused ones among the entries held so far stay unsent there.
        QJsonObject extra;
        addRefused(extra);
        m_connection.answer(json(500, lan::pushReplyBody(QStringLiteral("error"), kPushFailed, storedPrefix(), extra)));
    }

    // Said where the master's people see it, as well as to the device.
    void noteOnMaster()
    {
        QStringList lines;
        if (!m_pastStock.isEmpty()) {
            QStringList named;
            for (auto it = m_pastStock.cbegin(); it != m_pastStock.cend() && named.size() < 5; ++it)
                named.append(it.key() + QStringLiteral(" ") + QString::number(it.value(), 'f', 0));
            lines << QStringLiteral(
                "Penjualan dari perangkat %1 sudah terjadi dan disimpan walau stok di Master kurang; "
                "stok sekarang minus: %2. Periksa stok.")
                         .arg(m_push.code, named.join(QStringLiteral(", ")));
        }
        if (!m_refused.isEmpty())
            lines << QStringLiteral("%1 transaksi dari perangkat %2 ditolak: %3 (%4)")
                         .arg(m_refused.size())
                         .arg(m_push.code, m_refused.first().noFaktur.left(80), m_refused.first().reason.left(200));
        if (lines.isEmpty())
            return;
        LocalServerService &server = LocalServerService::instance();
        server.m_lastPushNote = lines.join(u'\n');
        emit server.pushNoted(server.m_lastPushNote);
    }

    void addRefused(QJsonObject &extra) const
    {
        if (m_refused.isEmpty())
            return;
        QJsonArray refused;
        for (const Refused &r : std::as_const(m_refused))
            refused.append(QJsonObject { { QStringLiteral("index"), r.position },
                { QStringLiteral("no_faktur"), r.noFaktur.left(80) },
                { QStringLiteral("reason"), r.reason.left(200) } });
        extra.insert(lan::kRefusedMember, refused);
    }

    LanConnection &m_connection;
    ReadPush m_push;
    const int m_sliceMs = LocalServerService::instance().limits().storeSliceMs;
    size_t m_next = 0;
    int m_stored = 0;
    int m_closed = 0;
    DebtOutcome m_debt;
    DeviceIdentity m_device;
    bool m_announced = false;
    struct Refused {
        int position;
        QString noFaktur;
        QString reason;
    };
    QList<Refused> m_refused;
    QMap<QString, double> m_pastStock; // product → the master's stock after the push
    QSet<qint64> m_unknownProducts;
    int m_customers = 0;
};

void LocalServerService::transactions(const QHttpServerRequest &request, LanConnection &connection)
{
    const QByteArray contentType = header(request, QStringLiteral("Content-Type")).toLower();
    if (!contentType.contains("application/json")) {
        connection.answer(error(415, QStringLiteral("Content-Type wajib application/json")));
        return;
    }
    const QByteArray body = request.body();
    if (body.size() > lan::kMaxPushBody) {
        connection.answer(error(413, kTooLarge));
        return;
    }
    std::optional<lan::RowChecker> checker;
    try {
        checker.emplace(DBHelper::database());
        checker->keepOnly({ QStringLiteral("penjualan"), QStringLiteral("penjualan_detail") });
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi gagal: ") + errorText(e);
        connection.answer(error(500, kPushFailed));
        return;
    }
    connection.startWork();
    auto read = std::make_shared<ReadPush>();
    QThread *reader = QThread::create([read, body, checker = *checker] { *read = readPush(body, checker); });
    // Gone with the connection: nothing is stored for a peer that left meanwhile.
    connect(reader, &QThread::finished, &connection, [&connection, read] {
        if (read->refusal)
            connection.answer(*read->refusal);
        else
            new PushJob(connection, std::move(*read));
    });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start();
}
