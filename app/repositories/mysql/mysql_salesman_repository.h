#pragma once

#include "repositories/base/sql_salesman_repository.h"

class MysqlSalesmanRepository final : public SqlSalesmanRepository {
public:
    explicit MysqlSalesmanRepository(DatabaseSource source);

    // The server counts changed rows only (saving an unchanged form gives 0),
    // so the pages are told 1 once the statement has run.
    int updateSalesman(qint64 id, const QVariantMap &row) override;
};
