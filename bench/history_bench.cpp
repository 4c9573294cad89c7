// The sales history on a shop file of 1,000,000 sale lines: one month shown
// (the query and the list's model) and one search keystroke over it.
#include "sales_bench_data.h"

#include "database/sqlite_database.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "sales_history/riwayat_model.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
