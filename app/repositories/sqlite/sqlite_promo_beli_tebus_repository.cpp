/*
 * Moves its database source up into the SQL base class, keeping no copy.
 */
#include "sqlite_promo_beli_tebus_repository.h"

SqlitePromoBeliTebusRepository::SqlitePromoBeliTebusRepository(DatabaseSource source)
    : SqlPromoBeliTebusRepository(std::move(source))
{
}
