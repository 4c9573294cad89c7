#pragma once

#include "repositories/base/sql_promo_beli_tebus_repository.h"

// The promotion rules on the shop's MySQL server, the same for every PC.
class MysqlPromoBeliTebusRepository final : public SqlPromoBeliTebusRepository {
public:
    explicit MysqlPromoBeliTebusRepository(DatabaseSource source);
};
