#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Database;

// How a cash type's name is read wherever money is counted per cash type.
namespace CashType {

// A movement stored without a cash type is the drawer's.
inline QString nameOf(const QVariant &stored)
{
    const QString name = stored.isNull() ? QString() : stored.toString().trimmed();
    return name.isEmpty() ? QStringLiteral("Kas") : name;
}

// A name that says physical cash: "Kas", a name whose first word is "Kas"
// ("Kas Toko", "Kas Kecil"), or "Tunai" ("Uang Tunai", and the "Tunai" the
// program itself writes on a payment taken without a chosen type), but never
// "Non Tunai" (cash that is not cash is a bank or a wallet).
inline bool readsAsDrawer(const QString &name)
{
    const QString x = name.trimmed().toLower();
    return x == QLatin1String("kas") || x.startsWith(QLatin1String("kas "))
        || (x.contains(QLatin1String("tunai")) && !x.contains(QLatin1String("non")));
}

// The cash type the change of a split payment is handed back from: the shop's
// drawer, whatever the parts were named (change is cash counted out of the
// drawer). The parts stay as the customer handed them over, so the shift, the
// dashboard and the books all take the change off this one type.
inline QString changeFrom(const QStringList &partTypes, const QString &drawer = QStringLiteral("Kas"))
{
    for (const QString &type : partTypes) {
        // Spelled as the part was stored, so it nets against that part.
        if (type.trimmed().compare(drawer.trimmed(), Qt::CaseInsensitive) == 0)
            return type;
    }
    return drawer;
}

// Walks the stored parts of split payments, one row a part, ordered by sale
// (its "id") and then as handed over: `part(row, type)` for each part, then
// `change(first row of the sale, type)` with the type its change leaves from.
// Every place that counts split money per cash type walks them so.
template<typename Part, typename Change>
void forEachSplitSale(
    const QList<QVariantMap> &parts, Part &&part, Change &&change, const QString &drawer = QStringLiteral("Kas"))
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
        change(sale, changeFrom(types, drawer));
    }
}

// The shop's drawer among its cash types: the one physical cash type that
// change and cash purchases leave from, and which the books post to the cash
// account together with the types whose names say cash; every other type (a
// bank, a wallet, "Non Tunai") posts to the non-cash account, and change
// leaves the drawer alone. It is the default cash type when its name reads as cash,
// else the first active type whose name does, else the default type itself
// (a drawer with a name of its own, say "Laci"), else "Kas".
class Drawer {
public:
    static Drawer of(Database &d);
    explicit Drawer(QString name = QStringLiteral("Kas"))
        : m_name(std::move(name))
    {
    }

    const QString &name() const { return m_name; }
    bool isDrawer(const QString &type) const
    {
        return readsAsDrawer(type) || type.trimmed().compare(m_name, Qt::CaseInsensitive) == 0;
    }
    QString changeFrom(const QStringList &partTypes) const { return CashType::changeFrom(partTypes, m_name); }

private:
    QString m_name;
};

} // namespace CashType
