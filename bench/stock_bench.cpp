// The purchase screen on a large shop file: 100,000 stock-tracked products.
// Targets: the product search under 20 ms per keystroke, saving a 20-line
// purchase under 50 ms.
#include "catalog_generator.h"

#include "database/db_helper.h"
#include "helpers/faktur_helper.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "stock/pembelian_controller.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 100000;

Database &shop()
{
    // Declared before the database so that it is destroyed after it: the connection closes before
    // its folder is removed.
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        auto d = DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db")));
        bench::generateCatalog(*d, kProducts, 10);
        d->exec(QStringLiteral("UPDATE produk SET use_stock = 1"));
        return d;
    }();
    return *db;
}

DatabaseSource source()
{
    // The database is looked up at each call of the lambda, so building a source does not itself
    // generate the catalogue.
    return []() -> Database & { return shop(); };
}

PembelianController &controller()
{
    // Static because FakturHelper is given its address; it is built before the controller and so
    // outlives it.
    static SqliteTransaksiRepository numbers(source(), [] { return QStringLiteral("B-0001"); });
    static PembelianController c = [] {
        // Runs inside the initializer, so the repository is set once, before the controller
        // exists.
        FakturHelper::setRepo(&numbers);
        return PembelianController(std::make_shared<SqlitePembelianRepository>(source()));
    }();
    return c;
}

} // namespace

// One keystroke of a name being typed: each run filters with one more letter.
static void BM_PurchaseSearchKeystroke(benchmark::State &state)
{
    PembelianController &c = controller();
    c.initIfNeeded();
    const QString typed = QStringLiteral("kopi 12");
    int i = 0;
    for (auto _ : state) {
        // The prefix length cycles from 1 to 7: run 0 filters with "k", run 6 with "kopi 12", and
        // run 7 starts again at "k".
        c.cariProduk(typed.left(1 + (i++ % typed.size())));
        benchmark::DoNotOptimize(c.hasilPencarian().size());
    }
    state.counters["products"] = double(c.semuaProduk().rowCount());
}
BENCHMARK(BM_PurchaseSearchKeystroke)->Unit(benchmark::kMillisecond);

static void BM_SavePurchase20Lines(benchmark::State &state)
{
    PembelianController &c = controller();
    c.initIfNeeded();
    int start = 0;
    for (auto _ : state) {
        // Filling the cart is kept out of the measurement; only simpanPembelian and the check of
        // its result are timed.
        state.PauseTiming();
        // The stride keeps the 20 rows of a purchase distinct: from start 0 they run 0, 4999, up
        // to 94981, and the whole span stays below kProducts even when the modulo wraps.
        for (int i = 0; i < 20; ++i)
            c.tambahProdukKeKeranjang(c.semuaProduk().row((start + i * 4999) % kProducts), 1000, 2);
        // Shifts the next purchase to other rows, so successive saves do not all touch the same
        // products.
        start += 7;
        state.ResumeTiming();
        const PembelianSaveResult r = c.simpanPembelian();
        if (!r.ok)
            state.SkipWithError(r.message.toUtf8().constData());
    }
}
BENCHMARK(BM_SavePurchase20Lines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
