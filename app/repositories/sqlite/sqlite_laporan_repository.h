/*
 * The shared SQL report repository on the local source by default, overriding nothing.
 */
#pragma once

#include "repositories/base/sql_laporan_repository.h"

class SqliteLaporanRepository final : public SqlLaporanRepository {
public:
    explicit SqliteLaporanRepository(DatabaseSource source = localDatabaseSource())
        : SqlLaporanRepository(std::move(source))
    {
    }
};
