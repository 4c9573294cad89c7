#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The one reading rule of each kind of typed number field, with the field
// message for what it refuses. Every screen reads its rupiah and percent
// fields through these, so one text means one value everywhere.
namespace TypedNumber {

struct Reading {
    std::optional<double> value; // nothing when refused
    QString error; // the field message when refused
    bool ok() const { return value.has_value(); }
    double valueOr(double fallback) const { return value.value_or(fallback); }
};

enum class Sign {
    NonNegative, // a negative amount is refused
    Any,
};

enum class Fraction {
    Dropped, // "12.345,67" is 12345
    ZerosOnly, // only ",00" may follow: "1,5" is refused, never stored as 1
};

// A rupiah field: "15.000", "Rp 15.000", "Rp15.000" and "15000" are 15000;
// "." groups thousands (three digits after each), "," starts a fraction that
// is dropped ("12.345,00" is 12345) or, for an amount stored as it was
// typed, refused unless it is zeros; a leading "-" is a negative amount.
// An empty field is 0. "15.5", letters and other signs are refused.
Reading rupiah(QStringView text, Sign sign = Sign::NonNegative, Fraction fraction = Fraction::Dropped);

// A percent field: "12.5", "12,5" and "12,5 %" are 12.5; one decimal sign,
// "." or ",", and no thousands grouping. An empty field is 0. Negative
// values and values above `max` (100 unless told) are refused.
Reading percent(QStringView text, double max = 100);

// A quantity field (pieces, kilograms, litres): "1,5" is 1.5; a "." only
// groups thousands as a shop writes them ("1.000" is 1000, "1.250,5" is
// 1250.5), so "1.50", "0.500" and "1.5" are refused with the field message
// and the rule, never read as decimals. An empty field is 0. Negative values,
// letters and other signs are refused.
Reading quantity(QStringView text);

// A number of the settings that is no quantity of goods (points, a
// multiplier, an hour): one decimal sign, "1,5" and "1.5" alike, no
// thousands grouping, as `pointDecimalText` shows it. An empty field is 0.
// Negative values, letters and other signs are refused.
Reading settingNumber(QStringView text);

// A whole-number count that is no amount and no measured quantity (a tier's
// minimum, a promotion's minimum quantity, points moved by hand, a rental
// period, a port): "1.000" and "1000" are 1000, "." grouping thousands as a
// shop writes them (three digits after each), zero decimals allowed
// ("25,00"); a fraction ("1,5", "2.5") and any other sign are refused. An empty field is 0. Negative values and values
// above `max` are refused.
Reading count(QStringView text, qint64 max = 1'000'000'000'000LL);

// A minimum quantity that may hold a fraction (a promotion's minimum): read
// as a count when "." groups thousands ("1.000" is 1000, never 1), else by
// the quantity rule ("1,5" is 1.5).
Reading minimumQuantity(QStringView text);

// A percentage as a field shows and stores it: "12.5", "10", "0".
QString percentText(double value);

// A number as the settings fields have always shown it, at least one
// decimal after a point ("5.0", "2.5"), read back to the same value by
// `settingNumber`; three decimals take the decimal comma ("1,125"), which
// no rule reads as a thousands group.
QString pointDecimalText(double value);

// A quantity as screens show it and the quantity rule reads it back: the
// decimal comma, no grouping and no trailing zeros ("0,25", "1,5", "2",
// "1500"); at most six decimals.
QString quantityText(double value);

// A number cell of an imported file, whichever way the sheet wrote it. The
// rule is the same for every cell: an optional "Rp" and blanks, then digits
// with "." or ",". A separator followed by exactly three digits groups
// thousands ("10.000", "10,000", "1.250.000"); one separator followed by one
// or two digits is the decimal sign ("10000.50", "10000,5"); with both, the
// last one is the decimal sign and the other groups thousands
// ("1.250.000,50", "1,250,000.50"). Any other shape ("10.0000", "1.2.3",
// "10000.000", a sign) is ambiguous. A trailing ",-" marks a whole amount as
// a price tag writes it ("15.000,-" is 15000).
struct SheetNumber {
    enum class Kind { Number, Ambiguous, NotANumber };
    Kind kind = Kind::NotANumber;
    double value = 0;
};
SheetNumber sheetNumber(QStringView text);

} // namespace TypedNumber
