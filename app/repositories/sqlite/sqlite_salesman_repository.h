/*
 * Binds the SQL base class to the local database unless the caller hands over another source.
 */
#pragma once

#include "repositories/base/sql_salesman_repository.h"

class SqliteSalesmanRepository final : public SqlSalesmanRepository {
public:
    explicit SqliteSalesmanRepository(DatabaseSource source = localDatabaseSource())
        : SqlSalesmanRepository(std::move(source))
    {
    }
};
