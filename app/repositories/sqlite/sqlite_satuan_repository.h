#pragma once

#include "repositories/base/sql_satuan_repository.h"

// Units on the local file.
class SqliteSatuanRepository final : public SqlSatuanRepository {
public:
    using SqlSatuanRepository::SqlSatuanRepository;
};
