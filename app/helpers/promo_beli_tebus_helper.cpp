/*
 * Guards access to the repository behind a function-local static that starts null; repo()
 * dereferences it only after the check, and setRepo(nullptr) makes later calls throw again without
 * deleting anything here.
 */
#include "promo_beli_tebus_helper.h"

#include "database/db_error.h"
#include "repositories/base/base_promo_beli_tebus_repository.h"

BasePromoBeliTebusRepository *&PromoBeliTebusHelper::holder()
{
    static BasePromoBeliTebusRepository *repository = nullptr;
    return repository;
}

BasePromoBeliTebusRepository &PromoBeliTebusHelper::repo()
{
    if (!holder())
        throw DbError(QStringLiteral("PromoBeliTebusHelper belum di-init"));
    return *holder();
}

bool PromoBeliTebusHelper::hasRepo()
{
    return holder() != nullptr;
}

void PromoBeliTebusHelper::setRepo(BasePromoBeliTebusRepository *repository)
{
    holder() = repository;
}
