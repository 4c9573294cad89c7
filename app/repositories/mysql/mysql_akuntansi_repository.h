/*
 * Runs the shared SQL accounting repository on the source it is given, changing nothing.
 */
#pragma once

#include "repositories/base/sql_akuntansi_repository.h"

class MysqlAkuntansiRepository final : public SqlAkuntansiRepository {
public:
    explicit MysqlAkuntansiRepository(DatabaseSource source)
        : SqlAkuntansiRepository(std::move(source))
    {
    }
};
