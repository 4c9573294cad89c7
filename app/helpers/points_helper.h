#pragma once

class BasePoinRepository;

// Loyalty-point balances of customers, through the points repository of the chosen engine.
class PointsHelper {
public:
    PointsHelper() = delete;

    // Throws DbError while no repository is held.
    static BasePoinRepository &repo();
    static bool hasRepo();
    // Set by the registry when it makes the repository, cleared (nullptr)
    // when that registry goes.
    static void setRepo(BasePoinRepository *repository);

private:
    static BasePoinRepository *&holder();
};
