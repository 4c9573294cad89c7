#include "report_sql.h"

namespace ReportSql {

namespace {
bool isMysql(const Database &db)
{
    return db.engine() == QLatin1String("mysql");
}
} // namespace

QString asInteger(const Database &db, const QString &expr)
{
    return QStringLiteral("CAST(") + expr
        + (isMysql(db) ? QStringLiteral(" AS SIGNED)") : QStringLiteral(" AS INTEGER)"));
}

QString exact(const Database &db, const QString &expr)
{
    return isMysql(db) ? QStringLiteral("CAST(") + expr + QStringLiteral(" AS BINARY)") : expr;
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace ReportSql
