// The sales history on a shop file of 1,000,000 sale lines: one month shown
// (the query and the list's model) and one search keystroke over it; and the
// history page as the cashier opens it (every sale, no filter) and a search
// keystroke over every sale, each to the list painted, beside the floor (the
// same SELECT by plain sqlite3, same run) and the window's longest stall (the
// longest gap between the ticks of a 1 ms timer on the window's thread).
#include "sales_bench_data.h"
#include "sqlite_floor.h"

#include "database/sqlite_database.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "sales_history/riwayat_model.h"
#include "screens/sales/riwayat_penjualan_page.h"
#include "services/app_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

struct Shop {
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(salesbench::dataFile());
    SqliteTransaksiRepository repo { [this]() -> Database & { return *db; }, [] { return QStringLiteral("C-0001"); } };
};

Shop &shop()
{
    static Shop s;
    return s;
}

// The latest whole month of the file.
RiwayatFilter lastMonth()
{
    const QString last = shop().db->scalar(QStringLiteral("SELECT MAX(tanggal) FROM penjualan")).toString().left(10);
    const QDate end = QDate::fromString(last, Qt::ISODate);
    RiwayatFilter f;
    f.tanggalAwal = QDateTime(end.addMonths(-1).addDays(1), QTime(0, 0));
    f.tanggalAkhir = QDateTime(end, QTime(0, 0));
    return f;
}

void BM_HistoryMonth(benchmark::State &state)
{
    const RiwayatFilter f = lastMonth();
    RiwayatModel model;
    for (auto _ : state) {
        model.setTable(shop().repo.getRiwayatTable(QString(), f));
        benchmark::DoNotOptimize(model.sum());
    }
    state.counters["sales"] = model.rowCount();
}
BENCHMARK(BM_HistoryMonth)->Unit(benchmark::kMillisecond);

// A keystroke: the month's sales narrowed by a name.
void BM_HistorySearchKeystroke(benchmark::State &state)
{
    const RiwayatFilter f = lastMonth();
    RiwayatModel model;
    for (auto _ : state) {
        model.setTable(shop().repo.getRiwayatTable(QStringLiteral("memb"), f));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["sales"] = model.rowCount();
}
BENCHMARK(BM_HistorySearchKeystroke)->Unit(benchmark::kMillisecond);

// A five-digit invoice search over the whole history.
void BM_HistoryInvoiceSuffix(benchmark::State &state)
{
    RiwayatModel model;
    for (auto _ : state) {
        model.setTable(shop().repo.getRiwayatTable(QStringLiteral("00123"), {}));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["sales"] = model.rowCount();
}
BENCHMARK(BM_HistoryInvoiceSuffix)->Unit(benchmark::kMillisecond);

// The page over the program's copy of the file; `step` starts what is
// measured (a reload, a keystroke) and the loop runs until the list shows it.
void runPage(benchmark::State &state, const QString &before, const QString &typed, const QString &floorSearch)
{
    AppRegistry registry(QStringLiteral("sqlite"));
    QWidget host;
    host.resize(1100, 860);
    host.show();
    auto *page = new RiwayatPenjualanPage(&host);
    page->setGeometry(host.rect());
    page->show();
    auto wait = [page] {
        while (page->isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    wait();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("riwayatSearch"));
    const QStringList statements
        = SqliteFloor::statementsOf(*shop().db, [&] { shop().repo.getRiwayatTable(floorSearch, {}); });
    QElapsedTimer sinceTick;
    qint64 stall = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { stall = std::max(stall, sinceTick.restart()); });
    qint64 worstStall = 0;
    qint64 best = -1;
    double floor = -1;
    QElapsedTimer took;
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(before);
        page->loadData();
        wait();
        state.ResumeTiming();
        stall = 0;
        took.start();
        sinceTick.start();
        tick.start();
        if (typed.isNull())
            page->loadData();
        else
            search->setText(typed); // one more key
        wait();
        page->listView()->viewport()->grab();
        stall = std::max(stall, sinceTick.restart());
        tick.stop();
        best = best < 0 ? took.nsecsElapsed() : std::min(best, took.nsecsElapsed());
        worstStall = std::max(worstStall, stall);
        state.PauseTiming();
        const double f = SqliteFloor::floorMs(*shop().db, statements, 1);
        floor = floor < 0 ? f : std::min(floor, f);
        state.ResumeTiming();
    }
    const double bestMs = double(best) / 1e6;
    state.counters["sales"] = page->model()->rowCount();
    state.counters["best_ms"] = bestMs;
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? bestMs / floor : 0;
    state.counters["stall_ms"] = double(worstStall);
    delete page;
}

// Opened with no filter: every sale of the file, newest first.
void BM_HistoryPageAll(benchmark::State &state)
{
    runPage(state, QString(), QString(), QString());
}
BENCHMARK(BM_HistoryPageAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// "pelanggan2" typed over every sale, then "9": the time from the key to the
// list painted, the search's pause for the typing (150 ms) included.
void BM_HistoryPageKeystroke(benchmark::State &state)
{
    runPage(state, QStringLiteral("pelanggan2"), QStringLiteral("pelanggan29"), QStringLiteral("pelanggan29"));
}
BENCHMARK(BM_HistoryPageKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's documents folder is a fresh one holding a copy of the
    // shop file, so the page reads it as the local database.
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
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    QFile::copy(salesbench::dataFile(), QDir(docs).filePath(QStringLiteral("zorvo.db")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
