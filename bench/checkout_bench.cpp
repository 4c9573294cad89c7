// The till through its controller. On a catalogue of 100,000 products: the
// start-up with the product cache (< 500 ms), a search keystroke (median
// < 5 ms, p99 < 16 ms), a barcode to a cart line (< 1 ms), a tap to new totals
// with 200 lines and 20 active promotion rules (< 5 ms), and refreshing the
// cache after a sale (< 150 ms). On the sales file of 1,000,000 sale lines: a
// 5-line cash sale stored through the controller against the same rows
// written by plain sqlite3 in one transaction (at most 1.25 ×). The same
// sale on the shop's MariaDB server (ZORVO_TEST_MYSQL_*, as the tests use)
// against that sale on the local file (at most 1.25 ×), with its statements
// and round trips as the server counts them.
#include "catalog_generator.h"
#include "sales_bench_data.h"

#include "checkout/penjualan_controller.h"
#include "database/db_helper.h"
#include "database/mysql_database.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducts = 100000;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A controller with the four repositories over one handle.
struct Till {
    explicit Till(Database &db)
    {
        Database *raw = &db;
        DatabaseSource source = [raw]() -> Database & { return *raw; };
        transaksi = std::make_shared<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0001"); });
        FakturHelper::setRepo(transaksi.get());
        c = std::make_unique<PenjualanController>(std::make_shared<SqliteKasSesiRepository>(KasSesiDao(source)),
            std::make_shared<SqliteKonsumenRepository>(source), std::make_shared<SqliteSalesmanRepository>(source),
            transaksi);
    }
    std::shared_ptr<SqliteTransaksiRepository> transaksi;
    std::unique_ptr<PenjualanController> c;
};

Database &catalogue()
{
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        auto d = DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db")));
        bench::generateCatalog(*d, kProducts, 1000);
        return d;
    }();
    return *db;
}

Till &catalogueTill()
{
    static Till till = [] {
        Till t(catalogue());
        t.c->initIfNeeded();
        return t;
    }();
    return till;
}

void percentiles(benchmark::State &state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e3;
}

} // namespace

static void BM_TillReady(benchmark::State &state)
{
    Database &db = catalogue();
    qsizetype products = 0;
    for (auto _ : state) {
        Till t(db);
        t.c->initIfNeeded();
        products = t.c->jumlahProduk();
    }
    state.counters["products"] = double(products);
}
BENCHMARK(BM_TillReady)->Unit(benchmark::kMillisecond);

static void BM_SearchKeystroke(benchmark::State &state)
{
    Till &t = catalogueTill();
    const QStringList typed { QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pro"), QStringLiteral("prod"),
        QStringLiteral("produk 1"), QStringLiteral("produk 12"), QStringLiteral("produk 123"),
        QStringLiteral("produk 1234"), QStringLiteral("x") };
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        t.c->setSearchText(typed[i++ % typed.size()]);
        const auto t1 = Clock::now();
        samples.push_back(seconds(t0, t1));
        state.SetIterationTime(seconds(t0, t1));
    }
    percentiles(state, samples);
    t.c->setSearchText(QString());
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_BarcodeToLine(benchmark::State &state)
{
    Till &t = catalogueTill();
    int i = 0;
    for (auto _ : state) {
        const QString code = bench::barcodeOf(1 + (i++ * 7919) % kProducts);
        const auto t0 = Clock::now();
        t.c->prosesBarcodeFull(code);
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        if (t.c->keranjang().size() > 20)
            t.c->kosongkanKeranjang();
    }
    t.c->kosongkanKeranjang();
}
BENCHMARK(BM_BarcodeToLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_TapToTotals(benchmark::State &state)
{
    Till &t = catalogueTill();
    Database &db = catalogue();
    SqlitePromoBeliTebusRepository rules([&db]() -> Database & { return db; });
    db.exec(QStringLiteral("DELETE FROM promo_beli_tebus"));
    for (int r = 0; r < 20; ++r) {
        rules.insertRule({ { QStringLiteral("nama"), QStringLiteral("Promo %1").arg(r) },
            { QStringLiteral("trigger_mode"), r % 2 ? QStringLiteral("MIN_QTY") : QStringLiteral("MIN_NET") },
            { QStringLiteral("id_produk_trigger"), 1 + r }, { QStringLiteral("trigger_qty"), 1000.0 },
            { QStringLiteral("trigger_net"), 1e12 }, { QStringLiteral("id_produk_reward"), 500 + r },
            { QStringLiteral("reward_type"), QStringLiteral("GRATIS") },
            { QStringLiteral("hak_mode"), QStringLiteral("SEKALI") }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), IsoDate::now() } });
    }
    PromoBeliTebusHelper::setRepo(&rules);
    t.c->kosongkanKeranjang();
    for (int l = 0; l < 200; ++l) {
        Row p = t.c->produkAt(l * 97 % t.c->jumlahProduk());
        p.insert(QStringLiteral("use_stock"), 0);
        t.c->tambahAtauEditProduk(p);
    }
    Row tapped = t.c->produkAt(5);
    tapped.insert(QStringLiteral("use_stock"), 0);
    for (auto _ : state)
        t.c->tambahAtauEditProduk(tapped);
    state.counters["lines"] = double(t.c->keranjang().size());
    t.c->kosongkanKeranjang();
    PromoBeliTebusHelper::setRepo(nullptr);
}
BENCHMARK(BM_TapToTotals)->Unit(benchmark::kMillisecond);

