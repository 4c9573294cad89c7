// Rental contracts: listing, extension and return.
#include "device_writes.h"
#include "sql_transaksi_repository.h"

#include "ledgers.h"
#include "money.h"
#include "shift_stamp.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"

#include <algorithm>
#include <functional>

using namespace rowval;

namespace {

// Falls back to INV- and the id only when the number is null, so contract 42 becomes INV-42.
// Extension and return both use it in their notes, so a contract is called the same in each.
QString contractNumber(const Row &contract)
{
    const QVariant nf = contract.value(key("no_faktur"));
    return nf.isNull() ? QStringLiteral("INV-") + QString::number(contract.value(key("id")).toLongLong())
                       : nf.toString();
}

// One package at the full amount, so price and subtotal are equal. The product id 0 matters: the
// stock loop of a return and the search for rented units in an extension both pass over such
// lines, while is_sewa = 1 still lists them with the rental.
Row serviceLine(qint64 idPenjualan, const QString &nama, double amount, const QString &catatan)
{
    return {
        { key("id_penjualan"), idPenjualan },
        { key("id_produk"), 0 },
        { key("nama_produk"), nama },
        { key("harga"), amount },
        { key("jumlah"), 1 },
        { key("diskon"), 0 },
        { key("subtotal"), amount },
        { key("catatan"), catatan },
        { key("harga_modal"), 0 },
        { key("satuan"), QStringLiteral("PAKET") },
        { key("is_sewa"), 1 },
        { key("durasi_sewa"), 1 },
        { key("satuan_durasi"), QStringLiteral("Paket") },
    };
}

// A label of blanks alone counts as none and gets the general text.
QString extraLabel(const QString &label)
{
    const QString t = label.trimmed();
    return t.isEmpty() ? QStringLiteral("Biaya Tambahan / Utilitas") : t;
}

} // namespace

// Turns a contract and its lines into the row the list shows: the sale's own fields plus the
// lines, a summary text and, once returned, the cash types. returnKas is looked up by contract id.
// A line's durasi_perpanjangan must be set beforehand, because the summary adds it in.
Row SqlTransaksiRepository::buildSewaRow(
    const Row &sale, const Rows &lines, const QHash<qint64, QStringList> &returnKas)
{
    Row row = sale;
    QVariantList all;
    QVariantList sewa;
    QStringList sewaTexts;
    QStringList names;
    for (const Row &line : lines) {
        all << line;
        names << line.value(key("nama_produk")).toString();
        // Goods sold along with the rental stay in detail_items and in the plain names, but not
        // among the rented items.
        if (intOr(line.value(key("is_sewa")), 0) != 1)
            continue;
        sewa << line;
        // The unit on the line goes first, then the product's own, then Hari.
        QString unit = line.value(key("satuan_durasi")).toString();
        if (unit.isEmpty())
            unit = line.value(key("satuan_durasi_master")).toString();
        if (unit.isEmpty())
            unit = QStringLiteral("Hari");
        // The duration shown is the agreed one plus the extensions: 2 units for 3 days, extended
        // by 2, read as "2 Unit x 5 Hari". A missing quantity or duration counts as 1, a missing
        // extension as 0.
        sewaTexts << line.value(key("nama_produk")).toString() + QStringLiteral(" (")
                + Rupiah::quantity(numberOr(line.value(key("jumlah")), 1)) + QStringLiteral(" Unit x ")
                + Rupiah::quantity(
                    numberOr(line.value(key("durasi_sewa")), 1) + numberOr(line.value(key("durasi_perpanjangan")), 0))
                + u' ' + unit + u')';
    }
    row.insert(key("detail_items"), all);
    row.insert(key("sewa_items"), sewa);
    // Without any rented line the summary lists the names of all lines, so it is not blank while
    // the sale has lines.
    row.insert(
        key("items_summary"), sewa.isEmpty() ? names.join(QStringLiteral(", ")) : sewaTexts.join(QStringLiteral(", ")));
    // kas_pengembalian is added only for a contract that has come back, even when its text is
    // empty. getDaftarSewa relies on the field being there to tell whether to add the amount taken
    // at the return.
    const QVariant returned = sale.value(key("waktu_kembali_aktual"));
    if (!returned.isNull() && !returned.toString().isEmpty())
        row.insert(
            key("kas_pengembalian"), returnKas.value(intOr(sale.value(key("id")), 0)).join(QStringLiteral(", ")));
    return row;
}

