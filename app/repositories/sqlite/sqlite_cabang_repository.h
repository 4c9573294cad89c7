/*
 * The shared SQL branch repository, using the local source unless told otherwise.
 */
#pragma once

#include "repositories/base/sql_cabang_repository.h"

class SqliteCabangRepository final : public SqlCabangRepository {
public:
    explicit SqliteCabangRepository(DatabaseSource source = localDatabaseSource())
        : SqlCabangRepository(std::move(source))
    {
    }
};
