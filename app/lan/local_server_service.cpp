#include "local_server_service.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/sql_dialect.h"
#include "lan_protocol.h"
#include "repositories/base/base_transaksi_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString kLoadFailed = QStringLiteral("Gagal memuat master data.");
const QString kPushFailed = QStringLiteral("Gagal memproses sinkronisasi transaksi.");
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
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 413:
        return QByteArrayLiteral("Payload Too Large");
    default:
        return QByteArrayLiteral("Error");
    }
}

QJsonArray tableJson(const RowTable &table)
{
    QJsonArray rows;
    const QStringList &columns = table.columns();
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        QJsonObject row;
        for (int c = 0; c < columns.size(); ++c)
            row.insert(columns.at(c), QJsonValue::fromVariant(table.cell(r, c)));
        rows.append(row);
    }
    return rows;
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

const char *const kCheckHead = "lanCheckHead";
const char *const kDraining = "lanDraining";
constexpr qsizetype kMaxHead = 64 * 1024;

QByteArray rawAnswer(int status, const QByteArray &contentType, const QByteArray &body)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reasonOf(status)
        + QByteArrayLiteral("\r\nContent-Type: ") + contentType + QByteArrayLiteral("\r\nContent-Length: ")
        + QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + body;
}

// Runs before the HTTP layer reads a connection's bytes: a request whose head
// announces more than the master takes is answered 413 at once and its bytes
// are dropped unread, so no body is held in memory past the cap.
void guardRequestSize(QTcpSocket *socket)
{
    if (socket->property(kDraining).toBool()) {
        socket->readAll();
        return;
    }
    if (!socket->property(kCheckHead).toBool())
        return;
    const QByteArray head = socket->peek(kMaxHead + 4);
    const qsizetype end = head.indexOf("\r\n\r\n");
    bool refuse = false;
    if (end < 0) {
        refuse = head.size() > kMaxHead;
        if (!refuse)
            return;
    } else {
        const QList<QByteArray> lines = head.left(end).split('\n');
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding") {
                refuse = true;
            } else if (name == "content-length") {
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                refuse = refuse || !ok || length < 0 || length > lan::kMaxPushBody;
            }
        }
        socket->setProperty(kCheckHead, false);
    }
    if (!refuse)
        return;
    socket->setProperty(kDraining, true);
    socket->readAll();
    socket->write(rawAnswer(
        413, kJson, lan::statusBody(QStringLiteral("error"), QStringLiteral("Data sinkronisasi terlalu besar."))));
    // The sender gets time to read the answer before the connection goes.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(3000, socket, [target] {
        if (target)
            target->abort();
    });
}

// Hands each connection to the HTTP layer with the size guard in front.
class Listener : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setProperty(kCheckHead, true);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { guardRequestSize(socket); });
        addPendingConnection(socket);
    }
};

} // namespace

