#pragma once

#include "database/database.h"

#include <QString>
#include <QVariant>
#include <optional>

// Search helpers shared by the repositories of both engines.
namespace repo {

// "%text%" with the LIKE wildcards of the text escaped, so a search finds the
// text literally; use with " LIKE ? " + db.dialect().escapeClause().
QString containsPattern(const QString &text);

// "column LIKE ? ESCAPE …" for the engine of db.
QString likeClause(const Database &db, const QString &column);

// Another row of the table (not `exceptId`; null for none) whose `nama` is the
// given name, letters compared case-blind: the server's unique key already
// compares so, and the local file then refuses the same names. Read under
// the row lock, inside the caller's transaction.
std::optional<Row> rowWithName(Database &db, const QString &table, const QString &nama, const QVariant &exceptId = {});

} // namespace repo
