/*
 * Sales on the server, where an error that repo::lockRaceLost recognises counts as worth running
 * again.
 */
#include "mysql_transaksi_repository.h"

#include "repositories/base/repository_support.h"

MysqlTransaksiRepository::MysqlTransaksiRepository(DatabaseSource source)
    : SqlTransaksiRepository(std::move(source))
{
}

bool MysqlTransaksiRepository::retryable(const DbError &error) const
{
    return repo::lockRaceLost(error);
}
