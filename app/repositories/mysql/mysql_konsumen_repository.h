#pragma once

#include "repositories/base/sql_konsumen_repository.h"

// Customers and savings on the server.
class MysqlKonsumenRepository final : public SqlKonsumenRepository {
public:
    using SqlKonsumenRepository::SqlKonsumenRepository;

    // The server counts only rows whose values changed; an edit saved without
    // changes still counts as saved.
    int updateKonsumen(qint64 id, const Row &row) override;
};
