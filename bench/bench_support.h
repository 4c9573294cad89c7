#pragma once

// Small measuring aids the benchmarks share: the process's peak memory and
// the window thread's longest stall while work runs beside it.
#include "export/export_job.h"
#include "lan/lan_protocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTimer>
#include <algorithm>

namespace benchsupport {

// The rows of one master table a pull sends, as SQL: `what` of every row
// (only the active ones where the table keeps inactive ones back).
inline QString masterRowsSql(const lan::MasterTable &t, const QString &what = QStringLiteral("*"))
{
    return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") + t.name
        + (t.activeOnly ? QStringLiteral(" WHERE is_active = 1") : QString());
}

// The process's peak resident memory so far, in MB (0 where /proc is absent).
inline double peakRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A 5 ms timer on the window's thread: the longest gap between two of its
// ticks is how long the window could not paint. Keeps the longest gap over
// every start() until reset.
class WindowStall {
public:
    WindowStall()
    {
        beat_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat_, &QTimer::timeout, &beat_, [this] { note(); });
    }
    void start()
    {
        clock_.start();
        since_.start();
        beat_.start(5);
    }
    void stop()
    {
        note();
        beat_.stop();
    }
    double maxMs() const { return max_; }
    // When the longest gap ended, in ms after the last start(): near the
    // work's end, it was the work's cleanup; earlier, the work itself.
    double maxEndedMs() const { return maxEnded_; }

private:
    void note()
    {
        const double gap = double(clock_.nsecsElapsed()) / 1e6;
        if (gap > max_) {
            max_ = gap;
            maxEnded_ = double(since_.nsecsElapsed()) / 1e6;
        }
        clock_.restart();
    }
    QTimer beat_;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    double max_ = 0;
    double maxEnded_ = 0;
};

// Runs `work` as an ExportJob (the window's way of running long work) and the
// event loop until it ended, while `stall` notes the window's longest gap.
// Returns the job's error text (empty when it succeeded).
inline QString runJobBeside(ExportJob::Work work, WindowStall &stall)
{
    QEventLoop loop;
    QString error;
    stall.start();
    ExportJob *job = ExportJob::start(std::move(work));
    QObject::connect(job, &ExportJob::finished, &loop, [&](const QString &e, bool) {
        error = e;
        loop.quit();
    });
    loop.exec();
    stall.stop();
    return error;
}

} // namespace benchsupport
