#pragma once

#include "repositories/base/sql_pembelian_repository.h"

// Purchases on the local file.
class SqlitePembelianRepository final : public SqlPembelianRepository {
public:
    using SqlPembelianRepository::SqlPembelianRepository;
};
