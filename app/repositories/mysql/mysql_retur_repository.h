#pragma once

#include "repositories/base/sql_retur_repository.h"

// Returns on the server; the same statements as on the local file, serial
// lists of return lines included.
class MysqlReturRepository final : public SqlReturRepository {
public:
    using SqlReturRepository::SqlReturRepository;
};
