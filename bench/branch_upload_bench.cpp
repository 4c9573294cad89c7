// The branch upload's file made from the shop file of 1,000,000 sale lines
// (about 335 MB), as the branch page makes it: off the window's thread (a
// clean copy of the database, then compressed), while a 5 ms timer on the
// window's thread notes its longest stall. Also the process's peak memory,
// which must not grow with the file, and the floor: the same file copied by
// the file system.
#include "bench_support.h"
#include "sales_bench_data.h"

#include "branches/branch_upload.h"
#include "database/db_helper.h"
#include "database/own_connection.h"
#include "services/app_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

QString uploadDocs()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Notes when the copy ended and compressing began (the copy's share, 400).
class CopyClock : public ExportProgress {
public:
    CopyClock(ExportProgress &inner, const QElapsedTimer &since)
        : m_inner(inner)
        , m_since(since)
    {
    }
    void step(qint64 done, qint64 total) override
    {
        if (done >= 400 && m_copiedMs < 0)
            m_copiedMs = double(m_since.nsecsElapsed()) / 1e6;
        m_inner.step(done, total);
    }
    double copiedMs() const { return m_copiedMs; }

private:
    ExportProgress &m_inner;
    const QElapsedTimer &m_since;
    double m_copiedMs = -1;
};

void BM_BranchUploadOffTheWindow(benchmark::State &state)
{
    const QString upload = QDir(uploadDocs()).filePath(QStringLiteral("push_bench.db.gz"));
    const OwnConnection::Connect connect = OwnConnection::like(DBHelper::database());
    benchsupport::WindowStall stall;
    double copyMs = 0;
    BranchUpload::Sizes sizes;
    for (auto _ : state) {
        QFile::remove(upload);
        QElapsedTimer clock;
        clock.start();
        const QString error = benchsupport::runJobBeside(
            [&](ExportProgress &progress) {
                CopyClock watched(progress, clock);
                sizes = BranchUpload::write(connect, upload, watched);
                copyMs = watched.copiedMs();
            },
            stall);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["window_stall_max_ms"] = stall.maxMs();
    state.counters["copy_ms"] = copyMs;
    state.counters["peak_rss_mb"] = benchsupport::peakRssMb();
    state.counters["file_mb"] = double(QFileInfo(DBHelper::databasePath()).size()) / 1e6;
    state.counters["copy_mb"] = double(sizes.raw) / 1e6;
    state.counters["upload_mb"] = double(sizes.compressed) / 1e6;
    QFile::remove(upload);
    QElapsedTimer floor;
    floor.start();
    const QString copy = QDir(uploadDocs()).filePath(QStringLiteral("floor.db"));
    QFile::remove(copy);
    QFile::copy(DBHelper::databasePath(), copy);
    state.counters["floor_copy_ms"] = double(floor.nsecsElapsed()) / 1e6;
    QFile::remove(copy);
}
BENCHMARK(BM_BranchUploadOffTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    if (qEnvironmentVariableIsEmpty("ZORVO_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QDir().mkpath(uploadDocs());
    if (!QFile::copy(salesbench::dataFile(), QDir(uploadDocs()).filePath(QStringLiteral("zorvo.db"))))
        return 1;
    AppRegistry registry(QStringLiteral("sqlite"));
    registry.openEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DBHelper::close();
    return 0;
}
