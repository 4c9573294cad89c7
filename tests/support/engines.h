#pragma once

#include "database/database.h"
#include "database/mysql_database.h"

#include <QString>
#include <memory>

// Runs one suite against both engines: a table of cases gets a row per engine
// (addEngineColumn + addEngineRows), and each case opens a fresh database of
// its row's engine with openEngine.
namespace zt {

// Address of the test MariaDB from scripts/test.sh; nullopt when not set.
std::optional<MysqlConnectionSettings> testMysqlSettings();
// A missing server fails the server cases unless ZORVO_SKIP_MYSQL=1 asks to
// skip them.
bool mysqlRequired();

// Closes the handle, then drops the server database it was made for (none
// for a local file), so a run leaves no databases behind.
struct DropTestDatabase {
    std::optional<MysqlConnectionSettings> server; // with the database to drop
    void operator()(Database *db) const;
};
using EngineHandle = std::unique_ptr<Database, DropTestDatabase>;

// A new, empty database on the test server with the full server schema;
// dropped when the handle goes.
EngineHandle freshMysqlDatabase();
// A new local file at the current schema in a temp folder of the current HOME.
EngineHandle freshSqliteDatabase();

void addEngineColumn(); // QTest::addColumn<QString>("engine")
void addEngineRows(const char *caseName = nullptr); // rows "sqlite" and "mysql" (prefixed by caseName)

// Opens a fresh database for "sqlite" or "mysql". For "mysql" without a server
// it returns nullptr after QSKIP/QFAIL has been arranged: call through
// ZT_OPEN_ENGINE in a test function.
EngineHandle openEngine(const QString &engine);

} // namespace zt

// In a test function: `auto db = ZT_OPEN_ENGINE(engine);` skips (or fails on
// fails unless ZORVO_SKIP_MYSQL=1) when the server engine is asked for and
// no test server is running. The server database goes with the handle.
#define ZT_OPEN_ENGINE(engine)                                                                                         \
    ([&]() -> zt::EngineHandle { return zt::openEngine(engine); }());                                                  \
    if ((engine) == QLatin1String("mysql") && !zt::testMysqlSettings()) {                                              \
        if (zt::mysqlRequired())                                                                                       \
            QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set; ZORVO_SKIP_MYSQL=1 skips)");               \
        QSKIP("MariaDB test server not running");                                                                      \
    }
