/*
 * Moves the given KasSesiDao into the shared cash shift repository.
 */
#include "sqlite_kas_sesi_repository.h"

SqliteKasSesiRepository::SqliteKasSesiRepository(KasSesiDao dao)
    : SqlKasSesiRepository(std::move(dao))
{
}
