#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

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

} // namespace CashType
