#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The one reader of values out of row maps, in three families:
// - strict: a value of the wrong kind is refused with DbError (rows this
//   program wrote itself, where a wrong kind means damaged data);
// - lenient: a default for a missing or unparsable value;
// - text form (rowval::textform): every value read through its text, so the
//   typed values of the local file and the text of the server give the same
//   record.
namespace rowval {

bool isInteger(const QVariant &v);
bool isNumber(const QVariant &v);

// The first key present with a non-null value; a null QVariant when none is.
QVariant first(const QVariantMap &row, const char *key, const char *fallbackKey = nullptr);

// Strict. An integer kind, or a double holding a whole number.
qint64 strictInt(const QVariant &v, const QString &what);
// Strict, but whole-number text is accepted too: "12", " 12 " (columns the
// server may hand back as text).
qint64 strictIntOrText(const QVariant &v, const QString &what);
double strictNumber(const QVariant &v, const QString &what);
QString strictText(const QVariant &v, const QString &what);
// Strict for a present value; nothing (or fallback) for a null one.
std::optional<qint64> strictOptionalInt(const QVariant &v, const QString &what);
std::optional<QString> strictOptionalText(const QVariant &v, const QString &what);
double strictNumberOr(const QVariant &v, double fallback, const QString &what);

// Lenient: fallback for null or unparsable. intOr rounds a fractional number
// to the nearest whole and cuts fractional text toward zero.
qint64 intOr(const QVariant &v, qint64 fallback = 0);
double numberOr(const QVariant &v, double fallback = 0.0);
QString textOr(const QVariant &v, const QString &fallback);
bool truthy(const QVariant &v);

namespace textform {

// A value read through its text, as sums and counts come from either engine
// (the server may give a sum over an integer column as a decimal or as text).
// Null gives 0; a number its value; numeric text the number it spells;
// anything else, or a value beyond the double range, 0.
double real(const QVariant &value);
// The same for a whole number: a fraction is cut toward zero.
qint64 integer(const QVariant &value);

// A key present with a non-null value.
bool present(const QVariantMap &map, const QString &key);
// Integer text only ("1.0" does not parse).
std::optional<qint64> optionalInt(const QVariantMap &map, const QString &key);
// fallback when absent; 0 when present but not integer text.
qint64 intOr(const QVariantMap &map, const QString &key, qint64 fallback);
// fallback when absent; 0 when present but not a finite number.
double realOr(const QVariantMap &map, const QString &key, double fallback);
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback);
std::optional<QString> optionalText(const QVariantMap &map, const QString &key);

} // namespace textform

} // namespace rowval
