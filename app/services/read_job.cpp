/*
 * Runs work on a thread of its own over a separately opened database connection and brings the
 * outcome back through the event loop. The worker opens the connection, runs the work and closes
 * the connection, then queues a closure on the job. That closure schedules the job's deletion and,
 * if the receiver still exists, calls either the result or the failure callback.
 */
#include "read_job.h"

#include "database/db_error.h"
#include "services/app_registry.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>

namespace {

// Counts from start() to the end of the work, not to the delivery of its result, so anyRunning()
// can be false while a result is still queued.
QAtomicInt running;

} // namespace

ReadJob::ReadJob()
    // Owned by the application, so quitting waits for a read still going.
    : QObject(QCoreApplication::instance())
{
}

ReadJob::~ReadJob()
{
    // Destroying a QThread that still runs aborts the program, hence the wait before the delete.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool ReadJob::anyRunning()
{
    return running.loadAcquire() > 0;
}

void ReadJob::start(QObject *receiver, Work work, Failed failed)
{
    OwnConnection::Connect connect;
    try {
        connect = OwnConnection::like(AppRegistry::activeDatabaseSource()());
    } catch (...) {
        failed(errorText(std::current_exception()));
        return;
    }
    start(receiver, std::move(connect), std::move(work), std::move(failed));
}

void ReadJob::start(QObject *receiver, OwnConnection::Connect connect, Work work, Failed failed)
{
    // The application becomes the parent, and Qt wants parent and child on one thread, so call
    // start() on the application's thread.
    auto *job = new ReadJob;
    running.ref();
    QPointer<QObject> target(receiver);
    job->m_thread = QThread::create(
        [job, target, connect = std::move(connect), work = std::move(work), failed = std::move(failed)]() mutable {
            Apply apply;
            QString failure;
            bool ok = false;
            try {
                // Opened, used and closed on this thread only.
                std::unique_ptr<Database> db = connect();
                OwnConnection::Use use(*db);
                apply = work();
                ok = true;
            } catch (...) {
                failure = errorText(std::current_exception());
                apply = {};
            }
            running.deref();
            QMetaObject::invokeMethod(
                job,
                [job, target = std::move(target), ok, apply = std::move(apply), failure, failed = std::move(failed)] {
                    // Scheduled before the receiver is tested, so the job is also freed when the
                    // receiver is gone.
                    job->deleteLater();
                    if (!target)
                        return;
                    // Nothing may leave the event loop's handler.
                    try {
                        if (!ok) {
                            if (failed)
                                failed(failure);
                        } else if (apply) {
                            apply();
                        }
                    } catch (...) {
                        qWarning().noquote() << "ReadJob:" << errorText(std::current_exception());
                    }
                },
                Qt::QueuedConnection);
        });
    job->m_thread->setObjectName(QStringLiteral("ReadJob"));
    job->m_thread->start();
}
