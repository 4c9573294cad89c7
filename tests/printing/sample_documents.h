#pragma once

#include "print/printer_helper.h"

// The sale and slips the document cases print: one of each kind of line.
namespace samples {

StrukRequest fullSale();
// An instalment: no items, old debt only.
StrukRequest instalment();
QList<QVariantMap> lowStock();
QList<QVariantMap> restock();
PrinterHelper::TabunganSlip withdrawal();
PrinterHelper::PengembalianSlip rentalReturn();
PrinterHelper::PerpanjanganSlip extension();

} // namespace samples
