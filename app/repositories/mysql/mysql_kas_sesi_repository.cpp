/*
 * Wraps the source in the KasSesiDao that the shared base takes.
 */
#include "mysql_kas_sesi_repository.h"

MysqlKasSesiRepository::MysqlKasSesiRepository(DatabaseSource source)
    : SqlKasSesiRepository(KasSesiDao(std::move(source)))
{
}