// Reads the contracts first, then their return payments, lines and extensions in bulk, and joins
// them in memory by contract id. The order of the first query is kept in the result.
Rows SqlTransaksiRepository::getDaftarSewa(const QString &status, const QDateTime &startDate, const QDateTime &endDate)
{
    Database &d = db();
    QString sql = QStringLiteral("SELECT * FROM penjualan WHERE is_transaksi_sewa = 1 AND status = 'completed'");
    QVariantList args;
    // Overdue is not a stored status: it is an active contract whose planned return lies before
    // now. Another text is compared with status_sewa as it stands, and an empty one or 'semua'
    // sets no condition, so the extension sales are listed as well.
    if (status == QLatin1String("overdue")) {
        sql += QStringLiteral(
            " AND status_sewa = 'aktif' AND waktu_kembali_rencana IS NOT NULL AND waktu_kembali_rencana < ?");
        args << IsoDate::now();
    } else if (!status.isEmpty() && status != QLatin1String("semua")) {
        sql += QStringLiteral(" AND status_sewa = ?");
        args << status;
    }
    if (startDate.isValid()) {
        // Whole days, the end day included, as a half-open range.
        const QDate last = endDate.isValid() ? endDate.date() : startDate.date();
        // With only a start the period is that single day. An end without a start is ignored.
        sql += QStringLiteral(" AND tanggal >= ? AND tanggal < ?");
        args << IsoDate::dateText(startDate.date()) << IsoDate::dateText(last.addDays(1));
    }
    // Active contracts come first, the earliest due on top, so what is late or nearly due leads
    // the list.
    sql += QStringLiteral(
        " ORDER BY CASE WHEN status_sewa = 'aktif' THEN 0 ELSE 1 END, waktu_kembali_rencana ASC, id DESC");
    const Rows sales = d.query(sql, args);
    // The cash types that took the money at each return (its payments carry
    // the return's moment), for the return proof's reprint: one read for the
    // whole list. The ids were read as integers.
    QStringList returnedIds;
    for (const Row &sale : sales) {
        const QVariant returned = sale.value(key("waktu_kembali_aktual"));
        if (!returned.isNull() && !returned.toString().isEmpty())
            returnedIds << QString::number(intOr(sale.value(key("id")), 0));
    }
    QHash<qint64, QStringList> returnKas;
    // And what was taken at the return, all of it: the rest of the rent and
    // what the return charged.
    QHash<qint64, double> paidAtReturn;
    // Skipped when nothing listed has come back, since the id list between the brackets would be
    // empty.
    if (!returnedIds.isEmpty()) {
        // A payment belongs to the return when its tanggal equals waktu_kembali_aktual. This holds
        // because prosesPengembalianSewa writes one and the same text into both; stamping them
        // separately would break the match.
        for (const Row &p :
            d.query(QStringLiteral("SELECT h.id_penjualan, h.jenis_kas, h.jumlah FROM pembayaran_hutang h "
                                   "JOIN penjualan s ON s.id = h.id_penjualan WHERE h.id_penjualan IN (")
                + returnedIds.join(u',')
                + QStringLiteral(") AND h.tanggal = s.waktu_kembali_aktual AND h.jumlah > 0 ORDER BY h.id"))) {
            const QString name = p.value(key("jenis_kas")).toString().trimmed();
            // The amount is added before the name is looked at, so a payment without a cash type
            // still counts in the sum.
            paidAtReturn[intOr(p.value(key("id_penjualan")), 0)] += numberOr(p.value(key("jumlah")), 0);
            // Each name is kept once, in the order of payment: rent and fine both taken in Tunai
            // show a single Tunai.
            QStringList &kas = returnKas[intOr(p.value(key("id_penjualan")), 0)];
            if (!name.isEmpty() && !kas.contains(name))
                kas << name;
        }
    }
    // The lines of every listed contract in one read a thousand contracts at a
    // time, not one query per contract (5.000 finished contracts took
    // seconds on the server).
    QHash<qint64, Rows> linesOf;
    // For 2500 contracts this makes three reads, of 1000, 1000 and 500 ids. The list of ids is not
    // empty inside the loop, because the loop does not run without sales.
    for (qsizetype from = 0; from < sales.size(); from += 1000) {
        QStringList ids;
        for (qsizetype i = from; i < std::min<qsizetype>(sales.size(), from + 1000); ++i)
            ids << QString::number(intOr(sales.at(i).value(key("id")), 0));
        // Sorted by line id, so each contract's lines keep the order they were stored in. A line
        // without a product still comes through, with a fine of 0 and the unit taken from the line
        // or Hari.
        for (const Row &line :
            d.query(QStringLiteral("SELECT d.*, COALESCE(p.denda_per_satuan, 0) AS denda_per_satuan, "
                                   "COALESCE(p.satuan_durasi_sewa, d.satuan_durasi, 'Hari') AS satuan_durasi_master "
                                   "FROM penjualan_detail d LEFT JOIN produk p ON p.id = d.id_produk "
                                   "WHERE d.id_penjualan IN (")
                + ids.join(u',') + QStringLiteral(") ORDER BY d.id")))
            linesOf[intOr(line.value(key("id_penjualan")), 0)].append(line);
    }
    // The extensions of the listed contracts ("EXT-<contract>-..." sales): the
    // time they added to every rental line and what they still owe, so the
    // card and the return proof never call a contract paid while an
    // extension is open. One read of every extension, its first line the
    // extended period.
    struct Extended {
        double periods = 0;
        double owed = 0;
    };
    QHash<qint64, Extended> extended;
    {
        QHash<qint64, qint64> contractOf; // extension sale -> contract
        QHash<qint64, bool> listed;
        // The contracts on the list, kept for a quick test: extensions are read for the whole
        // shop, and those of other contracts are dropped.
        for (const Row &sale : sales)
            listed.insert(intOr(sale.value(key("id")), 0), true);
        QStringList extIds;
        for (const Row &ext : d.query(QStringLiteral("SELECT id, no_faktur, total, bayar FROM penjualan "
                                                     "WHERE is_transaksi_sewa = 1 AND status = 'completed' "
                                                     "AND status_sewa = 'perpanjangan' AND no_faktur LIKE 'EXT-%'"))) {
            // The contract id is the second part of the number: EXT-42-123456 belongs to contract
            // 42. A number with fewer parts, or without digits there, gives 0 and is passed over
            // unless 0 is listed. perpanjangSewa writes this form, so the two must change
            // together.
            const QStringList parts = ext.value(key("no_faktur")).toString().split(u'-');
            const qint64 contract = parts.size() >= 3 ? parts.at(1).toLongLong() : 0;
            if (!listed.contains(contract))
                continue;
            const qint64 extId = intOr(ext.value(key("id")), 0);
            contractOf.insert(extId, contract);
            extIds << QString::number(extId);
            const double owed = numberOr(ext.value(key("total")), 0) - numberOr(ext.value(key("bayar")), 0);
            // The same margin of 0.1 decides is_hutang in perpanjangSewa, so a rounding rest is
            // not shown as debt. An extension of 150.000 with 100.000 paid adds 50.000, and
            // several extensions add up.
            if (owed > 0.1)
                extended[contract].owed += owed;
        }
        QHash<qint64, bool> counted;
        for (qsizetype from = 0; from < extIds.size(); from += 1000) {
            // The order by id makes the period line come first, as perpanjangSewa stores it before
            // the extra charge. That charge has is_sewa = 1 and a duration of 1 as well, and would
            // otherwise add a period.
            for (const Row &line : d.query(QStringLiteral("SELECT id_penjualan, durasi_sewa FROM penjualan_detail "
                                                          "WHERE is_sewa = 1 AND id_penjualan IN (")
                     + extIds.mid(from, 1000).join(u',') + QStringLiteral(") ORDER BY id"))) {
                const qint64 extId = intOr(line.value(key("id_penjualan")), 0);
                if (counted.contains(extId))
                    continue; // the charges that follow the period line
                counted.insert(extId, true);
                // Extensions of one contract are added together: one of 2 and a later one of 3
                // give 5.
                extended[contractOf.value(extId)].periods += numberOr(line.value(key("durasi_sewa")), 0);
            }
        }
    }
    Rows contracts;
    for (const Row &sale : sales) {
        const qint64 id = intOr(sale.value(key("id")), 0);
        Rows lines = linesOf.value(id);
        const Extended ext = extended.value(id);
        // Done before buildSewaRow, which works the extended time into its summary. Only lines of
        // a real product are marked; charges carry the product id 0 and have no time to extend.
        if (ext.periods > 0) {
            for (Row &line : lines)
                if (intOr(line.value(key("is_sewa")), 0) == 1 && intOr(line.value(key("id_produk")), 0) != 0)
                    line.insert(key("durasi_perpanjangan"), ext.periods);
        }
        Row row = buildSewaRow(sale, lines, returnKas);
        // Both fields are set for contracts without an extension too, as 0, so a reader need not
        // test for them.
        row.insert(key("sisa_perpanjangan"), ext.owed);
        row.insert(key("durasi_perpanjangan"), ext.periods);
        // A returned contract at which nothing was taken gets 0 here, while one still out does not
        // get the field.
        if (row.contains(key("kas_pengembalian")))
            row.insert(key("bayar_pengembalian"), paidAtReturn.value(id));
        contracts << row;
    }
    return contracts;
}

