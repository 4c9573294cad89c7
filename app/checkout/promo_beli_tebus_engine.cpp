/*
 * Works out which promotion rules a cart satisfies and how many reward units remain to be added.
 * evaluatePendingOffers() drives the rest: it totals the cart once, asks computeEntitledQty() for
 * each active rule, then subtracts the reward units already in the cart for that rule. Reward
 * lines are kept out of the subtotal and the trigger quantity, so a redeemed reward can't help
 * earn another.
 */
#include "promo_beli_tebus_engine.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/text_key.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing value counts as `fallback`; a present one must be a number.
double numberOrNull(const Row &map, const char *name, double fallback)
{
    const QVariant v = map.value(key(name));
    if (v.isNull())
        return fallback;
    return rowval::strictNumber(v, key(name));
}

qint64 requiredInt(const Row &map, const char *name)
{
    return rowval::strictInt(map.value(key(name)), key(name));
}

QString requiredText(const Row &map, const char *name)
{
    return rowval::strictText(map.value(key(name)), key(name));
}

int roundAway(double v)
{
    // Halves round away from zero, so 2.5 becomes 3.
    return int(std::round(v));
}

} // namespace

qint64 PromoEligibleOffer::rewardProductId() const
{
    return requiredInt(rule, "id_produk_reward");
}

bool PromoBeliTebusEngine::isRewardLine(const Row &line)
{
    const QVariant v = line.value(key("is_promo_reward"));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

double PromoBeliTebusEngine::cartSubtotalExcludingPromo(const Rows &cart)
{
    double sum = 0;
    for (const Row &line : cart) {
        if (!isRewardLine(line))
            sum += numberOrNull(line, "subtotal", 0);
    }
    return sum;
}

double PromoBeliTebusEngine::triggerProductQty(const Rows &cart, qint64 idProduk)
{
    double sum = 0;
    for (const Row &line : cart) {
        if (isRewardLine(line))
            continue;
        // The id is read strictly on each ordinary line, so one bad id throws even if that line is
        // for another product.
        if (requiredInt(line, "id") == idProduk)
            sum += numberOrNull(line, "jumlah", 0);
    }
    return sum;
}

double PromoBeliTebusEngine::promoRewardQtyInCart(const Rows &cart, qint64 ruleId)
{
    double sum = 0;
    for (const Row &line : cart) {
        if (!isRewardLine(line))
            continue;
        const QVariant rid = line.value(key("promo_rule_id"));
        // A reward line with a missing or non-integer rule id is skipped here, not treated as an
        // error.
        if (!rid.isNull() && rowval::isInteger(rid) && rid.toLongLong() == ruleId)
            sum += numberOrNull(line, "jumlah", 0);
    }
    return sum;
}

int PromoBeliTebusEngine::computeEntitledQty(const Rows &cart, const Row &rule, double net)
{
    // Kept within 1 to 999, so a stored 0 still grants one unit once the trigger is met.
    const double per = std::clamp(numberOrNull(rule, "qty_reward_per_hak", 1), 1.0, 999.0);
    const QString mode = requiredText(rule, "trigger_mode");
    double multiples = 0;
    if (mode == QLatin1String("MIN_QTY")) {
        const QVariant trigger = rule.value(key("id_produk_trigger"));
        if (trigger.isNull())
            return 0;
        const double t = numberOrNull(rule, "trigger_qty", 0);
        if (t <= 0)
            return 0;
        const double q = triggerProductQty(cart, rowval::strictInt(trigger, key("id_produk_trigger")));
        if (q < t)
            return 0;
        // Only full multiples count: 7 bought with a trigger of 3 gives 2.
        multiples = std::floor(q / t);
    } else if (mode == QLatin1String("MIN_NET")) {
        const double n = numberOrNull(rule, "trigger_net", 0);
        if (n <= 0 || net < n)
            return 0;
        // A subtotal rule never entitles more than one multiple.
        multiples = 1;
    } else {
        return 0;
    }
    // SEKALI, also the default for null, grants the reward once however many multiples were
    // reached. Any other value scales it: with 2 multiples and 2 units each, SEKALI gives 2 and
    // the others give 4.
    const QVariant hak = rule.value(key("hak_mode"));
    const QString hakMode = hak.isNull() ? QStringLiteral("SEKALI") : hak.toString();
    if (hakMode == QLatin1String("SEKALI"))
        return roundAway(per);
    return roundAway(multiples * per);
}

double PromoBeliTebusEngine::rewardPrice(const Row &rule)
{
    if (rule.value(key("reward_type")).toString() == QLatin1String("GRATIS"))
        return 0;
    return numberOrNull(rule, "harga_tebus", 0);
}

QList<PromoEligibleOffer> PromoBeliTebusEngine::evaluatePendingOffers(const Rows &rules, const Rows &cart)
{
    QList<PromoEligibleOffer> offers;
    const double net = cartSubtotalExcludingPromo(cart);
    for (const Row &rule : rules) {
        const QVariant active = rule.value(key("is_active"));
        // Inactive rules are skipped before their other fields are read, so a malformed one can't
        // throw here.
        if (active.isNull() || rowval::intOr(active, 0) != 1)
            continue;
        const int entitled = computeEntitledQty(cart, rule, net);
        if (entitled < 1)
            continue;
        const int already = roundAway(promoRewardQtyInCart(cart, requiredInt(rule, "id")));
        // With 4 entitled and 1 in the cart, 3 are pending. If the cart shrank after redeeming,
        // this can be zero or negative, and the rule yields no offer.
        const int pending = entitled - already;
        if (pending < 1)
            continue;
        offers.append({ rule, entitled, pending });
    }
    return offers;
}
