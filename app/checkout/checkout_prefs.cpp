#include "checkout_prefs.h"

#include <QSettings>
#include <QVariant>
#include <cmath>

namespace CheckoutPrefs {

namespace {

QVariant stored(const QString &key)
{
    return QSettings().value(key);
}

} // namespace

bool flag(const QString &key, bool fallback)
{
    const QVariant v = stored(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return fallback;
}

double number(const QString &key, double fallback)
{
    const QVariant v = stored(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

int whole(const QString &key, int fallback)
{
    const double d = number(key, fallback);
    if (std::abs(d) > 1e9)
        return fallback;
    return int(std::trunc(d));
}

QString text(const QString &key, const QString &fallback)
{
    const QVariant v = stored(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantMap)
        return fallback;
    return v.toString();
}

} // namespace CheckoutPrefs
