#pragma once

#include "repositories/base/sql_pengaturan_toko_repository.h"

// The shop's settings on the shop's MySQL server: every PC reads these.
class MysqlPengaturanTokoRepository final : public SqlPengaturanTokoRepository {
public:
    explicit MysqlPengaturanTokoRepository(DatabaseSource source);

    bool keptForTheShop() const override { return true; }
};
