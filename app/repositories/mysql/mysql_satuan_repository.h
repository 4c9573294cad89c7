#pragma once

#include "repositories/base/sql_satuan_repository.h"

// Units on the server; the same statements as on the local file.
class MysqlSatuanRepository final : public SqlSatuanRepository {
public:
    using SqlSatuanRepository::SqlSatuanRepository;
};
