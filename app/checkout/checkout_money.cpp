#include "checkout_money.h"

#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"

#include <cmath>

namespace CheckoutMoney {

double bulat(double value)
{
    if (!std::isfinite(value))
        return 0;
    // A relative nudge of a few ulps keeps x.5 computed as x.4999… on the
    // half-away side without moving any real amount.
    const double nudge = std::abs(value) * 1e-12;
    return std::round(value >= 0 ? value + nudge : value - nudge);
}

double bacaField(const QString &text)
{
    return TypedNumber::rupiah(text, TypedNumber::Sign::Any).valueOr(0);
}

TypedNumber::Reading bacaDiskon(const QString &text)
{
    return TypedNumber::rupiah(text);
}

QString tulisField(double value)
{
    return Rupiah::number(value);
}

Totals hitung(const Rows &cart, const QString &diskonFakturText, const Settings &s)
{
    Totals t;
    for (const Row &line : cart)
        t.lineSum += rowval::numberOr(line.value(QStringLiteral("subtotal")), 0);
    t.diskonFaktur = bacaDiskon(diskonFakturText).valueOr(0);
    t.net = std::max(0.0, t.lineSum - t.diskonFaktur);
    if (s.serviceChargeAktif) {
        t.biayaLayanan = s.serviceChargeMode == QLatin1String("percent") ? s.serviceChargeValue / 100.0 * t.net
                                                                         : s.serviceChargeValue;
    }
    t.dasarPajak = t.net + t.biayaLayanan;
    t.pajak = s.pajakPersen / 100.0 * t.dasarPajak;
    t.totalBelanjaNet = t.dasarPajak + t.pajak;
    t.total = std::max(0.0, bulat(t.totalBelanjaNet));
    return t;
}

QString editText(const QList<std::pair<QString, double>> &cash, double savings)
{
    QStringList parts;
    for (const auto &[type, back] : cash) {
        if (back > 0)
            parts << QStringLiteral("Kembalikan ke pelanggan ") + Rupiah::format(back) + QStringLiteral(" dari ")
                    + type;
        else if (back < 0)
            parts << QStringLiteral("Terima dari pelanggan ") + Rupiah::format(-back) + QStringLiteral(" ke ") + type;
    }
    if (savings >= 0.5)
        parts << Rupiah::format(savings) + QStringLiteral(" kembali ke tabungan pelanggan");
    else if (savings <= -0.5)
        parts << Rupiah::format(-savings) + QStringLiteral(" diambil dari tabungan pelanggan");
    return parts.join(QStringLiteral(". "));
}

} // namespace CheckoutMoney
