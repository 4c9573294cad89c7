/*
 * Checks numbers before they are stored and decides when a payment covers a total. The amount and
 * quantity functions end in one shared check and differ in their limit and in rounding. The row
 * helpers run the same check over named columns in place, and owedSql puts the settling rule into
 * a query so that SQL and C++ agree.
 */
#include "money.h"

#include "formats/rupiah.h"

#include <cmath>

namespace Money {

namespace {

double checked(double value, double limit, const QString &what, bool amount)
{
    // Must come first: NaN compares false with everything, so it would slip past both range tests
    // below.
    if (!std::isfinite(value))
        throw DbError(what + QStringLiteral(" tidak valid: bukan angka yang benar"));
    if (value < 0)
        throw DbError(what + QStringLiteral(" tidak boleh negatif"));
    if (value > limit)
        throw DbError(what + QStringLiteral(" terlalu besar (maksimal ")
            + (amount ? Rupiah::format(limit) : Rupiah::group(qint64(limit))) + u')');
    return value;
}

QVariant checkedValue(const QVariant &value, double limit, const QString &what, bool amount)
{
    if (!value.isValid() || value.isNull())
        return value;
    bool ok = false;
    double number = 0;
    // Text is trimmed and parsed, so " 1500 " gives 1500, while empty text fails. A bool leaves ok
    // false and is refused.
    if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    else if (value.typeId() != QMetaType::Bool)
        number = value.toDouble(&ok);
    if (!ok)
        throw DbError(what + QStringLiteral(" bukan angka: ") + value.toString());
    checked(number, limit, what, amount);
    return amount ? whole(number) : number;
}

} // namespace

double whole(double amount)
{
    return std::round(amount);
}

bool settled(double total, double paid)
{
    return total - paid < kTolerance;
}

double owed(double total, double paid)
{
    // The smallest unsettled shortfall, 0.5, rounds to 1, so an unsettled sale never shows 0 owed.
    return settled(total, paid) ? 0.0 : whole(total - paid);
}

QString owedSql(QStringView alias)
{
    // The exact opposite of settled(), with NULL counted as 0. The alias must bring its own dot.
    return QStringLiteral("COALESCE(%1total, 0) - COALESCE(%1bayar, 0) >= %2")
        .arg(alias.toString(), QString::number(kTolerance));
}

double amount(double value, const QString &what)
{
    // Checked before rounding, so -0.4 is refused instead of becoming zero.
    return whole(checked(value, kMaxAmount, what, true));
}

QVariant amount(const QVariant &value, const QString &what)
{
    return checkedValue(value, kMaxAmount, what, true);
}

double quantity(double value, const QString &what)
{
    return checked(value, kMaxQuantity, what, false);
}

QVariant quantity(const QVariant &value, const QString &what)
{
    return checkedValue(value, kMaxQuantity, what, false);
}

namespace {

template<typename Check> void eachPresent(Row &row, std::initializer_list<Field> fields, Check check)
{
    for (const Field &f : fields) {
        auto it = row.find(QLatin1String(f.column));
        // An absent column stays absent. If a later field throws, earlier ones are already
        // rewritten.
        if (it != row.end())
            *it = check(*it, QString::fromLatin1(f.label));
    }
}

} // namespace

void wholeColumns(Row &row, std::initializer_list<Field> fields)
{
    eachPresent(row, fields, [](const QVariant &v, const QString &what) { return amount(v, what); });
}

void checkQuantities(Row &row, std::initializer_list<Field> fields)
{
    eachPresent(row, fields, [](const QVariant &v, const QString &what) { return quantity(v, what); });
}

} // namespace Money