// Uses the same conditions as getDaftarSewa with the status 'aktif' and no period, so the count
// agrees with that list. Late contracts are part of it.
int SqlTransaksiRepository::countActiveSewa()
{
    return int(db().scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_transaksi_sewa = 1 "
                                          "AND status_sewa = 'aktif' AND status = 'completed'"))
                   .toLongLong());
}

Rows SqlTransaksiRepository::getUnitSewaMasterList()
{
    return db().query(QStringLiteral("SELECT id, nama, harga_jual, current_stock, satuan_durasi_sewa, denda_per_satuan "
                                     "FROM produk WHERE is_sewa = 1 ORDER BY nama ASC"));
}

namespace {

// Lets the caller fix the moment of the operation; without a valid one the clock is read.
QDateTime momentOf(const QDateTime &given)
{
    return given.isValid() ? given : QDateTime::currentDateTime();
}

// The cash type as the cashier chose it; the default one when none was given.
QString chosenKas(const QString &name, const std::function<QString()> &fallback)
{
    // The fallback is passed as a function so the default is looked up only when the name is
    // blank.
    const QString t = name.trimmed();
    return t.isEmpty() ? fallback() : t;
}

} // namespace

// Stores an extension as a sale of its own, with its own number, payment and shift, and changes
// only the planned return on the contract. getDaftarSewa later finds these sales by their number
// and status and adds their time and debt to the contract.
Row SqlTransaksiRepository::perpanjangSewa(const PerpanjangSewaInput &input)
{
    // A copy, because the amounts are replaced by what the Money checks return. This comes before
    // the transaction, so a bad amount or due time is refused before anything is locked.
    PerpanjangSewaInput in = input;
    in.biayaPerpanjangan = Money::amount(in.biayaPerpanjangan, QStringLiteral("Biaya perpanjangan"));
    in.biayaTambahan = Money::amount(in.biayaTambahan, QStringLiteral("Biaya tambahan"));
    in.bayarTunai = Money::amount(in.bayarTunai, QStringLiteral("Bayar tunai"));
    in.bayarTabungan = Money::amount(in.bayarTabungan, QStringLiteral("Bayar dengan tabungan"));
    in.tambahanDurasi = Money::quantity(in.tambahanDurasi, QStringLiteral("Tambahan durasi"));
    if (!in.waktuKembaliBaru.isValid())
        throw DbError(QStringLiteral("Jatuh tempo baru tidak valid"));
    Database &d = db();
    return d.transaction([&] {
        DeviceWrites::refuseOnClient(d, QStringLiteral("Perpanjangan sewa"));
        WriteKey::check(d, in.writeKey, QStringLiteral("Perpanjangan sewa"));
        // Read once, so the sale, its number and the savings movement all carry the same moment.
        const QDateTime nowDt = momentOf(in.sekarang);
        const QString now = IsoDate::toText(nowDt);
        const auto contract = DebtLedger::lockSale(d, in.idPenjualan);
        if (!contract)
            throw DbError(QStringLiteral("Kontrak sewa tidak ditemukan"));
        const QString number = contractNumber(*contract);
        const QString noHp = textOr(contract->value(key("no_hp")), QStringLiteral("00000"));
        // Savings are taken from a known customer only: without one the money
        // would be counted as paid and taken from nobody.
        QVariant idKonsumen;
        if (in.bayarTabungan > 0) {
            // The number 00000 stands for a customer without a phone, so it is not searched for.
            // This is settled before the first write.
            const auto customer = noHp.trimmed() == QLatin1String("00000")
                ? std::nullopt
                : d.queryOne(QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ?"), { noHp.trimmed() });
            if (!customer)
                throw DbError(QStringLiteral("Pelanggan tidak ditemukan"));
            idKonsumen = customer->value(key("id"));
        }
        // The old due time is kept from the locked row, because the extension starts where the
        // contract was to end: it becomes waktu_ambil_sewa of the new sale.
        const QString newReturn = IsoDate::toText(in.waktuKembaliBaru);
        const QVariant oldReturn = contract->value(key("waktu_kembali_rencana"));
        d.exec(QStringLiteral("UPDATE penjualan SET waktu_kembali_rencana = ? WHERE id = ?"),
            { newReturn, in.idPenjualan });
        // Charges with the product id 0 are left out, so the extension takes its name and quantity
        // from a rented unit and not from a fee.
        const Rows rentalLines
            = d.query(QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ? AND is_sewa = 1 "
                                     "AND id_produk <> 0 ORDER BY id"),
                { in.idPenjualan });

        const double total = in.biayaPerpanjangan + in.biayaTambahan;
        // What was handed over beyond the fee went back as change: bayar is
        // at most the total, as at the till.
        const double received = in.bayarTunai + in.bayarTabungan;
        // With a total of 150.000 and 200.000 received, bayar is 150.000 and the change 50.000.
        // With 100.000 received, bayar is 100.000 and the remaining 50.000 is owed.
        const double bayar = std::min(received, total);
        const QString note = in.catatan.trimmed();
        const QString noteText = note.isEmpty()
            ? QString(QStringLiteral("Perpanjang Kontrak #") + number)
            : QString(QStringLiteral("Perpanjang #") + number + QStringLiteral(": ") + note);
        // "EXT-<contract>-<last six digits of the epoch milliseconds>", moved
        // on while taken so no two documents share it.
        const QString base = QStringLiteral("EXT-") + QString::number(in.idPenjualan) + u'-';
        // Current epoch milliseconds have 13 digits, so dropping the first seven leaves six:
        // 1700000123456 gives 123456.
        qint64 tail = QString::number(nowDt.toMSecsSinceEpoch()).mid(7).toLongLong();
        QString noFaktur;
        for (int attempt = 0;; ++attempt) {
            // The remainder keeps the tail at six digits when it is moved on, so 999999 is
            // followed by 000000, and small values are padded: 42 becomes 000042.
            noFaktur = base + QStringLiteral("%1").arg(tail % 1000000, 6, 10, QLatin1Char('0'));
            if (!d.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = ?"), { noFaktur })
                || attempt > 1000)
                break;
            ++tail;
        }
        // The status 'perpanjangan' keeps this sale out of the count of active contracts and, with
        // its EXT- number, is how getDaftarSewa recognises it. It is marked as debt only when more
        // than 0.1 is missing. The guarantee is copied from the contract.
        const Row header {
            { key("no_faktur"), noFaktur },
            { key("tanggal"), now },
            { key("total"), total },
            { key("subtotal"), total },
            { key("bayar"), bayar },
            { key("kembalian"), received > total ? received - total : 0.0 },
            { key("nama"), textOr(contract->value(key("nama")), QStringLiteral("Penyewa")) },
            { key("no_hp"), noHp },
            { key("is_hutang"), bayar < total - 0.1 ? 1 : 0 },
            { key("catatan_nota"), noteText },
            { key("jenis_kas"), chosenKas(in.jenisKas, [&] { return resolveJenisKas(d, QString()); }) },
            { key("status"), QStringLiteral("completed") },
            { key("session_id"), ShiftStamp::forMoney(d) },
            { key("created_by"), ShiftStamp::userOr({}) },
            { key("is_transaksi_sewa"), 1 },
            { key("waktu_ambil_sewa"), oldReturn.isNull() ? QVariant(now) : oldReturn },
            { key("waktu_kembali_rencana"), newReturn },
            { key("jenis_jaminan"), contract->value(key("jenis_jaminan")) },
            { key("detail_jaminan"), contract->value(key("detail_jaminan")) },
            { key("status_sewa"), QStringLiteral("perpanjangan") },
            { key("denda_sewa"), 0.0 },
            { key("bayar_tabungan"), in.bayarTabungan },
            { key("kembalian_ke_tabungan"), 0.0 },
        };
        // Stored before its lines and the savings movement, which all need its id.
        const qint64 extId = d.insert(key("penjualan"), header);

        Row line;
        // The first rented unit stands for the whole contract. Its price is the fee per period:
        // 90.000 for 3 days gives 30.000. Without a duration to divide by, the fee itself is the
        // price.
        if (!rentalLines.isEmpty()) {
            const Row &firstLine = rentalLines.first();
            line = {
                { key("id_produk"), firstLine.value(key("id_produk")) },
                { key("nama_produk"),
                    QString(textOr(firstLine.value(key("nama_produk")), QStringLiteral("Sewa Unit"))
                        + QStringLiteral(" (Perpanjang)")) },
                { key("harga"),
                    in.tambahanDurasi > 0 ? Money::whole(in.biayaPerpanjangan / in.tambahanDurasi)
                                          : in.biayaPerpanjangan },
                { key("jumlah"), numberOr(firstLine.value(key("jumlah")), 1) },
                { key("satuan"), textOr(firstLine.value(key("satuan")), QStringLiteral("UNIT")) },
            };
        } else {
            // A contract without a rented product still gets a period line, named after the
            // contract and with the product id 0.
            line = {
                { key("id_produk"), 0 },
                { key("nama_produk"), QString(QStringLiteral("Perpanjangan Sewa #") + number) },
                { key("harga"), in.biayaPerpanjangan },
                { key("jumlah"), 1 },
                { key("satuan"), QStringLiteral("PAKET") },
            };
        }
        line.insert(key("id_penjualan"), extId);
        line.insert(key("diskon"), 0);
        // The agreed fee as a whole, not price times quantity: the price above is rounded per
        // period and the quantity is that of the first unit, so multiplying would not always give
        // the fee back.
        line.insert(key("subtotal"), in.biayaPerpanjangan);
        line.insert(key("catatan"), noteText);
        line.insert(key("harga_modal"), 0);
        line.insert(key("is_sewa"), 1);
        line.insert(key("durasi_sewa"), in.tambahanDurasi);
        line.insert(key("satuan_durasi"), in.satuanDurasi);
        // Must go in before the extra charge, since getDaftarSewa takes the first rental line of
        // an extension as its period.
        d.insert(key("penjualan_detail"), line);
        if (in.biayaTambahan > 0)
            d.insert(key("penjualan_detail"),
                serviceLine(extId, extraLabel(in.labelBiayaTambahan), in.biayaTambahan, noteText));

        // Stays null when no savings were used, which tells the caller that there is no new
        // balance to show.
        QVariant sisa;
        if (in.bayarTabungan > 0) {
            // Booked after the sale because the movement carries its id. The error text is for a
            // balance that does not cover the amount, and the customer was already found above.
            SavingsLedger::Move m;
            m.idKonsumen = idKonsumen;
            m.nominal = in.bayarTabungan;
            m.jenis = QStringLiteral("PAKAI_BELANJA");
            m.jenisKas = QStringLiteral("Tabungan");
            m.idPenjualan = extId;
            m.catatan = QString(QStringLiteral("Perpanjang Sewa ") + noFaktur);
            m.createdBy = in.userId;
            m.tanggal = now;
            sisa = SavingsLedger::debit(d, m, QStringLiteral("Saldo tabungan pelanggan tidak mencukupi")).after;
        }
        // Recorded as the last step of the same transaction, so the key is kept only together with
        // the extension it belongs to.
        WriteKey::record(d, in.writeKey, QStringLiteral("penjualan"), extId, noFaktur);
        return Row { { key("id_penjualan"), extId }, { key("no_faktur"), noFaktur },
            { key("sisa_saldo_tabungan"), sisa } };
    });
}

