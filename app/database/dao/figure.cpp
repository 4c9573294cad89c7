#include "figure.h"

#include <cmath>

namespace Figure {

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
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return qint64(std::trunc(d));
}

void shape(Rows &rows, std::initializer_list<std::pair<const char *, Kind>> kinds)
{
    for (Row &row : rows) {
        for (const auto &[name, kind] : kinds) {
            const QString key = QLatin1String(name);
            auto it = row.find(key);
            if (it == row.end() || it->isNull())
                continue;
            const int type = it->typeId();
            switch (kind) {
            case Kind::Integer:
                if (type != QMetaType::LongLong)
                    *it = integer(*it);
                break;
            case Kind::Real:
                if (type != QMetaType::Double)
                    *it = real(*it);
                break;
            case Kind::Text:
                if (type != QMetaType::QString)
                    *it = it->toString();
                break;
            }
        }
    }
}

} // namespace Figure
