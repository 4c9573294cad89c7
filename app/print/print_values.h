#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

// An error while building a document: its text follows the document's
// "Gagal mencetak: " prefix.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Reading the values of item and row maps, which come from other screens and
// other devices: nothing a map holds ever reaches paper as "NaN" or "null".
namespace PrintValues {

// A number: an integer, a real or a text that reads as a number. Absent or
// null gives `fallback`; anything else (a word, NaN, infinity) is an error
// naming the key.
double number(const QVariantMap &map, const QString &key, double fallback);
// The same for a number the document cannot do without.
double required(const QVariantMap &map, const QString &key);
// A text; absent or null gives `fallback`. Numbers are written as quantities.
QString text(const QVariantMap &map, const QString &key, const QString &fallback = {});
// 1 or true.
bool flag(const QVariantMap &map, const QString &key);
// An amount handed over by a caller: NaN and infinity are refused.
double amount(double value, const char *what);

// Thermal formats: 15000 -> "15.000"; with the symbol "Rp 15.000".
QString money(double value);
QString rupiah(double value);
// 2.0 -> "2", 1.5 -> "1,5".
QString quantity(double value);
// A walk-in sale's stored customer ("guest") or phone ("00000") prints
// nothing: paper names only a customer who gave a name or number.
QString customerShown(const QString &stored);
// A stored ISO-8601 time as "dd/MM/yyyy HH:mm"; unreadable text unchanged,
// blank text "-".
QString fmtWaktu(const QString &iso);

// The cash types that took money for a payment, as "Pembayaran: " names
// them: the split parts' types (parts of 0 took nothing), or the single
// payment's type (`jenisKas` trimmed, "Tunai" when absent) when more than
// the savings part came in; "Tabungan" when savings paid. Empty when no
// money came in, so no slip names a payment that did not happen.
QString paymentMethods(const std::optional<QString> &jenisKas, const QList<QVariantMap> &paymentDetails, double paid,
    double bayarTabungan);

} // namespace PrintValues

// The moment of printing: the system clock, or a fixed one in tests.
namespace PrintClock {

QDateTime now();
void setForTests(std::function<QDateTime()> clock); // empty: the system clock

} // namespace PrintClock
