// The report pages opened on a shop of 1,000,000 sale lines (250,000 sales
// over two years): a month and a year loaded and the cards painted, and the
// export of 5,000 rows to a workbook and to CSV.
#include "export/csv_table.h"
#include "export/xlsx_table.h"
#include "reports_data_generator.h"
#include "screens/reports/report_pages.h"
#include "services/app_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

QDate g_last;

ReportPage *create(int page)
{
    switch (page) {
    case 0:
        return new LaporanOmzetPage;
    case 1:
        return new LaporanProdukTerlarisPage;
    case 2:
        return new LaporanKonsumenPage;
    case 3:
        return new LaporanMutasiStokPage;
    case 4:
        return new LaporanBukuBesarZorvo;
    default:
        return new LaporanPenjualanPage;
    }
}

const char *const kNames[]
    = { "omzet", "terlaris", "konsumen", "mutasi_stok", "buku_besar", "penjualan_hari", "penjualan_semua" };

// One load of the period ending on the shop's last day, through the page's
// own button path, up to its cards painted.
void BM_ReportPageLoad(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int days = int(state.range(1));
    state.SetLabel(std::string(kNames[which]) + (days > 31 ? " / tahun" : days > 1 ? " / bulan" : ""));
    AppRegistry registry(QStringLiteral("sqlite"));
    QWidget host;
    host.resize(1100, 860);
    host.show();
    ReportPage *page = create(which);
    page->setParent(&host);
    page->setGeometry(host.rect());
    page->show();
    QCoreApplication::processEvents();
    if (auto *sales = qobject_cast<LaporanPenjualanPage *>(page); sales && which == 5)
        sales->chooseDate(g_last);
    page->setPeriod(g_last.addDays(1 - days), g_last);
    auto *cards = page->findChild<QListView *>(QStringLiteral("reportCards"));
    qint64 rows = 0;
    auto *sales = qobject_cast<LaporanPenjualanPage *>(page);
    for (auto _ : state) {
        if (which == 6)
            sales->resetFilter(); // every sale of the shop, newest first
        else
            page->reload();
        cards->viewport()->grab(); // the first screen of cards painted
        rows = page->model()->rowCount();
    }
    state.counters["rows"] = double(rows);
    if (page->hasError())
        state.SkipWithError("the page failed to load");
    delete page;
}

// The sales list's export of 5,000 rows: the document built from the rows on
// screen, then the workbook and the CSV text.
void BM_ReportExport5000(benchmark::State &state)
{
    AppRegistry registry(QStringLiteral("sqlite"));
    LaporanPenjualanPage page;
    // All days hold many more than 5,000 sales: keep the newest 5,000.
    page.resetFilter();
    QList<qsizetype> shown = page.model()->shown();
    shown.resize(std::min<qsizetype>(shown.size(), 5000));
    page.model()->setShown(shown);
    for (auto _ : state) {
        const ReportDocument doc = page.document();
        benchmark::DoNotOptimize(XlsxTable::encode(doc.sheet));
        benchmark::DoNotOptimize(CsvTable::writeText(doc.sheet));
    }
    state.counters["rows"] = double(page.model()->rowCount());
}

} // namespace

BENCHMARK(BM_ReportPageLoad)
    ->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 30, 365 } })
    ->Args({ 5, 1 })
    ->Args({ 6, 0 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_ReportExport5000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's documents folder is a fresh one holding a copy of the
    // shop file, so the pages read it as the local database.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setOrganizationName(QStringLiteral("ZorvoBench"));
    {
        QSettings prefs;
        prefs.setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("sqlite"));
        prefs.sync();
    }
    const QString source
        = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    g_last = ReportsBenchData::lastDay(source);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    QFile::copy(source, QDir(docs).filePath(QStringLiteral("zorvo.db")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
