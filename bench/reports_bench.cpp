// Period reports and the dashboard on a shop file of 1,000,000 sale lines,
// each measured beside its floor: the same SQL, with the same values, run in
// this process by plain sqlite3_prepare_v2 / sqlite3_step, every cell of every
// row read by its type, timed in microseconds.
#include "reports_data_generator.h"

#include "database/db_helper.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

struct Shop {
    QString path;
    std::unique_ptr<SqliteDatabase> db;
    std::unique_ptr<SqliteLaporanRepository> repo;
    QDate last;
};

Shop &shop()
{
    static Shop s = [] {
        Shop x;
        x.path = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
        x.last = ReportsBenchData::lastDay(x.path);
        x.db = DBHelper::openFile(x.path);
        Database *db = x.db.get();
        x.repo = std::make_unique<SqliteLaporanRepository>([db]() -> Database & { return *db; });
        return x;
    }();
    return s;
}

sqlite3 *rawHandle(Database &db)
{
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

int recordStatement(unsigned type, void *context, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        const QString text = QString::fromUtf8(sql);
        if (text.startsWith(QLatin1String("SELECT")) || text.startsWith(QLatin1String("WITH")))
            static_cast<QStringList *>(context)->append(text);
        sqlite3_free(sql);
    }
    return 0;
}

// The SELECT statements that one call runs, with their values written in.
QStringList statementsOf(const std::function<void()> &call)
{
    QStringList statements;
    sqlite3 *h = rawHandle(*shop().db);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, recordStatement, &statements);
    call();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return statements;
}

// Best of `runs` runs of the statements through the plain C interface, every
// cell read by its type and nothing kept, in milliseconds.
double floorMs(const QStringList &statements, int runs)
{
    sqlite3 *h = rawHandle(*shop().db);
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        qint64 sink = 0;
        for (const QString &text : statements) {
            const QByteArray sql = text.toUtf8();
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
                return -1;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sink += qint64(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(sink);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        if (best < 0 || us < best)
            best = us;
    }
    return best / 1000.0;
}

using ReportCall = std::function<RowTable(BaseLaporanRepository &, const QString &, const QString &)>;

void runReport(benchmark::State &state, const ReportCall &call, int spanDays)
{
    Shop &s = shop();
    const QDate end = s.last;
    const QDate start = spanDays <= 31 ? QDate(end.year(), end.month(), 1).addMonths(-1) : end.addDays(-364);
    const QDate monthEnd = spanDays <= 31 ? start.addMonths(1).addDays(-1) : end;
    const QString a = start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString b = monthEnd.toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList statements = statementsOf([&] { call(*s.repo, a, b); });
    double floor = -1;
    qint64 rows = 0;
    QElapsedTimer timer;
    qint64 freed = 0;
    qint64 best = -1;
    for (auto _ : state) {
        timer.start();
        auto r = std::make_unique<RowTable>(call(*s.repo, a, b));
        const qint64 took = timer.nsecsElapsed();
        best = best < 0 ? took : qMin(best, took);
        rows = r->size();
        benchmark::DoNotOptimize(r);
        // Letting go of the rows happens when the page closes, not while the
        // owner waits for the report: measured apart.
        state.PauseTiming();
        timer.start();
        r.reset();
        freed += timer.nsecsElapsed();
        // The floor runs as often as the report, between its runs: best
        // against best under the same load.
        const double f = floorMs(statements, 1);
        floor = floor < 0 ? f : qMin(floor, f);
        state.ResumeTiming();
    }
    const double n = double(qMax<qint64>(1, state.iterations()));
    // Best against best, over the same number of runs.
    const double bestMs = double(qMax<qint64>(0, best)) / 1e6;
    state.counters["rows"] = double(rows);
    state.counters["floor_ms"] = floor;
    state.counters["best_ms"] = bestMs;
    state.counters["x_floor"] = floor > 0 ? bestMs / floor : 0;
    state.counters["free_ms"] = double(freed) / 1e6 / n;
    // Peak resident memory of the process so far (the reports run in order,
    // so a year's figure includes its month's).
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_mb"] = double(u.ru_maxrss) / 1024.0;
}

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
                return r.getReturReport(QDate::fromString(a, QStringLiteral("yyyy-MM-dd")),
                    QDate::fromString(b, QStringLiteral("yyyy-MM-dd")), QStringLiteral("JUAL"));
            } },
    };
    for (const auto &[name, call] : reports) {
        for (const auto &[span, days] : { std::pair { "month", 31 }, std::pair { "year", 365 } }) {
            const std::string label = std::string("BM_Report/") + name + "/" + span;
            benchmark::RegisterBenchmark(
                label.c_str(), [call = call, days = days](benchmark::State &st) { runReport(st, call, days); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
}

void BM_Dashboard(benchmark::State &state)
{
    Shop &s = shop();
    for (auto _ : state) {
        QVariantMap m = s.repo->getRingkasanDashboard();
        benchmark::DoNotOptimize(m);
    }
}

} // namespace

BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    registerReports();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
