/*
 * Moves the given database source into the SQL base class and adds no state.
 */
#include "sqlite_pengaturan_toko_repository.h"

SqlitePengaturanTokoRepository::SqlitePengaturanTokoRepository(DatabaseSource source)
    : SqlPengaturanTokoRepository(std::move(source))
{
}
