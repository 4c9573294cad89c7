// A backup and a restore of the shop file of 1,000,000 sale lines (about
// 335 MB), run as the backup page runs them: off the window's thread, while
// a 5 ms timer on the window's thread notes its longest stall. Also the
// process's peak memory, which must not grow with the file, and the floor: the
// same file copied by the file system.
#include "bench_support.h"
#include "sales_bench_data.h"

#include "database/db_helper.h"
#include "export/export_job.h"
#include "formats/iso_date.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "settings/backup_restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>

namespace {

using benchsupport::peakRssMb;

QString docs()
{
    // Asked anew at each call and resolved from the environment main() sets, so it lies in the
    // temporary home.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void BM_BackupOffTheWindow(benchmark::State &state)
{
    benchsupport::WindowStall stall;
    for (auto _ : state) {
        // The last iteration's backup is removed before the clock starts, so each one writes a new
        // file and the removal is not timed.
        const QString target = QDir(docs()).filePath(QStringLiteral("backup.db"));
        QFile::remove(target);
        QElapsedTimer clock;
        clock.start();
        const QString error
            = benchsupport::runJobBeside(BackupRestore::snapshotWork(DBHelper::database(), target), stall);
        // Nothing here catches this, so a failed job ends the program instead of leaving a time
        // that looks like a result.
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        // Manual time is given in seconds: 2,500,000,000 ns become 2.5.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["window_stall_max_ms"] = stall.maxMs();
    // Read before the plain copy below, so that copy cannot add to the figure.
    state.counters["peak_rss_mb"] = peakRssMb();
    QElapsedTimer floor;
    floor.start();
    const QString copy = QDir(docs()).filePath(QStringLiteral("floor.db"));
    // QFile::copy refuses to overwrite, so a leftover file would make the copy fail and the floor
    // far too low.
    QFile::remove(copy);
    QFile::copy(DBHelper::databasePath(), copy);
    state.counters["floor_copy_ms"] = double(floor.nsecsElapsed()) / 1e6;
    QFile::remove(copy);
}
BENCHMARK(BM_BackupOffTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RestoreOffTheWindow(benchmark::State &state)
{
    // This is the file the backup benchmark leaves behind. Benchmarks run in the order they are
    // registered, so that one has to stay first, and a filter must not leave it out.
    const QString backup = QDir(docs()).filePath(QStringLiteral("backup.db"));
    benchsupport::WindowStall stall;
    double onWindow = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Shared because the job closures below hold the same restore on the worker's side while
        // this function keeps it between the steps.
        auto restore = std::make_shared<BackupRestore::Restore>(backup, false);
        QString error = benchsupport::runJobBeside([restore](ExportProgress &p) { restore->stage(p); }, stall);
        // The steps the page runs on the window's thread itself, the
        // restore's end (its temporary folder) included.
        QElapsedTimer window;
        window.start();
        // The order is fixed: stage in a job, close the live database here, put the file in place
        // in a second job, then finish here.
        restore->closeLive();
        qint64 windowNs = window.nsecsElapsed();
        error = benchsupport::runJobBeside([restore](ExportProgress &p) { restore->putInPlace(p); }, stall);
        window.restart();
        restore->finish();
        restore.reset();
        // Adds the second stretch to the first: 3 ms before the job and 4 ms after it count as 7.
        // The stall timer runs only during the jobs, so these steps are reported in a counter of
        // their own.
        windowNs += window.nsecsElapsed();
        onWindow = std::max(onWindow, double(windowNs) / 1e6);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        // Covers both jobs and the steps between them; the sign-in and the tidying below come
        // after the clock is read.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Signed in again, as after the restart.
        AuthService::loginWithUsernameAndPIN(QStringLiteral("pemilik"), QStringLiteral("4321"));
        // Each match is a file kept from before a restore; removing them stops copies of a large
        // database from piling up.
        for (const QString &kept : QDir(docs()).entryList({ QStringLiteral("zorvo-sebelum-restore-*") }))
            QFile::remove(QDir(docs()).filePath(kept));
    }
    state.counters["window_stall_max_ms"] = stall.maxMs();
    state.counters["window_steps_max_ms"] = onWindow;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_RestoreOffTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Declared first, so the folder is deleted only after the registry and the application object
    // are gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    // Setting this variable to some text keeps Qt's log messages visible; otherwise they are
    // dropped.
    if (qEnvironmentVariableIsEmpty("ZORVO_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QDir().mkpath(docs());
    // The benchmarks work on a copy, which leaves the shared data file unchanged for other runs.
    // It has to be in place before the engine opens. Exit codes 1, 2 and 3 tell a failed copy,
    // sign-in and permission check apart.
    if (!QFile::copy(salesbench::dataFile(), QDir(docs()).filePath(QStringLiteral("zorvo.db"))))
        return 1;
    AppRegistry registry(QStringLiteral("sqlite"));
    registry.openEngine();
    PermissionService::initializeDefaultPermissions();
    AuthService::authRepo().insertUser({ { QStringLiteral("username"), QStringLiteral("pemilik") },
        { QStringLiteral("full_name"), QStringLiteral("Pemilik") }, { QStringLiteral("role"), QStringLiteral("admin") },
        { QStringLiteral("pin"), QStringLiteral("4321") }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } });
    if (!AuthService::loginWithUsernameAndPIN(QStringLiteral("pemilik"), QStringLiteral("4321")))
        return 2;
    // Checked after the sign-in, and before any time is measured.
    if (!BackupRestore::mayBackup())
        return 3;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed by hand while the application object and the temporary folder still exist.
    DBHelper::close();
    return 0;
}
