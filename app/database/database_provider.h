#pragma once

#include "database/sqlite_database.h"

// The accessor that the data-access objects are handed: one shared instance,
// giving the same local handle as DBHelper.
class DatabaseProvider {
public:
    static DatabaseProvider &instance();
    SqliteDatabase &database();

private:
    DatabaseProvider() = default;
};
