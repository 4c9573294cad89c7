// Creating a new local file, and opening (with the repair) an up-to-date one.
#include "database/db_helper.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The counter gives each pass a path not used before; a repeated name would measure opening an
// existing file. The handle is released at the end of the pass, so closing is timed too.
static void BM_CreateNewFile(benchmark::State &state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("new_%1.db").arg(n++));
        auto db = DBHelper::openFile(path);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_CreateNewFile)->Unit(benchmark::kMillisecond);

static void BM_OpenAndRepairUpToDate(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvo.db"));
    // The returned handle is dropped at once, so the file is created and closed before timing
    // starts and each pass opens an existing one.
    DBHelper::openFile(path);
    for (auto _ : state) {
        auto db = DBHelper::openFile(path);
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_OpenAndRepairUpToDate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    qSetMessagePattern(QString());
    // Discards Qt's messages of every level, keeping them out of the results.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
