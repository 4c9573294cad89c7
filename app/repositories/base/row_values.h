#pragma once

#include <QString>
#include <QVariant>

// Reading values out of row maps: the strict forms refuse a value of the wrong
// kind (DbError), the lenient forms give a default for a missing one.
namespace rowval {

bool isInteger(const QVariant &v);
bool isNumber(const QVariant &v);

// The first key present with a non-null value; a null QVariant when none is.
QVariant first(const QVariantMap &row, const char *key, const char *fallbackKey = nullptr);

qint64 strictInt(const QVariant &v, const QString &what);
double strictNumber(const QVariant &v, const QString &what);
QString strictText(const QVariant &v, const QString &what);

qint64 intOr(const QVariant &v, qint64 fallback);
double numberOr(const QVariant &v, double fallback);
QString textOr(const QVariant &v, const QString &fallback);
bool truthy(const QVariant &v);

// 2.0 as "2", 1.5 as "1.5".
QString decimalText(double value);
// The rupiah amount as the shop reads it: "1.250.000".
QString rupiahText(double value);

} // namespace rowval
