#include "database_source.h"

#include "database/db_helper.h"
#include "database/mysql_helper.h"

DatabaseSource localDatabaseSource()
{
    return []() -> Database & { return DBHelper::database(); };
}

DatabaseSource mysqlDatabaseSource()
{
    return []() -> Database & { return MySQLHelper::database(); };
}
