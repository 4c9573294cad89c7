/*
 * Moves the database source into the SQL base class and does nothing more.
 */
#include "sqlite_poin_repository.h"

SqlitePoinRepository::SqlitePoinRepository(DatabaseSource source)
    : SqlPoinRepository(std::move(source))
{
}
