/*
 * Hands out the points repository held in its own static slot, apart from the one in PointsHelper,
 * so setRepo() must run for this class too before repo().
 */
#include "points_rule_engine.h"

#include "database/db_error.h"
#include "repositories/base/base_poin_repository.h"

BasePoinRepository *&PointsRuleEngine::holder()
{
    static BasePoinRepository *repository = nullptr;
    return repository;
}

BasePoinRepository &PointsRuleEngine::repo()
{
    if (!holder())
        throw DbError(QStringLiteral("PointsRuleEngine must be initialized with a repository"));
    return *holder();
}

bool PointsRuleEngine::hasRepo()
{
    return holder() != nullptr;
}

void PointsRuleEngine::setRepo(BasePoinRepository *repository)
{
    holder() = repository;
}
