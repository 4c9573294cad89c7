#include "database_provider.h"

#include "helpers/db_helper.h"

DatabaseProvider &DatabaseProvider::instance()
{
    static DatabaseProvider provider;
    return provider;
}

SqliteDatabase &DatabaseProvider::database()
{
    return DBHelper::database();
}
