#pragma once

#include "database/database.h"
#include "formats/typed_number.h"

#include <QString>

// The till's amount rules, shared by the totals on screen and the save so the
// two can never disagree.
namespace CheckoutMoney {

// Whole rupiah, halves away from zero (a product of a price and a tax percent
// such as 11 144.5 must not drift to 11 144.499…).
double bulat(double value);
// An amount field by the rupiah rule of every amount field ("15.000",
// "Rp 15.000", "15000"), 0 when it does not read.
double bacaField(const QString &text);
// The invoice discount field: a rupiah amount, never negative; a refused text
// carries its field message and takes nothing off.
TypedNumber::Reading bacaDiskon(const QString &text);
// An amount written into a field by the program: whole rupiah, "." groups.
QString tulisField(double value);

// Every comparison of a paid amount with a total allows this much.
constexpr double kToleransi = 0.1;

struct Settings {
    double pajakPersen = 0;
    bool serviceChargeAktif = false;
    QString serviceChargeMode = QStringLiteral("percent");
    double serviceChargeValue = 0;
};

struct Totals {
    double lineSum = 0; // sum of the line subtotals
    double diskonFaktur = 0;
    double net = 0; // line sum - invoice discount, at least 0
    double biayaLayanan = 0;
    double dasarPajak = 0; // net + service charge
    double pajak = 0; // not rounded
    double totalBelanjaNet = 0; // dasarPajak + pajak, not rounded
    double total = 0; // whole rupiah, at least 0
};

Totals hitung(const Rows &cart, const QString &diskonFakturText, const Settings &s);

// What a stored sale saved again hands back to the customer or still takes,
// per cash type and in savings, as the cashier is told it; empty when
// nothing changes hands.
QString editText(const QList<std::pair<QString, double>> &cash, double savings);

} // namespace CheckoutMoney
