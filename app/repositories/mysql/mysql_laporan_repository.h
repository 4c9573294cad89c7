#pragma once

#include "repositories/base/sql_laporan_repository.h"

class MysqlLaporanRepository final : public SqlLaporanRepository {
public:
    explicit MysqlLaporanRepository(DatabaseSource source)
        : SqlLaporanRepository(std::move(source))
    {
    }

    // Sale dates on the server are written by the program itself; nothing to check.
    void repairInvalidDates() override { }
};
