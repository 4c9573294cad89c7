/*
 * Takes posted vouchers back out by adding mirrored vouchers, while the originals stay stored. The
 * public functions open a transaction and name the voucher types of their source row, and
 * reverseVouchers does the copying. For a sale, the debt payments and savings movements are looked
 * up by the sale's id, so those rows must still exist at that moment.
 */
#include "journal_reversal.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"

namespace {

void reverseVouchers(Database &db, const QString &tipe, qint64 idReferensi, const QString &why)
{
    const Rows vouchers
        = db.query(QStringLiteral("SELECT * FROM jurnal WHERE tipe_referensi = ? AND id_referensi = ? ORDER BY id"),
            { tipe, idReferensi });
    for (const Row &v : vouchers) {
        const qint64 id = rowval::textform::integer(v.value(key("id")));
        const QString number = v.value(key("no_jurnal")).toString();
        // "JRN-0012" becomes "JRN-RV-0012"; a number without the "JRN-" prefix is kept whole
        // behind "JRN-RV-".
        const QString reversal = QStringLiteral("JRN-RV-") + number.mid(number.startsWith(key("JRN-")) ? 4 : 0);
        // The derived number doubles as the mark that this voucher was already reversed. Without
        // the check, a repeated call, or a payment found by both debt queries of reverseSale,
        // would reverse one voucher twice.
        if (db.queryOne(QStringLiteral("SELECT id FROM jurnal WHERE no_jurnal = ?"), { reversal }))
            continue;
        const qint64 newId = db.insert(key("jurnal"),
            // On the reversed voucher's own date: the reports drop (or
            // replace) the row on that date too, so each period's books
            // stay equal to its reports.
            { { key("no_jurnal"), reversal }, { key("tanggal"), v.value(key("tanggal")) },
                { key("tipe_referensi"), QString::fromLatin1(JournalReversal::kTipe) }, { key("id_referensi"), id },
                { key("keterangan"),
                    QString(QStringLiteral("Pembalikan ") + number + QStringLiteral(" (") + why + u')') },
                { key("total_debit"), v.value(key("total_kredit")) },
                { key("total_kredit"), v.value(key("total_debit")) }, { key("created_at"), IsoDate::now() } });
        const Rows lines
            = db.query(QStringLiteral("SELECT * FROM jurnal_detail WHERE id_jurnal = ? ORDER BY id"), { id });
        for (const Row &l : lines) {
            // Debit and kredit trade places while the account fields are copied as stored, so the
            // new line cancels its original on the same account.
            db.insert(key("jurnal_detail"),
                { { key("id_jurnal"), newId }, { key("id_coa"), l.value(key("id_coa")) },
                    { key("kode_akun"), l.value(key("kode_akun")) }, { key("nama_akun"), l.value(key("nama_akun")) },
                    { key("debit"), l.value(key("kredit")) }, { key("kredit"), l.value(key("debit")) },
                    { key("catatan"), QString(QStringLiteral("Pembalikan: ") + l.value(key("catatan")).toString()) } });
        }
    }
}

// `sql` takes one id as its placeholder and must return the source rows' own ids in a column named
// id, because id_referensi is matched against them.
void reverseEach(Database &db, const QString &sql, qint64 id, const QString &tipe, const QString &why)
{
    for (const Row &r : db.query(sql, { id }))
        reverseVouchers(db, tipe, rowval::textform::integer(r.value(key("id"))), why);
}

} // namespace

namespace JournalReversal {

void reverseSale(Database &db, qint64 idPenjualan, const QString &why)
{
    Transaction t(db);
    reverseVouchers(db, QStringLiteral("PENJUALAN"), idPenjualan, why);
    reverseVouchers(db, QStringLiteral("DENDA_SEWA"), idPenjualan, why);
    reverseVouchers(db, QStringLiteral("DENDA_SEWA_KAS"), idPenjualan, why);
    reverseEach(db, QStringLiteral("SELECT id FROM pembayaran_hutang WHERE id_penjualan = ?"), idPenjualan,
        QStringLiteral("HUTANG"), why);
    // Old debt of other sales paid along with this one.
    reverseEach(db, QStringLiteral("SELECT id FROM pembayaran_hutang WHERE id_penjualan_bayar = ?"), idPenjualan,
        QStringLiteral("HUTANG"), why);
    // The BATAL_ movements that SavingsLedger::reverseSale writes carry the same sale id; they are
    // undoings themselves and are left out here.
    reverseEach(db,
        QStringLiteral("SELECT id FROM tabungan_mutasi WHERE id_penjualan = ? AND UPPER(jenis) NOT LIKE "
                       "'BATAL%'"),
        idPenjualan, QStringLiteral("TABUNGAN"), why);
    t.commit();
}

void reverseExpense(Database &db, qint64 idBiaya)
{
    Transaction t(db);
    reverseVouchers(db, QStringLiteral("BIAYA"), idBiaya, QStringLiteral("transaksi dihapus"));
    t.commit();
}

void reversePayout(Database &db, qint64 idSetoran)
{
    Transaction t(db);
    reverseVouchers(db, QStringLiteral("KONSINYASI"), idSetoran, QStringLiteral("transaksi dihapus"));
    t.commit();
}

void reverseReturn(Database &db, qint64 idRetur)
{
    Transaction t(db);
    reverseVouchers(db, QStringLiteral("RETUR"), idRetur, QStringLiteral("transaksi dihapus"));
    t.commit();
}

} // namespace JournalReversal
