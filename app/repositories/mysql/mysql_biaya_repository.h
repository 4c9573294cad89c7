/*
 * The shared SQL expense repository on a given source, with no behaviour added.
 */
#pragma once

#include "repositories/base/sql_biaya_repository.h"

class MysqlBiayaRepository final : public SqlBiayaRepository {
public:
    explicit MysqlBiayaRepository(DatabaseSource source)
        : SqlBiayaRepository(std::move(source))
    {
    }
};
