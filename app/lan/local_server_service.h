#pragma once

#include "database/database_source.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QHostAddress;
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

    // The port of the next start (tests use a free one; default 8080).
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const;
    // Tests: the local address without listing the interfaces; an empty
    // function lists them again.
    void setLocalAddressProviderForTests(std::function<std::optional<QString>()> provider);
    // Tests: the base of the growing delay of throttled answers.
    void setThrottleStepMsForTests(int ms) { m_throttleStepMs = ms; }

    // Wrong tokens from one address within this window make it wait.
    static constexpr int kThrottleAfter = 5;
    static constexpr qint64 kThrottleWindowMs = 60 * 1000;
    // Wrong tokens in one run after which a new PIN is made.
    static constexpr int kNewPinAfter = 50;

    // The reply to one request; `delayMs` > 0 sends it later and closes.
    struct Reply {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        int delayMs = 0;
    };
    Reply handle(const QHttpServerRequest &request);

signals:
    void runningChanged(bool running);
    // A new PIN after too many wrong tokens: clients must pair again.
    void pinRenewed(const QString &pin);

private:
    LocalServerService();

    Reply masterData();
    Reply transactions(const QHttpServerRequest &request);
    // Counts a wrong token; true when the address is now made to wait.
    void noteWrongToken(const QString &address);
    // Milliseconds the address waits before its answer; 0 when it is not throttled.
    int throttleDelay(const QString &address);

    class Server;
    std::unique_ptr<Server> m_server;
    QString m_pin;
    quint16 m_port = 8080;
    int m_wrongTokens = 0;
    int m_throttleStepMs = 1000;
    QHash<QString, QList<qint64>> m_failures; // address → times of wrong tokens
    std::function<std::optional<QString>()> m_addressProvider;
};
