/*
 * Turns a contract row into a plan, prices an extension from it and stores the result. The plan
 * leaves the savings balance at 0, so the caller fills it from the look-up before asking for
 * amounts. The default cash text and the save both go through the same amounts calculation, so the
 * sheet and the stored record agree. Saving writes to the repository first and syncs the journal
 * after.
 */
#include "sewa_extension.h"

#include "sewa_contract.h"
#include "sewa_journal.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "repositories/base/money.h"

#include <QDebug>
#include <algorithm>

using namespace rowval;

namespace SewaExtension {

QDateTime hitungWaktuKembaliBaru(const QDateTime &due, int count, const QString &unit)
{
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("jam"))
        return due.addMSecs(qint64(count) * 3600000);
    // The qint64 cast matters: 25 days are 2,160,000,000 ms, more than a 32-bit int holds.
    if (u == QLatin1String("minggu"))
        return due.addMSecs(qint64(count) * 7 * 86400000);
    if (u == QLatin1String("bulan")) {
        const QDate d = due.date();
        // Months are counted from zero so that division carries the year: November plus 3 gives k
        // = 13, so next year, month 2.
        const int k = count + d.month() - 1;
        const int year = d.year() + k / 12;
        const int month = k % 12 + 1;
        // 31 January plus one month becomes 28 or 29 February, as day 31 would make an invalid
        // date.
        const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
        const QTime t = due.time();
        return QDateTime(QDate(year, month, day), QTime(t.hour(), t.minute(), t.second()), due.timeSpec());
    }
    return due.addMSecs(qint64(count) * 86400000);
}

QString extensionNumber(qint64 idPenjualan, const QDateTime &at)
{
    // For a 13-digit time this keeps the last six digits: 1700000123456 gives "123456".
    return QStringLiteral("EXT-") + QString::number(idPenjualan) + u'-'
        + QString::number(at.toMSecsSinceEpoch()).mid(7);
}

bool isReceivable(double total, double paid)
{
    // The 0.1 margin absorbs rounding in doubles: 99,999.95 paid of 100,000 counts as settled.
    return paid < total - 0.1;
}

Plan plan(const Row &contract, const QDateTime &openedAt)
{
    Plan p;
    p.idPenjualan = intOr(contract.value(key("id")), 0);
    p.nama = textOr(contract.value(key("nama")), QStringLiteral("Penyewa"));
    p.noFaktur = textOr(contract.value(key("no_faktur")), QStringLiteral("-"));
    const Rows lines = SewaContract::extractItems(contract);
    bool first = true;
    p.unitName = QStringLiteral("Unit Sewa");
    p.durationUnit = QStringLiteral("Hari");
    for (const Row &line : lines) {
        // Sale lines in the same contract are neither priced nor used for the name and unit.
        if (intOr(line.value(key("is_sewa")), 0) != 1)
            continue;
        // Name and unit come from the first rental line alone, while the price sums them all: 2 ×
        // 50,000 plus 1 × 30,000 gives 130,000 per period.
        if (first) {
            first = false;
            p.unitName = textOr(line.value(key("nama_produk")), QString());
            for (const char *k : { "satuan_durasi_master", "satuan_durasi" }) {
                const QString unit = textOr(line.value(key(k)), QString());
                if (!unit.isEmpty()) {
                    p.durationUnit = unit;
                    break;
                }
            }
        }
        p.hargaPerPeriode += numberOr(line.value(key("harga")), 0) * numberOr(line.value(key("jumlah")), 1);
    }
    const QDateTime due = IsoDate::parse(textOr(contract.value(key("waktu_kembali_rencana")), QString()).trimmed());
    // Keeps the due time valid, since the new due time is calculated from it.
    p.oldDue = due.isValid() ? due : openedAt;
    p.phone = textOr(contract.value(key("no_hp")), QStringLiteral("00000")).trimmed();
    return p;
}

