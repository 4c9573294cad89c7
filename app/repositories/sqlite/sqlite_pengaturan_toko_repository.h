#pragma once

#include "repositories/base/sql_pengaturan_toko_repository.h"

// The table in the local file. One PC is the whole shop here: its
// preferences stay the settings' home, so a restored or copied file never
// brings another shop's tax.
class SqlitePengaturanTokoRepository final : public SqlPengaturanTokoRepository {
public:
    explicit SqlitePengaturanTokoRepository(DatabaseSource source = localDatabaseSource());

    bool keptForTheShop() const override { return false; }
};
