#pragma once

#include "database/database.h"

#include <QString>
#include <QVariant>

// Search helpers shared by the repositories of both engines.
namespace repo {

// "%text%" with the LIKE wildcards of the text escaped, so a search finds the
// text literally; use with " LIKE ? " + db.dialect().escapeClause().
QString containsPattern(const QString &text);

// "column LIKE ? ESCAPE …" for the engine of db.
QString likeClause(const Database &db, const QString &column);

} // namespace repo
