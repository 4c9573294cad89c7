/*
 * Shares one process-wide repository pointer, null at first and never deleted here; setRepo()
 * writes through the reference holder() returns, and repo() throws until that is done.
 */
#include "points_helper.h"

#include "database/db_error.h"
#include "repositories/base/base_poin_repository.h"

BasePoinRepository *&PointsHelper::holder()
{
    static BasePoinRepository *repository = nullptr;
    return repository;
}

BasePoinRepository &PointsHelper::repo()
{
    if (!holder())
        throw DbError(QStringLiteral("PointsHelper must be initialized with a repository"));
    return *holder();
}

bool PointsHelper::hasRepo()
{
    return holder() != nullptr;
}

void PointsHelper::setRepo(BasePoinRepository *repository)
{
    holder() = repository;
}
