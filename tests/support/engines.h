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
bool mysqlRequired(); // CI is set: a missing server fails instead of skipping

// A new, empty database on the test server with the full server schema;
// dropped when the handle goes.
std::unique_ptr<Database> freshMysqlDatabase();
// A new local file at schema 43 in a temp folder of the current HOME.
std::unique_ptr<Database> freshSqliteDatabase();

void addEngineColumn();            // QTest::addColumn<QString>("engine")
void addEngineRows(const char *caseName = nullptr); // rows "sqlite" and "mysql" (prefixed by caseName)

// Opens a fresh database for "sqlite" or "mysql". For "mysql" without a server
// it returns nullptr after QSKIP/QFAIL has been arranged: call through
// ZT_OPEN_ENGINE in a test function.
std::unique_ptr<Database> openEngine(const QString &engine);

} // namespace zt

// In a test function: `auto db = ZT_OPEN_ENGINE(engine);` skips (or fails on
// CI) when the server engine is asked for and no test server is running.
#define ZT_OPEN_ENGINE(engine)                                                        \
    ([&]() -> std::unique_ptr<Database> { return zt::openEngine(engine); }());        \
    if ((engine) == QLatin1String("mysql") && !zt::testMysqlSettings()) {             \
        if (zt::mysqlRequired())                                                      \
            QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");        \
        QSKIP("MariaDB test server not running");                                     \
    }
