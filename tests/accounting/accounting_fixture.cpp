/*
 * Fills a database with a small shop whose amounts are known and reads the resulting journal back
 * as text. seedShop writes the chart of accounts and the product first, then the source rows
 * through the small insert helpers, and returns the ids a test needs to find the vouchers. It
 * posts nothing itself, so a test runs the accounting service between seeding and reading. linesOf
 * then gives one voucher's lines and journalDump the whole journal, both as strings that compare
 * directly.
 */
#include "accounting_fixture.h"

#include "database/db_helper.h"
#include "database/row_values.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"

namespace books {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// The returned source holds a reference, not a copy or a share of ownership. The database must
// therefore outlive each repository or service built on it.
DatabaseSource sourceOf(Database &db)
{
    return [&db]() -> Database & { return db; };
}

std::unique_ptr<BaseAkuntansiRepository> akuntansiFor(Database &db)
{
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlAkuntansiRepository>(sourceOf(db));
    return std::make_unique<SqliteAkuntansiRepository>(sourceOf(db));
}

namespace {

qint64 sale(Database &db, const char *faktur, double total, double bayar, const char *kas, QVariantMap extra = {})
{
    QVariantMap row { { S("no_faktur"), S(faktur) }, { S("tanggal"), S("2026-03-05T14:22:10.123") },
        { S("total"), total }, { S("bayar"), bayar }, { S("jenis_kas"), S(kas) }, { S("status"), S("completed") } };
    // The extras go in last, so a key that is already present is replaced. That is how the open
    // bill turns the default status "completed" into "pending".
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return db.insert(S("penjualan"), row);
}

// The unit price is derived from the subtotal, so jumlah must not be zero: 100,000 for 2 units
// stores a harga of 50,000. The cost in modal is per unit and is stored as given.
void saleLine(Database &db, qint64 sale, qint64 produk, double jumlah, double subtotal, double modal, int sewa)
{
    db.insert(S("penjualan_detail"),
        { { S("id_penjualan"), sale }, { S("id_produk"), produk }, { S("nama_produk"), S("Barang") },
            { S("harga"), subtotal / jumlah }, { S("jumlah"), jumlah }, { S("subtotal"), subtotal },
            { S("harga_modal"), modal }, { S("is_sewa"), sewa } });
}

// The date is stored as the text given, without parsing, so a caller can plant a value that is no
// date at all.
qint64 expense(Database &db, const char *kategori, double nominal, const char *tanggal = "2026-03-06")
{
    return db.insert(S("biaya"),
        { { S("tanggal"), S(tanggal) }, { S("kategori"), S(kategori) }, { S("deskripsi"), S("bulan Maret") },
            { S("nominal"), nominal }, { S("jenis_kas"), S("Kas") } });
}

// The type is a QVariant so that a purchase can be stored with NULL there, which is a different
// input from an empty text.
void purchase(Database &db, const char *faktur, double total, const QVariant &jenis)
{
    db.insert(S("pembelian"),
        { { S("no_faktur"), S(faktur) }, { S("tanggal"), S("2026-03-04T08:00:00.000") },
            { S("supplier"), S("CV Maju") }, { S("jenis_transaksi"), jenis }, { S("total"), total },
            { S("created_at"), S("2026-03-04T08:00:00.000") } });
}

// A null catatan is stored as NULL and "" as an empty text, so both forms of a missing note reach
// the table.
void savings(Database &db, const char *jenis, double nominal, const char *kas, const char *catatan)
{
    db.insert(S("tabungan_mutasi"),
        { { S("id_konsumen"), 1 }, { S("tanggal"), S("2026-03-08T10:00:00.000") }, { S("jenis"), S(jenis) },
            { S("nominal"), nominal }, { S("jenis_kas"), S(kas) },
            { S("catatan"), catatan ? QVariant(S(catatan)) : QVariant() } });
}

} // namespace

Shop seedShop(Database &db)
{
    // A new server database has no chart yet; the run ensures the rest.
    DBHelper::insertDefaultCoa(db);
    // The goods its sales name, kept in stock.
    db.insert(
        S("produk"), { { S("id"), 1 }, { S("nama"), S("Barang") }, { S("harga_jual"), 50000 }, { S("use_stock"), 1 } });
    Shop s;
    s.cashSale = sale(db, "INV-A", 100000, 100000, "Kas");
    saleLine(db, s.cashSale, 1, 2, 100000, 30000, 0);

    // 30,000 at the till, 20,000 paid later: the stored bayar is 50,000.
    s.creditSale = sale(db, "INV-B", 100000, 50000, "Kas", { { S("is_hutang"), 1 } });
    // The line carries a cost of 0, unlike the cash sale's 30,000 per unit.
    saleLine(db, s.creditSale, 1, 1, 100000, 0, 0);
    s.creditPayment = db.insert(S("pembayaran_hutang"),
        { { S("id_penjualan"), s.creditSale }, { S("tanggal"), S("2026-03-09T11:00:00.000") }, { S("jumlah"), 20000.0 },
            { S("jenis_kas"), S("Tunai") } });

    // Of the 100,000 paid, 40,000 comes from savings, which leaves 60,000 for QRIS. The sale has
    // no detail line, so there is no cost to take from it.
    s.savingsSale = sale(db, "INV-C", 100000, 100000, "QRIS", { { S("bayar_tabungan"), 40000.0 } });

    // The total already contains the fine: 100,000 of rent plus 50,000 of denda_sewa gives
    // 150,000. The detail lines below add up to the rent alone.
    s.rentalSale = sale(db, "INV-D", 150000, 150000, "Kas",
        { { S("denda_sewa"), 50000.0 }, { S("is_transaksi_sewa"), 1 },
            { S("waktu_kembali_aktual"), S("2026-03-07T09:00:00.000") } });
    saleLine(db, s.rentalSale, 1, 1, 100000, 40000, 1);
    // A rental line without a product stays in shop revenue and has no cost.
    saleLine(db, s.rentalSale, 0, 1, 0, 0, 1);

    s.openBill = sale(db, "INV-E", 80000, 0, "Kas", { { S("status"), S("pending") } });

    // The fine equals the total, so nothing is left as sales value, and there is no detail line
    // either.
    s.fineOnlySale = sale(db, "INV-F", 30000, 30000, "Split",
        { { S("denda_sewa"), 30000.0 }, { S("waktu_kembali_aktual"), S("2026-03-10T16:00:00.000") } });

    // The three purchases differ in their type: NULL, a capitalised word and a lower-case one.
    purchase(db, "PB-1", 200000, QVariant());
    purchase(db, "PB-2", 120000, S("Kredit"));
    purchase(db, "PB-3", 90000, S("konsinyasi"));

    // Each category gets the same 10,000, so the six expenses add up to 60,000 and differ only in
    // where they are booked.
    for (const char *k : { "Gaji Karyawan", "Air Galon", "Sewa Ruko", "Bensin", "ATK", "Sumbangan" })
        expense(db, k, 10000);
    s.expenseBadDate = expense(db, "Parkir", 5000, "kemarin");

    // The supplier goes in first because the payout row stores its id.
    const qint64 pemasok
        = db.insert(S("pemasok"), { { S("nama"), S("Bu Sari") }, { S("created_at"), S("2026-01-01") } });
    s.payout = db.insert(S("konsinyasi_setoran"),
        { { S("id_pemasok"), pemasok }, { S("tanggal"), S("2026-03-11T10:00:00.000") }, { S("total_setoran"), 75000.0 },
            { S("catatan"), S("Bu Sari") }, { S("jenis_kas"), S("Transfer BCA") } });
    // What the payout writes beside itself; the payout alone is the cash-out.
    s.mirrorExpense = expense(db, "Setoran Konsinyasi", 75000);

    // The notes differ on purpose in form: a text, NULL and an empty text.
    savings(db, "SETOR", 50000, "Kas", "awal bulan");
    savings(db, "TARIK", 10000, "Kas", nullptr);
    savings(db, "KEMBALIAN", 5000, "Tunai", "");
    savings(db, "PAKAI", 40000, "Kas", nullptr); // spent on a sale: the sale's voucher has it
    return s;
}

// Lines come back in the order they were written, so a test can compare the list as a whole. An
// unknown voucher number gives an empty list, which then fails such a comparison.
QStringList linesOf(Database &db, const QString &noJurnal)
{
    QStringList out;
    for (const Row &r : db.query(S("SELECT d.kode_akun, d.debit, d.kredit FROM jurnal_detail d JOIN jurnal j "
                                   "ON j.id = d.id_jurnal WHERE j.no_jurnal = ? ORDER BY d.id"),
             { noJurnal })) {
        const double debit = rowval::textform::real(r.value(S("debit")));
        const double kredit = rowval::textform::real(r.value(S("kredit")));
        // The side is chosen by the debit alone: a debit above zero prints as D, anything else as
        // K with the credit amount. Amounts are rounded to whole numbers here, so a difference in
        // the decimals does not show.
        out << (debit > 0 ? S("D ") : S("K ")) + r.value(S("kode_akun")).toString() + u' '
                + QString::number(debit > 0 ? debit : kredit, 'f', 0);
    }
    return out;
}

// Vouchers are sorted by number, so two databases that posted the same vouchers in a different
// order give the same list. The id of a jurnal row serves to fetch its lines and is not printed.
QStringList journalDump(Database &db)
{
    QStringList out;
    for (const Row &j : db.query(S("SELECT id, no_jurnal, tanggal, tipe_referensi, id_referensi, keterangan, "
                                   "total_debit, total_kredit FROM jurnal ORDER BY no_jurnal"))) {
        QStringList cells;
        for (const char *k : { "no_jurnal", "tanggal", "tipe_referensi", "id_referensi", "keterangan" })
            cells << j.value(S(k)).toString();
        cells << QString::number(rowval::textform::real(j.value(S("total_debit"))), 'f', 2)
              << QString::number(rowval::textform::real(j.value(S("total_kredit"))), 'f', 2);
        // Within a voucher the writing order of the lines does count, because they are sorted by
        // their id. Amounts keep two decimals here, which makes this stricter than linesOf.
        for (const Row &l : db.query(S("SELECT id_coa, kode_akun, nama_akun, debit, kredit, catatan FROM jurnal_detail "
                                       "WHERE id_jurnal = ? ORDER BY id"),
                 { j.value(S("id")) })) {
            cells << l.value(S("id_coa")).toString() + u'|' + l.value(S("kode_akun")).toString() + u'|'
                    + l.value(S("nama_akun")).toString() + u'|'
                    + QString::number(rowval::textform::real(l.value(S("debit"))), 'f', 2) + u'|'
                    + QString::number(rowval::textform::real(l.value(S("kredit"))), 'f', 2) + u'|'
                    + l.value(S("catatan")).toString();
        }
        out << cells.join(S(" ; "));
    }
    return out;
}

qint64 coaId(Database &db, const char *code)
{
    return rowval::textform::integer(db.scalar(S("SELECT id FROM coa WHERE kode_akun = ?"), { S(code) }));
}

} // namespace books
