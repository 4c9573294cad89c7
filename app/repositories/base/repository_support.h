#pragma once

#include "database/database.h"

#include <QString>
#include <QVariant>

// Small conversions shared by the repositories of both engines.
namespace repo {

// A stored number as a double: null, empty or non-numeric text count as 0
// (rows from other devices may carry either form).
double toNumber(const QVariant &value);
qint64 toId(const QVariant &value);

// "%text%" with the LIKE wildcards of the text escaped, so a search finds the
// text literally; use with " LIKE ? " + db.dialect().escapeClause().
QString containsPattern(const QString &text);

// "column LIKE ? ESCAPE …" for the engine of db.
QString likeClause(const Database &db, const QString &column);

} // namespace repo
