/*
 * Wraps a helper's database in a callable, so the helper is asked at each call.
 */
#include "database_source.h"

#include "helpers/db_helper.h"
#include "helpers/mysql_helper.h"

DatabaseSource localDatabaseSource()
{
    return []() -> Database & { return DBHelper::database(); };
}

DatabaseSource mysqlDatabaseSource()
{
    return []() -> Database & { return MySQLHelper::database(); };
}