// Closes a contract: puts the units back, frees their serials, adds fine and extra charge as
// lines, books the money taken and marks the contract 'selesai'. All of it runs in one
// transaction, so a failure halfway leaves the contract open.
void SqlTransaksiRepository::prosesPengembalianSewa(const PengembalianSewaInput &input)
{
    PengembalianSewaInput in = input;
    in.bayar = Money::amount(in.bayar, QStringLiteral("Jumlah bayar"));
    in.denda = Money::amount(in.denda, QStringLiteral("Denda"));
    in.biayaTambahan = Money::amount(in.biayaTambahan, QStringLiteral("Biaya tambahan"));
    Database &d = db();
    d.transaction([&] {
        DeviceWrites::refuseOnClient(d, QStringLiteral("Pengembalian sewa"));
        WriteKey::check(d, in.writeKey, QStringLiteral("Pengembalian sewa"));
        // Locked until the commit: a second return of the same contract waits,
        // then finds it finished.
        const auto contract = DebtLedger::lockSale(d, in.idPenjualan);
        // A contract that is missing or already finished ends the call without an error and
        // without a write, so a repeated return does not add stock or money twice. A null status
        // counts as active.
        if (!contract
            || textOr(contract->value(key("status_sewa")), QStringLiteral("aktif")) == QLatin1String("selesai"))
            return;
        // The rest of the rent is paid once: an instalment taken on the
        // receivables page since the sheet opened lowered what is owed.
        if (in.bayar > 0)
            DebtLedger::refuseAboveOwed(*contract, in.bayar);
        const QString number = contractNumber(*contract);
        const double total = numberOr(contract->value(key("total")), 0);
        // A contract without a stored subtotal starts from its total, so the charges added below
        // are not put on top of zero.
        const double subtotal = numberOr(contract->value(key("subtotal")), total);
        const double bayar = numberOr(contract->value(key("bayar")), 0);
        const QString oldNote = textOr(contract->value(key("catatan_nota")), QString());
        // One text for the stock movements, the payments and waktu_kembali_aktual. getDaftarSewa
        // finds the money of the return by this equality.
        const QString now = IsoDate::toText(momentOf(in.sekarang));

        // Read before the fine and the extra charge are stored, so the loop sees the lines as they
        // were during the rental.
        const Rows lines = d.query(
            QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ? AND is_sewa = 1 ORDER BY id"),
            { in.idPenjualan });
        for (const Row &line : lines) {
            const qint64 idProduk = intOr(line.value(key("id_produk")), 0);
            const double qty = numberOr(line.value(key("jumlah")), 0);
            // Charge lines have the product id 0 and nothing to bring back.
            if (idProduk < 1 || qty <= 0)
                continue;
            const auto product = d.queryOne(QStringLiteral("SELECT use_stock FROM produk WHERE id = ?"), { idProduk });
            // A product no longer on file takes no stock back: its movement
            // would point at nothing (the server refuses it) and fail the return.
            if (product && intOr(product->value(key("use_stock")), 1) == 1) {
                // The movement carries the contract's id in id_transaksi, so putBackStockOf
                // subtracts these units from what went out if the sale is deleted later.
                StockLedger::move(d,
                    { { key("id_produk"), idProduk },
                        { key("nama_produk"), textOr(line.value(key("nama_produk")), QStringLiteral("Unit Sewa")) },
                        { key("jenis"), QStringLiteral("IN") }, { key("qty"), qty },
                        { key("harga_modal"), numberOr(line.value(key("harga_modal")), 0) },
                        { key("referensi"), QStringLiteral("Pengembalian Sewa") }, { key("no_faktur"), number },
                        { key("no_referensi"), number },
                        { key("keterangan"), QString(QStringLiteral("Barang Sewa Kembali #") + number) },
                        { key("id_transaksi"), in.idPenjualan }, { key("id_user"), in.userId },
                        { key("timestamp"), now } });
            }
            // Outside the stock test on purpose: a unit's serials are freed even when its product
            // does not keep stock.
            const QString serials = textOr(line.value(key("serial_number")), QString()).trimmed();
            if (serials.isEmpty())
                continue;
            // The serials are stored in one text with commas: "A1, A2," gives A1 and A2, the
            // blanks are trimmed and the empty last piece is skipped.
            for (const QString &piece : serials.split(u',')) {
                const QString imei = piece.trimmed();
                if (imei.isEmpty())
                    continue;
                // The last condition leaves a serial alone when it now belongs to another sale;
                // only one held by this contract, or by none, becomes available.
                d.exec(
                    QStringLiteral("UPDATE produk_imei SET status = 'available', sold_at = NULL, id_penjualan = NULL "
                                   "WHERE imei = ? AND id_produk = ? AND (id_penjualan = ? OR id_penjualan IS NULL)"),
                    { imei, idProduk, in.idPenjualan });
            }
        }
        // Stored as lines of the contract itself, so the lines add up with the higher total
        // written at the end.
        if (in.denda > 0)
            d.insert(key("penjualan_detail"),
                serviceLine(
                    in.idPenjualan, QStringLiteral("Denda Keterlambatan / Tambahan Sewa"), in.denda, in.catatan));
        if (in.biayaTambahan > 0)
            d.insert(key("penjualan_detail"),
                serviceLine(in.idPenjualan, extraLabel(in.labelBiayaTambahan), in.biayaTambahan, in.catatan));
        // Everything taken at the counter now is money of today in the chosen
        // cash type, so the shift of the return counts it, once: the rest of
        // the rent as a payment of the debt, the fine and the extra charge as
        // a payment carried by the contract itself (the books post those
        // through the fine voucher, not as a settled receivable).
        const QString kas = chosenKas(in.jenisKas, [&] { return resolveJenisKas(d, QString()); });
        if (in.bayar > 0)
            DebtLedger::record(d, in.idPenjualan, in.bayar, kas, now);
        // Fine and extra charge are booked as one payment, apart from the rest of the rent.
        // Nothing is booked for an amount of 0.
        const double charged = in.denda + in.biayaTambahan;
        if (charged > 0)
            DebtLedger::record(d, in.idPenjualan, charged, kas, now, in.idPenjualan);
        // The charges count as paid in full at the return, so only the rent can still be owed
        // afterwards.
        const double received = in.bayar + charged;
        QString note = oldNote;
        const QString trimmed = in.catatan.trimmed();
        // The remark is added behind the old note: "Lunas" with the remark "baik" becomes "Lunas |
        // [Kembali: baik]". Without a remark the old note stays unchanged.
        if (!trimmed.isEmpty())
            note = oldNote.isEmpty() ? QString(QStringLiteral("[Kembali: ") + trimmed + u']')
                                     : QString(oldNote + QStringLiteral(" | [Kembali: ") + trimmed + u']');
        const double added = in.denda + in.biayaTambahan;
        // Contract of 300.000 with 200.000 paid, 100.000 taken now and a fine of 50.000: total and
        // bayar both become 350.000 and the debt mark is cleared. With only 60.000 taken, bayar is
        // 310.000 and the sale stays a debt.
        const double newTotal = Money::whole(total + added);
        const double newBayar = Money::whole(bayar + received);
        // Writes finished figures worked out from the row read under the lock, not additions made
        // in SQL. The lock is therefore needed: a payment stored in between would be overwritten.
        d.exec(QStringLiteral(
                   "UPDATE penjualan SET total = ?, subtotal = ?, bayar = ?, is_hutang = ?, status_sewa = 'selesai', "
                   "waktu_kembali_aktual = ?, denda_sewa = ?, catatan_nota = ? WHERE id = ?"),
            { newTotal, Money::whole(subtotal + added), newBayar, newBayar < newTotal ? 1 : 0, now, in.denda, note,
                in.idPenjualan });
        WriteKey::record(d, in.writeKey, QStringLiteral("penjualan"), in.idPenjualan, number);
    });
}
