/*
 * Hands the server's source to the shared promotion rules repository.
 */
#include "mysql_promo_beli_tebus_repository.h"

MysqlPromoBeliTebusRepository::MysqlPromoBeliTebusRepository(DatabaseSource source)
    : SqlPromoBeliTebusRepository(std::move(source))
{
}
