#pragma once

#include "database/database.h"

// Rows written in as few statements as their shapes allow: on the server
// every statement is a round trip over the shop's network, so the lines of a
// sale or its stock movements go as one multi-row INSERT rather than one
// INSERT each. The local file has no round trip to save and writes a row a
// statement (see SqlDialect::insertsManyRowsAtOnce).
namespace RowBatch {

// Inserts `rows` into `table` in their order: each run of rows with the same
// columns is one INSERT of up to a few dozen rows on the server (every column is checked
// against the table, as Database::insert does). A null value is written as NULL.
void insert(Database &d, const QString &table, const Rows &rows);
// Rows given as their values one after another, each row the `columns` in
// that order (not empty; checked as insert() does).
void insertValues(Database &d, const QString &table, const QStringList &columns, const QVariantList &values);

} // namespace RowBatch
