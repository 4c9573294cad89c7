#include "mysql_transaksi_repository.h"

MysqlTransaksiRepository::MysqlTransaksiRepository(DatabaseSource source)
    : SqlTransaksiRepository(std::move(source))
{
}

bool MysqlTransaksiRepository::retryable(const DbError &error) const
{
    // 1213: deadlock, the server rolled this transaction back; 1205: lock wait timeout.
    return error.nativeCode() == QLatin1String("1213") || error.nativeCode() == QLatin1String("1205");
}
