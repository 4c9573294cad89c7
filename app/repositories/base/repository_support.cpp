#include "repository_support.h"

namespace repo {

double toNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 toId(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (ok)
        return id;
    return qint64(toNumber(value));
}

QString containsPattern(const QString &text)
{
    return u'%' + SqlDialect::likeEscape(text) + u'%';
}

QString likeClause(const Database &db, const QString &column)
{
    return column + QStringLiteral(" LIKE ? ") + db.dialect().escapeClause();
}

} // namespace repo
