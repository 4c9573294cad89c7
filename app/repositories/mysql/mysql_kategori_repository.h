#pragma once

#include "repositories/base/sql_kategori_repository.h"

// Categories on the server: the short list shows inactive categories too, and
// the counts include archived products, ordered by name.
class MysqlKategoriRepository final : public SqlKategoriRepository {
public:
    using SqlKategoriRepository::SqlKategoriRepository;

    Rows getKategori() override;
    Rows getCategoriesWithProductCount() override;
    // The server counts only rows whose values changed; an edit saved without
    // changes still counts as saved.
    int updateKategori(qint64 id, const Row &row) override;
};
