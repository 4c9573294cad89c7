#pragma once

#include "repositories/base/repository_support.h"
#include "repositories/base/sql_retur_repository.h"

// Returns on the server; the same statements as on the local file, serial
// lists of return lines included.
class MysqlReturRepository final : public SqlReturRepository {
public:
    using SqlReturRepository::SqlReturRepository;

protected:
    // Two returns of one invoice at once may lock each other out (the write
    // key's check locks a gap while the other holds the sale); the server
    // rolls one back, which runs again whole.
    bool retryable(const DbError &error) const override { return repo::lockRaceLost(error); }
};
