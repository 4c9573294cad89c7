/*
 * Works out the figures of a rental check-out and then stores it. plan() reads the contract row
 * and derives lateness, suggested fee and open balance from one opening time, so the figures agree
 * with each other. confirm() takes that Plan with the entered amounts and writes in a fixed order,
 * the repository first and the journal second. The plan's fee is only a proposal: what gets stored
 * is the `denda` passed to confirm().
 */
#include "sewa_return.h"

#include "sewa_contract.h"
#include "sewa_journal.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "formats/typed_number.h"
#include "repositories/base/base_transaksi_repository.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

using namespace rowval;

namespace SewaReturn {

namespace {

bool isRentalLine(const Row &line)
{
    return intOr(line.value(key("is_sewa")), 0) == 1;
}

} // namespace

double outstanding(const Row &contract)
{
    const double rest = numberOr(contract.value(key("total")), 0) - numberOr(contract.value(key("bayar")), 0);
    // The margin absorbs the small remainders that sums of doubles can leave: a rest of 0.05
    // counts as paid, and so does an overpayment.
    return rest > 0.1 ? rest : 0.0;
}

Lateness lateness(const QDateTime &due, const QDateTime &at)
{
    Lateness l;
    // A return exactly at the due time is still on time.
    if (!due.isValid() || !at.isValid() || at <= due)
        return l;
    const qint64 ms = due.msecsTo(at);
    l.late = true;
    // Each field holds the whole span in its own unit, not a remainder: 90 minutes late gives
    // minutes 90, hours 1 and days 0. A delay of 20 seconds sets `late` with all three at 0.
    l.minutes = ms / 60000;
    l.hours = ms / 3600000;
    l.days = ms / 86400000;
    return l;
}

QString latenessText(const Lateness &l)
{
    if (!l.late)
        return QString::fromLatin1(kTepatWaktu);
    // The remainders are taken here: 90 minutes read "1 Jam 30 Menit", and 25 hours read "1 Hari 1
    // Jam".
    if (l.days < 1)
        return QStringLiteral("Terlambat %1 Jam %2 Menit").arg(l.hours).arg(l.minutes % 60);
    return QStringLiteral("Terlambat %1 Hari %2 Jam").arg(l.days).arg(l.hours % 24);
}

qint64 unitsLate(const Lateness &l, const QString &satuanDurasi)
{
    const bool hourly = satuanDurasi.toLower().contains(QLatin1String("jam"));
    // Started units: a part of an hour (or of a day) counts whole.
    const qint64 units = hourly ? (l.minutes + 59) / 60 : (l.hours + 23) / 24;
    // The lower bound matters for short delays: 40 minutes on a daily unit give (0 + 23) / 24 = 0
    // and are raised to 1. It would also give 1 for a punctual return, which is why suggestedFee()
    // tests `late` first.
    return std::clamp<qint64>(units, 1, 9999);
}

double suggestedFee(const Rows &lines, const Lateness &l)
{
    if (!l.late)
        return 0;
    double fee = 0;
    for (const Row &line : lines) {
        if (!isRentalLine(line))
            continue;
        const double rate = numberOr(line.value(key("denda_per_satuan")), 0);
        const double qty = numberOr(line.value(key("jumlah")), 1);
        const QString unit = textOr(line.value(key("satuan_durasi")), QStringLiteral("Hari"));
        // A null or empty unit is charged by the day. With a rate of 10000, quantity 2 and 25
        // hours late, a daily line adds 10000 × 2 × 2 = 40000.
        fee += rate * qty * double(unitsLate(l, unit.isEmpty() ? QStringLiteral("Hari") : unit));
    }
    return fee;
}

double readAmount(const QString &text)
{
    return TypedNumber::rupiah(text).valueOr(0);
}

Plan plan(const Row &contract, const QDateTime &openedAt)
{
    Plan p;
    p.idPenjualan = intOr(contract.value(key("id")), 0);
    p.noFaktur = textOr(contract.value(key("no_faktur")), QStringLiteral("-"));
    p.nama = textOr(contract.value(key("nama")), QString());
    p.lines = SewaContract::extractItems(contract);
    for (const Row &line : p.lines)
        if (isRentalLine(line))
            p.rentalLines << line;
    const QString dueText = textOr(contract.value(key("waktu_kembali_rencana")), QString()).trimmed();
    // Without a due time this stays an invalid QDateTime, which lateness() reads as not late, so
    // the suggested fee is then 0.
    p.due = dueText.isEmpty() ? QDateTime() : IsoDate::parse(dueText);
    p.openedAt = openedAt;
    p.late = lateness(p.due, openedAt);
    p.sisaKurangBayar = outstanding(contract);
    p.dendaRekomendasi = suggestedFee(p.lines, p.late);
    p.infoKeterlambatan = latenessText(p.late);
    return p;
}

double amountToCollect(double fee, double sisaKurangBayar, double extra)
{
    return fee + sisaKurangBayar + extra;
}

void confirm(BaseTransaksiRepository &repository, SewaJournal &journal, const Plan &plan, const QString &catatan,
    const QString &jenisKas, const QString &labelBiayaTambahan, double biayaTambahan, double denda, qint64 userId,
    const QDateTime &at, const QString &writeKey)
{
    PengembalianSewaInput in;
    in.idPenjualan = plan.idPenjualan;
    in.catatan = catatan.trimmed();
    in.jenisKas = jenisKas;
    in.labelBiayaTambahan = labelBiayaTambahan.trimmed();
    in.userId = userId;
    // The balance is the one fixed when the sheet opened; it is not read again from the contract
    // here.
    in.bayar = plan.sisaKurangBayar;
    in.biayaTambahan = biayaTambahan;
    in.denda = denda;
    in.sekarang = at;
    in.writeKey = writeKey;
    try {
        // Exceptions other than AlreadyStored leave confirm() at this point, before the journal is
        // touched.
        repository.prosesPengembalianSewa(in);
    } catch (const AlreadyStored &) {
        // An earlier press stored it (its answer was lost); its books follow.
        return;
    }
    // The return is stored; the books catch up on their own later.
    try {
        // Only the fee and the extra cost are posted here; the collected balance went to the
        // repository as `bayar`. Failures are logged and swallowed because the return is already
        // stored, and an exception would tell the caller that it was not.
        journal.recordReturn(plan.idPenjualan, jenisKas, plan.noFaktur, denda + biayaTambahan, IsoDate::toText(at));
    } catch (const std::exception &e) {
        qWarning() << "[SewaReturn] Jurnal denda gagal:" << e.what();
    } catch (...) {
        qWarning() << "[SewaReturn] Jurnal denda gagal";
    }
}

} // namespace SewaReturn
