/*
 * Picks the shop's drawer in one pass over the active cash types, which the query lists with the
 * default type first.
 */
#include "cash_type.h"

#include "database/database.h"
#include "database/row_values.h"
#include "formats/text_key.h"

namespace CashType {

Drawer Drawer::of(Database &d)
{
    QString fallback;
    QString byName;
    for (const Row &r : d.query(QStringLiteral(
             "SELECT nama, is_default FROM jenis_kas WHERE is_active = 1 ORDER BY is_default DESC, nama ASC"))) {
        const QString name = rowval::textOr(r.value(key("nama")), QString()).trimmed();
        if (name.isEmpty())
            continue;
        const bool isDefault = rowval::intOr(r.value(key("is_default")), 0) == 1;
        if (isDefault && fallback.isEmpty())
            fallback = name;
        // With "Laci" as the default and "Kas Toko" also active, "Laci" becomes the fallback, then
        // "Kas Toko" ends the loop and wins.
        if (readsAsDrawer(name)) {
            byName = name;
            break;
        }
    }
    if (!byName.isEmpty())
        return Drawer(byName);
    return Drawer(fallback.isEmpty() ? QStringLiteral("Kas") : fallback);
}

} // namespace CashType
