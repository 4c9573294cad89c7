// The books on a shop file: posting 50,000 new rows, a run with nothing new
// on a year of 250,000 posted sales, and the four statements for that year.
#include "accounting/accounting_service.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The order of the members matters: they are destroyed in reverse, so the service goes before the
// repository it refers to, and both go before the database they reach through callbacks.
struct Books {
    std::unique_ptr<SqliteDatabase> db;
    std::unique_ptr<SqliteAkuntansiRepository> repo;
    std::unique_ptr<AccountingService> service;
};

// `sales` completed sales over 2026, one line each, a third on QRIS; a
// hundredth of the count each of purchases, expenses and savings deposits.
void fill(Database &db, int sales)
{
    // Counts from 1 to %1. The first row comes out whatever the limit, so with fewer than 100
    // sales the smaller inserts would still add one row each.
    const QString series
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const QString all = series.arg(sales);
    const QString some = series.arg(sales / 100);
    QStringList statements;
    // 31,449,600 seconds are 364 days, so the sales spread evenly from 1 January to midnight at
    // the start of 31 December. With 250,000 sales they lie about 126 seconds apart. Only %1 is
    // replaced by arg(); the strftime codes and the modulo sign stay as they are.
    statements << all
            + QStringLiteral("INSERT INTO penjualan (no_faktur, tanggal, total, bayar, jenis_kas, status, is_hutang) "
                             "SELECT 'INV-' || i, strftime('%Y-%m-%dT%H:%M:%S.000', '2026-01-01', '+' || "
                             "CAST(i * 31449600.0 / %1 AS INTEGER) || ' seconds'), 50000, 50000, "
                             "CASE WHEN i % 3 = 0 THEN 'QRIS' ELSE 'Kas' END, 'completed', 0 FROM n")
                  .arg(sales);
    // Takes its ids from the sales themselves, so it has to come after their insert. One line of
    // 50000 matches each sale's total, at a cost price of 30000.
    statements << QStringLiteral("INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga, jumlah, "
                                 "subtotal, harga_modal, is_sewa) SELECT id, 1, 'Barang', 50000, 1, 50000, 30000, 0 "
                                 "FROM penjualan");
    statements << some
            + QStringLiteral(
                "INSERT INTO pembelian (no_faktur, tanggal, supplier, total, created_at) SELECT 'PB-' || i, "
                "'2026-06-01T08:00:00.000', 'CV Maju', 1000000, '2026-06-01T08:00:00.000' FROM n");
    statements << some
            + QStringLiteral("INSERT INTO biaya (tanggal, kategori, deskripsi, nominal, jenis_kas) SELECT "
                             "'2026-06-02', 'Listrik', 'bulanan', 200000, 'Kas' FROM n");
    statements << some
            + QStringLiteral("INSERT INTO tabungan_mutasi (id_konsumen, tanggal, jenis, nominal, jenis_kas) SELECT 1, "
                             "'2026-06-03T09:00:00.000', 'SETOR', 10000, 'Kas' FROM n");
    db.batch(statements);
}

Books open(const QString &path)
{
    Books b;
    b.db = DBHelper::openFile(path);
    Database *db = b.db.get();
    // The callbacks capture the plain database pointer, not the local struct. Moving the struct
    // out moves the owning pointers but not the objects, so the captured pointer and the
    // repository reference stay valid.
    b.repo = std::make_unique<SqliteAkuntansiRepository>([db]() -> Database & { return *db; });
    b.service = std::make_unique<AccountingService>(*b.repo, [db]() -> Database & { return *db; });
    return b;
}

QTemporaryDir &folder()
{
    // Created on first use and removed at program exit. The year's books call this while they are
    // being built, so they are destroyed first and the folder outlives their database.
    static QTemporaryDir dir;
    return dir;
}

// A year of history, all of it posted.
Books &year()
{
    // Filled once and shared, since the library may call a benchmark function several times while
    // it looks for an iteration count. Callers fetch it before their timed loop, which keeps the
    // filling out of the results.
    static Books b = [] {
        Books x = open(folder().filePath(QStringLiteral("year.db")));
        fill(*x.db, 250000);
        // Posting everything here is what leaves nothing new for the later run to find.
        x.service->syncTransactionsToJournal();
        return x;
    }();
    return b;
}

void BM_PostNewRows(benchmark::State &state)
{
    Books b = open(folder().filePath(QStringLiteral("new.db")));
    fill(*b.db, 50000);
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the journal, lines before their headers, so each iteration posts the full set
        // again. The timer is paused meanwhile.
        b.db->batch({ QStringLiteral("DELETE FROM jurnal_detail"), QStringLiteral("DELETE FROM jurnal") });
        state.ResumeTiming();
        const AccountingService::SyncResult r = b.service->syncTransactionsToJournal();
        // 50,000 sales plus 500 each of purchases, expenses and deposits make 51,500.
        if (r.total() != 51500)
            state.SkipWithError("unexpected count");
    }
}
// A fixed count keeps the library from calling the function again with growing counts; each such
// call would fill new.db once more.
BENCHMARK(BM_PostNewRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunNothingNew(benchmark::State &state)
{
    Books &b = year();
    for (auto _ : state) {
        // A count other than zero would mean that the time includes posting, not just the search
        // for new rows.
        if (b.service->syncTransactionsToJournal().total() != 0)
            state.SkipWithError("posted something");
    }
}
BENCHMARK(BM_RunNothingNew)->Unit(benchmark::kMillisecond);

void BM_BukuBesarKasYear(benchmark::State &state)
{
    Books &b = year();
    // The account's id is looked up by its code before the loop, so the query is not timed with
    // the ledger.
    const qint64 kas = b.db->scalar(QStringLiteral("SELECT id FROM coa WHERE kode_akun = '1-1001'")).toLongLong();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            b.service->getBukuBesar(kas, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")));
}
BENCHMARK(BM_BukuBesarKasYear)->Unit(benchmark::kMillisecond);

void BM_NeracaSaldoYear(benchmark::State &state)
{
    Books &b = year();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.service->getNeracaSaldo(QStringLiteral("2026-12-31")));
}
BENCHMARK(BM_NeracaSaldoYear)->Unit(benchmark::kMillisecond);

void BM_LabaRugiYear(benchmark::State &state)
{
    Books &b = year();
    // DoNotOptimize keeps the compiler from dropping a call whose result is not used.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            b.service->getLaporanLabaRugi(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")));
}
BENCHMARK(BM_LabaRugiYear)->Unit(benchmark::kMillisecond);

void BM_NeracaYear(benchmark::State &state)
{
    Books &b = year();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.service->getLaporanNeraca(QStringLiteral("2026-12-31")));
}
BENCHMARK(BM_NeracaYear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The year's file is built inside the first benchmark that needs it, so a filter leaving those
    // out also skips the filling.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
