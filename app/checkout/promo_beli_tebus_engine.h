#pragma once

#include "database/database.h"

#include <QList>

// One reward the cart entitles for one rule.
struct PromoEligibleOffer {
    Row rule; // the rule map that produced the offer
    int entitledQty = 0; // reward units entitled in total (at least 1)
    int pendingQty = 0; // entitled units not yet in the cart (at least 1)

    // Throws DbError when the rule has no integer reward product.
    qint64 rewardProductId() const;
};

// Which buy-and-redeem rules the cart entitles and how many reward units are
// still owed. Pure: the rules and the cart come in as arguments. A rule or
// line value of the wrong kind throws DbError; missing numbers count as
// their defaults.
class PromoBeliTebusEngine {
public:
    PromoBeliTebusEngine() = delete;

    static QList<PromoEligibleOffer> evaluatePendingOffers(const Rows &rules, const Rows &cart);
    static int computeEntitledQty(const Rows &cart, const Row &rule, double net);
    static double triggerProductQty(const Rows &cart, qint64 idProduk);
    static double cartSubtotalExcludingPromo(const Rows &cart);
    static double promoRewardQtyInCart(const Rows &cart, qint64 ruleId);
    static double rewardPrice(const Row &rule);

    // Only the boolean true marks a reward line; the integer 1 does not.
    static bool isRewardLine(const Row &line);
};
