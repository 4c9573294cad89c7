#pragma once

#include "printer_device.h"
#include "printer_role.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQueue>

#include <array>
#include <functional>
#include <optional>

class PrinterLink;

// The one printer-connection manager of the process: one registered device
// per role, one FIFO queue of raw jobs across all roles, run one at a time
// on the event loop. Connecting never blocks: attempts have a time-out and
// are retried a bounded number of times; a job that cannot be delivered is
// dropped and reported by jobFailed, never to the caller that queued it.
class PrinterConnectionManager : public QObject {
    Q_OBJECT

public:
    struct Timing {
        int connectTimeoutMs = 3000;
        int connectAttempts = 3;
        int retryDelayMs = 700;
        // A job whose bytes stop draining for this long has failed.
        int stallTimeoutMs = 15000;
    };

    static PrinterConnectionManager &instance();

    // Stores the device of a role. The same device again keeps its
    // connection; a changed one opens its own, and the previous connection
    // closes once no job runs on it. Bluetooth devices connect through the
    // platform's Bluetooth facility (which throws where there is none).
    void registerDevice(PrinterRole role, const PrinterDevice &device);
    std::optional<PrinterDevice> device(PrinterRole role) const;

    // What became of one job: empty when its bytes reached the printer, else
    // the reason as jobFailed gives it with the printer's name.
    using JobDone = std::function<void(const QString &failure)>;

    // Queues one job for the device registered for the role now, and returns.
    // `done`, when given, is called once, after the job's signal.
    void sendRaw(PrinterRole role, const QByteArray &bytes, const QString &document = {}, JobDone done = {});
    // The cash-drawer pulse on the receipt printer, as a raw job.
    void openDrawer();
    static QByteArray drawerPulse(); // ESC p 0 25 250
    // A failed job as the user reads it: "Printer tidak merespons (Kasir)".
    static QString failureText(const QString &printerName, const QString &reason);

    int pendingJobs() const; // queued and running
    bool isConnected(const QString &deviceId) const;
    int openConnections() const { return int(m_links.size()); }

    Timing timing() const { return m_timing; }
    void setTiming(const Timing &timing) { m_timing = timing; }

    // Tests: forgets devices, jobs and connections, restores the timing.
    void resetForTests();

signals:
    void jobStarted(PrinterRole role, const QString &document);
    void jobFinished(PrinterRole role, const QString &document);
    // `reason` is the user's text ("Printer tidak merespons", ...).
    void jobFailed(PrinterRole role, const QString &document, const QString &printerName, const QString &reason);
    void idle();

private:
    explicit PrinterConnectionManager(QObject *parent);

    struct Job {
        PrinterRole role;
        std::optional<PrinterDevice> device;
        QByteArray bytes;
        QString document;
        JobDone done;
    };

    void scheduleNext();
    void runNext();
    void jobDone(const Job &job, const QString &error);
    PrinterLink *linkFor(const PrinterDevice &device);
    bool isRegistered(const QString &deviceId) const;
    void dropIfUnused(const QString &deviceId);

    Timing m_timing;
    std::array<std::optional<PrinterDevice>, 3> m_devices;
    QHash<QString, PrinterLink *> m_links;
    QQueue<Job> m_queue;
    bool m_running = false;
    bool m_scheduled = false;
    QString m_runningDevice;
    quint64 m_generation = 0;
};
