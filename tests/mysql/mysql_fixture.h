#pragma once

#include "database/mysql_database.h"

#include <QString>
#include <QStringList>
#include <memory>

// Helpers for the MySQLHelper suites: unique database names on the test
// server, a connection of the test's own to set up and inspect them, and the
// helper's settings pointed at them.
namespace zt::mysql {

QString uniqueName(const QString &prefix);
// A connection to `database` (none: the server only) outside MySQLHelper.
std::unique_ptr<MysqlDatabase> connect(const MysqlConnectionSettings &base, const QString &database = {});
// Stores the settings where MySQLHelper reads them (the password in the
// installed secret store).
void useSettings(const MysqlConnectionSettings &settings);
void dropDatabase(const MysqlConnectionSettings &base, const QString &database);
// Table names of a database, sorted.
QStringList tablesOf(Database &db);
// The server tables and their columns as the schema description has them.
QStringList expectedServerTables();

} // namespace zt::mysql

// In a test function: fails without a test server (skips with ZORVO_SKIP_MYSQL=1).
#define ZT_REQUIRE_MYSQL()                                                                                             \
    if (!zt::testMysqlSettings()) {                                                                                    \
        if (zt::mysqlRequired())                                                                                       \
            QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set; ZORVO_SKIP_MYSQL=1 skips)");               \
        QSKIP("MariaDB test server not running");                                                                      \
    }
