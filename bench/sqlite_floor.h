#pragma once

#include "database/database.h"

#include <QStringList>
#include <functional>

// The floor of a read: the SELECT statements a call runs on a handle,
// recorded with their values written in, then run again through the plain C
// interface (sqlite3_prepare_v2 / sqlite3_step, every cell of every row read
// by its type, nothing kept) on the same handle.
namespace SqliteFloor {

// The SELECT statements that `call` runs on `db`.
QStringList statementsOf(Database &db, const std::function<void()> &call);
// Best of `runs` runs of the statements on `db`, in milliseconds; -1 when one
// fails to prepare.
double floorMs(Database &db, const QStringList &statements, int runs);

} // namespace SqliteFloor
