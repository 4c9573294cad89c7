#pragma once

#include "repositories/base/sql_retur_repository.h"

// Returns on the local file.
class SqliteReturRepository final : public SqlReturRepository {
public:
    using SqlReturRepository::SqlReturRepository;
};
