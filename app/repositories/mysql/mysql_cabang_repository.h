/*
 * The shared SQL branch repository, tied to the source its caller passes in.
 */
#pragma once

#include "repositories/base/sql_cabang_repository.h"

class MysqlCabangRepository final : public SqlCabangRepository {
public:
    explicit MysqlCabangRepository(DatabaseSource source)
        : SqlCabangRepository(std::move(source))
    {
    }
};
