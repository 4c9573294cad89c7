#pragma once

#include "repositories/base/sql_produk_repository.h"

// Products on the server.
class MysqlProdukRepository final : public SqlProdukRepository {
public:
    using SqlProdukRepository::SqlProdukRepository;

    // The server counts only rows whose values changed; an edit saved without
    // changes still counts as saved.
    int updateProduk(qint64 id, const Row &row) override;
};
