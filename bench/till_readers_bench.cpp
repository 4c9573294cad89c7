// The till's five-line sale, stored through its repository, alone and while
// another connection reads the same file: a year's profit, the year's best
// sellers, or the tables of a LAN pull (100,000 products), on the report
// file of 1,000,000 sale lines. Each case times its saves alone and then
// beside the reader, one after the other under the same machine load, and
// shows both and their ratio (the goal: beside at most 1.25 × alone). The
// second argument is the file's journal: 1 the write-ahead log the program
// keeps, 0 the rollback journal it kept before, for comparison.
#include "bench_support.h"
#include "reports_data_generator.h"
#include "till_sale.h"

#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "lan/lan_protocol.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSaves = 30;
constexpr int kPullProducts = 100000;
// The cashier's pace: a sale, then a moment before the next one.
constexpr auto kBetweenSaves = std::chrono::milliseconds(15);

enum Reader { Profit, BestSellers, LanPull };

struct Shop {
    QTemporaryDir dir;
    QString path;
    QDate last;
    std::unique_ptr<SqliteDatabase> db;
    std::unique_ptr<SqliteTransaksiRepository> till;
    bool wal = false;
    int invoice = 0;
};

Shop &shop()
{
    static Shop s = [] {
        Shop x;
        const QString source
            = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
        x.last = ReportsBenchData::lastDay(source);
        x.path = x.dir.filePath(QStringLiteral("zorvo.db"));
        SqliteDatabase::copyOnline(source, x.path, {});
        auto db = DBHelper::openFile(x.path);
        const int have = db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt();
        db->transaction([&] {
            for (int i = have; i < kPullProducts; ++i)
                db->execDirect(
                    QStringLiteral("INSERT INTO produk (nama, barcode, harga_jual, harga_modal, "
                                   "current_stock, use_stock, is_active) VALUES (?, ?, 12500, 9000, 40, 1, 1)"),
                    { QStringLiteral("Produk Tambahan %1 Rasa Coklat 250 gr").arg(i),
                        QStringLiteral("899%1").arg(i, 10, 10, QLatin1Char('0')) });
        });
        return x;
    }();
    return s;
}

// The shop's file in the asked journal, its till ready.
Shop &shopIn(bool wal)
{
    Shop &s = shop();
    if (s.db && s.wal == wal)
        return s;
    s.till.reset();
    s.db.reset();
    SqliteDatabase::settleIntoOneFile(s.path);
    if (wal) {
        s.db = DBHelper::openFile(s.path);
    } else {
        s.db = SqliteDatabase::open(s.path);
    }
    if (s.db->journalMode() != (wal ? QLatin1String("wal") : QLatin1String("delete")))
        throw std::runtime_error("journal mode not set");
    s.wal = wal;
    Database *raw = s.db.get();
    s.till = std::make_unique<SqliteTransaksiRepository>(
        [raw]() -> Database & { return *raw; }, [] { return QStringLiteral("C-0001"); });
    return s;
}

void tillSale(Shop &s)
{
    SaleToSave sale = benchsupport::fiveLineSale(++s.invoice, 500);
    s.till->simpanPenjualanLengkap(sale);
}

// Reads over and over on a thread and a connection of its own, as a read
// job does, until stopped.
class ReaderThread {
public:
    ReaderThread(Reader kind, const QString &path, const QDate &last)
    {
        m_thread.reset(QThread::create([this, kind, path, last] {
            try {
                // A report's read job opens the file as the till does; the
                // LAN pull's read-only.
                std::unique_ptr<SqliteDatabase> db
                    = kind == LanPull ? SqliteDatabase::openReadOnly(path) : SqliteDatabase::open(path);
                Database *raw = db.get();
                SqliteLaporanRepository reports([raw]() -> Database & { return *raw; });
                const QString a = last.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
                const QString b = last.toString(QStringLiteral("yyyy-MM-dd"));
                while (!m_stop.load()) {
                    const auto t0 = Clock::now();
                    qint64 cells = 0;
                    if (kind == Profit) {
                        cells = reports.getProfitReport(a, b).size();
                    } else if (kind == BestSellers) {
                        cells = reports.getProdukTerlarisInterval(a, b).size();
                    } else {
                        for (const lan::MasterTable &t : lan::masterTables()) {
                            const RowTable rows = db->queryTable(benchsupport::masterRowsSql(t));
                            cells += rows.rowCount() * rows.columns().size();
                        }
                    }
                    benchmark::DoNotOptimize(cells);
                    m_readMs.store(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    m_reads.fetch_add(1);
                    m_started.store(true);
                }
            } catch (const std::exception &e) {
                m_error = e.what();
                m_started.store(true);
            }
        }));
        m_thread->start();
    }
    ~ReaderThread()
    {
        m_stop.store(true);
        m_thread->wait();
    }
    // Waits for one whole read, so what follows meets the reader mid-way.
    void waitForFirstRead()
    {
        while (!m_started.load())
            QThread::msleep(5);
        if (!m_error.empty())
            throw std::runtime_error(m_error);
    }
    int reads() const { return m_reads.load(); }
    double readMs() const { return m_readMs.load(); }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_started { false };
    std::atomic<int> m_reads { 0 };
    std::atomic<double> m_readMs { 0 };
    std::string m_error;
};

// Each save's time in ms, at the cashier's pace.
std::vector<double> saves(Shop &s)
{
    std::vector<double> ms;
    for (int i = 0; i < kSaves; ++i) {
        const auto t0 = Clock::now();
        tillSale(s);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(kBetweenSaves);
    }
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mean(const std::vector<double> &v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

void BM_TillSaveBesideReader(benchmark::State &state)
{
    const auto kind = Reader(state.range(0));
    Shop &s = shopIn(state.range(1) != 0);
    // A few saves first: the statements prepared, the pages in the cache.
    for (int i = 0; i < 5; ++i)
        tillSale(s);
    std::vector<double> alone, beside;
    int reads = 0;
    double readMs = 0;
    for (auto _ : state) {
        const std::vector<double> a = saves(s);
        alone.insert(alone.end(), a.begin(), a.end());
        std::vector<double> b;
        {
            ReaderThread reader(kind, s.path, s.last);
            reader.waitForFirstRead();
            const auto t0 = Clock::now();
            b = saves(s);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
            reads += reader.reads();
            readMs = reader.readMs();
        }
        beside.insert(beside.end(), b.begin(), b.end());
    }
    state.counters["alone_mean_ms"] = mean(alone);
    state.counters["alone_median_ms"] = median(alone);
    state.counters["beside_mean_ms"] = mean(beside);
    state.counters["beside_median_ms"] = median(beside);
    state.counters["beside_max_ms"] = *std::max_element(beside.begin(), beside.end());
    state.counters["x_alone"] = mean(beside) / mean(alone);
    state.counters["read_ms"] = readMs;
    state.counters["reads"] = reads;
}
BENCHMARK(BM_TillSaveBesideReader)
    ->ArgNames({ "reader", "wal" })
    ->ArgsProduct({ { Profit, BestSellers, LanPull }, { 1, 0 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop().till.reset();
    shop().db.reset();
    return 0;
}
