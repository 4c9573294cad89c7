#pragma once

#include "database/database.h"

#include <QString>
#include <QVariant>

// What this device may write, decided here once for every page. A LAN client
// works on its own copy between a pull and a push: a sale or held bill it
// pushed is the master's from then on (the master may have changed, paid or
// taken payments on it), so the client refuses to change it.
namespace DeviceWrites {

// Whether `d` is a LAN client's own copy (not the master, not one database
// shared by every PC).
bool ownCopy(Database &d);

// Empty, or why the sale or held bill `id` may not be changed, deleted or
// paid here: it was sent to the master already.
QString pushedSaleRefusal(Database &d, const QVariant &id);

// Empty, or why `what` ("Pembelian", "Retur penjualan") may not be written
// here: a LAN client pushes only its sales, held bills and debt payments, so
// anything else it wrote would stay on this PC alone.
QString clientRefusal(Database &d, const QString &what);
// The same refusal thrown as LimitRefused by the write it guards.
void refuseOnClient(Database &d, const QString &what);

// Empty, or why no instalment or debt payment may be taken here: the master
// could not give this device a key it keeps, so it would never take the
// payment, and the money would be in this drawer alone.
QString debtPaymentRefusal(Database &d);

} // namespace DeviceWrites