double lookupSaldo(BaseKonsumenRepository &konsumen, const QString &phone)
{
    if (phone.isEmpty() || phone == QLatin1String("00000"))
        return 0;
    try {
        const Rows found = konsumen.getKonsumenByNoHp(phone);
        if (found.isEmpty())
            return 0;
        // With several customers on one phone number, the first one returned is used.
        return konsumen.getSaldoTabungan(intOr(found.first().value(key("id")), 0));
    } catch (const std::exception &e) {
        // Only the savings box goes: the extension can still be paid otherwise.
        qWarning() << "[SewaExtension] Cek tabungan gagal:" << e.what();
        return 0;
    }
}

// Savings are used before cash and never beyond the total. With a fee of 100,000, extra 20,000,
// balance 50,000 and cash 60,000, the open rest is 10,000. Cash is kept as entered, so overpaying
// gives a rest of 0, not a negative one.
Amounts amounts(const Plan &plan, int periods, double extra, double cash, bool pakaiTabungan)
{
    Amounts a;
    a.fee = plan.hargaPerPeriode * periods;
    a.extra = extra;
    a.total = a.fee + a.extra;
    a.savingsPart = pakaiTabungan ? std::min(plan.saldoTabungan, a.total) : 0.0;
    a.cashPart = cash;
    const double rest = a.total - a.cashPart - a.savingsPart;
    a.openRest = rest > 0 ? rest : 0.0;
    return a;
}

QString defaultCashText(const Plan &plan, int periods, double extra, bool pakaiTabungan)
{
    // Cash is passed as 0 because it affects only the open rest, which is not read here.
    const Amounts a = amounts(plan, periods, extra, 0, pakaiTabungan);
    return Rupiah::number(std::max(0.0, a.total - a.savingsPart));
}

Saved save(BaseTransaksiRepository &repository, SewaJournal &journal, const Plan &plan, int periods,
    const QString &catatan, const QString &jenisKas, const QString &labelBiayaTambahan, double extra, double cash,
    bool pakaiTabungan, qint64 userId, const QDateTime &at, const QString &writeKey)
{
    const Amounts a = amounts(plan, periods, extra, cash, pakaiTabungan);
    PerpanjangSewaInput in;
    in.idPenjualan = plan.idPenjualan;
    in.catatan = catatan.trimmed();
    in.jenisKas = jenisKas;
    in.labelBiayaTambahan = labelBiayaTambahan.trimmed();
    in.satuanDurasi = plan.durationUnit;
    in.bayarTabungan = a.savingsPart;
    in.bayarTunai = a.cashPart;
    in.biayaTambahan = a.extra;
    in.biayaPerpanjangan = a.fee;
    in.tambahanDurasi = periods;
    in.userId = userId;
    // Counted from the old due time, not from the moment of saving, so a late extension still
    // includes the days already overdue.
    in.waktuKembaliBaru = hitungWaktuKembaliBaru(plan.oldDue, periods, plan.durationUnit);
    in.sekarang = at;
    in.writeKey = writeKey;
    Row stored;
    try {
        stored = repository.perpanjangSewa(in);
    } catch (const AlreadyStored &e) {
        // An earlier press stored it (its answer was lost): that extension.
        stored = { { key("id_penjualan"), e.id() }, { key("no_faktur"), e.referensi() } };
    }
    Saved s;
    s.idPenjualan = intOr(stored.value(key("id_penjualan")), 0);
    s.noFaktur = textOr(stored.value(key("no_faktur")), QString());
    s.sisaSaldoTabungan = stored.value(key("sisa_saldo_tabungan"));
    // The extension is already stored here, so a journal failure is only logged; passing it on
    // would make the save look failed.
    try {
        journal.syncAll();
    } catch (const std::exception &e) {
        qWarning() << "[SewaExtension] Sinkron jurnal gagal:" << e.what();
    } catch (...) {
        qWarning() << "[SewaExtension] Sinkron jurnal gagal";
    }
    return s;
}

} // namespace SewaExtension
