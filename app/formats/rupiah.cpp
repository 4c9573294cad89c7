/*
 * Writes and reads rupiah text without consulting any locale. The amount writers first round to a
 * clamped 64-bit whole number and then pass through group(), so number() and format() cannot
 * disagree on digits. parseWhole() is the strict reader, and parse() wraps it with 0 as the
 * fallback.
 */
#include "rupiah.h"

#include <cmath>
#include <limits>

namespace Rupiah {

QString group(qint64 value)
{
    // Built by hand rather than through QLocale so the text never depends on
    // the locale data that happens to be installed.
    const bool negative = value < 0;
    // The magnitude of the minimum value does not fit a qint64.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative)
        out += QLatin1Char('-');
    // The first group takes the digits left over from threes: "1234567" has a lead of 1 and gives
    // "1.234.567". An exact multiple of three takes a full group, so no text starts with a dot.
    const qsizetype lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += QStringView(digits).left(lead);
    for (qsizetype i = lead; i < digits.size(); i += 3) {
        out += QLatin1Char('.');
        out += QStringView(digits).mid(i, 3);
    }
    return out;
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits are checked
// before the cast. NaN becomes 0 and infinities go to the nearest limit.
static qint64 roundToWhole(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value)
            ? 0
            : (value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
    const double r = std::round(value); // half away from zero
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

QString number(double value)
{
    return group(roundToWhole(value));
}

QString format(double value)
{
    const qint64 whole = roundToWhole(value);
    // The sign is tested after rounding, so -0.4 shows as "Rp 0". mid(1) drops the minus from
    // group() so that it can stand before "Rp".
    if (whole < 0)
        return QStringLiteral("-Rp ") + group(whole).mid(1);
    return QStringLiteral("Rp ") + group(whole);
}

QString quantity(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', 6);
    // Stops once the point is gone, so "1500.000000" ends as "1500" and keeps its own zeros.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative such as -0.0000001 is cut down to "-0" here.
    if (s == QLatin1String("-0"))
        return QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<qint64> parseWhole(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    QStringView whole = text;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        whole = text.left(comma);
        for (QChar c : text.mid(comma + 1)) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
    }

    QString cleaned;
    cleaned.reserve(whole.size());
    qsizetype digitCount = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole.at(i);
        // Dots are skipped wherever they stand, so "1.2.3" reads as 123. A caller that needs
        // proper groups of three must check them first.
        if (c == QLatin1Char('.'))
            continue;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digitCount;
            cleaned += c;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && cleaned.isEmpty()) {
            cleaned += c;
        } else {
            return std::nullopt;
        }
    }
    // Catches texts such as "-", "." or ",50" that passed the character checks without a digit in
    // the whole part.
    if (digitCount == 0)
        return std::nullopt;

    bool ok = false;
    const qint64 value = cleaned.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 parse(QStringView text)
{
    return parseWhole(text).value_or(0);
}

} // namespace Rupiah
