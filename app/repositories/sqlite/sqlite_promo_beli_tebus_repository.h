/*
 * Binds the SQL base class to the local file by defaulting its source to localDatabaseSource().
 */
#pragma once

#include "repositories/base/sql_promo_beli_tebus_repository.h"

class SqlitePromoBeliTebusRepository final : public SqlPromoBeliTebusRepository {
public:
    explicit SqlitePromoBeliTebusRepository(DatabaseSource source = localDatabaseSource());
};
