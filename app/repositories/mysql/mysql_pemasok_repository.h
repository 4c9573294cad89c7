#pragma once

#include "repositories/base/sql_pemasok_repository.h"

// Suppliers on the server.
class MysqlPemasokRepository final : public SqlPemasokRepository {
public:
    using SqlPemasokRepository::SqlPemasokRepository;

    // The server counts only rows whose values changed; an edit saved without
    // changes still counts as saved.
    int updatePemasok(qint64 id, const Row &row) override;
};
