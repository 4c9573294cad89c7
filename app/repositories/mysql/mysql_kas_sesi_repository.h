#pragma once

#include "repositories/base/sql_kas_sesi_repository.h"

// Cash shifts on the shop's MySQL server.
class MysqlKasSesiRepository : public SqlKasSesiRepository {
public:
    explicit MysqlKasSesiRepository(DatabaseSource source);
};
