/*
 * Turns loosely typed map values into checked numbers and printable text. number() throws
 * PrintError for a value it cannot read, and required() adds a check that the value is there;
 * text() falls back instead. paymentMethods() reads its parts through number() and text(), so a
 * bad part amount throws from there too. PrintClock stands apart as a replaceable source of the
 * current time.
 */
#include "print_values.h"

#include "formats/iso_date.h"
#include "formats/rupiah.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// toStdString() writes UTF-8, which message() reads back.
PrintError::PrintError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace PrintValues {

namespace {

PrintError notANumber(const QString &key)
{
    return PrintError(QStringLiteral("nilai '%1' bukan angka").arg(key));
}

} // namespace

double number(const QVariantMap &map, const QString &key, double fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull() || !it->isValid())
        return fallback;
    bool ok = false;
    double value = 0;
    switch (it->typeId()) {
    case QMetaType::Bool:
        return it->toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString t = it->toString().trimmed();
        // Blank text counts as absent, not as an error.
        if (t.isEmpty())
            return fallback;
        // Reads the C notation whatever the locale: "12.5" is a number, "12,5" is refused.
        value = t.toDouble(&ok);
        break;
    }
    default:
        value = it->toDouble(&ok);
        break;
    }
    if (!ok || !std::isfinite(value))
        throw notANumber(key);
    return value;
}

double required(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull())
        throw PrintError(QStringLiteral("nilai '%1' tidak ada").arg(key));
    return number(map, key, 0);
}

QString text(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull() || !it->isValid())
        return fallback;
    switch (it->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(it->toDouble()) ? quantity(it->toDouble()) : fallback;
    default:
        break;
    }
    return it->toString();
}

bool flag(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    // Text must be exactly "1" or "true" after trimming, in any case; other values must equal 1,
    // so 2 is false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    return v.isValid() && !v.isNull() && v.toDouble() == 1;
}

double amount(double value, const char *what)
{
    if (!std::isfinite(value))
        throw PrintError(QStringLiteral("nilai '%1' bukan angka").arg(QLatin1String(what)));
    return value;
}

QString money(double value)
{
    return Rupiah::number(value);
}

QString rupiah(double value)
{
    return Rupiah::format(value);
}

QString quantity(double value)
{
    return Rupiah::quantity(value);
}

QString paymentMethods(
    const std::optional<QString> &jenisKas, const QList<QVariantMap> &paymentDetails, double paid, double bayarTabungan)
{
    constexpr double kHalfRupiah = 0.5;
    QStringList seen;
    // Keeps each name once, in order of first appearance.
    auto add = [&seen](const QString &name) {
        if (!name.isEmpty() && !seen.contains(name))
            seen.append(name);
    };
    if (!paymentDetails.isEmpty()) {
        for (const QVariantMap &p : paymentDetails) {
            if (number(p, QStringLiteral("nominal"), 0) > 0)
                add(text(p, QStringLiteral("jenis_kas")).trimmed());
        }
    } else if (paid - std::max(0.0, bayarTabungan) >= kHalfRupiah) {
        add(jenisKas ? jenisKas->trimmed() : QStringLiteral("Tunai"));
    }
    // A cash type that is present but blank, with no split parts, suppresses the savings name as
    // well.
    if (bayarTabungan >= kHalfRupiah && !(jenisKas && jenisKas->trimmed().isEmpty() && paymentDetails.isEmpty()))
        add(QStringLiteral("Tabungan"));
    return seen.join(QStringLiteral(", "));
}

QString customerShown(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.compare(QLatin1String("guest"), Qt::CaseInsensitive) == 0 || t == QLatin1String("00000"))
        return {};
    return stored;
}

QString fmtWaktu(const QString &iso)
{
    if (iso.trimmed().isEmpty())
        return QStringLiteral("-");
    const QDateTime t = IsoDate::parse(iso.trimmed());
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : iso;
}

} // namespace PrintValues

namespace PrintClock {

namespace {
std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime now()
{
    // An empty function tests false, which selects the system clock.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setForTests(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace PrintClock
