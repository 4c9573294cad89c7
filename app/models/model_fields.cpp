/*
 * Reads typed fields out of row maps by turning a value into text and parsing that. A fallback is
 * for a missing or null value; text that is there but does not parse is handled apart.
 */
#include "model_fields.h"

#include <cmath>

namespace ModelFields {

bool present(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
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
    // A value that is there but unreadable gives 0, not the fallback: with a fallback of 5, a
    // missing key gives 5 and "abc" gives 0.
    return optionalInt(map, key).value_or(present(map, key) ? 0 : fallback);
}

double realOr(const QVariantMap &map, const QString &key, double fallback)
{
    if (!present(map, key))
        return fallback;
    bool ok = false;
    const double v = map.value(key).toString().trimmed().toDouble(&ok);
    // "nan" parses as a number, so the finite check is what turns it into 0.0.
    return ok && std::isfinite(v) ? v : 0.0;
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

} // namespace ModelFields
