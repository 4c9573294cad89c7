// The rentals page's list on a shop file of 5,000 finished contracts (two
// rented lines each, paid at the return), against the floor: the same
// contracts and lines read by two plain sqlite3 queries in the same run.
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Contracts start one hour apart, and each adds one penjualan row, two lines and one payment:
// 5,000 contracts make 20,000 rows beside the 50 units.
constexpr int kContracts = 5000;
constexpr int kUnits = 50;

// Builds the shop file once and holds it open for the benchmarks. The repository's lambda keeps
// this object's address, so a RentalShop has to stay where it was built.
struct RentalShop {
    RentalShop()
    {
        path = dir.filePath(QStringLiteral("rentals.db"));
        db = DBHelper::openFile(path);
        // One transaction around all 20,050 inserts, since SQLite would otherwise commit each
        // insert on its own and make the setup far slower.
        db->transaction([&] {
            for (int u = 1; u <= kUnits; ++u)
                db->insert(QStringLiteral("produk"),
                    { { QStringLiteral("nama"), QStringLiteral("Unit %1").arg(u) },
                        { QStringLiteral("harga_jual"), 50000.0 }, { QStringLiteral("harga_modal"), 0.0 },
                        { QStringLiteral("current_stock"), 5.0 }, { QStringLiteral("is_sewa"), 1 },
                        { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Hari") },
                        { QStringLiteral("denda_per_satuan"), 10000.0 }, { QStringLiteral("kategori_id"), 1 },
                        { QStringLiteral("satuan_id"), 1 } });
            const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
            for (int c = 0; c < kContracts; ++c) {
                // Contract 0 is taken on 1 January at 09:00 and contract 24 a day later at the
                // same hour. Return times therefore differ between contracts, which gives the
                // list's sort real work.
                const QDateTime taken = start.addSecs(qint64(c) * 3600);
                // The planned and the actual return share this text, so no contract comes back
                // late.
                const QString back = IsoDate::toText(taken.addDays(2));
                // The contract goes in before its lines and payment because they need the id
                // returned here. Its total of 200,000 is the sum of two lines of 100,000 each.
                const qint64 id = db->insert(QStringLiteral("penjualan"),
                    { { QStringLiteral("no_faktur"), QStringLiteral("SW/%1").arg(c + 1, 5, 10, QLatin1Char('0')) },
                        { QStringLiteral("tanggal"), IsoDate::toText(taken) }, { QStringLiteral("total"), 200000.0 },
                        { QStringLiteral("bayar"), 200000.0 }, { QStringLiteral("nama"), QStringLiteral("Penyewa") },
                        { QStringLiteral("no_hp"), QStringLiteral("0812%1").arg(c % 300) },
                        { QStringLiteral("status"), QStringLiteral("completed") },
                        { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                        { QStringLiteral("is_transaksi_sewa"), 1 },
                        { QStringLiteral("waktu_ambil_sewa"), IsoDate::toText(taken) },
                        { QStringLiteral("waktu_kembali_rencana"), back },
                        { QStringLiteral("waktu_kembali_aktual"), back },
                        { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
                        { QStringLiteral("status_sewa"), QStringLiteral("selesai") } });
                for (int l = 0; l < 2; ++l) {
                    // Walks through the units in pairs and starts over: contract 0 rents 1 and 2,
                    // contract 24 rents 49 and 50, contract 25 rents 1 and 2 again. The number
                    // serves as id_produk, so it matches the units above only while their ids run
                    // from 1 to kUnits.
                    const int unit = (c * 2 + l) % kUnits + 1;
                    // The subtotal is price times quantity times duration: 50,000 x 1 x 2 =
                    // 100,000.
                    db->insert(QStringLiteral("penjualan_detail"),
                        { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), unit },
                            { QStringLiteral("nama_produk"), QStringLiteral("Unit %1").arg(unit) },
                            { QStringLiteral("harga"), 50000.0 }, { QStringLiteral("jumlah"), 1.0 },
                            { QStringLiteral("subtotal"), 100000.0 }, { QStringLiteral("is_sewa"), 1 },
                            { QStringLiteral("durasi_sewa"), 2.0 },
                            { QStringLiteral("satuan_durasi"), QStringLiteral("Hari") } });
                }
                db->insert(QStringLiteral("pembayaran_hutang"),
                    { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("tanggal"), back },
                        { QStringLiteral("jumlah"), 100000.0 },
                        { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
            }
        });
    }

    // Declared first so that it is destroyed last: the folder is removed only after db has closed
    // the file in it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SqliteDatabase> db;
    // Built while db is still null, because the constructor's body opens the file later. The
    // lambda looks db up when it is called, so the repository must not be used before that.
    SqliteTransaksiRepository repo { [this]() -> Database & { return *db; }, [] { return QStringLiteral("C-0001"); } };
};

// The first call fills the file and later calls return the same shop. Both benchmarks call it
// before their timed loop, so the setup stays out of the results.
RentalShop &shop()
{
    static RentalShop s;
    return s;
}

// Each pass reads the list through the repository and frees it again, since list ends with the
// loop body. The floor frees its values inside the loop too, which keeps the two times comparable.
void BM_RentalsListFinished(benchmark::State &state)
{
    RentalShop &s = shop();
    size_t rows = 0;
    for (auto _ : state) {
        const Rows list = s.repo.getDaftarSewa(QStringLiteral("semua"));
        rows = size_t(list.size());
        benchmark::DoNotOptimize(list.data());
    }
    // The floor reports the same counter. The two times can be compared only when both show the
    // same number of contracts.
    state.counters["contracts"] = double(rows);
}
BENCHMARK(BM_RentalsListFinished)->Unit(benchmark::kMillisecond);

// Every column of every row, copied out as the list would hold it.
size_t readAll(sqlite3 *db, const char *sql, std::vector<std::string> &out)
{
    sqlite3_stmt *st = nullptr;
    // SQL that does not compile gives 0 rows and adds nothing to out; sqlite leaves st null then,
    // so there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return 0;
    size_t rows = 0;
    const int columns = sqlite3_column_count(st);
    // Stops at the first answer that is not a row, be it the end or an error, so rows counts what
    // was read up to then.
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            // The type is asked before the value is read, because a converting read may change
            // what sqlite reports as the type.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                out.emplace_back(std::to_string(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                out.emplace_back(std::to_string(sqlite3_column_double(st, i)));
                break;
            case SQLITE_NULL:
                // A NULL still takes a place, as an empty string, so every row adds exactly as
                // many values as there are columns.
                out.emplace_back();
                break;
            default:
                // Text and blobs are copied by their byte count. The copy is needed because
                // sqlite's pointer holds only until the next step.
                out.emplace_back(
                    reinterpret_cast<const char *>(sqlite3_column_text(st, i)), size_t(sqlite3_column_bytes(st, i)));
            }
        }
    }
    sqlite3_finalize(st);
    return rows;
}

