// The till's catalogue reads on a large shop file: 100,000 products and
// 50,000 customers. Targets: the product list with unit names under 150 ms,
// barcode and phone look-ups under 1 ms, a name search of 10 under 20 ms.
#include "catalog_generator.h"

#include "database/db_helper.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 100000;
constexpr int kCustomers = 50000;

Database &shop()
{
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        auto d = DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db")));
        bench::generateCatalog(*d, kProducts, kCustomers);
        return d;
    }();
    return *db;
}

DatabaseSource source()
{
    return []() -> Database & { return shop(); };
}

} // namespace

static void BM_ProductListForTill(benchmark::State &state)
{
    SqliteProdukRepository repo(source());
    for (auto _ : state) {
        RowTable rows = repo.queryProducts({});
        benchmark::DoNotOptimize(rows);
        state.counters["rows"] = double(rows.size());
    }
}
BENCHMARK(BM_ProductListForTill)->Unit(benchmark::kMillisecond);

// The reference for the list above: the same statement stepped through by
// SQLite alone, every value read and nothing kept.
static void BM_ProductListSqliteOnly(benchmark::State &state)
{
    const QVariant v = shop().connection().driver()->handle();
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    const char *sql = "SELECT p.* FROM produk p WHERE p.is_active = 1 ORDER BY p.id DESC";
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes(st, i);
                else
                    bytes += sqlite3_column_int64(st, i);
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ProductListSqliteOnly)->Unit(benchmark::kMillisecond);

static void BM_BarcodeLookup(benchmark::State &state)
{
    SqliteProdukRepository repo(source());
    int i = 0;
    for (auto _ : state) {
        auto row = repo.getProdukByBarcode(bench::barcodeOf((i += 7919) % kProducts));
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_BarcodeLookup)->Unit(benchmark::kMicrosecond);

static void BM_CustomerByPhone(benchmark::State &state)
{
    SqliteKonsumenRepository repo(source());
    int i = 0;
    for (auto _ : state) {
        Rows rows = repo.getKonsumenByNoHp(bench::phoneOf((i += 7919) % kCustomers));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_CustomerByPhone)->Unit(benchmark::kMicrosecond);

// A common name fills the 10 at once; a rare one, and one that matches no
// customer, read the whole table.
static void BM_CustomerNameSearch(benchmark::State &state)
{
    static const char *const kTexts[] = { "budi", "rudi lina 4999", "tidak ada" };
    SqliteKonsumenRepository repo(source());
    const QString text = QString::fromLatin1(kTexts[state.range(0)]);
    for (auto _ : state) {
        Rows rows = repo.cariKonsumenByNama(text);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_CustomerNameSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    shop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
