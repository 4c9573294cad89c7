/*
 * The shared SQL accounting repository, on the local database source unless the caller passes
 * another.
 */
#pragma once

#include "repositories/base/sql_akuntansi_repository.h"

class SqliteAkuntansiRepository final : public SqlAkuntansiRepository {
public:
    explicit SqliteAkuntansiRepository(DatabaseSource source = localDatabaseSource())
        : SqlAkuntansiRepository(std::move(source))
    {
    }
};
