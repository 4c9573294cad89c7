/*
 * Turns the loosely typed QVariants of a database row into plain C++ values, with no state kept
 * between calls. The strict readers test the stored type and throw DbError, and their optional
 * forms settle null first and then defer to them. The lenient ones try Qt's conversions and fall
 * back. The textform readers by key ask present() first, so a missing key and an unreadable value
 * can end differently.
 */
#include "row_values.h"

#include "database/db_error.h"

#include <cmath>

namespace rowval {

// Bool is not in the list, so strictInt refuses a bool instead of reading it as 0 or 1.
bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QVariant first(const QVariantMap &row, const char *key, const char *fallbackKey)
{
    const QVariant v = row.value(QLatin1String(key));
    // A typed null also leaves as an invalid QVariant, so callers get one form of "nothing".
    if (!v.isNull() || !fallbackKey)
        return v.isNull() ? QVariant() : v;
    const QVariant w = row.value(QLatin1String(fallbackKey));
    return w.isNull() ? QVariant() : w;
}

qint64 strictInt(const QVariant &v, const QString &what)
{
    if (isInteger(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Infinity equals its own trunc, so only isfinite keeps it out. 3.0 passes as 3, while 2.5
        // falls through to the throw.
        if (std::isfinite(d) && d == std::trunc(d))
            return qint64(d);
    }
    throw DbError(what + QStringLiteral(" bukan bilangan bulat: ") + v.toString());
}

qint64 strictIntOrText(const QVariant &v, const QString &what)
{
    if (isInteger(v))
        return v.toLongLong();
    bool ok = false;
    // A double gets here as text too: 12.0 reads "12" and passes, 12.5 does not parse.
    const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
    if (v.isNull() || !ok)
        throw DbError(QStringLiteral("Nilai ") + what + QStringLiteral(" bukan bilangan bulat: ") + v.toString());
    return n;
}

double strictNumber(const QVariant &v, const QString &what)
{
    if (isNumber(v))
        return v.toDouble();
    throw DbError(what + QStringLiteral(" bukan angka: ") + v.toString());
}

QString strictText(const QVariant &v, const QString &what)
{
    // The type alone decides: a number is refused, not turned into text.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    throw DbError(what + QStringLiteral(" tidak boleh kosong"));
}

std::optional<qint64> strictOptionalInt(const QVariant &v, const QString &what)
{
    if (v.isNull())
        return std::nullopt;
    return strictInt(v, what);
}

std::optional<QString> strictOptionalText(const QVariant &v, const QString &what)
{
    if (v.isNull())
        return std::nullopt;
    return strictText(v, what);
}

double strictNumberOr(const QVariant &v, double fallback, const QString &what)
{
    // Only null takes the fallback; the text "5" still throws.
    return v.isNull() ? fallback : strictNumber(v, what);
}

qint64 intOr(const QVariant &v, qint64 fallback)
{
    if (v.isNull())
        return fallback;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // Reached when the direct conversion fails, as for the text "2.7", which ends as 2. A double
    // 2.7 was already rounded to 3 above.
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : fallback;
}

double numberOr(const QVariant &v, double fallback)
{
    if (v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

QString textOr(const QVariant &v, const QString &fallback)
{
    return v.isNull() ? fallback : v.toString();
}

bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Numeric text counts by its value, so "1" is true and "0" false; the word "true" does not
    // parse and gives false.
    return intOr(v, 0) != 0;
}

namespace textform {

double real(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return 0.0;
}

qint64 integer(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        break;
    }
    bool ok = false;
    const QString text = value.toString().trimmed();
    // Whole text is parsed as an integer first because a double is exact only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return qint64(std::trunc(d));
}

bool present(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // An empty string is a value, so it counts as present.
    return it != map.constEnd() && it->isValid() && !it->isNull();
}

std::optional<qint64> optionalInt(const QVariantMap &map, const QString &key)
{
    if (!present(map, key))
        return std::nullopt;
    bool ok = false;
    const qint64 v = map.value(key).toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

qint64 intOr(const QVariantMap &map, const QString &key, qint64 fallback)
{
    // optionalInt gives nothing both for an absent key and for unreadable text, so present() is
    // asked again to tell them apart. With fallback 5, an absent key gives 5 and "abc" gives 0.
    return optionalInt(map, key).value_or(present(map, key) ? 0 : fallback);
}

double realOr(const QVariantMap &map, const QString &key, double fallback)
{
    return present(map, key) ? real(map.value(key)) : fallback;
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    if (!present(map, key))
        return std::nullopt;
    return map.value(key).toString();
}

} // namespace textform

} // namespace rowval
