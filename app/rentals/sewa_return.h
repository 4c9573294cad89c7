#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QString>

class BaseTransaksiRepository;
class SewaJournal;

// The check-out of a rental contract: what the return sheet computes when it
// opens, and the one write it confirms.
namespace SewaReturn {

inline constexpr const char *kTepatWaktu = "Tepat Waktu (Tidak ada keterlambatan)";

// total − bayar when above 0.1, else 0.
double outstanding(const Row &contract);

struct Lateness {
    bool late = false;
    qint64 minutes = 0; // whole minutes late
    qint64 hours = 0; // whole hours late
    qint64 days = 0; // whole days late
};
// Lateness of a return at `at` against the due time; not late without one.
Lateness lateness(const QDateTime &due, const QDateTime &at);
// "Tepat Waktu (…)", "Terlambat <h> Jam <m> Menit" or "Terlambat <d> Hari <h> Jam".
QString latenessText(const Lateness &l);
// Started duration units late of one rental line: hours for a "jam" unit,
// days for any other; 1 to 9999.
qint64 unitsLate(const Lateness &l, const QString &satuanDurasi);
// Rate × quantity × units late over the rental lines; 0 when not late.
double suggestedFee(const Rows &lines, const Lateness &l);

// A typed amount by the rupiah rule of every amount field ("," starts the
// dropped fraction); empty, negative or unreadable is 0.
double readAmount(const QString &text);

// The sheet's state fixed when it opens.
struct Plan {
    qint64 idPenjualan = 0;
    QString noFaktur; // "-" when missing
    QString nama;
    Rows lines; // all lines of the contract
    Rows rentalLines; // those with is_sewa 1
    QDateTime due; // invalid: none
    QDateTime openedAt;
    Lateness late;
    double sisaKurangBayar = 0;
    double dendaRekomendasi = 0;
    QString infoKeterlambatan;
};
Plan plan(const Row &contract, const QDateTime &openedAt);

// The sheet's amount to collect.
double amountToCollect(double fee, double sisaKurangBayar, double extra);

// Closes the contract in one repository transaction, then posts fee + extra
// to the books (a journal failure never undoes the return). Throws what the
// repository throws; nothing is stored then. `writeKey` (WriteKey): the
// sheet's key; a return an earlier press stored is taken as done.
void confirm(BaseTransaksiRepository &repository, SewaJournal &journal, const Plan &plan, const QString &catatan,
    const QString &jenisKas, const QString &labelBiayaTambahan, double biayaTambahan, double denda, qint64 userId,
    const QDateTime &at, const QString &writeKey = {});

} // namespace SewaReturn
