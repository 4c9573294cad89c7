#pragma once

#include "database/database.h"
#include "figure.h"

// Runs one read-only report query. On the local file the rows are read
// straight from SQLite (a month of sale lines is tens of thousands of rows,
// and the generic path costs more than the query itself); on the server
// through the handle. Both give the same row maps: INTEGER as qint64, REAL as
// double, TEXT as QString, NULL as a null QVariant.
namespace ReportQuery {

using Kinds = std::initializer_list<std::pair<const char *, Figure::Kind>>;

// The named keys come back as the given type on both engines (see Figure::shape).
Rows rows(Database &db, const QString &sql, const QVariantList &args = {}, Kinds kinds = {});

} // namespace ReportQuery
