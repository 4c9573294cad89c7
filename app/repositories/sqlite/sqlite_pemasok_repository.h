#pragma once

#include "repositories/base/sql_pemasok_repository.h"

// Suppliers on the local file.
class SqlitePemasokRepository final : public SqlPemasokRepository {
public:
    using SqlPemasokRepository::SqlPemasokRepository;
};
