#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// How a cash type's name is read wherever money is counted per cash type.
namespace CashType {

// A movement stored without a cash type is the drawer's.
inline QString nameOf(const QVariant &stored)
{
    const QString name = stored.isNull() ? QString() : stored.toString().trimmed();
    return name.isEmpty() ? QStringLiteral("Kas") : name;
}

// Physical cash (the drawer), as opposed to a bank account or a wallet: "Kas"
// or any name with "tunai" in it. The books post it to the cash account and
// the change of a split payment is handed back from it.
inline bool isDrawer(const QString &name)
{
    const QString x = name.trimmed().toLower();
    return x == QLatin1String("kas") || x.contains(QLatin1String("tunai"));
}

// The cash type the change of a split payment is handed back from: the last
// part of physical cash, else the drawer itself (`noDrawerPart`). The parts
// stay as the customer handed them over, so the shift, the dashboard and the
// books all take the change off this one type.
inline QString changeFrom(const QStringList &partTypes, const QString &noDrawerPart = QStringLiteral("Kas"))
{
    for (auto it = partTypes.crbegin(); it != partTypes.crend(); ++it) {
        if (isDrawer(*it))
            return *it;
    }
    return noDrawerPart;
}

// Walks the stored parts of split payments, one row a part, ordered by sale
// (its "id") and then as handed over: `part(row, type)` for each part, then
// `change(first row of the sale, type)` with the type its change leaves from.
// Every place that counts split money per cash type walks them so.
template<typename Part, typename Change>
void forEachSplitSale(const QList<QVariantMap> &parts, Part &&part, Change &&change)
{
    const QString id = QStringLiteral("id");
    const QString type = QStringLiteral("jenis_kas");
    for (qsizetype i = 0; i < parts.size();) {
        const QVariantMap &sale = parts.at(i);
        const qint64 saleId = sale.value(id).toLongLong();
        QStringList types;
        for (; i < parts.size() && parts.at(i).value(id).toLongLong() == saleId; ++i) {
            types << nameOf(parts.at(i).value(type));
            part(parts.at(i), types.constLast());
        }
        change(sale, changeFrom(types));
    }
}

} // namespace CashType
