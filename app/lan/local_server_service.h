#pragma once

#include "database/database_source.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace lan {
enum class RowForm;
namespace master {
class Answering;
class PushJob;
} // namespace master
} // namespace lan

class LanConnection;
class QHttpServerRequest;
class QTcpSocket;

// The LAN master: a small HTTP server on the UI thread that hands its master
// data to the shop's other devices and stores the sales they push. One for
// the process; it runs from the page's switch until stopped or the process ends.
class LocalServerService : public QObject {
    Q_OBJECT
public:
    static LocalServerService &instance();
    ~LocalServerService() override;

    // Starts on every IPv4 address with a new session PIN; nothing when it
    // runs. A bind error throws DbError and leaves it stopped.
    void startServer();
    // Closes at once, dropping open connections; forgets the PIN.
    void stopServer();
    bool isRunning() const;
    // Empty while stopped.
    QString sessionPin() const;
    // The address for the pairing text: a private (RFC 1918) IPv4 address of
    // this machine, "192.168." and "10." first; none without one.
    std::optional<QString> getLocalIpAddress() const;
    // Wrong tokens since the last PIN of this run.
    int wrongTokenCount() const { return m_wrongTokens; }
    // The note of the last push that had one (see pushNoted), this run of the server.
    QString lastPushNote() const { return m_lastPushNote; }
    // True once so many wrong tokens came that the administrator is asked
    // whether to make a new PIN; paired tills keep working until then.
    bool renewalSuggested() const { return m_renewalSuggested; }
    // A new session PIN on the running server (the administrator's answer);
    // every client must pair again. Nothing while stopped.
    void renewPin();

    // The port of the next start (tests use a free one; default 8080).
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const;
    // Tests: the local address without listing the interfaces; an empty
    // function lists them again.
    void setLocalAddressProviderForTests(std::function<std::optional<QString>()> provider);
    // Tests: the base of the growing delay of throttled answers.
    void setThrottleStepMsForTests(int ms) { m_throttleStepMs = ms; }
    // Tests: runs on the reading thread after each statement that reads a
    // pull's body (given the table it read), where the till's saves may land.
    using MasterReadHook = std::function<void(const QString &table)>;
    void setMasterReadHookForTests(MasterReadHook hook) { m_masterReadHook = std::move(hook); }

    // What the server lets its peers hold: time, connections, memory.
    struct Limits {
        int headTimeoutMs = 10 * 1000; // the request's head must be in by then
        int idleTimeoutMs = 30 * 1000; // longest silence while a body comes
        int requestTimeoutMs = 120 * 1000; // the whole request, body included
        int maxConnections = 128;
        int maxPerAddress = 16;
        // Announced bodies of all requests being received, together.
        qint64 maxHeldBytes = 2 * qint64(32) * 1024 * 1024;
        // Descriptors left to the till's own files and printers.
        int reservedDescriptors = 256;
        // A push is stored in slices of about this much work, each in its own
        // unit of work, with the window's events (the master's own till) in
        // between; 0 stores one sale a slice.
        int storeSliceMs = 10;
    };
    void setLimitsForTests(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    // Open connections the server takes now: the limit, lowered so that the
    // process keeps a share of its descriptors.
    int connectionCap() const;
    int openConnections() const;

    // Wrong tokens from one address within this window make it wait.
    static constexpr int kThrottleAfter = 5;
    static constexpr qint64 kThrottleWindowMs = 60 * 1000;
    // Wrong tokens in one run after which the administrator is asked.
    static constexpr int kAskRenewalAfter = 50;

    // The reply to one request; `delayMs` > 0 sends it later.
    struct Reply {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        int delayMs = 0;
    };
    // A request's head as it arrived, before any byte of its body is read.
    struct Head {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
        QHostAddress peer;
        QByteArray header(const QByteArray &lowerName) const;
    };
    // The answer to a head that the server does not take further (route,
    // token, size, chunked, busy); none when its body may be read.
    std::optional<Reply> screen(const Head &head);

signals:
    void runningChanged(bool running);
    // Many wrong tokens: the page asks the administrator about a new PIN.
    void renewalSuggestedChanged(bool suggested);
    // A new PIN: clients must pair again.
    void pinRenewed(const QString &pin);
    // A push stored sales or payments: stock and debts on this master changed.
    void pushStored();
    // What a push's sales did that the master's people must know: products
    // taken past the stock here, sales refused (empty: nothing to say).
    void pushNoted(const QString &note);

private:
    LocalServerService();

    // Answers a request whose head passed screen(), at once or once its push is stored.
    void serve(const QHttpServerRequest &request, LanConnection &connection);
    // Answers a pull once the data is read off the window's thread.
    // `device`: the pulling device's code (empty: not named).
    void masterData(lan::master::Answering &connection, const QString &device, lan::RowForm form);
    // Reads a push off the window's thread, then stores it in slices.
    void transactions(const QHttpServerRequest &request, lan::master::Answering &connection);
    // Counts a wrong token of the address.
    void noteWrongToken(const QString &address);
    // Milliseconds the address waits before its answer; 0 when it is not throttled.
    int throttleDelay(const QString &address);

    friend class LanConnection;
    friend class lan::master::PushJob;
    class Server;
    std::unique_ptr<Server> m_server;
    QString m_pin;
    quint16 m_port = 8080;
    int m_wrongTokens = 0;
    bool m_renewalSuggested = false;
    int m_throttleStepMs = 1000;
    Limits m_limits;
    qint64 m_heldBytes = 0;
    QHash<QString, QList<qint64>> m_failures; // address → times of wrong tokens
    std::function<std::optional<QString>()> m_addressProvider;
    MasterReadHook m_masterReadHook;
    QString m_lastPushNote;
};
