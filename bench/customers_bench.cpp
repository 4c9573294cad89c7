// The customer screens on a large shop file: 50,000 customers, a third of
// them with points and savings. Targets: the list read under 300 ms, a
// search keystroke under 20 ms.
#include "customers/pelanggan_store.h"
#include "database/db_helper.h"
#include "formats/iso_date.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Ids run from 1 to this count, and those divisible by 3 get savings and points, so 50,000 gives
// 16,666 of each.
constexpr int kCustomers = 50000;

// Builds and fills the file on the first call and hands out the same open database afterwards. The
// benchmarks call it ahead of their timed loops, so the filling is never measured.
Database &shop()
{
    // Declared before db because statics are destroyed in reverse order: the database closes
    // before its folder is removed.
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        auto d = DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db")));
        const QString now = IsoDate::now();
        // One transaction holds all 66,666 inserts; a commit for each row would make the setup far
        // slower.
        d->transaction([&] {
            for (int i = 1; i <= kCustomers; ++i) {
                const qint64 id = d->insert(QStringLiteral("konsumen"),
                    { { QStringLiteral("nama"), QStringLiteral("Pelanggan %1").arg(i) },
                        { QStringLiteral("no_hp"), QStringLiteral("08%1").arg(i, 9, 10, QLatin1Char('0')) },
                        { QStringLiteral("saldo_tabungan"), double(i % 3 == 0 ? i : 0) },
                        { QStringLiteral("created_at"), now } });
                // Customer 299 gets no row, 303 gets 3 points, and 300 gets a row of 0 points.
                if (i % 3 == 0)
                    d->insert(QStringLiteral("poin_in"),
                        { { QStringLiteral("id_konsumen"), id }, { QStringLiteral("tanggal"), now },
                            { QStringLiteral("jumlah_poin"), i % 100 }, { QStringLiteral("created_at"), now } });
            }
        });
        return d;
    }();
    return *db;
}

} // namespace

// Reading the rows and building the index are both timed here, whereas the keystroke benchmarks do
// them once beforehand.
static void BM_CustomerListRead(benchmark::State &state)
{
    Database &d = shop();
    for (auto _ : state) {
        RowTable rows = PelangganStore::daftar(d);
        const PelangganStore::SearchIndex index = PelangganStore::SearchIndex::of(rows);
        benchmark::DoNotOptimize(PelangganStore::cariTabungan(index, QString(), false).size());
    }
}
BENCHMARK(BM_CustomerListRead)->Unit(benchmark::kMillisecond);

// One keystroke of a name being typed: each run filters with one more letter.
static void BM_CustomerSearchKeystroke(benchmark::State &state)
{
    const RowTable rows = PelangganStore::daftar(shop());
    const PelangganStore::SearchIndex index = PelangganStore::SearchIndex::of(rows);
    const QString typed = QStringLiteral("pelanggan 123");
    int i = 0;
    // The text has 13 characters, so the prefix grows from "p" to the whole text and then starts
    // again at "p"; the reported time averages short and long searches.
    for (auto _ : state)
        benchmark::DoNotOptimize(PelangganStore::cari(index, typed.left(1 + (i++ % typed.size()))).size());
}
BENCHMARK(BM_CustomerSearchKeystroke)->Unit(benchmark::kMillisecond);

// Cycles through the same 13 prefixes as the customer search, but through the savings filter.
static void BM_SavingsSearchKeystroke(benchmark::State &state)
{
    const RowTable rows = PelangganStore::daftar(shop());
    const PelangganStore::SearchIndex index = PelangganStore::SearchIndex::of(rows);
    const QString typed = QStringLiteral("pelanggan 123");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PelangganStore::cariTabungan(index, typed.left(1 + (i++ % typed.size())), false).size());
}
BENCHMARK(BM_SavingsSearchKeystroke)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
