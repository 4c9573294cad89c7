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

QString lineCost(const QString &alias)
{
    const QString a = alias + u'.';
    return QStringLiteral("(CASE WHEN COALESCE(") + a + QStringLiteral("is_sewa, 0) = 1 THEN 0 ELSE COALESCE(") + a
        + QStringLiteral("jumlah, 0) * COALESCE(") + a + QStringLiteral("harga_modal, 0) END)");
}

QString lineProfit(const QString &alias)
{
    return QStringLiteral("(COALESCE(") + alias + QStringLiteral(".subtotal, 0) - ") + lineCost(alias) + u')';
}

} // namespace ReportSql
