// The home dashboard opened on a shop of 1,000,000 sale lines: figures,
// settings, low-stock list and the weekly chart drawn once.
#include "reports_data_generator.h"
#include "screens/home/home_page.h"
#include "screens/home/home_widgets.h"
#include "services/app_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_HomeDashboardShown(benchmark::State &state)
{
    AppRegistry registry(QStringLiteral("sqlite"));
    QWidget host;
    host.resize(1100, 860);
    host.show();
    for (auto _ : state) {
        auto *page = new HomePage(&host);
        page->setGeometry(host.rect());
        page->show();
        page->findChild<WeeklyChart *>()->grab(); // the chart painted
        benchmark::DoNotOptimize(page->summary().omsetBulanIni);
        state.PauseTiming();
        if (page->summary().omsetBulanIni <= 0) {
            state.SkipWithError("the dashboard did not read the shop file");
            delete page;
            break;
        }
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_HomeDashboardShown)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's documents folder is a fresh one holding a copy of the
    // shop file, so the dashboard reads it as the local database.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setOrganizationName(QStringLiteral("ZorvoBench"));
    {
        QSettings prefs; // the preference file exists, as after any first start
        prefs.setValue(QStringLiteral("stok_alert_enabled"), true);
        prefs.sync();
    }
    const QString source
        = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    QFile::copy(source, QDir(docs).filePath(QStringLiteral("zorvo.db")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
