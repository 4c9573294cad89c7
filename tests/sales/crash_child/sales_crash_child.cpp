// Saves sales in a loop on a database given on the command line, printing the
// id of each stored sale once it is committed. The sales tests run it to kill
// it mid-write and to let two of it sell at once.
//   sales_crash_child sqlite <file> <count, 0 = forever> [wait]
//   sales_crash_child mysql <database> <count> [wait]   (server from ZORVO_TEST_MYSQL_*)
// With "wait" it prints "ready" once the database is open and starts selling
// when a line arrives on its standard input: two children start together.
// It then pauses a moment after each sale, as a till between two customers,
// so the other till's waits for the write lock can end.
#include "database/mysql_database.h"
#include "database/sqlite_database.h"
#include "helpers/faktur_helper.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace {

Row line(qint64 idProduk, const char *nama, double jumlah, double harga)
{
    return { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("nama_produk"), QString::fromLatin1(nama) },
        { QStringLiteral("harga"), harga }, { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("diskon"), 0.0 },
        { QStringLiteral("subtotal"), harga * jumlah }, { QStringLiteral("is_digital"), 0 } };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DeviceSettingsService::handToStore();
    if (argc < 4)
        return 2;
    const QString engine = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const long limit = std::atol(argv[3]);
    try {
        std::unique_ptr<Database> db;
        std::unique_ptr<SqlTransaksiRepository> repo;
        if (engine == QLatin1String("mysql")) {
            MysqlConnectionSettings s;
            s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
            s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
            s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
            s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
            s.database = target;
            db = MysqlDatabase::open(s);
            Database *raw = db.get();
            repo = std::make_unique<MysqlTransaksiRepository>([raw]() -> Database & { return *raw; });
        } else {
            db = SqliteDatabase::open(target);
            Database *raw = db.get();
            repo = std::make_unique<SqliteTransaksiRepository>(
                [raw]() -> Database & { return *raw; }, [] { return QStringLiteral("C-0001"); });
        }
        FakturHelper::setRepo(repo.get());
        const bool together = argc > 4 && std::strcmp(argv[4], "wait") == 0;
        if (together) {
            std::printf("ready\n");
            std::fflush(stdout);
            char go[16];
            if (!std::fgets(go, sizeof go, stdin))
                return 3;
        }
        for (long n = 0; limit == 0 || n < limit; ++n) {
            SaleToSave sale;
            sale.header = {
                { QStringLiteral("no_faktur"),
                    FakturHelper::generateFaktur(QStringLiteral("guest"), QStringLiteral("00000")) },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-15T10:00:00.000") },
                { QStringLiteral("total"), 35000.0 },
                { QStringLiteral("bayar"), 35000.0 },
                { QStringLiteral("nama"), QStringLiteral("guest") },
                { QStringLiteral("no_hp"), QStringLiteral("00000") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Split") },
                { QStringLiteral("status"), QStringLiteral("completed") },
            };
            sale.lines = { line(1, "Kopi", 2, 10000), line(2, "Roti", 1, 5000), line(3, "Jasa", 1, 10000) };
            sale.splitPayments = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                                       { QStringLiteral("nominal"), 20000.0 } },
                { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 15000.0 } } };
            const SavedSale saved = repo->simpanPenjualanLengkap(sale);
            std::printf("%lld\n", static_cast<long long>(saved.id));
            std::fflush(stdout);
            if (together)
                QThread::msleep(5);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
