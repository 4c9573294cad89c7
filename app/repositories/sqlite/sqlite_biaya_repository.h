/*
 * The shared SQL expense repository, which falls back on the local source by default.
 */
#pragma once

#include "repositories/base/sql_biaya_repository.h"

class SqliteBiayaRepository final : public SqlBiayaRepository {
public:
    explicit SqliteBiayaRepository(DatabaseSource source = localDatabaseSource())
        : SqlBiayaRepository(std::move(source))
    {
    }
};
