#pragma once

#include "database/database.h"

#include <functional>

// How a repository reaches its handle before each piece of work: the local
// file (DBHelper) or the server (MySQLHelper). Tests hand in their own.
using DatabaseSource = std::function<Database &()>;

DatabaseSource localDatabaseSource();
DatabaseSource mysqlDatabaseSource(); // MySQLHelper's server handle, initialised on first use
