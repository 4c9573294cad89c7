#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QString>

class BaseKonsumenRepository;
class BaseTransaksiRepository;
class SewaJournal;

// The extension of a rental contract: due-time arithmetic, the sheet's
// amounts and the one write it saves.
namespace SewaExtension {

// The due time moved by `count` periods of `unit` (compared lower-cased as a
// whole word): "jam" hours, "minggu" weeks, "bulan" calendar months (the day
// kept, or the month's last), anything else days.
QDateTime hitungWaktuKembaliBaru(const QDateTime &due, int count, const QString &unit);

// "EXT-<id>-" and the epoch milliseconds from the eighth digit on.
QString extensionNumber(qint64 idPenjualan, const QDateTime &at);

// Whether an extension sale paid `paid` of `total` is left as a receivable.
bool isReceivable(double total, double paid);

// The sheet's state fixed when it opens.
struct Plan {
    qint64 idPenjualan = 0;
    QString nama; // "Penyewa" when missing
    QString noFaktur; // "-" when missing
    QString unitName; // first rental line, "Unit Sewa" when none
    QString durationUnit; // its master unit, else its own, else "Hari"
    double hargaPerPeriode = 0; // Σ harga × jumlah over the rental lines
    QDateTime oldDue; // the opening time when missing or unreadable
    QString phone; // trimmed, "00000" when missing
    double saldoTabungan = 0;
};
Plan plan(const Row &contract, const QDateTime &openedAt);

// The savings balance of the customer with that phone; 0 for no phone,
// "00000", no customer or any failure of the look-up.
double lookupSaldo(BaseKonsumenRepository &konsumen, const QString &phone);

struct Amounts {
    double fee = 0;
    double extra = 0;
    double total = 0;
    double savingsPart = 0;
    double cashPart = 0;
    double openRest = 0;
};
Amounts amounts(const Plan &plan, int periods, double extra, double cash, bool pakaiTabungan);

// The cash field's default: total − savings part, at least 0, whole rupiah
// grouped by ".".
QString defaultCashText(const Plan &plan, int periods, double extra, bool pakaiTabungan);

struct Saved {
    qint64 idPenjualan = 0;
    QString noFaktur;
    QVariant sisaSaldoTabungan; // null when nothing was taken from savings
};

// Stores the extension in one repository transaction, then brings the books
// up to date (a failure there is ignored). Throws what the repository throws;
// nothing is stored then. `writeKey` (WriteKey): the sheet's key; an
// extension an earlier press stored is given back as saved.
Saved save(BaseTransaksiRepository &repository, SewaJournal &journal, const Plan &plan, int periods,
    const QString &catatan, const QString &jenisKas, const QString &labelBiayaTambahan, double extra, double cash,
    bool pakaiTabungan, qint64 userId, const QDateTime &at, const QString &writeKey = {});

} // namespace SewaExtension
