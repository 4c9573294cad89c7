#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Invoice and purchase numbers "<prefix>/<five or more digits>" in the two
// numbered tables, "penjualan" and "pembelian" (any other name is refused).
namespace FakturNumbers {

// Highest stored sequence of the prefix plus one. Inside a transaction on the
// server it also keeps other writers from taking the same number until the end.
int next(Database &d, const QString &table, const QString &prefix);
// Whether a row of the table already carries the number; inside a transaction
// the server also holds what it read until the end.
bool taken(Database &d, const QString &table, const QString &number);
// A number made before the transaction may have been taken since (another
// document, another device). Such a number gives way to the next free one of
// its prefix; a free number, such as one received from another device, stays.
// Returns whether the number changed.
bool giveWayIfTaken(Database &d, const QString &table, Row &header);

// Documents numbered by their moment ("<prefix>yyyyMMdd/HHmmss": returns,
// stock counts, conversions). Two made in one second share the number; the
// later ones take the first free suffix "-2", "-3", ... .
QString timed(const QString &prefix, const QDateTime &at);
QString firstFree(const QString &wanted, const std::function<bool(const QString &)> &taken);

} // namespace FakturNumbers
