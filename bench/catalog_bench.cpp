// The till's catalogue reads on a large shop file: 100,000 products and
// 50,000 customers. Targets: the product list with unit names under 150 ms,
// barcode and phone look-ups under 1 ms, a name search of 10 under 20 ms.
// The till list also reports its first load in this fresh process (before
// any block pool is warm) and the peak resident memory it brought.
#include "catalog_generator.h"

#include "database/db_helper.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <sys/resource.h>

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

double peakRssMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kB on Linux
}

sqlite3 *rawShop()
{
    const QVariant v = shop().connection().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Measured in main before any other benchmark reads products.
double g_firstLoadMs = 0;
double g_rssBeforeMb = 0;
double g_rssAfterMb = 0;

void firstLoad()
{
    g_rssBeforeMb = peakRssMb();
    SqliteProdukRepository repo(source());
    const auto t0 = std::chrono::steady_clock::now();
    RowTable rows = repo.queryProducts({});
    g_firstLoadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(rows);
    g_rssAfterMb = peakRssMb();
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
    state.counters["first_load_ms"] = g_firstLoadMs;
    state.counters["peak_rss_mb"] = g_rssAfterMb;
    state.counters["rss_added_mb"] = g_rssAfterMb - g_rssBeforeMb;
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

// A name search per keystroke over the loaded till list of 100,000 products:
// each prefix of "kopi 12" filters the list's name cells, ignoring case, as
// the list's filter does. Its floor is SQLite matching the same names
// (LIKE, also ignoring case) on the active products, ids read.
static void BM_ProductNameSearchPerKeystroke(benchmark::State &state)
{
    SqliteProdukRepository repo(source());
    const RowTable list = repo.queryProducts({});
    const int nama = list.columnIndex(QStringLiteral("nama"));
    const QString typed = QStringLiteral("kopi 12");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(rawShop(), "SELECT id FROM produk WHERE is_active = 1 AND nama LIKE ?", -1, &st, nullptr);
    double floor = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        for (qsizetype k = 1; k <= typed.size(); ++k) {
            const QString text = typed.left(k);
            std::vector<qsizetype> found;
            for (qsizetype r = 0; r < list.rowCount(); ++r) {
                if (list.cell(r, nama).toString().contains(text, Qt::CaseInsensitive))
                    found.push_back(r);
            }
            hits = qsizetype(found.size());
            benchmark::DoNotOptimize(found);
        }
        state.PauseTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (qsizetype k = 1; k <= typed.size(); ++k) {
            const QByteArray pattern = "%" + typed.left(k).toUtf8() + "%";
            sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
            qint64 ids = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                ids += sqlite3_column_int64(st, 0);
            sqlite3_reset(st);
            benchmark::DoNotOptimize(ids);
        }
        floor += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
    const double n = double(state.iterations()) * double(typed.size());
    state.counters["floor_us_per_key"] = floor / n;
    state.counters["hits_last_key"] = double(hits);
    state.SetItemsProcessed(state.iterations() * typed.size());
}
BENCHMARK(BM_ProductNameSearchPerKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    shop();
    firstLoad();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
