/*
 * Delivers raw print jobs one at a time from the event loop. sendRaw() queues a job,
 * scheduleNext() posts a zero timer, runNext() hands the first job to its device's PrinterLink,
 * and jobDone() reports the result and schedules again until the queue is empty and idle() is
 * emitted. m_running and m_scheduled prevent overlapping starts. Links are kept by device id and
 * dropped when neither a role nor the running job uses them.
 */
#include "printer_connection_manager.h"

#include "bluetooth_printer_service.h"
#include "printer_link.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

PrinterConnectionManager &PrinterConnectionManager::instance()
{
    // The application owns the manager; QPointer turns null if it is destroyed, so no dangling
    // pointer is returned.
    static QPointer<PrinterConnectionManager> manager;
    if (!manager)
        manager = new PrinterConnectionManager(QCoreApplication::instance());
    return *manager;
}

PrinterConnectionManager::PrinterConnectionManager(QObject *parent)
    : QObject(parent)
{
}

QByteArray PrinterConnectionManager::drawerPulse()
{
    return QByteArray::fromHex("1b700019fa");
}

void PrinterConnectionManager::registerDevice(PrinterRole role, const PrinterDevice &device)
{
    auto &slot = m_devices[size_t(role)];
    if (slot && *slot == device)
        return;
    // Comes before the slot changes: if connect() throws, the role keeps its earlier device.
    if (device.kind == PrinterDevice::Kind::Bluetooth)
        BluetoothPrinterService::connect(device.address);

    // Copied because the slot is overwritten next. The drop must follow that, or isRegistered()
    // would still find the old id.
    const std::optional<PrinterDevice> previous = slot;
    slot = device;
    if (previous)
        dropIfUnused(previous->id);
    if (device.kind == PrinterDevice::Kind::Tcp) {
        PrinterLink *link = linkFor(device);
        // Two roles may share a device id, so the link can already be in the middle of a job.
        if (!link->isBusy())
            link->open();
    }
}

std::optional<PrinterDevice> PrinterConnectionManager::device(PrinterRole role) const
{
    return m_devices[size_t(role)];
}

void PrinterConnectionManager::sendRaw(PrinterRole role, const QByteArray &bytes, const QString &document, JobDone done)
{
    // The device is fixed here, so registering another one later does not redirect jobs already
    // queued.
    m_queue.enqueue(Job { role, m_devices[size_t(role)], bytes, document, std::move(done) });
    scheduleNext();
}

QString PrinterConnectionManager::failureText(const QString &printerName, const QString &reason)
{
    return reason + QStringLiteral(" (") + printerName + u')';
}

void PrinterConnectionManager::openDrawer()
{
    sendRaw(PrinterRole::Cashier, drawerPulse(), QStringLiteral("drawer"));
}

int PrinterConnectionManager::pendingJobs() const
{
    return int(m_queue.size()) + (m_running ? 1 : 0);
}

bool PrinterConnectionManager::isConnected(const QString &deviceId) const
{
    const PrinterLink *link = m_links.value(deviceId);
    return link && link->isConnected();
}

bool PrinterConnectionManager::isRegistered(const QString &deviceId) const
{
    for (const auto &d : m_devices) {
        if (d && d->id == deviceId)
            return true;
    }
    return false;
}

PrinterLink *PrinterConnectionManager::linkFor(const PrinterDevice &device)
{
    PrinterLink *&link = m_links[device.id];
    if (!link)
        link = new PrinterLink(device, m_timing, this);
    return link;
}

void PrinterConnectionManager::dropIfUnused(const QString &deviceId)
{
    // A link in use by the running job survives; jobDone() tries again afterwards.
    if (isRegistered(deviceId) || (m_running && m_runningDevice == deviceId))
        return;
    if (PrinterLink *link = m_links.take(deviceId))
        link->shutdown();
}

void PrinterConnectionManager::scheduleNext()
{
    // Jobs start from the event loop: queuing never runs a job inside the caller.
    if (m_scheduled || m_running)
        return;
    m_scheduled = true;
    // The captured generation makes this timer do nothing if resetForTests() ran in the meantime.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation != m_generation)
            return;
        m_scheduled = false;
        runNext();
    });
}

void PrinterConnectionManager::runNext()
{
    if (m_running)
        return;
    // jobDone() schedules even with nothing queued, which is how idle() comes to be emitted after
    // the last job.
    if (m_queue.isEmpty()) {
        emit idle();
        return;
    }
    const Job job = m_queue.dequeue();
    m_running = true;
    emit jobStarted(job.role, job.document);
    if (!job.device) {
        qWarning().noquote() << "[Printer] no printer registered for" << PrinterRoles::name(job.role)
                             << "- job dropped";
        jobDone(job, QStringLiteral("Printer belum disetting"));
        return;
    }
    if (job.device->kind == PrinterDevice::Kind::Bluetooth) {
        jobDone(job, BluetoothPrinterService::unavailableText());
        return;
    }
    // Protects the link from dropIfUnused() while the job runs. It stays empty for jobs that fail
    // before reaching a link.
    m_runningDevice = job.device->id;
    PrinterLink *link = linkFor(*job.device);
    const quint64 generation = m_generation;
    link->run(job.bytes, [this, job, generation](const QString &error) {
        if (generation != m_generation)
            return;
        // Deferred: the link is still inside its own socket's signal.
        QTimer::singleShot(0, this, [this, job, error, generation] {
            if (generation == m_generation)
                jobDone(job, error);
        });
    });
}

void PrinterConnectionManager::jobDone(const Job &job, const QString &error)
{
    m_running = false;
    // Must be cleared before dropIfUnused(), which would otherwise take the device as still busy.
    const QString deviceId = std::exchange(m_runningDevice, {});
    if (!deviceId.isEmpty())
        dropIfUnused(deviceId);
    const QString printerName = job.device ? job.device->name : PrinterRoles::defaultName(job.role);
    if (error.isEmpty())
        emit jobFinished(job.role, job.document);
    else
        emit jobFailed(job.role, job.document, printerName, error);
    // The callback may queue another job: m_running is already false, so that schedules the next
    // start and the call below then does nothing.
    if (job.done)
        job.done(error.isEmpty() ? QString() : failureText(printerName, error));
    scheduleNext();
}

void PrinterConnectionManager::resetForTests()
{
    // Raised first, so callbacks and timers from before the reset are ignored.
    ++m_generation;
    m_queue.clear();
    m_running = false;
    m_scheduled = false;
    m_runningDevice.clear();
    m_devices = {};
    for (PrinterLink *link : std::as_const(m_links))
        delete link;
    m_links.clear();
    m_timing = Timing();
}
