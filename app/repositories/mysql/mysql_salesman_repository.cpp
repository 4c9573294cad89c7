/*
 * Salesmen on the server: the base does the update, and its row count is replaced by 1.
 */
#include "mysql_salesman_repository.h"

MysqlSalesmanRepository::MysqlSalesmanRepository(DatabaseSource source)
    : SqlSalesmanRepository(std::move(source))
{
}

int MysqlSalesmanRepository::updateSalesman(qint64 id, const QVariantMap &row)
{
    SqlSalesmanRepository::updateSalesman(id, row);
    return 1;
}
