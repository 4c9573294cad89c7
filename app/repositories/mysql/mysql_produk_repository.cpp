/*
 * Updates through the base and drops its row count for 1.
 */
#include "mysql_produk_repository.h"

int MysqlProdukRepository::updateProduk(qint64 id, const Row &row)
{
    SqlProdukRepository::updateProduk(id, row);
    return 1;
}