static void BM_RefreshCacheAfterSale(benchmark::State &state)
{
    Till &t = catalogueTill();
    for (auto _ : state)
        t.c->refreshStokProduk();
    state.counters["products"] = double(t.c->jumlahProduk());
}
BENCHMARK(BM_RefreshCacheAfterSale)->Unit(benchmark::kMillisecond);

namespace {

// The rows a 5-line cash sale of a walk-in customer writes, through the plain
// C interface, in one transaction: the prefix's highest number read, the
// header, its write key, and per line the product read, the line with the
// product's cost, its movement (with the store's user) and its stock.
class Floor {
public:
    explicit Floor(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("open");
        m_count = prepare("SELECT no_faktur FROM penjualan WHERE no_faktur >= '00000/floor/' AND no_faktur < "
                          "'00000/floor0' ORDER BY no_faktur DESC LIMIT 1");
        m_header = prepare(
            "INSERT INTO penjualan (no_faktur, tanggal, total, bayar, kembalian, nama, no_hp, is_hutang, jenis_kas, "
            "status, subtotal, diskon_nominal, pajak_nominal, biaya_layanan, is_transaksi_sewa, denda_sewa, "
            "bayar_tabungan, kembalian_ke_tabungan, komisi_salesman_nominal, kup_source, is_synced) VALUES (?, ?, "
            "50000, 50000, 0, 'guest', '00000', 0, 'Kas', 'completed', 50000, 0, 0, 0, 0, 0, 0, 0, 0, 'C-0001', 0)");
        m_line = prepare(
            "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga, jumlah, diskon, subtotal, "
            "catatan, komisi_nominal, is_promo_reward, is_digital, harga_modal, is_konsinyasi, satuan, is_sewa, "
            "durasi_sewa, satuan_durasi) VALUES (?, ?, ?, 10000, 1, 0, 10000, '', 0, 0, 0, ?, 0, 'PCS', 0, 1, "
            "'Hari')");
        m_product = prepare("SELECT harga_modal, use_stock FROM produk WHERE id = ?");
        m_move
            = prepare("INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, referensi, no_faktur, "
                      "no_referensi, keterangan, id_transaksi, id_user, timestamp) "
                      "VALUES (?, ?, 'OUT', 1, ?, 'Penjualan', ?, ?, ?, ?, ?, ?)");
        m_stock = prepare("UPDATE produk SET current_stock = current_stock - 1 WHERE id = ?");
        m_key = prepare("INSERT OR IGNORE INTO kunci_tulis (kunci, tabel, id_data, referensi, created_at) "
                        "VALUES (?, 'penjualan', ?, ?, ?)");
    }
    ~Floor()
    {
        for (sqlite3_stmt *st : { m_count, m_header, m_line, m_product, m_move, m_stock, m_key })
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    void save(int seed)
    {
        exec("BEGIN IMMEDIATE");
        // The highest number of the prefix, read once under the write lock.
        qint64 next = 1;
        if (sqlite3_step(m_count) == SQLITE_ROW)
            next = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_count, 0))).mid(12).toLongLong() + 1;
        sqlite3_reset(m_count);
        const QByteArray number = QByteArray("00000/floor/") + QByteArray::number(next).rightJustified(5, '0');
        const QByteArray now = IsoDate::now().toUtf8();
        bind(m_header, 1, number);
        bind(m_header, 2, now);
        run(m_header);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(m_db);
        // The sale's write key, so a repeated press stores it once.
        bind(m_key, 1, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
        sqlite3_bind_int64(m_key, 2, id);
        bind(m_key, 3, number);
        bind(m_key, 4, now);
        run(m_key);
        const QByteArray note = QByteArray("Penjualan #") + QByteArray::number(id);
        for (int l = 0; l < salesbench::kLinesPerSale; ++l) {
            const int p = 1 + (seed * 7919 + l * 104729) % salesbench::kProducts;
            const QByteArray name = QByteArray("Produk ") + QByteArray::number(p);
            // The line keeps the cost the goods leave the stock at, as the
            // store writes it.
            sqlite3_bind_int(m_product, 1, p);
            double cost = 0;
            int useStock = 1;
            if (sqlite3_step(m_product) == SQLITE_ROW) {
                cost = sqlite3_column_double(m_product, 0);
                useStock = sqlite3_column_int(m_product, 1);
            }
            sqlite3_reset(m_product);
            sqlite3_bind_int64(m_line, 1, id);
            sqlite3_bind_int(m_line, 2, p);
            bind(m_line, 3, name);
            sqlite3_bind_double(m_line, 4, cost);
            run(m_line);
            if (!useStock)
                continue;
            sqlite3_bind_int(m_move, 1, p);
            bind(m_move, 2, name);
            sqlite3_bind_double(m_move, 3, cost);
            bind(m_move, 4, number);
            bind(m_move, 5, number);
            bind(m_move, 6, note);
            sqlite3_bind_int64(m_move, 7, id);
            // The movement's user as the store stamps it: the signed-in one, or none.
            if (const QVariant user = ShiftStamp::userOr(0); user.isNull())
                sqlite3_bind_null(m_move, 8);
            else
                sqlite3_bind_int64(m_move, 8, user.toLongLong());
            bind(m_move, 9, now);
            run(m_move);
            sqlite3_bind_int(m_stock, 1, p);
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
    sqlite3_stmt *m_count = nullptr, *m_header = nullptr, *m_line = nullptr, *m_product = nullptr, *m_move = nullptr,
                 *m_stock = nullptr, *m_key = nullptr;
};

} // namespace

static void BM_SaveCashSaleVsFloor(benchmark::State &state)
{
    auto db = SqliteDatabase::open(salesbench::dataFile());
    Till t(*db);
    t.c->initIfNeeded();
    Floor floor(salesbench::dataFile());
    // The store ends where the controller announces the sale; the cache
    // refresh after it is measured on its own.
    Clock::time_point stored;
    QObject::connect(t.c.get(), &PenjualanController::saved, [&] { stored = Clock::now(); });
    std::vector<Row> products;
    for (int p = 1; p <= salesbench::kProducts; ++p) {
        if (auto row = t.transaksi->getProdukById(p)) {
            row->insert(QStringLiteral("use_stock"), 0); // the cart's own check; the store still moves stock
            products.push_back(*row);
        }
    }
    double controller = 0, plain = 0;
    int seed = 0;
    for (auto _ : state) {
        ++seed;
        for (int l = 0; l < salesbench::kLinesPerSale; ++l)
            t.c->tambahAtauEditProduk(products[(seed * 7919 + l * 104729) % products.size()]);
        t.c->setBayarText(QStringLiteral("1.000.000"));
        const auto t0 = Clock::now();
        if (!t.c->simpanTransaksi(false))
            throw std::runtime_error("sale refused");
        const auto t1 = Clock::now();
        floor.save(seed);
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds(t0, stored));
        controller += seconds(t0, stored);
        plain += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["controller_us"] = controller / n * 1e6;
    state.counters["floor_us"] = plain / n * 1e6;
    state.counters["ratio"] = plain > 0 ? controller / plain : 0;
}
BENCHMARK(BM_SaveCashSaleVsFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

namespace {

// The till's controller over the server's repositories.
struct ServerTill {
    explicit ServerTill(Database &db)
    {
        Database *raw = &db;
        DatabaseSource source = [raw]() -> Database & { return *raw; };
        transaksi = std::make_shared<MysqlTransaksiRepository>(source);
        c = std::make_unique<PenjualanController>(std::make_shared<MysqlKasSesiRepository>(source),
            std::make_shared<MysqlKonsumenRepository>(source), std::make_shared<MysqlSalesmanRepository>(source),
            transaksi);
    }
    std::shared_ptr<MysqlTransaksiRepository> transaksi;
    std::unique_ptr<PenjualanController> c;
};

// A server database holding the sales file's products, kept between runs.
std::unique_ptr<MysqlDatabase> serverShop(Database &file)
{
    if (qEnvironmentVariableIsEmpty("ZORVO_TEST_MYSQL_HOST"))
        return nullptr;
    MysqlConnectionSettings s;
    s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
    s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
    s.database = QStringLiteral("zorvo_bench_checkout");
    MysqlDatabase::openServer(s)->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + s.database
        + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
    auto db = MysqlDatabase::open(s);
    createServerSchema(*db);
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt() == salesbench::kProducts)
        return db;
    db->exec(QStringLiteral("DELETE FROM produk"));
    const RowTable products = file.queryTable(QStringLiteral("SELECT id, nama, barcode, harga_jual, harga_modal, "
                                                             "use_stock, current_stock FROM produk ORDER BY id"));
    db->transaction([&] {
        for (qsizetype first = 0; first < products.rowCount(); first += 500) {
            QString sql = QStringLiteral("INSERT INTO produk (id, nama, barcode, harga_jual, harga_modal, use_stock, "
                                         "current_stock, is_active) VALUES ");
            QVariantList args;
            for (qsizetype r = first; r < std::min(products.rowCount(), first + 500); ++r) {
                sql += r == first ? QStringLiteral("(?, ?, ?, ?, ?, ?, 1000000, 1)")
                                  : QStringLiteral(", (?, ?, ?, ?, ?, ?, 1000000, 1)");
                for (int c = 0; c < 6; ++c)
                    args << products.cell(r, c);
            }
            db->exec(sql, args);
        }
    });
    return db;
}

// What the server counted on this connection: statements run (Questions),
// statements prepared, and resets of a prepared statement before it runs
// again (the driver sends one each time, a round trip of its own).
struct ServerCounts {
    qint64 questions = 0, prepares = 0, resets = 0;
};

ServerCounts serverCounts(Database &db)
{
    ServerCounts c;
    for (const Row &r : db.query(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Questions', "
                                                "'Com_stmt_prepare', 'Com_stmt_reset')"))) {
        const QString name = r.value(QStringLiteral("Variable_name")).toString();
        const qint64 value = r.value(QStringLiteral("Value")).toLongLong();
        if (name == QLatin1String("Questions"))
            c.questions = value;
        else if (name == QLatin1String("Com_stmt_prepare"))
            c.prepares = value;
        else
            c.resets = value;
    }
    return c;
}

} // namespace

