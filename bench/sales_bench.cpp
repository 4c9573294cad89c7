// Storing a sale, the next invoice number, one sale's detail and a month of
// history on a shop file of 10,000 products and 1,000,000 sale lines.
//
// The floor of storing a sale is the same rows written by plain sqlite3 calls
// in one transaction on the same file, measured in the same iterations: the
// invoice number asked (still free), the header, five lines, one read of the
// five products (their cost and whether they keep stock, which the store must
// know too), and for each line its movement (every NOT NULL column) and its
// stock update. BM_SaveSaleVsFloor
// reports both in microseconds and their ratio.
#include "sales_bench_data.h"

#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_poin_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

struct Shop {
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(salesbench::dataFile());
    SqliteTransaksiRepository repo { [this]() -> Database & { return *db; }, [] { return QStringLiteral("C-0001"); } };
    // The file is kept between runs: numbers start past every stored sale,
    // so a save finds its number free, as at the till.
    int next = db->scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM penjualan")).toInt();
};

Shop &shop()
{
    static Shop s;
    return s;
}

Row header(const QString &number)
{
    return {
        { QStringLiteral("no_faktur"), number },
        { QStringLiteral("tanggal"), IsoDate::now() },
        { QStringLiteral("total"), 50000.0 },
        { QStringLiteral("bayar"), 50000.0 },
        { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("bench") },
        { QStringLiteral("no_hp"), QStringLiteral("99999") },
        { QStringLiteral("is_hutang"), 0 },
        { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") },
        { QStringLiteral("subtotal"), 50000.0 },
    };
}

Rows lines(int seed)
{
    Rows list;
    for (int l = 0; l < salesbench::kLinesPerSale; ++l) {
        const int p = 1 + (seed * 7919 + l * 104729) % salesbench::kProducts;
        list.append({ { QStringLiteral("id_produk"), p },
            { QStringLiteral("nama_produk"), QStringLiteral("Produk %1").arg(p) }, { QStringLiteral("harga"), 10000.0 },
            { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("diskon"), 0.0 },
            { QStringLiteral("subtotal"), 10000.0 }, { QStringLiteral("harga_modal"), 6000.0 } });
    }
    return list;
}

void saveWithRepository(int seed)
{
    Shop &s = shop();
    SaleToSave sale;
    sale.header = header(QStringLiteral("99999/bench/%1").arg(++s.next, 5, 10, QLatin1Char('0')));
    sale.lines = lines(seed);
    benchmark::DoNotOptimize(s.repo.simpanPenjualanLengkap(sale).id);
}

// The same rows through the plain C interface.
class Floor {
public:
    explicit Floor(int next)
        : m_next(next)
    {
        if (sqlite3_open(salesbench::dataFile().toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("open");
        m_header = prepare(
            "INSERT INTO penjualan (no_faktur, tanggal, total, bayar, kembalian, nama, no_hp, is_hutang, jenis_kas, "
            "status, subtotal, kup_source, is_synced) VALUES (?, ?, 50000, 50000, 0, 'floor', '88888', 0, 'Kas', "
            "'completed', 50000, 'C-0001', 0)");
        m_line = prepare(
            "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga, jumlah, diskon, subtotal, "
            "harga_modal) VALUES (?, ?, ?, 10000, 1, 0, 10000, 6000)");
        m_product = prepare("SELECT id, harga_modal, use_stock FROM produk WHERE id IN (?, ?, ?, ?, ?)");
        m_move = prepare(
            "INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, referensi, no_faktur, "
            "no_referensi, "
            "keterangan, id_transaksi, id_user, timestamp) VALUES (?, ?, 'OUT', 1, ?, 'Penjualan', ?, ?, ?, ?, 0, ?)");
        m_stock = prepare("UPDATE produk SET current_stock = current_stock - 1 WHERE id = ?");
        m_taken = prepare("SELECT id FROM penjualan WHERE no_faktur = ? LIMIT 1");
    }
    ~Floor()
    {
        for (sqlite3_stmt *st : { m_header, m_line, m_product, m_move, m_stock, m_taken })
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    void save(int seed)
    {
        exec("BEGIN IMMEDIATE");
        const QByteArray number = QByteArray("88888/floor/") + QByteArray::number(++m_next).rightJustified(5, '0');
        const QByteArray now = IsoDate::now().toUtf8();
        // The number still free, as the store asks under the write lock.
        bind(m_taken, 1, number);
        if (sqlite3_step(m_taken) == SQLITE_ROW)
            throw std::runtime_error("number taken");
        sqlite3_reset(m_taken);
        bind(m_header, 1, number);
        bind(m_header, 2, now);
        run(m_header);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(m_db);
        const QByteArray note = QByteArray("Penjualan #") + QByteArray::number(id);
        int ids[salesbench::kLinesPerSale];
        for (int l = 0; l < salesbench::kLinesPerSale; ++l) {
            ids[l] = 1 + (seed * 7919 + l * 104729) % salesbench::kProducts;
            const QByteArray name = QByteArray("Produk ") + QByteArray::number(ids[l]);
            sqlite3_bind_int64(m_line, 1, id);
            sqlite3_bind_int(m_line, 2, ids[l]);
            bind(m_line, 3, name);
            run(m_line);
            sqlite3_bind_int(m_product, l + 1, ids[l]);
        }
        double cost[salesbench::kLinesPerSale] = {};
        int useStock[salesbench::kLinesPerSale] = {};
        while (sqlite3_step(m_product) == SQLITE_ROW) {
            const int p = sqlite3_column_int(m_product, 0);
            for (int l = 0; l < salesbench::kLinesPerSale; ++l) {
                if (ids[l] == p) {
                    cost[l] = sqlite3_column_double(m_product, 1);
                    useStock[l] = sqlite3_column_int(m_product, 2);
                }
            }
        }
        sqlite3_reset(m_product);
        for (int l = 0; l < salesbench::kLinesPerSale; ++l) {
            if (!useStock[l])
                continue;
            const QByteArray name = QByteArray("Produk ") + QByteArray::number(ids[l]);
            sqlite3_bind_int(m_move, 1, ids[l]);
            bind(m_move, 2, name);
            sqlite3_bind_double(m_move, 3, cost[l]);
            bind(m_move, 4, number);
            bind(m_move, 5, number);
            bind(m_move, 6, note);
            sqlite3_bind_int64(m_move, 7, id);
            bind(m_move, 8, now);
            run(m_move);
            sqlite3_bind_int(m_stock, 1, ids[l]);
            run(m_stock);
        }
        exec("COMMIT");
    }

private:
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return st;
    }
    static void bind(sqlite3_stmt *st, int i, const QByteArray &v)
    {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    void run(sqlite3_stmt *st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(st);
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_header = nullptr, *m_line = nullptr, *m_product = nullptr, *m_move = nullptr, *m_stock = nullptr,
                 *m_taken = nullptr;
    int m_next;
};

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of this thread: the part of a save that is not waiting on the disk.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Spent {
    double wall = 0, cpu = 0;

    template<typename F> double add(F &&save)
    {
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        save();
        const double t = seconds(t0, Clock::now());
        cpu += cpuSeconds() - c0;
        wall += t;
        return t;
    }
};

} // namespace

static void BM_SaveSaleVsFloor(benchmark::State &state)
{
    Floor floor(shop().next);
    Spent repo, plain;
    int seed = 0;
    for (auto _ : state) {
        ++seed;
        // The two take turns going first: whichever went first measured a
        // few per cent more CPU (the ratio was 1.13-1.16 with the program
        // first, 1.06-1.10 with the floor first).
        double t = 0;
        if (seed % 2 == 0) {
            t = repo.add([&] { saveWithRepository(seed); });
            plain.add([&] { floor.save(seed); });
        } else {
            plain.add([&] { floor.save(seed); });
            t = repo.add([&] { saveWithRepository(seed); });
        }
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["repository_us"] = repo.wall / n * 1e6;
    state.counters["floor_us"] = plain.wall / n * 1e6;
    state.counters["ratio"] = plain.wall > 0 ? repo.wall / plain.wall : 0;
    state.counters["repository_cpu_us"] = repo.cpu / n * 1e6;
    state.counters["floor_cpu_us"] = plain.cpu / n * 1e6;
    state.counters["cpu_ratio"] = plain.cpu > 0 ? repo.cpu / plain.cpu : 0;
}
BENCHMARK(BM_SaveSaleVsFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

static void BM_NextInvoiceNumber(benchmark::State &state)
{
    Shop &s = shop();
    // The walk-in prefix holds half of all sales; a regular holds a few dozen.
    const QString prefix = state.range(0) == 0 ? QStringLiteral("00000/guest") : QStringLiteral("13999/pelanggan3999");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.repo.countFakturByPrefix(QStringLiteral("penjualan"), prefix));
}
BENCHMARK(BM_NextInvoiceNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_SaleDetail(benchmark::State &state)
{
    Shop &s = shop();
    qint64 id = 1;
    for (auto _ : state) {
        id = 1 + (id * 48271) % salesbench::kSales;
        benchmark::DoNotOptimize(s.repo.getPenjualanById(id));
        benchmark::DoNotOptimize(s.repo.getPenjualanDetail(id).size());
    }
}
BENCHMARK(BM_SaleDetail)->Unit(benchmark::kMicrosecond);

static void BM_HistoryMonth(benchmark::State &state)
{
    Shop &s = shop();
    RiwayatFilter filter;
    filter.tanggalAwal = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    filter.tanggalAkhir = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    filter.limit = int(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = s.repo.getRiwayatPenjualan(QString(), filter).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
// A page of 100 as the history list shows it, and the whole month.
BENCHMARK(BM_HistoryMonth)->Arg(100)->Arg(-1)->Unit(benchmark::kMillisecond);

// A held bill's day: park the cart, list the held bills, load the one picked
// with its lines, and finish it as a paid sale that replaces it.
static void BM_HoldListLoadFinish(benchmark::State &state)
{
    Shop &s = shop();
    int seed = 1000;
    double hold = 0, list = 0, load = 0, finish = 0;
    for (auto _ : state) {
        ++seed;
        const auto t0 = Clock::now();
        Row held = header(QStringLiteral("99999/hold/%1").arg(++s.next, 5, 10, QLatin1Char('0')));
        held.insert(QStringLiteral("status"), QStringLiteral("pending"));
        held.insert(QStringLiteral("bayar"), 0.0);
        SaleToSave bill;
        bill.header = held;
        bill.lines = lines(seed);
        const qint64 id = s.repo.simpanOpenBillLengkap(bill).id;
        const auto t1 = Clock::now();
        const Rows open = s.repo.getOpenBills();
        benchmark::DoNotOptimize(open.size());
        const auto t2 = Clock::now();
        const auto sale = s.repo.getPenjualanById(id);
        const Rows detail = s.repo.getPenjualanDetail(id);
        benchmark::DoNotOptimize(sale);
        const auto t3 = Clock::now();
        SaleToSave done;
        done.header = header(QStringLiteral("99999/bench/%1").arg(++s.next, 5, 10, QLatin1Char('0')));
        // The cart rebuilt from the loaded lines, as the till does.
        for (const Row &l : detail) {
            Row line;
            for (const char *k : { "id_produk", "nama_produk", "harga", "jumlah", "diskon", "subtotal", "harga_modal" })
                line.insert(QString::fromLatin1(k), l.value(QString::fromLatin1(k)));
            done.lines.append(line);
        }
        done.replacesOpenBill = id;
        benchmark::DoNotOptimize(s.repo.simpanPenjualanLengkap(done).id);
        const auto t4 = Clock::now();
        hold += seconds(t0, t1);
        list += seconds(t1, t2);
        load += seconds(t2, t3);
        finish += seconds(t3, t4);
        state.SetIterationTime(seconds(t0, t4));
    }
    const double n = double(state.iterations());
    state.counters["hold_us"] = hold / n * 1e6;
    state.counters["list_us"] = list / n * 1e6;
    state.counters["load_us"] = load / n * 1e6;
    state.counters["finish_us"] = finish / n * 1e6;
}
BENCHMARK(BM_HoldListLoadFinish)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The whole checkout of a member: the sale with a split payment (cash and
// savings), the savings taken, and the points earned, in one transaction.
static void BM_CheckoutMemberSplitSavingsPoints(benchmark::State &state)
{
    Shop &s = shop();
    Database &d = *s.db;
    SqliteKonsumenRepository members([&d]() -> Database & { return d; });
    SqlitePoinRepository points([&d]() -> Database & { return d; });
    // The data file is kept between runs: the member may be there already.
    d.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Member Bench") },
            { QStringLiteral("no_hp"), QStringLiteral("0819") }, { QStringLiteral("saldo_tabungan"), 1e9 },
            { QStringLiteral("created_at"), IsoDate::now() } },
        Database::Conflict::Ignore);
    const qint64 member
        = d.scalar(QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ?"), { QStringLiteral("0819") }).toLongLong();
    d.exec(QStringLiteral("UPDATE konsumen SET saldo_tabungan = 1e9 WHERE id = ?"), { member });
    int seed = 5000;
    for (auto _ : state) {
        ++seed;
        SaleToSave sale;
        sale.header = header(QStringLiteral("00819/member/%1").arg(++s.next, 5, 10, QLatin1Char('0')));
        sale.header.insert(QStringLiteral("nama"), QStringLiteral("Member Bench"));
        sale.header.insert(QStringLiteral("no_hp"), QStringLiteral("0819"));
        sale.header.insert(QStringLiteral("jenis_kas"), QStringLiteral("Split"));
        sale.header.insert(QStringLiteral("bayar_tabungan"), 20000.0);
        sale.lines = lines(seed);
        sale.splitPayments = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                                   { QStringLiteral("nominal"), 30000.0 } },
            { { QStringLiteral("jenis_kas"), QStringLiteral("Tabungan") }, { QStringLiteral("nominal"), 20000.0 } } };
        d.transaction([&] {
            const SavedSale saved = s.repo.simpanPenjualanLengkap(sale);
            members.pakaiTabunganBelanja(
                { .idKonsumen = member, .idPenjualan = saved.id, .nominal = 20000, .catatan = saved.noFaktur });
            const QString now = IsoDate::now();
            points.addPoinIn({ { QStringLiteral("id_konsumen"), member }, { QStringLiteral("id_penjualan"), saved.id },
                { QStringLiteral("tanggal"), now }, { QStringLiteral("jumlah_poin"), 5 },
                { QStringLiteral("keterangan"), saved.noFaktur }, { QStringLiteral("created_at"), now } });
        });
    }
}
BENCHMARK(BM_CheckoutMemberSplitSavingsPoints)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
