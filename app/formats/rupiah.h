#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The one reader and writer of rupiah amounts: "." groups thousands and ","
// is the decimal separator, whose fraction is dropped (rupiah are whole).
namespace Rupiah {

// A whole number with "." between groups of three digits: 1234567 -> "1.234.567",
// -1500 -> "-1.500", 0 -> "0".
QString group(qint64 value);

// An amount rounded half away from zero to whole rupiah, grouped, no symbol
// (amount fields, thermal documents). Values beyond the 64-bit range are clamped.
QString number(double value);

// An amount as shown on screens: "Rp 15.000", "-Rp 1.500", "Rp 0".
QString format(double value);

// A quantity or duration beside an amount, the one way screens and paper
// write one: the decimal comma, no grouping, no trailing zeros, at most six
// decimals: 2.0 -> "2", 1.5 -> "1,5", 0.25 -> "0,25", 1500 -> "1500".
QString quantity(double value);

// Reads a typed or pasted amount: optional surrounding blanks, an optional
// leading sign, digits with "." anywhere between them, and optionally ","
// followed by digits only (the dropped fraction). "12.345,00" -> 12345,
// "0012" -> 12. Nothing when the text is empty, has any other character or
// lies beyond the 64-bit signed range.
std::optional<qint64> parseWhole(QStringView text);

// The tolerant form for reading amount fields: 0 where parseWhole gives nothing.
qint64 parse(QStringView text);

} // namespace Rupiah