// The same 5-line cash sale through the controller on the server and on the
// local sales file, one after the other in each iteration: their times, their
// ratio, and the statements (Questions) and round trips (with preparations and
// the driver's resets) the server saw for one sale up to its announcement.
static void BM_SaveCashSaleServerVsFile(benchmark::State &state)
{
    auto file = SqliteDatabase::open(salesbench::dataFile());
    auto server = serverShop(*file);
    if (!server) {
        state.SkipWithError("ZORVO_TEST_MYSQL_HOST not set: no MariaDB to measure");
        return;
    }
    Till local(*file);
    local.c->initIfNeeded();
    ServerTill remote(*server);
    remote.c->initIfNeeded();
    Clock::time_point stored;
    // Up to the sale's announcement; the cache refresh after it is not the
    // save's.
    ServerCounts atSaved;
    QObject::connect(local.c.get(), &PenjualanController::saved, [&] { stored = Clock::now(); });
    QObject::connect(remote.c.get(), &PenjualanController::saved, [&] {
        stored = Clock::now();
        atSaved = serverCounts(*server);
    });
    std::vector<Row> products;
    for (int p = 1; p <= salesbench::kProducts; ++p) {
        if (auto row = local.transaksi->getProdukById(p)) {
            row->insert(QStringLiteral("use_stock"), 0); // the cart's own check; the store still moves stock
            products.push_back(*row);
        }
    }
    const auto sell = [&](PenjualanController &c, BaseTransaksiRepository &repo, int seed) {
        FakturHelper::setRepo(&repo);
        for (int l = 0; l < salesbench::kLinesPerSale; ++l)
            c.tambahAtauEditProduk(products[(seed * 7919 + l * 104729) % products.size()]);
        c.setBayarText(QStringLiteral("1.000.000"));
        const auto t0 = Clock::now();
        if (!c.simpanTransaksi(false))
            throw std::runtime_error("sale refused");
        return seconds(t0, stored);
    };
    double onServer = 0, onFile = 0;
    qint64 questions = 0, prepares = 0, resets = 0;
    int seed = 0;
    for (auto _ : state) {
        ++seed;
        const ServerCounts before = serverCounts(*server);
        const double t = sell(*remote.c, *remote.transaksi, seed);
        // The reading at the announcement is a question of its own.
        questions += atSaved.questions - before.questions - 1;
        prepares += atSaved.prepares - before.prepares;
        resets += atSaved.resets - before.resets;
        onServer += t;
        onFile += sell(*local.c, *local.transaksi, seed);
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["server_us"] = onServer / n * 1e6;
    state.counters["file_us"] = onFile / n * 1e6;
    state.counters["ratio"] = onFile > 0 ? onServer / onFile : 0;
    state.counters["statements"] = double(questions) / n;
    state.counters["round_trips"] = double(questions + prepares + resets) / n;
}
BENCHMARK(BM_SaveCashSaleServerVsFile)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
