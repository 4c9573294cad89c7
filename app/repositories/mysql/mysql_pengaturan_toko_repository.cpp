/*
 * Passes the server's source on to the shared shop settings repository.
 */
#include "mysql_pengaturan_toko_repository.h"

MysqlPengaturanTokoRepository::MysqlPengaturanTokoRepository(DatabaseSource source)
    : SqlPengaturanTokoRepository(std::move(source))
{
}
