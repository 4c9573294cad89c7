#pragma once

#include "database/database.h"

// A deleted source row takes its vouchers back out of the books: each voucher
// posted from it gets a reversing voucher (sides swapped) on the voucher's own
// date, written on the caller's open handle inside its transaction. Call
// before the rows go.
namespace JournalReversal {

// Type of the reversing vouchers; `id_referensi` is the reversed voucher's id.
inline constexpr const char *kTipe = "PEMBALIK";

// The sale's own and fine vouchers, and those of its credit payments and
// savings movements that go with it. `why` names what the reversal undoes
// ("transaksi dihapus", "edit penjualan INV-…").
void reverseSale(Database &db, qint64 idPenjualan, const QString &why);
void reverseExpense(Database &db, qint64 idBiaya);
void reversePayout(Database &db, qint64 idSetoran);
// A sale or purchase return (`retur.id`).
void reverseReturn(Database &db, qint64 idRetur);

} // namespace JournalReversal
