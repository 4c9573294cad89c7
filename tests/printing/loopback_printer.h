#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A network printer on 127.0.0.1 that keeps every byte it receives. With
// ZORVO_PRINT_CAPTURE_DIR set, save() writes what arrived to
// "<document>-<paper>.bin" there, so the bytes can be decoded independently.
class LoopbackPrinter : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        Normal,
        ResetMidJob, // reads a little, then resets the connection
        NeverReads, // the connection is never accepted nor read
    };

    explicit LoopbackPrinter(Mode mode = Mode::Normal, QObject *parent = nullptr);
    ~LoopbackPrinter() override;

    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }
    int connectionsSeen() const { return m_connections; }
    // Waits until at least `bytes` have arrived.
    bool waitFor(qint64 bytes, int timeoutMs = 5000);
    void clear() { m_received.clear(); }
    // Writes the received bytes to the capture folder, when one is set.
    void save(const QString &name) const;

    // A port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();

    Mode m_mode;
    QTcpServer m_server;
    QByteArray m_received;
    QList<QTcpSocket *> m_sockets;
    int m_connections = 0;
};
