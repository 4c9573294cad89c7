#include "database_source.h"

#include "helpers/db_helper.h"

DatabaseSource localDatabaseSource()
{
    return []() -> Database & { return DBHelper::database(); };
}