void BM_RentalsListFloor(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    // Calling shop() here makes sure the file exists and is filled before this second, read-only
    // connection opens it.
    sqlite3_open_v2(shop().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t contracts = 0;
    for (auto _ : state) {
        std::vector<std::string> values;
        // All contracts here are 'selesai', so the CASE gives 1 throughout and the planned return
        // time decides the order.
        contracts = readAll(db,
            "SELECT * FROM penjualan WHERE is_transaksi_sewa = 1 AND status = 'completed' ORDER BY CASE WHEN "
            "status_sewa = 'aktif' THEN 0 ELSE 1 END, waktu_kembali_rencana ASC, id DESC",
            values);
        // The LEFT JOIN keeps a line whose product is gone: its penalty then reads 0 and its
        // duration unit comes from the line itself, or is 'Hari' if that is NULL too.
        readAll(db,
            "SELECT d.*, COALESCE(p.denda_per_satuan, 0), COALESCE(p.satuan_durasi_sewa, d.satuan_durasi, 'Hari') "
            "FROM penjualan_detail d JOIN penjualan s ON s.id = d.id_penjualan LEFT JOIN produk p ON p.id = "
            "d.id_produk WHERE s.is_transaksi_sewa = 1 AND s.status = 'completed' ORDER BY d.id",
            values);
        benchmark::DoNotOptimize(values.data());
    }
    sqlite3_close(db);
    state.counters["contracts"] = double(contracts);
}
BENCHMARK(BM_RentalsListFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Drops every Qt message so that none mixes with the printed results. Take this out when
    // looking into a wrong count, as logged errors are silent too.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
