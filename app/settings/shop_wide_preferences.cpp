/*
 * Keeps this PC's copy of the shop-wide settings equal to what the shop holds. refresh() hands the
 * PC's values to ShopWideSettings::settle() and, when that answers with a set, copies the
 * differences into the preferences; store() goes the other way and passes new values to the shop's
 * repository. The forms without a repository do nothing while there is no current registry.
 */
#include "shop_wide_preferences.h"

#include "database/db_error.h"
#include "repositories/base/base_pengaturan_toko_repository.h"
#include "repositories/base/shop_wide_settings.h"
#include "services/app_registry.h"

#include <QSettings>

namespace ShopWidePreferences {

void refresh(BasePengaturanTokoRepository &repo)
{
    QSettings s;
    QMap<QString, QString> thisPc;
    for (const QString &k : ShopWideSettings::keys()) {
        if (s.contains(k))
            thisPc.insert(k, s.value(k).toString());
    }
    const auto shop = ShopWideSettings::settle(repo, thisPc);
    if (!shop)
        return;
    bool changed = false;
    for (const QString &k : ShopWideSettings::keys()) {
        if (shop->contains(k)) {
            // The first test matters for an empty shop value, which would otherwise equal a key
            // missing here.
            if (!thisPc.contains(k) || thisPc.value(k) != shop->value(k)) {
                s.setValue(k, shop->value(k));
                changed = true;
            }
        } else if (thisPc.contains(k)) {
            // At its default here as on every other PC of the shop.
            s.remove(k);
            changed = true;
        }
    }
    if (!changed)
        return;
    s.sync();
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Preferensi tidak dapat ditulis: ") + s.fileName());
}

void refresh()
{
    if (AppRegistry *r = AppRegistry::current())
        refresh(r->get<BasePengaturanTokoRepository>());
}

void store(const QMap<QString, QString> &values)
{
    if (AppRegistry *r = AppRegistry::current())
        ShopWideSettings::store(r->get<BasePengaturanTokoRepository>(), values);
}

} // namespace ShopWidePreferences
