#pragma once

#include <QString>

// The till's preferences, read type-tolerantly: a value stored as another
// type than expected is converted when it can be ("1", "true", 1 for a
// switch; "11" for a number) and otherwise gives the default.
namespace CheckoutPrefs {

bool flag(const QString &key, bool fallback = false);
double number(const QString &key, double fallback = 0);
int whole(const QString &key, int fallback);
QString text(const QString &key, const QString &fallback = {});

} // namespace CheckoutPrefs
