/*
 * Declares the salesman repository, which keeps only the source of its database handle and calls
 * it through db() for each query or write.
 */
#pragma once

#include "base_salesman_repository.h"
#include "database/database_source.h"

class SqlSalesmanRepository : public BaseSalesmanRepository {
public:
    explicit SqlSalesmanRepository(DatabaseSource source);

    Rows getAllSalesman(bool includeInactive) override;
    RowTable getAllSalesmanTable(bool includeInactive) override;
    qint64 insertSalesman(const QVariantMap &row) override;
    int updateSalesman(qint64 id, const QVariantMap &row) override;

protected:
    Database &db() { return m_source(); }

private:
    DatabaseSource m_source;
};
