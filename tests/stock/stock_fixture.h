#pragma once

#include "../catalog/catalog_support.h"

#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <memory>

namespace stock_test {

// The purchase repository of the engine, and the sales repository that
// numbers documents, held for one test case.
struct Repos {
    std::shared_ptr<BasePembelianRepository> pembelian;
    std::unique_ptr<BaseTransaksiRepository> transaksi;
};

Repos reposFor(const QString &engine, Database &db);

// A supplier row; returns its id.
qint64 addPemasok(Database &db, const QString &nama, const QString &noHp = {});

} // namespace stock_test
