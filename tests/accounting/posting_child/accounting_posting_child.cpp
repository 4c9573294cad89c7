// Posts the books of a database given on the command line, as the accounting
// hub of one PC does. The accounting tests run two of it at once, as two PCs
// of one shop pressing "Sinkronisasi" together.
//   accounting_posting_child sqlite <file> <batch size>
//   accounting_posting_child mysql <database> <batch size>   (server from ZORVO_TEST_MYSQL_*)
// It prints "ready" once the database is open and posts when a line arrives
// on its standard input, then prints "posted <vouchers>"; a failure goes to
// standard error with exit code 1.
#include "accounting/accounting_service.h"
#include "database/mysql_database.h"
#include "database/sqlite_database.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "settings/device_settings_service.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DeviceSettingsService::handToStore();
    if (argc < 4)
        return 2;
    const QString engine = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    try {
        std::unique_ptr<Database> db;
        if (engine == QLatin1String("mysql")) {
            MysqlConnectionSettings s;
            s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
            s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
            s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
            s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
            s.database = target;
            db = MysqlDatabase::open(s);
        } else {
            db = SqliteDatabase::open(target);
        }
        Database *raw = db.get();
        const DatabaseSource source = [raw]() -> Database & { return *raw; };
        std::unique_ptr<BaseAkuntansiRepository> repo;
        if (engine == QLatin1String("mysql"))
            repo = std::make_unique<MysqlAkuntansiRepository>(source);
        else
            repo = std::make_unique<SqliteAkuntansiRepository>(source);
        AccountingService books(*repo, source);
        books.setBatchSize(std::max(1, std::atoi(argv[3])));
        std::printf("ready\n");
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin))
            return 3;
        const AccountingService::SyncResult r = books.syncTransactionsToJournal();
        std::printf("posted %d\n", r.total());
        std::fflush(stdout);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
