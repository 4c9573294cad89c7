#pragma once

#include "database/database.h"
#include "figure.h"

// Runs one read-only report query into a table (a month of sale lines is tens
// of thousands of rows, and a map per row costs more than the query itself).
// Both engines give the same values: INTEGER as qint64, REAL as double, TEXT
// as QString, NULL as a null QVariant.
namespace ReportQuery {

using Kinds = std::initializer_list<std::pair<const char *, Figure::Kind>>;

// The named columns come back as the given type on both engines (see Figure::shape).
RowTable table(Database &db, const QString &sql, const QVariantList &args = {}, Kinds kinds = {});

} // namespace ReportQuery
