// One PIN check against a stored credential, and a permission check answered
// from a warm cache.
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "models/user.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_CheckPin(benchmark::State &state)
{
    // Hashed once before the loop, so only the check is timed, and with a matching PIN.
    const QString stored = User::hashPin(QStringLiteral("123456"));
    for (auto _ : state)
        benchmark::DoNotOptimize(User::checkPin(QStringLiteral("123456"), stored));
}
BENCHMARK(BM_CheckPin)->Unit(benchmark::kMillisecond);

static void BM_HasPermissionWarmCache(benchmark::State &state)
{
    QTemporaryDir dir;
    std::shared_ptr<Database> db(DBHelper::openFile(dir.filePath(QStringLiteral("zorvo.db"))));
    // The callback holds its own share of the database, which keeps it open for as long as the
    // repository exists.
    auto repo = std::make_shared<SqliteAuthRepository>([db]() -> Database & { return *db; });
    AuthService::setAuthRepo(repo);
    PermissionService::initializeDefaultPermissions();
    repo->insertUser({ { QStringLiteral("username"), QStringLiteral("kasir") },
        { QStringLiteral("full_name"), QStringLiteral("Kasir") }, { QStringLiteral("role"), QStringLiteral("zorvo") },
        { QStringLiteral("pin"), QStringLiteral("1234") }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } });
    // The user has to be inserted before this sign-in, which looks for the same name and PIN.
    AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234"));
    const QString module = QStringLiteral("penjualan");
    const QString action = QStringLiteral("create");
    // The first call warms the cache outside the loop; without it the first iteration would
    // include the filling.
    PermissionService::hasPermission(module, action);
    for (auto _ : state)
        benchmark::DoNotOptimize(PermissionService::hasPermission(module, action));
    // The services are used through static calls and outlive this function, so the session and
    // test state are cleared before the local database and its folder go.
    AuthService::logout();
    AuthService::resetForTests();
}
BENCHMARK(BM_HasPermissionWarmCache)->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    // Preferences written by the sign-in go to a throw-away home.
    QTemporaryDir home;
    // Set before the application object exists, so that no path is worked out from the real home
    // first.
    qputenv("HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoBench"));
    // Drops Qt's log messages, which would otherwise mix with the results and add output time to
    // the loops.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
