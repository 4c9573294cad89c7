/*
 * Brings the cart-pricing preferences of one PC in line with those kept for the shop. Both
 * directions filter by keys(), so other preferences are never sent up, and neither does anything
 * unless the repository is kept for the shop.
 */
#include "shop_wide_settings.h"

QStringList ShopWideSettings::keys()
{
    return { kPajak, kServiceChargeActive, kServiceChargeMode, kServiceChargeValue };
}

std::optional<QMap<QString, QString>> ShopWideSettings::settle(
    BasePengaturanTokoRepository &repo, const QMap<QString, QString> &thisPc)
{
    if (!repo.keptForTheShop())
        return std::nullopt;
    QMap<QString, QString> shop = repo.values(keys());
    if (shop.isEmpty()) {
        QMap<QString, QString> up;
        for (const QString &k : keys()) {
            if (thisPc.contains(k))
                up.insert(k, thisPc.value(k));
        }
        if (up.isEmpty())
            return shop;
        repo.storeMissing(up);
        // Read again instead of returning `up`: another PC may have stored a key since the first
        // read.
        shop = repo.values(keys());
    }
    return shop;
}

void ShopWideSettings::store(BasePengaturanTokoRepository &repo, const QMap<QString, QString> &values)
{
    if (!repo.keptForTheShop())
        return;
    QMap<QString, QString> kept;
    for (const QString &k : keys()) {
        if (values.contains(k))
            kept.insert(k, values.value(k));
    }
    if (!kept.isEmpty())
        repo.store(kept);
}
