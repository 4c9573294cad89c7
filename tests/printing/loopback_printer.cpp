#include "loopback_printer.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

LoopbackPrinter::LoopbackPrinter(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackPrinter::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
    if (mode == Mode::NeverReads)
        m_server.pauseAccepting();
}

LoopbackPrinter::~LoopbackPrinter()
{
    for (QTcpSocket *s : std::as_const(m_sockets))
        s->abort();
}

void LoopbackPrinter::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        ++m_connections;
        m_sockets.append(s);
        if (m_mode == Mode::ResetMidJob) {
            // Qt must not drain the kernel buffer for us: the reset has to
            // find unread bytes, as a printer that fails mid-job does.
            s->setReadBufferSize(1024);
        }
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            m_received.append(s->readAll());
            if (m_mode == Mode::ResetMidJob && m_received.size() >= 1024) {
#ifdef Q_OS_UNIX
                const struct linger hard = { 1, 0 };
                ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
#endif
                s->abort();
            }
        });
    }
}

bool LoopbackPrinter::waitFor(qint64 bytes, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_received.size() >= bytes; }, timeoutMs);
}

void LoopbackPrinter::save(const QString &name) const
{
    const QString dir = qEnvironmentVariable("ZORVO_PRINT_CAPTURE_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name + QStringLiteral(".bin")));
    if (f.open(QIODevice::WriteOnly))
        f.write(m_received);
}

quint16 LoopbackPrinter::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
