#pragma once

#include <QString>

// Loyalty points changed by hand: the manual adjustment and the transfer
// between customers, through the points repository that PointsHelper holds.
// No error escapes: a balance reads 0 and a write answers false.
namespace PoinActions {

qint64 getCustomerPoints(qint64 idKonsumen);
// A `poin_in` row of `jenis`; false for an amount below 1.
bool addPoints(qint64 idKonsumen, const QString &jenis, qint64 amount, const QString &note);
// A "REDEEM" row; false for an amount below 1 or above the balance.
bool redeemPoints(qint64 idKonsumen, qint64 amount, const QString &note);
// Both rows or neither; false to oneself, for nothing, or above the balance.
bool transferPoints(qint64 fromId, qint64 amount, qint64 toId);

} // namespace PoinActions
