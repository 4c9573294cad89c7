// The product list on a shop of 100,000 products, as the screen shows it.
// Targets: opening the list until its first page is painted under 300 ms,
// a change of sort or category under 150 ms, a search keystroke under 20 ms
// (median), and the program's peak memory with the list shown under 200 MB.
#include "bench_support.h"
#include "catalog_generator.h"

#include "database/database_provider.h"
#include "database/db_helper.h"
#include "screens/products/produk_page.h"
#include "services/app_registry.h"
#include "services/permission_service.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 100000;

// The peak resident memory of this process in megabytes.
using benchsupport::peakRssMb;

std::unique_ptr<ProdukPage> shownList()
{
    auto page = std::make_unique<ProdukPage>(false);
    page->resize(1280, 720);
    page->show();
    // Painting the first page: grab() lays out and draws the visible cards.
    page->grab();
    return page;
}

} // namespace

static void BM_OpenListFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto page = shownList();
        benchmark::DoNotOptimize(page->model()->rowCount());
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_OpenListFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// From newest first to each other order, one argument per chip.
static void BM_ChangeSort(benchmark::State &state)
{
    auto page = shownList();
    const QStringList sorts { QStringLiteral("name_asc"), QStringLiteral("name_desc"), QStringLiteral("price_asc"),
        QStringLiteral("price_desc"), QStringLiteral("most_sold"), QStringLiteral("newest") };
    const QString sort = sorts.at(int(state.range(0)));
    for (auto _ : state) {
        page->changeSorting(sort);
        page->listView()->viewport()->repaint();
        state.PauseTiming();
        page->changeSorting(QStringLiteral("newest"));
        state.ResumeTiming();
    }
    state.SetLabel(sort.toStdString());
}
BENCHMARK(BM_ChangeSort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ChangeCategory(benchmark::State &state)
{
    auto page = shownList();
    int i = 0;
    for (auto _ : state) {
        page->setKategori(i++ % 2 ? std::optional<qint64>() : std::optional<qint64>(2));
        page->listView()->viewport()->repaint();
    }
}
BENCHMARK(BM_ChangeCategory)->Unit(benchmark::kMillisecond)->Iterations(8);

static void BM_SearchKeystroke(benchmark::State &state)
{
    auto page = shownList();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("produkSearch"));
    const QStringList steps { QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pro"), QStringLiteral("899"),
        QStringLiteral("8991"), QString() };
    int i = 0;
    for (auto _ : state) {
        search->setText(steps.at(i++ % steps.size()));
        page->listView()->viewport()->repaint();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    AppRegistry registry(QStringLiteral("sqlite"));
    registry.openEngine();
    bench::generateCatalog(DatabaseProvider::instance().database(), kProducts, 0);
    PermissionService::clearCache();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak RSS with the list shown: %.1f MB\n", peakRssMb());
    benchmark::Shutdown();
    // The shared handle goes before the application: closed after it, at
    // exit, Qt's SQL layer is gone and the process crashed.
    DBHelper::close();
    return 0;
}
