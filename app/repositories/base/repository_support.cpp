/*
 * Builds literal, engine-aware LIKE searches, looks up rows by name under a lock, and recognises a
 * lost lock race by its native code.
 */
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

std::optional<Row> rowWithName(Database &db, const QString &table, const QString &nama, const QVariant &exceptId)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE LOWER(nama) = LOWER(?)");
    QVariantList args { nama };
    // Leaves out the row being edited, so that saving it under its own name finds no clash.
    if (exceptId.isValid() && !exceptId.isNull()) {
        sql += QStringLiteral(" AND id <> ?");
        args << exceptId;
    }
    // The lock clause has to follow LIMIT.
    return db.queryOne(sql + QStringLiteral(" LIMIT 1") + db.dialect().forUpdate(), args);
}

bool lockRaceLost(const DbError &error)
{
    return error.nativeCode() == QLatin1String("1213");
}

} // namespace repo
