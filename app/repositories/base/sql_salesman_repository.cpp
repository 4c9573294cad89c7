/*
 * Reads and writes the salesman table through a handle fetched anew in each method. The row list
 * and the table list share one SQL builder, so both give the same people in the same order.
 */
#include "sql_salesman_repository.h"

SqlSalesmanRepository::SqlSalesmanRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

namespace {

// With includeInactive the condition is 1=1, which lets the ORDER BY follow a complete WHERE in
// both cases.
QString salesmanListSql(bool includeInactive)
{
    // id after nama keeps people of the same name in one order on both engines.
    return QStringLiteral("SELECT * FROM salesman WHERE ")
        + (includeInactive ? QStringLiteral("1=1") : QStringLiteral("is_active = 1"))
        + QStringLiteral(" ORDER BY nama ASC, id ASC");
}

} // namespace

Rows SqlSalesmanRepository::getAllSalesman(bool includeInactive)
{
    return db().query(salesmanListSql(includeInactive));
}

RowTable SqlSalesmanRepository::getAllSalesmanTable(bool includeInactive)
{
    return db().queryTable(salesmanListSql(includeInactive));
}

qint64 SqlSalesmanRepository::insertSalesman(const QVariantMap &row)
{
    return db().insert(QStringLiteral("salesman"), row);
}

int SqlSalesmanRepository::updateSalesman(qint64 id, const QVariantMap &row)
{
    return db().update(QStringLiteral("salesman"), row, QStringLiteral("id = ?"), { id });
}
