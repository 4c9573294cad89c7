#pragma once

#include "repositories/base/sql_pembelian_repository.h"

// Purchases on the server; the cost update's read locks the product row.
class MysqlPembelianRepository final : public SqlPembelianRepository {
public:
    using SqlPembelianRepository::SqlPembelianRepository;

protected:
    bool retryable(const DbError &error) const override
    {
        // 1213: deadlock, the server rolled this transaction back; 1205: lock wait timeout.
        return error.nativeCode() == QLatin1String("1213") || error.nativeCode() == QLatin1String("1205");
    }
};
