#pragma once

class BaseProdukRepository;

// The product import; reaches the catalogue through the product repository of the chosen engine.
class ImportHelper {
public:
    ImportHelper() = delete;

    // Throws DbError while no repository is held.
    static BaseProdukRepository &repo();
    static bool hasRepo();
    // Set by the registry when it makes the repository, cleared (nullptr)
    // when that registry goes.
    static void setRepo(BaseProdukRepository *repository);

private:
    static BaseProdukRepository *&holder();
};
