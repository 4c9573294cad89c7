#pragma once

#include "printer_connection_manager.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

// The TCP connection to one network printer, kept open between jobs. Runs
// one job at a time: connects when needed (time-out, bounded retries),
// writes the bytes unchanged and reports when they have all left, or why not.
class PrinterLink : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const QString &error)>;

    PrinterLink(const PrinterDevice &device, const PrinterConnectionManager::Timing &timing, QObject *parent);
    ~PrinterLink() override;

    const PrinterDevice &device() const { return m_device; }
    bool isBusy() const { return m_phase != Phase::Idle; }
    bool isConnected() const;

    // One connection attempt in the background, when not connected.
    void open();
    void run(const QByteArray &bytes, Done done);
    // Closes once the bytes written have left, then deletes itself.
    void shutdown();

private:
    enum class Phase { Idle, Connecting, Writing };

    void attempt();
    void connectFailed();
    void startWrite();
    void onConnected();
    void onError();
    void onBytesWritten();
    void finish(const QString &error);

    PrinterDevice m_device;
    PrinterConnectionManager::Timing m_timing;
    QTcpSocket *m_socket;
    QTimer m_connectTimer;
    QTimer m_retryTimer;
    QTimer m_stallTimer;
    Phase m_phase = Phase::Idle;
    int m_attempt = 0;
    QByteArray m_job;
    Done m_done;
};
