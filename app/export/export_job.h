#pragma once

#include "export_error.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;

// What a long export tells of its progress, and its way to stop: the work
// reports how far it got, and a stopped export ends at its next report.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // Throws ExportCancelled when the export was stopped.
    virtual void step(qint64 done, qint64 total) = 0;
};

// The export the user stopped; nothing of it is kept.
class ExportCancelled : public ExportError {
public:
    ExportCancelled()
        : ExportError(QStringLiteral("Export dibatalkan."))
    {
    }
};

// One export built on a thread of its own, so the window keeps painting and
// the till on this computer keeps selling. The work gets only what it was
// handed (a copy of the rows), never the database. Signals arrive on the
// thread that started the job.
class ExportJob : public QObject {
    Q_OBJECT

public:
    using Work = std::function<void(ExportProgress &)>;

    // Starts `work` at once; the job deletes itself after `finished`.
    static ExportJob *start(Work work, QObject *parent = nullptr);
    ~ExportJob() override;

    // Asks the work to stop at its next report.
    void cancel();
    bool isCancelled() const;

signals:
    void progressed(qint64 done, qint64 total);
    // `error` is empty on success; `cancelled` when the user stopped it.
    void finished(const QString &error, bool cancelled);

private:
    explicit ExportJob(QObject *parent);
    void publish();
    void end();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    QTimer *m_poll = nullptr;
};
