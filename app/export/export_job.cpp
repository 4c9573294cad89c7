#include "export_job.h"

#include "database/db_error.h"
#include "memory_trim.h"

#include <QThread>
#include <QTimer>

struct ExportJob::Shared : ExportProgress {
    std::atomic<qint64> done { 0 };
    std::atomic<qint64> total { 0 };
    std::atomic<bool> stop { false };
    QString error;
    bool cancelled = false;

    void step(qint64 d, qint64 t) override
    {
        done.store(d);
        total.store(t);
        if (stop.load())
            throw ExportCancelled();
    }
};

ExportJob::ExportJob(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
}

ExportJob::~ExportJob()
{
    if (m_thread && m_thread->isRunning()) {
        // A screen that goes while its export runs takes nothing with it:
        // the work stops at its next step and is waited for.
        m_shared->stop.store(true);
        m_thread->wait();
    }
}

ExportJob *ExportJob::start(Work work, QObject *parent)
{
    auto *job = new ExportJob(parent);
    std::shared_ptr<Shared> shared = job->m_shared;
    job->m_thread = QThread::create([shared, work = std::move(work)] {
        try {
            work(*shared);
        } catch (const ExportCancelled &) {
            shared->cancelled = true;
        } catch (...) {
            shared->error = errorText(std::current_exception());
            if (shared->error.isEmpty())
                shared->error = QStringLiteral("Gagal membuat file.");
        }
    });
    job->m_thread->setParent(job);
    // Progress is read a few times a second rather than signalled per row.
    job->m_poll = new QTimer(job);
    job->m_poll->setInterval(100);
    connect(job->m_poll, &QTimer::timeout, job, &ExportJob::publish);
    connect(job->m_thread, &QThread::finished, job, &ExportJob::end);
    job->m_poll->start();
    job->m_thread->start(QThread::LowPriority);
    return job;
}

void ExportJob::cancel()
{
    m_shared->stop.store(true);
}

bool ExportJob::isCancelled() const
{
    return m_shared->stop.load();
}

void ExportJob::publish()
{
    emit progressed(m_shared->done.load(), m_shared->total.load());
}

void ExportJob::end()
{
    m_poll->stop();
    publish();
    // The work and what it was handed (a year of rows) go with its thread,
    // before the screen hears the end.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit finished(m_shared->cancelled ? QString() : m_shared->error, m_shared->cancelled);
    deleteLater();
    MemoryTrim::afterLongJob();
}
