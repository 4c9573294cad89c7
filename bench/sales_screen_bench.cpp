// The sales screen as a cashier sees it, on a catalogue of 100,000 products.
// Targets: the screen shown and interactive (products loaded, first frame
// painted) under 700 ms; a category switch or a search keystroke repainted
// under 16 ms (median); the program's peak memory with the grid shown under
// 200 MB.
#include "bench_support.h"
#include "catalog_generator.h"

#include "checkout/penjualan_controller.h"
#include "database/database_provider.h"
#include "database/db_helper.h"
#include "helpers/faktur_helper.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "services/app_registry.h"
#include "services/permission_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducts = 100000;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

using benchsupport::peakRssMb;

// The controller over the shop's file and the screen on it, shown at a
// cashier's size and waited for until the products are in the grid.
struct Screen {
    // The order matters: the repository exists before FakturHelper and the controller get it, and
    // the controller before the page built on it. The constructor returns only once the products
    // are loaded and painted, so a caller can time it as a whole or start measuring from a settled
    // screen.
    Screen()
    {
        DatabaseSource source = []() -> Database & { return DatabaseProvider::instance().database(); };
        transaksi = std::make_shared<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0001"); });
        FakturHelper::setRepo(transaksi.get());
        controller
            = std::make_unique<PenjualanController>(std::make_shared<SqliteKasSesiRepository>(KasSesiDao(source)),
                std::make_shared<SqliteKonsumenRepository>(source), std::make_shared<SqliteSalesmanRepository>(source),
                transaksi);
        page = std::make_unique<PenjualanLandscapePage>(*controller);
        page->resize(1280, 720);
        page->show();
        // Keeps the event loop turning, in slices of at most about 5 ms, while the load runs.
        // There is no time limit: the loop ends only when isLoading() turns false.
        while (controller->isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        // repaint() paints before it returns, where update() would just queue the work for later.
        grid()->viewport()->repaint();
    }
    // FakturHelper holds a raw pointer to the repository, so it is cleared here, before the
    // members are destroyed.
    ~Screen() { FakturHelper::setRepo(nullptr); }
    // Found by object name; the page has to keep the names "produkGrid" and "searchField", since
    // callers use the result without a null test.
    QListView *grid() const { return page->findChild<QListView *>(QStringLiteral("produkGrid")); }
    QLineEdit *search() const { return page->findChild<QLineEdit *>(QStringLiteral("searchField")); }

    // Members are destroyed in reverse, so the page goes before the controller it was built on.
    std::shared_ptr<SqliteTransaksiRepository> transaksi;
    std::unique_ptr<PenjualanController> controller;
    std::unique_ptr<PenjualanLandscapePage> page;
};

// Built on the first call, before the caller's timed loop, and shared by both repaint benchmarks.
// Each of them therefore has to put back the filter or text it changed.
Screen &shownScreen()
{
    static Screen screen;
    return screen;
}

// Takes the samples in seconds and sorts its own copy. With 40 samples the median is index 20, the
// upper of the two middle ones, and p99 is index 39, the slowest; only above 100 samples does p99
// leave out the largest.
void percentiles(benchmark::State &state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e3;
}

} // namespace

static void BM_ScreenShownAndInteractive(benchmark::State &state)
{
    for (auto _ : state) {
        // A new screen each time, so every iteration pays for the controller, the product load and
        // the first paint.
        Screen s;
        benchmark::DoNotOptimize(s.grid()->model()->rowCount());
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ScreenShownAndInteractive)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_CategorySwitchRepaint(benchmark::State &state)
{
    Screen &s = shownScreen();
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Even turns choose category 2 and odd turns drop the filter, so each iteration really
        // changes what the grid shows.
        s.controller->setKategoriFilter(i++ % 2 ? std::optional<qint64>() : std::optional<qint64>(2));
        // Queued work set off by the filter runs here, inside the measured time, before the forced
        // paint.
        QCoreApplication::processEvents();
        s.grid()->viewport()->repaint();
        const auto t1 = Clock::now();
        samples.push_back(seconds(t0, t1));
        state.SetIterationTime(seconds(t0, t1));
    }
    percentiles(state, samples);
    s.controller->setKategoriFilter(std::nullopt);
}
BENCHMARK(BM_CategorySwitchRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

static void BM_SearchKeystrokeRepaint(benchmark::State &state)
{
    Screen &s = shownScreen();
    // Neighbouring texts differ, also where the list wraps from the empty text back to "p", so
    // each setText() is a real change. Sixty iterations go through the ten texts six times.
    const QStringList typed { QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pro"), QStringLiteral("prod"),
        QStringLiteral("produk 1"), QStringLiteral("produk 12"), QStringLiteral("produk 123"), QStringLiteral("899"),
        QStringLiteral("8991"), QString() };
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.search()->setText(typed[i++ % typed.size()]);
        QCoreApplication::processEvents();
        s.grid()->viewport()->repaint();
        const auto t1 = Clock::now();
        samples.push_back(seconds(t0, t1));
        state.SetIterationTime(seconds(t0, t1));
    }
    percentiles(state, samples);
    s.search()->clear();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SearchKeystrokeRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the temporary home is removed after the application is
    // gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Drops Qt's log messages, which would otherwise mix with the benchmark's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    AppRegistry registry(QStringLiteral("sqlite"));
    registry.openEngine();
    bench::generateCatalog(DatabaseProvider::instance().database(), kProducts, 1000);
    PermissionService::clearCache();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak RSS with the sales screen shown: %.1f MB\n", peakRssMb());
    benchmark::Shutdown();
    // The shared handle goes before the application: closed after it, at
    // exit, Qt's SQL layer is gone and the process crashed.
    DBHelper::close();
    return 0;
}
