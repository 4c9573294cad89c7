/*
 * Hands out one shared accessor that asks DBHelper for the handle on each call.
 */
#include "database_provider.h"

#include "database/db_helper.h"

DatabaseProvider &DatabaseProvider::instance()
{
    static DatabaseProvider provider;
    return provider;
}

SqliteDatabase &DatabaseProvider::database()
{
    return DBHelper::database();
}
