#include "local_server_service.h"

#include "lan_master_routes.h"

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

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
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

QByteArray lan::master::header(const QHttpServerRequest &request, const QString &name)
{
    const QByteArray wanted = name.toLatin1().toLower();
    const auto headers = request.headers();
    for (const auto &h : headers) {
        if (h.first.toLower() == wanted)
            return h.second;
    }
    return {};
}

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
class LanConnection : public lan::master::Answering {
public:
    // Head: waiting for the head. Refused: answered at its head, nothing more
    // is read. Body: the token passed and the HTTP layer reads the body.
    // Working: the master works on the request. Answered: the answer is out.
    enum class Stage { Head, Refused, Body, Working, Answered };

    LanConnection(LocalServerService &owner, QTcpSocket *socket, const QString &address)
        : lan::master::Answering(socket)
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
    bool peerConnected() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }

    // The whole request is in and the master works on it: no time limit of
    // the peer runs out meanwhile.
    void startWork() override
    {
        m_stage = Stage::Working;
        m_idle.stop();
        m_deadline.stop();
    }

    // Sends the one answer (now or after `delayMs`) and closes.
    void answer(const LocalServerService::Reply &r) override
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
        return { 413, lan::master::kJson, lan::statusBody(QStringLiteral("error"), message), 0 };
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
        socket->write(rawAnswer(503, lan::master::kJson,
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
        return lan::master::error(403, QStringLiteral("Server Master hanya melayani perangkat di jaringan lokal."));
    const QString address = head.peer.toString();
    if (const int delay = throttleDelay(address); delay > 0) {
        Reply r = lan::master::error(403, lan::kWrongPin);
        r.delayMs = delay;
        return r;
    }
    // The token first: without it no byte of a body is read.
    if (!lan::tokenMatches(m_pin, QString::fromUtf8(head.header("x-sync-token")))) {
        noteWrongToken(address);
        return lan::master::error(403, lan::kWrongPin);
    }
    if (!head.header("transfer-encoding").isEmpty())
        return lan::master::error(411,
            QStringLiteral("Pengiriman data bertahap (chunked) tidak didukung. Kirim data dengan Content-Length."));
    const QByteArray lengthText = head.header("content-length");
    qint64 length = 0;
    if (!lengthText.isEmpty()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return lan::master::error(400, QStringLiteral("Content-Length tidak valid."));
    }
    if (isMasterData && length > 0)
        return lan::master::error(400, QStringLiteral("Permintaan master data tidak boleh membawa isi."));
    if (isTransactions) {
        if (!QString::fromLatin1(head.header("content-type")).toLower().contains(QLatin1String("application/json")))
            return lan::master::error(415, QStringLiteral("Content-Type wajib application/json"));
        if (length > lan::kMaxPushBody)
            return lan::master::error(413, QStringLiteral("Data sinkronisasi terlalu besar."));
        if (m_heldBytes + length > m_limits.maxHeldBytes)
            return lan::master::error(
                503, QStringLiteral("Server Master sedang menerima data lain. Coba lagi sebentar lagi."));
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
    if (!lan::tokenMatches(m_pin, QString::fromUtf8(lan::master::header(request, lan::kTokenHeader)))) {
        connection.answer(lan::master::error(403, lan::kWrongPin));
        return;
    }
    if (isMasterData) {
        const QByteArray device = lan::master::header(request, lan::kDeviceHeader);
        const lan::RowForm form
            = lan::master::header(request, lan::kFormHeader).trimmed().toLower() == lan::kColumnsForm
            ? lan::RowForm::Columns
            : lan::RowForm::Objects;
        masterData(connection,
            device.isEmpty() ? QString() : lan::cleanClientKup(QJsonValue(QString::fromUtf8(device))), form);
    } else
        transactions(request, connection);
}
