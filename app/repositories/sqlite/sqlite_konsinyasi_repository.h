#pragma once

#include "repositories/base/sql_konsinyasi_repository.h"

// Consignment on the local file.
class SqliteKonsinyasiRepository final : public SqlKonsinyasiRepository {
public:
    using SqlKonsinyasiRepository::SqlKonsinyasiRepository;
};
