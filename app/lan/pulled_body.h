#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVariant>

class Database;
struct sqlite3_stmt;

namespace lan {

class RowChecker;

// A pull's body stored as it is read: the six master tables, emptied by the
// caller, are filled from the text itself, a table in the column form cell
// by cell without a JSON tree or a value per cell, one in row objects (an
// earlier master's) through the JSON library. The body is checked as the
// JSON library reads it (nesting, UTF-8, what follows the object); a body
// or a row that cannot be stored throws DbError, and the caller's
// transaction is then rolled back. Returns the body's other members
// (`pushed_sales`). On the shop's file, each table's own indexes are made
// again after its rows are in, in the same transaction.
QJsonObject storePulledBody(Database &db, RowChecker &checker, const QByteArray &body);

// Binds a value as the SQLite driver binds it.
int bindAsDriver(sqlite3_stmt *statement, int place, const QVariant &v);

} // namespace lan
