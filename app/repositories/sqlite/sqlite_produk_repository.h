#pragma once

#include "repositories/base/sql_produk_repository.h"

// Products on the local file.
class SqliteProdukRepository final : public SqlProdukRepository {
public:
    using SqlProdukRepository::SqlProdukRepository;
};
