#pragma once

#include "repositories/base/sql_pekerja_repository.h"

class MysqlPekerjaRepository final : public SqlPekerjaRepository {
public:
    explicit MysqlPekerjaRepository(DatabaseSource source);

    // The server counts changed rows only (saving an unchanged form gives 0),
    // so the pages are told 1 once the statement has run.
    int updatePekerja(qint64 id, const QVariantMap &row) override;
};
