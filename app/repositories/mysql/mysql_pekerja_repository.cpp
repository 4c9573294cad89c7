/*
 * Workers on the server: an update that throws nothing reports 1, even for an id not found.
 */
#include "mysql_pekerja_repository.h"

MysqlPekerjaRepository::MysqlPekerjaRepository(DatabaseSource source)
    : SqlPekerjaRepository(std::move(source))
{
}

int MysqlPekerjaRepository::updatePekerja(qint64 id, const QVariantMap &row)
{
    SqlPekerjaRepository::updatePekerja(id, row);
    return 1;
}
