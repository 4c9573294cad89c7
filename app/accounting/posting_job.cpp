/*
 * Runs one journal posting on a worker thread and hands the outcome back to the thread that owns
 * the job. start() launches the thread, whose body connects, runs the service and turns an
 * exception into a text; a queued call then emits the signal and schedules the job's deletion. The
 * `running` counter goes up before the thread starts and down when its work ends.
 */
#include "posting_job.h"

#include "database/own_connection.h"
#include "repositories/base/sql_akuntansi_repository.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace {

QAtomicInt running;

} // namespace

PostingJob::Connect PostingJob::connectionLike(Database &db)
{
    try {
        return OwnConnection::like(db);
    } catch (const DbError &) {
        throw DbError(QStringLiteral("Koneksi database tidak dikenal untuk sinkronisasi jurnal"));
    }
}

PostingJob::PostingJob()
    // Owned by the application, so quitting waits for a run still going.
    : QObject(QCoreApplication::instance())
{
}

PostingJob::~PostingJob()
{
    if (m_thread) {
        // The thread may still be leaving its body when the queued deletion runs, and Qt aborts on
        // destroying a QThread that is running.
        m_thread->wait();
        delete m_thread;
    }
}

bool PostingJob::anyRunning()
{
    return running.loadAcquire() > 0;
}

PostingJob *PostingJob::start(Connect connect, Prepare prepare)
{
    auto *job = new PostingJob;
    running.ref();
    job->m_thread = QThread::create([job, connect = std::move(connect), prepare = std::move(prepare)] {
        AccountingService::SyncResult result;
        QString failure;
        bool ok = false;
        try {
            // Opened, used and closed on this thread only.
            std::unique_ptr<Database> db = connect();
            // `db` is declared first, so the service and repository that borrow it are destroyed
            // before the connection closes.
            Database *handle = db.get();
            const DatabaseSource source = [handle]() -> Database & { return *handle; };
            SqlAkuntansiRepository repository(source);
            AccountingService service(repository, source);
            if (prepare)
                prepare(service);
            result = service.syncTransactionsToJournal();
            ok = true;
        } catch (...) {
            failure = errorText(std::current_exception());
            qWarning().noquote() << "PostingJob: posting failed:" << failure;
        }
        // Lowered before the signal is delivered, so a listener that asks anyRunning() does not
        // count this run.
        running.deref();
        // Delivered in the job's own thread, where the listeners live.
        QMetaObject::invokeMethod(
            job,
            [job, ok, result, failure] {
                if (ok)
                    emit job->finished(result);
                else
                    emit job->failed(failure);
                job->deleteLater();
            },
            Qt::QueuedConnection);
    });
    job->m_thread->setObjectName(QStringLiteral("PostingJob"));
    job->m_thread->start();
    return job;
}
