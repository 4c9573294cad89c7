#pragma once

#include "repositories/base/sql_kas_sesi_repository.h"

// Cash shifts on the local file, through the shared KasSesiDao.
class SqliteKasSesiRepository : public SqlKasSesiRepository {
public:
    explicit SqliteKasSesiRepository(KasSesiDao dao = KasSesiDao());
};