// The HTTP side: each request goes to the service, which answers it whole.
class LocalServerService::Server : public QAbstractHttpServer {
public:
    explicit Server(LocalServerService &owner)
        : m_owner(owner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // A connection waiting for a throttled answer gets nothing more.
        if (socket->property("lanDelayed").toBool() || socket->property(kDraining).toBool())
            return true;
        socket->setProperty(kCheckHead, true);
        const Reply r = m_owner.handle(request);
        if (r.delayMs > 0) {
            socket->setProperty("lanDelayed", true);
            const QByteArray raw = rawAnswer(r.status, r.contentType, r.body);
            QPointer<QTcpSocket> target(socket);
            QTimer::singleShot(r.delayMs, this, [target, raw] {
                if (!target)
                    return;
                target->write(raw);
                target->disconnectFromHost();
            });
            return true;
        }
        makeResponder(request, socket).write(r.body, r.contentType, QHttpServerResponder::StatusCode(r.status));
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket)
            .write(QByteArrayLiteral("Route not found"), QByteArrayLiteral("text/plain"),
                QHttpServerResponder::StatusCode::NotFound);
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
    auto server = std::make_unique<Server>(*this);
    auto *tcp = new Listener(server.get());
    if (!tcp->listen(QHostAddress::AnyIPv4, m_port)) {
        const QString reason = tcp->errorString();
        throw DbError(
            QStringLiteral("Port ") + QString::number(m_port) + QStringLiteral(" tidak dapat dipakai: ") + reason);
    }
    server->bind(tcp);
    m_pin = lan::makeSessionPin();
    m_wrongTokens = 0;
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
    m_failures.clear();
    m_wrongTokens = 0;
    emit runningChanged(false);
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
    if (++m_wrongTokens >= kNewPinAfter) {
        m_pin = lan::makeSessionPin();
        m_wrongTokens = 0;
        qWarning().noquote() << QStringLiteral("LAN sync: terlalu banyak PIN salah, PIN sesi diganti");
        emit pinRenewed(m_pin);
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

LocalServerService::Reply LocalServerService::handle(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    const bool isMasterData
        = request.method() == QHttpServerRequest::Method::Get && path == QLatin1String("/api/sync/master-data");
    const bool isTransactions
        = request.method() == QHttpServerRequest::Method::Post && path == QLatin1String("/api/sync/transactions");
    if (!isMasterData && !isTransactions)
        return { 404, QByteArrayLiteral("text/plain"), QByteArrayLiteral("Route not found"), 0 };

    const QHostAddress peer = request.remoteAddress();
    if (!lan::isAllowedPeer(peer))
        return error(403, QStringLiteral("Server Master hanya melayani perangkat di jaringan lokal."));
    const QString address = peer.toString();
    if (const int delay = throttleDelay(address); delay > 0) {
        Reply r = error(403, lan::kWrongPin);
        r.delayMs = delay;
        return r;
    }
    if (!lan::tokenMatches(m_pin, QString::fromUtf8(header(request, lan::kTokenHeader)))) {
        noteWrongToken(address);
        return error(403, lan::kWrongPin);
    }
    return isMasterData ? masterData() : transactions(request);
}

LocalServerService::Reply LocalServerService::masterData()
{
    try {
        Database &db = DBHelper::database();
        QByteArray body = QByteArrayLiteral("{");
        bool first = true;
        for (const lan::MasterTable &t : lan::masterTables()) {
            const QString sql = QStringLiteral("SELECT * FROM ") + t.name
                + (t.activeOnly ? QStringLiteral(" WHERE is_active = 1") : QString());
            const QByteArray rows = QJsonDocument(tableJson(db.queryTable(sql))).toJson(QJsonDocument::Compact);
            if (!first)
                body += ',';
            first = false;
            body += '"' + t.name.toLatin1() + QByteArrayLiteral("\":") + rows;
        }
        body += '}';
        return json(200, body);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: master data gagal dibaca: ") + errorText(e);
        return error(500, kLoadFailed);
    }
}

namespace {

// One received entry as the master stores it.
struct Entry {
    SaleToSave sale;
    bool completed = true;
};

Entry readEntry(lan::RowChecker &checker, const QJsonObject &entry, const QString &code)
{
    const QJsonValue headerValue = entry.value(QStringLiteral("header"));
    const QJsonValue detailsValue = entry.value(QStringLiteral("details"));
    const QJsonValue paymentsValue = entry.value(QStringLiteral("payments"));
    if (!headerValue.isObject() || !detailsValue.isArray())
        throw DbError(QStringLiteral("Format transaksi tidak sah"));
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
    const QVariant status = h.value(QStringLiteral("status"));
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

// Whether this sale of this sender was stored before (a retried or replayed
// push). A sale that found its number taken by another sale was stored under
// the next free number of the same series; only then is the series looked at.
bool alreadyStored(Database &db, const Row &h)
{
    const QVariant total = h.value(QStringLiteral("total"));
    const QString number = h.value(QStringLiteral("no_faktur")).toString();
    const QString sameSale
        = QStringLiteral(" AND tanggal IS ? AND ((total IS NULL AND ? IS NULL) OR ABS(total - ?) < 0.5) LIMIT 1");
    const QVariant kup = h.value(QStringLiteral("kup_source"));
    const QVariant tanggal = h.value(QStringLiteral("tanggal"));
    if (db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND no_faktur = ?") + sameSale,
            { kup, number, tanggal, total, total }))
        return true;
    const qsizetype slash = number.lastIndexOf(u'/');
    if (slash <= 0 || !db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = ? LIMIT 1"), { number }))
        return false;
    const QString series = SqlDialect::likeEscape(number.left(slash + 1)) + u'%';
    return db
        .queryOne(
            QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND no_faktur <> ? AND no_faktur LIKE ? ")
                + db.dialect().escapeClause() + sameSale,
            { kup, number, series, tanggal, total, total })
        .has_value();
}

} // namespace

LocalServerService::Reply LocalServerService::transactions(const QHttpServerRequest &request)
{
    const QByteArray contentType = header(request, QStringLiteral("Content-Type")).toLower();
    if (!contentType.contains("application/json"))
        return error(415, QStringLiteral("Content-Type wajib application/json"));
    const QString tooLarge = QStringLiteral("Data sinkronisasi terlalu besar.");
    const QByteArray body = request.body();
    if (body.size() > lan::kMaxPushBody || lan::jsonDepth(body, lan::kMaxJsonDepth) > lan::kMaxJsonDepth)
        return error(413, tooLarge);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return error(500, kPushFailed);
    const QJsonObject root = doc.object();
    const QJsonValue list = root.value(QStringLiteral("transactions"));
    if (!list.isUndefined() && !list.isNull() && !list.isArray())
        return error(500, kPushFailed);
    const QJsonArray entries = list.toArray();
    if (entries.size() > lan::kMaxEntries)
        return error(413, tooLarge);
    const QString code = lan::cleanClientKup(root.value(QStringLiteral("client_kup")));

    try {
        Database &db = DBHelper::database();
        SqliteTransaksiRepository sales(localDatabaseSource());
        lan::RowChecker checker(db);
        int stored = 0;
        {
            // All of one push or none of it: a retry after a failure starts clean.
            Transaction unit(db);
            for (const QJsonValue &value : entries) {
                if (!value.isObject())
                    continue;
                Entry entry = readEntry(checker, value.toObject(), code);
                if (alreadyStored(db, entry.sale.header))
                    continue;
                if (entry.completed) {
                    // Stock leaves the master's shelves as it does for the till's own sales.
                    sales.simpanPenjualanLengkap(entry.sale);
                } else {
                    const qint64 id = sales.simpanPenjualan(entry.sale.header, entry.sale.lines);
                    sales.simpanSplitPayment(id, entry.sale.splitPayments);
                }
                ++stored;
            }
            unit.commit();
        }
        checker.logDropped(QStringLiteral("transaksi dari ") + code);
        qInfo().noquote() << QStringLiteral("LAN sync: %1 transaksi baru dari %2 (%3 diterima)")
                                 .arg(stored)
                                 .arg(code)
                                 .arg(entries.size());
        return json(200,
            lan::statusBody(QStringLiteral("success"),
                QString::number(entries.size()) + QStringLiteral(" transaksi berhasil disinkronisasi")));
    } catch (const TooLarge &) {
        return error(413, tooLarge);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi dari ") + code + QStringLiteral(" gagal: ")
                + errorText(e);
        return error(500, kPushFailed);
    }
}
