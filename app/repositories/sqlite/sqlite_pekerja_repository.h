/*
 * The shared SQL worker repository on the local source by default; update counts stay the base's.
 */
#pragma once

#include "repositories/base/sql_pekerja_repository.h"

class SqlitePekerjaRepository final : public SqlPekerjaRepository {
public:
    explicit SqlitePekerjaRepository(DatabaseSource source = localDatabaseSource())
        : SqlPekerjaRepository(std::move(source))
    {
    }
};
