#pragma once

#include "repositories/base/sql_kategori_repository.h"

// Categories on the local file.
class SqliteKategoriRepository final : public SqlKategoriRepository {
public:
    using SqlKategoriRepository::SqlKategoriRepository;
};
