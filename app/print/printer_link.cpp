/*
 * Drives one printer socket through three phases: Idle, Connecting and Writing. A job enters
 * through run, which writes at once on an open connection or first connects with retries, and it
 * leaves through finish, which resets the state and calls the job's callback. Socket signals and
 * three timers move the phases on, and each handler checks the phase first, since a signal can
 * arrive when no job is waiting for it.
 */
#include "printer_link.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

const QString notResponding()
{
    return QStringLiteral("Printer tidak merespons");
}

// A printer's own buffer is small: a job counts as delivered when its bytes
// have left for the printer, not when a large local buffer has taken them.
constexpr int sendBufferBytes = 64 * 1024;

} // namespace

PrinterLink::PrinterLink(const PrinterDevice &device, const PrinterConnectionManager::Timing &timing, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_timing(timing)
    , m_socket(new QTcpSocket(this))
{
    m_connectTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    // While Idle this timer guards the background attempt made by open, which is dropped without a
    // retry or a report.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Connecting)
            connectFailed();
        else if (m_phase == Phase::Idle && m_socket->state() != QAbstractSocket::ConnectedState)
            m_socket->abort();
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &PrinterLink::attempt);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Writing)
            finish(notResponding());
    });
    connect(m_socket, &QTcpSocket::connected, this, &PrinterLink::onConnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PrinterLink::onError);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &PrinterLink::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_phase == Phase::Writing)
            finish(QStringLiteral("Koneksi printer terputus"));
    });
}

PrinterLink::~PrinterLink()
{
    // Signals are cut first, because abort can emit disconnected, which would call the job's
    // callback during destruction.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool PrinterLink::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void PrinterLink::open()
{
    if (m_phase != Phase::Idle || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_socket->connectToHost(m_device.address, m_device.port);
    m_connectTimer.start(m_timing.connectTimeoutMs);
}

void PrinterLink::run(const QByteArray &bytes, Done done)
{
    // Needs an idle link: a second call during a job would replace the first job's bytes and
    // callback. The callback can run before this returns, for example for an empty job on an open
    // connection.
    m_job = bytes;
    m_done = std::move(done);
    m_attempt = 0;
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        startWrite();
        return;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        // The connection opened at registration counts as the first attempt.
        m_phase = Phase::Connecting;
        m_attempt = 1;
        m_connectTimer.start(m_timing.connectTimeoutMs);
        return;
    default:
        m_phase = Phase::Connecting;
        attempt();
        return;
    }
}

void PrinterLink::attempt()
{
    if (m_phase != Phase::Connecting)
        return;
    ++m_attempt;
    m_socket->abort();
    m_socket->connectToHost(m_device.address, m_device.port);
    m_connectTimer.start(m_timing.connectTimeoutMs);
}

void PrinterLink::connectFailed()
{
    m_connectTimer.stop();
    m_socket->abort();
    // With connectAttempts at 3, failures 1 and 2 start the retry timer and failure 3 ends the
    // job. The phase stays Connecting during the wait, which attempt relies on.
    if (m_attempt < m_timing.connectAttempts) {
        m_retryTimer.start(m_timing.retryDelayMs);
        return;
    }
    finish(notResponding());
}

void PrinterLink::onConnected()
{
    m_connectTimer.stop();
    // Set again for each connection, since the options belong to the connected socket.
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_phase == Phase::Connecting)
        startWrite();
}

void PrinterLink::onError()
{
    switch (m_phase) {
    case Phase::Connecting:
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            connectFailed();
        return;
    case Phase::Writing:
        // Nothing is left to send, so the close alone does not fail the job here; the bytesWritten
        // or disconnected handler settles it.
        if (m_socket->error() == QAbstractSocket::RemoteHostClosedError && m_socket->bytesToWrite() == 0)
            return;
        finish(QStringLiteral("Koneksi printer terputus"));
        return;
    case Phase::Idle:
        // A dropped idle connection is opened again by the next job.
        m_connectTimer.stop();
        return;
    }
}

void PrinterLink::startWrite()
{
    m_phase = Phase::Writing;
    if (m_job.isEmpty()) {
        finish({});
        return;
    }
    m_stallTimer.start(m_timing.stallTimeoutMs);
    if (m_socket->write(m_job) != m_job.size())
        finish(QStringLiteral("Koneksi printer terputus"));
}

void PrinterLink::onBytesWritten()
{
    if (m_phase != Phase::Writing)
        return;
    if (m_socket->bytesToWrite() == 0) {
        finish({});
        return;
    }
    // Each bit of progress restarts the timer, so it limits the silence between writes and not the
    // length of a job.
    m_stallTimer.start(m_timing.stallTimeoutMs);
}

void PrinterLink::finish(const QString &error)
{
    m_connectTimer.stop();
    m_retryTimer.stop();
    m_stallTimer.stop();
    // Set to Idle before the abort below, whose disconnected signal would otherwise enter finish a
    // second time.
    m_phase = Phase::Idle;
    m_job.clear();
    if (!error.isEmpty()) {
        // What is left of a broken job must never reach the next one.
        m_socket->abort();
        qWarning().noquote() << "[Printer]" << m_device.name << m_device.id << error;
    }
    // The callback is moved out and called last, so it can start the next job with run.
    if (Done done = std::exchange(m_done, {}))
        done(error);
}

void PrinterLink::shutdown()
{
    m_connectTimer.stop();
    m_retryTimer.stop();
    m_stallTimer.stop();
    // From here on a job in progress gets no callback. The object is deleted when the socket has
    // closed, or after two seconds if the printer does not let it close.
    m_socket->disconnect(this);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(2000, this, &QObject::deleteLater);
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->abort();
    deleteLater();
}
