#include "database_source.h"

#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/own_connection.h"

// A thread doing long work reads through its own connection (OwnConnection),
// never through the window's handle.

DatabaseSource localDatabaseSource()
{
    return []() -> Database & {
        if (Database *own = OwnConnection::ofThisThread())
            return *own;
        return DBHelper::database();
    };
}

DatabaseSource mysqlDatabaseSource()
{
    return []() -> Database & {
        if (Database *own = OwnConnection::ofThisThread())
            return *own;
        return MySQLHelper::database();
    };
}
