#pragma once

#include "accounting/accounting_service.h"
#include "database/database.h"

#include <QObject>
#include <functional>
#include <memory>

class QThread;

// One posting run on a thread of its own. A Qt SQL connection belongs to the
// thread that opened it, so the run opens its own connection to the same
// database as the screen's handle (the local file or the server) and closes
// it when done. The result or the error comes back as a signal in the thread
// that started the job; the job deletes itself after that signal.
class PostingJob : public QObject {
    Q_OBJECT

public:
    // Opens a connection; called on the job's thread.
    using Connect = std::function<std::unique_ptr<Database>()>;
    // Before the run, on the job's thread (tests: batch size).
    using Prepare = std::function<void(AccountingService &)>;

    // A connection to what `db` is connected to. Throws DbError for a handle
    // of neither engine.
    static Connect connectionLike(Database &db);

    // Starts a run. The job outlives its caller: a run left behind finishes
    // and writes its vouchers; the application waits for it when it quits.
    static PostingJob *start(Connect connect, Prepare prepare = {});

    ~PostingJob() override;

    // Whether a job of this process is still running.
    static bool anyRunning();

signals:
    void finished(const AccountingService::SyncResult &result);
    void failed(const QString &message);

private:
    PostingJob();

    QThread *m_thread = nullptr;
};
