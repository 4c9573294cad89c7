// Period reports and the dashboard on a shop file of 1,000,000 sale lines,
// each measured beside its floor: the same SQL, with the same values, run in
// this process by plain sqlite3_prepare_v2 / sqlite3_step, every cell of every
// row read by its type, timed in microseconds.
#include "reports_data_generator.h"
#include "sqlite_floor.h"

#include "database/db_helper.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>
#include <memory>

namespace {

// The open shop file and the repository reading it. repo is declared after db so that it is
// destroyed first, while the database it points to still exists.
struct Shop {
    QString path;
    std::unique_ptr<SqliteDatabase> db;
    std::unique_ptr<SqliteLaporanRepository> repo;
    QDate last;
};

// Opens the shop at the first call and keeps it for all benchmarks. The data folder is found
// beside the executable, so the QCoreApplication must exist before that call.
Shop &shop()
{
    static Shop s = [] {
        Shop x;
        x.path = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
        x.last = ReportsBenchData::lastDay(x.path);
        x.db = DBHelper::openFile(x.path);
        // The lambda captures the database's own address, not x: x may be moved on return, and
        // moving a unique_ptr leaves the object it owns in place.
        Database *db = x.db.get();
        x.repo = std::make_unique<SqliteLaporanRepository>([db]() -> Database & { return *db; });
        return x;
    }();
    return s;
}

using ReportCall = std::function<RowTable(BaseLaporanRepository &, const QString &, const QString &)>;

// Times one report over a month or a year. Each pass runs the report on the clock, then frees its
// rows and runs the floor with the clock paused, so the benchmark's own time covers the report
// alone.
void runReport(benchmark::State &state, const ReportCall &call, int spanDays)
{
    Shop &s = shop();
    const QDate end = s.last;
    // Up to 31 days means the whole calendar month before the last day's month; anything longer
    // means the 365 days ending on the last day. With a last day of 2026-06-15, the month starts
    // on 2026-05-01 and the year on 2025-06-16.
    const QDate start = spanDays <= 31 ? QDate(end.year(), end.month(), 1).addMonths(-1) : end.addDays(-364);
    // The first of the next month less one day gives the right end for any month length:
    // 2026-05-01 leads to 2026-05-31.
    const QDate monthEnd = spanDays <= 31 ? start.addMonths(1).addDays(-1) : end;
    const QString a = start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString b = monthEnd.toString(QStringLiteral("yyyy-MM-dd"));
    // Collected once before the timed loop, with the same a and b, so the floor repeats the
    // statements of this very period.
    const QStringList statements = SqliteFloor::statementsOf(*s.db, [&] { call(*s.repo, a, b); });
    double floor = -1;
    qint64 rows = 0;
    QElapsedTimer timer;
    qint64 freed = 0;
    qint64 best = -1;
    for (auto _ : state) {
        timer.start();
        // Held on the heap so that reset() below can free the rows at a chosen moment, after the
        // clock is paused.
        auto r = std::make_unique<RowTable>(call(*s.repo, a, b));
        const qint64 took = timer.nsecsElapsed();
        best = best < 0 ? took : qMin(best, took);
        rows = r->size();
        benchmark::DoNotOptimize(r);
        // Letting go of the rows happens when the page closes, not while the
        // owner waits for the report: measured apart.
        state.PauseTiming();
        // The same timer starts again for the freeing; the report's time is already kept in took.
        timer.start();
        r.reset();
        freed += timer.nsecsElapsed();
        // The floor runs as often as the report, between its runs: best
        // against best under the same load.
        const double f = SqliteFloor::floorMs(*s.db, statements, 1);
        // -1 stands for no run yet, so the first result is taken as it is and later ones only if
        // they are lower.
        floor = floor < 0 ? f : qMin(floor, f);
        state.ResumeTiming();
    }
    const double n = double(qMax<qint64>(1, state.iterations()));
    // Best against best, over the same number of runs.
    const double bestMs = double(qMax<qint64>(0, best)) / 1e6;
    state.counters["rows"] = double(rows);
    state.counters["floor_ms"] = floor;
    state.counters["best_ms"] = bestMs;
    // How many times slower the report is than plain sqlite: 30 ms against a floor of 20 ms gives
    // 1.5. It is 0 when there is no positive floor to divide by.
    state.counters["x_floor"] = floor > 0 ? bestMs / floor : 0;
    // Summed nanoseconds turned into milliseconds per pass: 50,000,000 over 10 passes gives 5 ms.
    state.counters["free_ms"] = double(freed) / 1e6 / n;
    // Peak resident memory of the process so far (the reports run in order,
    // so a year's figure includes its month's).
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200 MB.
    state.counters["peak_rss_mb"] = double(u.ru_maxrss) / 1024.0;
}

// Registers each report twice, month before year, under names such as BM_Report/omzet/month. A new
// report needs only an entry in this list with the common signature.
void registerReports()
{
    const QList<std::pair<const char *, ReportCall>> reports = {
        { "omzet",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanOmzet(a, b); } },
        { "profit",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getProfitReport(a, b); } },
        { "jam_sibuk",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getJamSibuk(a, b); } },
        { "frekuensi",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getFrekuensiBelanja(a, b); } },
        { "top_konsumen",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) {
                return r.getTopKonsumenInterval(a, b);
            } },
        { "terlaris",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) {
                return r.getProdukTerlarisInterval(a, b);
            } },
        { "detail_hutang",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getDetailHutang(a, b); } },
        { "rekap_hutang",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getRekapHutang(a, b); } },
        { "biaya",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanBiaya(a, b); } },
        { "pembelian",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanPembelian(a, b); } },
        { "pekerja",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanPekerja(a, b); } },
        { "salesman",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanSalesman(a, b); } },
        { "mutasi_stok",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getInventoryMovement(a, b); } },
        { "konversi",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) { return r.getLaporanKonversi(a, b); } },
        { "retur_jual",
            [](BaseLaporanRepository &r, const QString &a, const QString &b) {
                // This call takes dates, so the texts are parsed back. The format has to stay the
                // one runReport writes, or the dates become invalid.
                return r.getReturReport(QDate::fromString(a, QStringLiteral("yyyy-MM-dd")),
                    QDate::fromString(b, QStringLiteral("yyyy-MM-dd")), QStringLiteral("JUAL"));
            } },
    };
    for (const auto &[name, call] : reports) {
        // The day count only picks the branch in runReport: 31 selects the previous calendar month
        // even if that month is shorter.
        for (const auto &[span, days] : { std::pair { "month", 31 }, std::pair { "year", 365 } }) {
            const std::string label = std::string("BM_Report/") + name + "/" + span;
            // call and days are copied into the lambda because it runs long after this function
            // has returned and its list is gone.
            benchmark::RegisterBenchmark(
                label.c_str(), [call = call, days = days](benchmark::State &st) { runReport(st, call, days); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
}

// Only timed, with no floor or memory counters. Freeing the map counts here, unlike the rows in
// runReport.
void BM_Dashboard(benchmark::State &state)
{
    Shop &s = shop();
    for (auto _ : state) {
        QVariantMap m = s.repo->getRingkasanDashboard();
        benchmark::DoNotOptimize(m);
    }
}

} // namespace

// This registration happens before main starts, ahead of registerReports(), so in a full run the
// dashboard comes first and its memory is part of the reports' peak figures.
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then.
    registerReports();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
