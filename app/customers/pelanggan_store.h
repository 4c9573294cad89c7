#pragma once

#include "database/database.h"
#include "database/database_source.h"
#include "database/row_table.h"

#include <QList>
#include <QString>

// Reads and rules of the customer screens that the repositories do not hold:
// the list with every balance in one query, the filters, the typed amount,
// and the guarded deletion.
namespace PelangganStore {

// Every customer, newest first, with the column `poin` (points in minus out)
// read in the same query, so a long list costs one round trip.
RowTable daftar(Database &d);

int jumlah(Database &d);

// What the searches read, prepared once per load so that a keystroke only
// compares: names and phones in lower case, balances, and the savings order.
struct SearchIndex {
    QStringList nama;
    QStringList hp;
    QList<double> saldo;
    QList<int> bySaldo; // balance highest first, then name by character code

    static SearchIndex of(const RowTable &rows);
};

QList<int> cari(const SearchIndex &index, const QString &text);
QList<int> cariTabungan(const SearchIndex &index, const QString &query, bool onlyWithSaldo);

// Rows whose name or phone, in lower case, contains `text` in lower case
// (as typed: not trimmed). Empty text keeps every row.
QList<int> cari(const RowTable &rows, const QString &text);

// The savings list: `query` trimmed and lowered, optionally only balances
// above 0, sorted by balance (highest first) then name by character code.
QList<int> cariTabungan(const RowTable &rows, const QString &query, bool onlyWithSaldo);

// A balance column read tolerantly: NULL or no number is 0.
double saldoOf(const RowTable &rows, int row);

// The typed amount by the rupiah rule of every amount field; 0 when it does
// not read.
double parseNominal(const QString &text);

// What "Semua Saldo" may offer: the balance rounded down to whole rupiah,
// never more than what is held.
qint64 semuaSaldo(double balance);

// Deletes the customer, refused (DbError naming the balances) while the
// shop still owes savings, the customer owes a sale, or points are held.
void hapus(Database &d, qint64 id);

} // namespace PelangganStore
