#pragma once

class BasePoinRepository;

// The rules that turn a purchase into loyalty points, through the points repository of the chosen engine.
class PointsRuleEngine {
public:
    PointsRuleEngine() = delete;

    // Throws DbError while no repository is held.
    static BasePoinRepository &repo();
    static bool hasRepo();
    // Set by the registry when it makes the repository, cleared (nullptr)
    // when that registry goes.
    static void setRepo(BasePoinRepository *repository);

private:
    static BasePoinRepository *&holder();
};
