#pragma once

class BasePromoBeliTebusRepository;

// Buy-and-redeem promotions at the checkout; the rules always live in the local file.
class PromoBeliTebusHelper {
public:
    PromoBeliTebusHelper() = delete;

    // Throws DbError while no repository is held.
    static BasePromoBeliTebusRepository &repo();
    static bool hasRepo();
    // Set by the registry when it makes the repository, cleared (nullptr)
    // when that registry goes.
    static void setRepo(BasePromoBeliTebusRepository *repository);

private:
    static BasePromoBeliTebusRepository *&holder();
};
