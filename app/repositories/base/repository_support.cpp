#include "repository_support.h"

namespace repo {

QString containsPattern(const QString &text)
{
    return u'%' + SqlDialect::likeEscape(text) + u'%';
}

QString likeClause(const Database &db, const QString &column)
{
    return column + QStringLiteral(" LIKE ? ") + db.dialect().escapeClause();
}

} // namespace repo
