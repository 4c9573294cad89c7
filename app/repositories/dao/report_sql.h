#pragma once

#include "database/database.h"

// The few SQL spellings of the report queries that differ between engines.
namespace ReportSql {

// A stored id read as an integer.
QString asInteger(const Database &db, const QString &expr);
// A grouping key that tells apart texts differing only in case or in
// trailing blanks, as the local file does (the server's collation would not).
QString exact(const Database &db, const QString &expr);
// "?, ?, ?" for n values.
QString placeholders(qsizetype n);

} // namespace ReportSql
