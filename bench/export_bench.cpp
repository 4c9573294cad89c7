// Export and import on the sizes a shop meets. Targets: a 10,000-row product
// CSV (10 % refused) imported under 5 s; a 5,000-row report to XLSX and to
// PDF each under 2 s; the poster PNG of 100 products under 2 s and under
// 300 MB peak RSS (reported as the peak_rss_mb counter).
#include "bench_support.h"
#include "database/db_helper.h"
#include "export/csv_table.h"
#include "export/export_job.h"
#include "export/pdf_helper.h"
#include "export/xlsx_table.h"
#include "helpers/import_helper.h"
#include "platform/platform_plugins.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "screens/products/katalog_poster.h"
#include "screens/products/katalog_preview_sheet.h"
#include "widgets/save_success_dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

ImportHelper::Rows importFile(int rows)
{
    ImportHelper::Rows out { { QStringLiteral("Barcode"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Jual"),
        QStringLiteral("Harga Level 2"), QStringLiteral("Harga Level 3") } };
    for (int i = 0; i < rows; ++i) {
        // Every tenth row repeats an earlier barcode and is refused.
        const int code = i % 10 == 9 ? i - 1 : i;
        out << QStringList { QStringLiteral("BC%1").arg(code), QStringLiteral("Produk %1").arg(i),
            QStringLiteral("12.500"), QStringLiteral("12000"), QStringLiteral("11500") };
    }
    return out;
}

ExportTable reportTable(int rows)
{
    ExportTable t { { QStringLiteral("LAPORAN PENJUALAN") }, { QStringLiteral("Periode: 01/12/2026 s/d 15/12/2026") },
        {}, { QStringLiteral("No"), QStringLiteral("Faktur"), QStringLiteral("Pelanggan"), QStringLiteral("Total") } };
    for (int i = 1; i <= rows; ++i)
        t << QVariantList { i, QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Pelanggan %1").arg(i), double(i) * 1250.0 };
    return t;
}

using benchsupport::peakRssMb;

} // namespace

static void BM_ImportProducts10k(benchmark::State &state)
{
    const ImportHelper::Rows rows = importFile(10000);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db")));
        Database *handle = db.get();
        DatabaseSource source = [handle]() -> Database & { return *handle; };
        SqliteProdukRepository repo(source);
        ImportHelper::setRepo(&repo);
        state.ResumeTiming();
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("pelanggan"), {}, source);
        state.PauseTiming();
        state.counters["stored"] = result.value(QStringLiteral("success")).toDouble();
        ImportHelper::setRepo(nullptr);
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportProducts10k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ReportXlsx5000(benchmark::State &state)
{
    const ExportTable table = reportTable(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(XlsxTable::encode(table));
}
BENCHMARK(BM_ReportXlsx5000)->Unit(benchmark::kMillisecond);

static void BM_ReportCsv5000(benchmark::State &state)
{
    const ExportTable table = reportTable(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvTable::write(table));
}
BENCHMARK(BM_ReportCsv5000)->Unit(benchmark::kMillisecond);

static void BM_ReportPdf5000(benchmark::State &state)
{
    QList<QStringList> rows;
    for (const QVariantList &r : reportTable(5000).mid(4)) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        rows << cells;
    }
    const QStringList headers { QStringLiteral("No"), QStringLiteral("Faktur"), QStringLiteral("Pelanggan"),
        QStringLiteral("Total") };
    for (auto _ : state)
        benchmark::DoNotOptimize(PDFHelper::generatePDF(
            rows, headers, QStringLiteral("LAPORAN PENJUALAN"), QStringLiteral("01/12/2026 s/d 15/12/2026")));
}
BENCHMARK(BM_ReportPdf5000)->Unit(benchmark::kMillisecond);

// The process's resident memory now, in MB (0 where /proc is absent).
static double currentRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A year's profit report (522,418 lines of ten columns) written as the report
// pages write it: off the window's thread, to a file, while a 5 ms timer on
// the window's thread notes its longest stall. Arg 0: the workbook; arg 1:
// the PDF of the whole year (`pages` pages, `ms_per_page`); arg 2: the PDF of
// a month's share of the lines, for a quick run. The peak memory
// the export added beyond the rows already held is `added_rss_mb`. The
// process's resident memory just before the export (the rows held, as the
// report page holds them) is `rss_before_mb`, once the job ended and cleaned
// up `rss_after_mb`; what it still holds is `kept_rss_mb`, which must stay
// under 100 MB (`rss_back_ok` is 1 then; a run past it says so on stderr).
static void BM_YearExportOffTheWindow(benchmark::State &state)
{
    const bool pdf = state.range(0) >= 1;
    const int lines = state.range(0) == 2 ? 522418 / 12 : 522418;
    const QStringList headers { QStringLiteral("Tanggal"), QStringLiteral("Faktur"), QStringLiteral("Produk"),
        QStringLiteral("Qty"), QStringLiteral("Harga"), QStringLiteral("Modal"), QStringLiteral("Penjualan"),
        QStringLiteral("HPP"), QStringLiteral("Laba"), QStringLiteral("Margin") };
    ExportTable table { QVariantList(headers.cbegin(), headers.cend()) };
    QList<QStringList> pdfRows;
    for (int i = 1; i <= lines; ++i) {
        const QVariantList row { QStringLiteral("2026-%1-%2")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("INV-%1").arg(i, 7, 10, QLatin1Char('0')),
            QStringLiteral("Produk %1 Rasa Coklat").arg(i % 9000), 1 + i % 5, 12500.0, 9000.0,
            double(12500 * (1 + i % 5)), double(9000 * (1 + i % 5)), double(3500 * (1 + i % 5)),
            QStringLiteral("28,0%") };
        if (pdf) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            pdfRows << cells;
        } else {
            table << row;
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(pdf ? QStringLiteral("laba.pdf") : QStringLiteral("laba.xlsx"));
    const double before = peakRssMb();
    const double heldBefore = currentRssMb();
    double kept = 0;
    double after = 0;
    benchsupport::WindowStall stall;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        stall.start();
        ExportJob *job = ExportJob::start([&](ExportProgress &progress) {
            if (pdf) {
                QFile out(path);
                out.open(QIODevice::WriteOnly);
                PDFHelper::writePDF(out, pdfRows, headers, QStringLiteral("LAPORAN LABA RUGI"),
                    QStringLiteral("01/01/2026 s/d 31/12/2026"), std::nullopt, &progress);
            } else {
                XlsxTable::writeFile(path, table, &progress);
            }
        });
        QString error;
        QObject::connect(job, &ExportJob::finished, &loop, [&](const QString &e, bool) {
            error = e;
            loop.quit();
        });
        loop.exec();
        stall.stop();
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        // The job is gone and what it freed handed back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        after = currentRssMb();
        kept = std::max(kept, after - heldBefore);
        state.ResumeTiming();
        if (pdf)
            state.counters["ms_per_page"]
                = double(clock.nsecsElapsed()) / 1e6 / double(PDFHelper::estimatedPages(pdfRows.size()));
    }
    state.counters["window_stall_max_ms"] = stall.maxMs();
    state.counters["window_stall_at_ms"] = stall.maxEndedMs();
    state.counters["added_rss_mb"] = peakRssMb() - before;
    state.counters["kept_rss_mb"] = kept;
    state.counters["rss_before_mb"] = heldBefore;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_back_ok"] = kept < 100 ? 1 : 0;
    if (kept >= 100)
        fprintf(stderr, "%s: %.0f MB still held after the export (before %.0f MB, after %.0f MB)\n",
            pdf ? "year PDF" : "year workbook", kept, heldBefore, after);
    if (pdf)
        state.counters["pages"] = double(PDFHelper::estimatedPages(pdfRows.size()));
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_YearExportOffTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_Poster100(benchmark::State &state)
{
    PosterSpec spec;
    spec.stock = true;
    QList<QVariantMap> products;
    for (int i = 0; i < 100; ++i)
        products << QVariantMap { { QStringLiteral("nama"), QStringLiteral("Produk %1").arg(i) },
            { QStringLiteral("harga_jual"), 10000 + i }, { QStringLiteral("harga_jual2"), 9500 },
            { QStringLiteral("harga_jual3"), 9000 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), i } };
    for (auto _ : state) {
        for (const auto &page : KatalogPoster::pages(spec, products))
            benchmark::DoNotOptimize(KatalogPoster::png(spec, page));
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_Poster100)->Unit(benchmark::kMillisecond);

// The save dialog of the poster bench: always the same place.
class PosterSaver : public FileSaverPlugin {
public:
    QString path;
    void chooseSavePath(const Request &, PluginCallback done) override { done(PluginReply::done({ path })); }
};

// "Simpan PNG" of a poster of 3,002 products, pressed on its preview sheet:
// the pages are made and written off the window's thread; the time until
// the success dialog, the files written and the window's longest stall.
static void BM_PosterSave3002(benchmark::State &state)
{
    PluginRegistry registry;
    auto saver = std::make_unique<PosterSaver>();
    PosterSaver *answer = saver.get();
    registry.add(std::move(saver));
    PlatformPlugins::install(&registry);
    PosterSpec spec;
    spec.stock = true;
    spec.photos = false;
    QList<QVariantMap> products;
    for (int i = 0; i < 3002; ++i)
        products << QVariantMap { { QStringLiteral("nama"), QStringLiteral("Produk %1").arg(i) },
            { QStringLiteral("harga_jual"), 10000 + i }, { QStringLiteral("harga_jual2"), 9500 },
            { QStringLiteral("harga_jual3"), 9000 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), i } };
    QWidget host;
    host.resize(1280, 720);
    host.show();
    benchsupport::WindowStall stall;
    int files = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        answer->path = dir.filePath(QStringLiteral("katalog.png"));
        auto *sheet = new KatalogPreviewSheet(spec, products, &host);
        sheet->show();
        QCoreApplication::processEvents();
        stall.start();
        sheet->savePng();
        SaveSuccessDialog *done = nullptr;
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            done = host.window()->findChild<SaveSuccessDialog *>();
        }
        stall.stop();
        state.PauseTiming();
        files = int(QDir(dir.path()).entryList(QDir::Files).size());
        delete done;
        delete sheet;
        state.ResumeTiming();
    }
    PlatformPlugins::install(nullptr);
    state.counters["files"] = files;
    state.counters["window_stall_max_ms"] = stall.maxMs();
}
BENCHMARK(BM_PosterSave3002)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
