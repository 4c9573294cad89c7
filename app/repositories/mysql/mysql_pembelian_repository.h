#pragma once

#include "repositories/base/repository_support.h"
#include "repositories/base/sql_pembelian_repository.h"

// Purchases on the server; the cost update's read locks the product row.
class MysqlPembelianRepository final : public SqlPembelianRepository {
public:
    using SqlPembelianRepository::SqlPembelianRepository;

protected:
    bool retryable(const DbError &error) const override { return repo::lockRaceLost(error); }
};
