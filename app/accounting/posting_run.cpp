/*
 * Turns sales, purchases, returns and stock corrections that have no voucher yet into journal
 * vouchers. The constructor looks up the accounts once; each step then reads its unposted rows,
 * works out the debit and credit lines and passes the voucher to store(). The steps that involve
 * money also load `books` for the rows at hand; stockWorth() moves none and leaves it alone. The
 * steps share one open batch, which can hold vouchers of several source kinds, and the counters in
 * `m_result`. finish() has to follow the last step, because store() commits only full batches.
 */
#include "posting_run.h"

#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "repositories/base/base_retur_repository.h"
#include "repositories/base/ledgers.h"
#include "repositories/base/stock_corrections.h"
#include "repositories/dao/report_sql.h"

#include <algorithm>
#include <cmath>

namespace posting {

// The account references are looked up through `chart` and the drawer through `db`, so both must
// stay declared above them in the class: members are built in declaration order, not in the order
// of this list.
PostingRun::PostingRun(Database &db, const QList<CoaModel> &coa, int batchSize)
    : db(db)
    , chart(coa)
    , kas(acc("1-1001"))
    , bank(acc("1-1002"))
    , piutang(acc("1-1003"))
    , persediaan(acc("1-1004"))
    , deposit(acc("1-1005"))
    , hutangUsaha(acc("2-1001"))
    , hutangKonsinyasi(acc("2-1002"))
    , hutangPajak(acc("2-1003"))
    , tabungan(acc("2-1004"))
    , penjualan(acc("4-1001"))
    , sewa(acc("4-1004"))
    , hpp(acc("5-1001"))
    , modal(acc("3-1001"))
    , stockGap(acc("6-1006"))
    , drawer(CashType::Drawer::of(db))
    , books(db)
    , runStart(IsoDate::now())
    , file(dynamic_cast<SqliteDatabase *>(&db))
    , batchSize(batchSize)
{
    // These accounts have no member of their own: the result is dropped and just the lookup
    // counts. expenses() fetches its account by code when it needs it.
    for (const char *code : { "6-1001", "6-1002", "6-1003", "6-1004", "6-1005", "6-1009" })
        acc(code);
}

const CoaModel &PostingRun::cash(const QString &jenisKas) const
{
    return AccountingService::cashAccountCode(jenisKas, drawer) == QLatin1String("1-1001") ? kas : bank;
}

const CoaModel &PostingRun::purchaseAgainst(const QVariant &jenisTransaksi) const
{
    // A missing kind counts as a cash purchase, as does an unknown one through the last branch
    // below. Case is ignored, so `Tempo` and `KREDIT` both reach the trade debt. Callers compare
    // the address of the result with `kas` to learn whether cash moved.
    const QString kind = jenisTransaksi.isNull() ? QStringLiteral("tunai") : jenisTransaksi.toString().toLower();
    return kind == QLatin1String("konsinyasi")                              ? hutangKonsinyasi
        : kind == QLatin1String("tempo") || kind == QLatin1String("kredit") ? hutangUsaha
                                                                            : kas;
}

void PostingRun::store(const Voucher &v, int &counter)
{
    if (!batch)
        batch.emplace(db);
    writeVoucher(db, file, v, runStart);
    ++counter;
    // With a batch size of 2, the second voucher commits and clears the batch and the third opens
    // a new transaction. A size of 1 or less commits after every voucher.
    if (++inBatch >= batchSize) {
        batch->commit();
        batch.reset();
        inBatch = 0;
    }
}

void PostingRun::finish()
{
    // Writes out the partial batch: after 5 vouchers at a size of 2, the fifth is still
    // uncommitted here. With no batch open nothing happens.
    if (batch)
        batch->commit();
    batch.reset();
}

// Lines and debt payments are summed per sale in subqueries of their own before the join; joined
// directly, a sale with 3 lines and 2 payments would give 6 rows and inflated sums. A sale without
// a status counts as completed.
void PostingRun::sales()
{
    // Sales. A held bill is not posted until it is completed.
    forEachUnposted(
        db, "PENJUALAN", QStringLiteral("SELECT id FROM penjualan"), {}, "p",
        QStringLiteral("SELECT p.id, p.no_faktur, p.tanggal, p.total, p.bayar, p.is_hutang, p.jenis_kas, p.denda_sewa, "
                       "p.kembalian, COALESCE(p.bayar_tabungan, 0) AS bayar_tabungan, "
                       "COALESCE(p.pajak_nominal, 0) AS pajak, d.hpp, d.stok, d.sewa, h.cicilan, "
                       "h.tagihan "
                       "FROM penjualan p "
                       "LEFT JOIN (SELECT id_penjualan, SUM(")
            + ReportSql::lineCost(QStringLiteral("pd")) + QStringLiteral(") AS hpp, SUM(")
            + ReportSql::lineStockCost(QStringLiteral("pd"))
            + QStringLiteral(") AS stok, "
                             "SUM(CASE WHEN is_sewa = 1 AND id_produk <> 0 THEN subtotal ELSE 0 END) AS sewa "
                             "FROM penjualan_detail pd WHERE id_penjualan IN (%1) GROUP BY id_penjualan) d "
                             "ON d.id_penjualan = p.id "
                             "LEFT JOIN (SELECT id_penjualan, "
                             "SUM(CASE WHEN " NOT_RENTAL_RETURN_CHARGE " THEN jumlah ELSE 0 END) AS cicilan, "
                             "SUM(CASE WHEN " RENTAL_RETURN_CHARGE " THEN jumlah ELSE 0 END) AS tagihan "
                             "FROM pembayaran_hutang WHERE id_penjualan IN (%1) GROUP BY id_penjualan) h "
                             "ON h.id_penjualan = p.id "
                             "WHERE p.id IN (%1) AND COALESCE(p.status, 'completed') = 'completed'"),
        [&](const Row &r, qint64 id) {
            const double total = number(r.value(key("total")));
            // What the return charged (fine and extra charge) has a
            // voucher of its own: the sale covers the rest only.
            const double charged = std::max(number(r.value(key("denda_sewa"))), number(r.value(key("tagihan"))));
            // `charged` takes the larger of the two figures, not their sum, so a charge recorded
            // in both places is deducted once: a total of 120 with 20 in each leaves 100.
            const double t = std::max(total - charged, 0.0);
            const double h = number(r.value(key("hpp")));
            // A sale brought to nothing by its discount still took goods
            // out of stock: their cost is booked all the same.
            if (t <= 0 && h <= 0)
                return;
            const std::optional<QString> date = journalDate(r, "tanggal", QStringLiteral("Penjualan"), id);
            if (!date)
                return;
            const double bayar = number(r.value(key("bayar")));
            // The charge is taken out of the payment too, unless nothing would be left: 100 paid
            // with 20 charged gives 80, but 20 paid with 20 charged stays 20.
            const double p = bayar - charged > 0 ? bayar - charged : bayar;
            const bool credit = integer(r.value(key("is_hutang"))) == 1;
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            const QString n = text(r, "no_faktur", QStringLiteral("INV-") + QString::number(id));
            double s = number(r.value(key("sewa")));
            const double c = number(r.value(key("cicilan")));
            double cashPart = t, receivable = 0;
            if (credit) {
                // For a credit sale `bayar` includes the instalments, which debtPayments() posts.
                // With a total of 100, 60 paid and 40 of that in instalments, the sale books 20 in
                // cash and 80 as receivable.
                cashPart = limited(p - c, t);
                receivable = limited(t - cashPart, t);
            } else if (c > 0) {
                // A sale not marked as credit but with instalments on record still has to open a
                // receivable for them, or debtPayments() would credit a debt that no sale had
                // booked. A total of 100 with 30 in instalments gives 70 cash and 30 receivable.
                cashPart = limited(t - c, t);
                receivable = limited(c, t);
            }
            const double b = limited(number(r.value(key("bayar_tabungan"))), t);
            if (b > 0) {
                // Savings are part of what was paid, so they come out of the cash part and the
                // debt stays as it was: a total of 100 with 50 paid, 30 of it from savings, gives
                // 20 cash, 30 savings and 50 receivable.
                cashPart = limited(cashPart - b, t);
                receivable = limited(t - cashPart - b, t);
            }
            s = limited(s, t);
            double g = limited(t - s, t);
            // The tax the sale carried is owed to the state, not earned:
            // it leaves the shop's revenue first, then the rental's.
            const double tax = limited(number(r.value(key("pajak"))), t);
            // Goods of 10 and rental of 100 with a tax of 11: the goods give 10, the rental the
            // remaining 1, and the credits become 0, 99 and 11, still 110 in total.
            const double taxOfGoods = std::min(tax, g);
            g -= taxOfGoods;
            s -= tax - taxOfGoods;
            Voucher v = voucher(QStringLiteral("JRN-PJ-") + QString::number(id), *date, QStringLiteral("PENJUALAN"), id,
                (s > 0 ? QStringLiteral("Kontrak Sewa / Penjualan Nota ") : QStringLiteral("Penjualan Nota ")) + n);
            if (t <= 0) {
                cashPart = 0;
                receivable = 0;
            } else if (const std::optional<BooksCash::Share> took = books.ofSale(id, t - b)) {
                // What `books` knows of the sale replaces the split worked out above, and the
                // receivable is recomputed to fill the rest. Savings are left out of the amount
                // asked for, since they bring no cash into this sale.
                cashPart = took->total();
                receivable = std::max(t - cashPart - b, 0.0);
                addCashLines(v, kas, bank, *took, QStringLiteral("Penerimaan Faktur ") + n,
                    QStringLiteral("Kembalian Faktur ") + n);
            } else {
                v.add(cash(x), cashPart, 0, QStringLiteral("Penerimaan Faktur ") + n);
            }
            // Cash, savings and receivable on the debit side answer goods, rental and tax on the
            // credit side. The cost is a second pair: `h` against stock and deposit.
            v.add(tabungan, b, 0, QStringLiteral("Pembayaran dari Tabungan Pelanggan Faktur ") + n);
            v.add(piutang, receivable, 0, QStringLiteral("Piutang / Sisa DP Faktur ") + n);
            v.add(penjualan, 0, g, QStringLiteral("Penjualan Toko Faktur ") + n);
            v.add(sewa, 0, s, QStringLiteral("Pendapatan Sewa Faktur ") + n);
            v.add(hutangPajak, 0, tax, QStringLiteral("Pajak Faktur ") + n);
            v.add(hpp, h, 0, QStringLiteral("HPP Faktur ") + n);
            // Only goods that left the shelves leave the stock account; a
            // digital voucher was paid from the bill-payment deposit.
            double fromStock = std::min(number(r.value(key("stok"))), h);
            // A difference below 1e-6 is treated as rounding of the sums; without this it would
            // reach the deposit line. A cost of 50 with 30 from stock books 30 against stock and
            // 20 against the deposit.
            if (h - fromStock < 1e-6)
                fromStock = h;
            v.add(persediaan, 0, fromStock, QStringLiteral("Pengurangan Persediaan Faktur ") + n);
            v.add(deposit, 0, h - fromStock, QStringLiteral("Pemakaian Saldo PPOB Faktur ") + n);
            store(v, m_result.penjualan);
        },
        [this](const QString &list) { books.load("penjualan", list); });
}

void PostingRun::purchases()
{
    // Purchases; a consignment receipt is stock owed to its supplier, paid
    // only by the payout.
    forEachUnposted(
        db, "PEMBELIAN", QStringLiteral("SELECT id FROM pembelian"), {}, "b",
        QStringLiteral("SELECT b.id, b.no_faktur, b.tanggal, b.total, b.jenis_transaksi, b.supplier FROM pembelian b "
                       "WHERE b.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "total", QStringLiteral("Pembelian"));
            if (!p)
                return;
            const QString n = text(r, "no_faktur", QStringLiteral("PO-") + QString::number(id));
            const QString tail = n + QStringLiteral(" (") + text(r, "supplier") + u')';
            Voucher v = voucher(QStringLiteral("JRN-PB-") + QString::number(id), p->date, QStringLiteral("PEMBELIAN"),
                id, QStringLiteral("Pembelian Stok ") + n);
            v.add(persediaan, p->amount, 0, QStringLiteral("Pembelian Faktur ") + tail);
            const QString paid = QStringLiteral("Pembayaran/Hutang Faktur ") + tail;
            const CoaModel &against = purchaseAgainst(r.value(key("jenis_transaksi")));
            // `books` is asked only for a cash purchase; on credit or consignment no money has
            // moved, so the amount goes to the debt account. The negative sign marks money going
            // out.
            cashOf(v, &against == &kas ? books.of(id) : std::nullopt, -p->amount, against, paid);
            store(v, m_result.pembelian);
        },
        [this](const QString &list) { books.load("pembelian", list); });
}

void PostingRun::returns()
{
    // Returns. Goods back from a customer take their revenue back and
    // their cost back into stock; goods back to a supplier bring the money
    // back, or lower the debt of a purchase not yet paid.
    {
        // Returns walk their id lists here instead of through forEachUnposted(), since a list
        // first needs three lookups keyed by return: cost of goods back, worth of goods out and
        // money that left the till.
        const std::vector<qint64> ids = unposted(db, kReturTipe, QStringLiteral("SELECT id FROM retur"));
        inLists(ids, [&](const QString &list) {
            books.load("retur", list);
            QHash<qint64, double> cost;
            for (const Row &l : db.query(ReportSql::returnCost(QStringLiteral("r.id IN (%1)").arg(list))))
                cost[integer(l.value(key("id_retur")))] = number(l.value(key("modal")));
            // What goods given back to a supplier were worth in stock.
            QHash<qint64, double> outCost;
            for (const Row &l : db.query(QStringLiteral("SELECT id_transaksi, SUM(qty * harga_modal) AS modal FROM "
                                                        "inventory WHERE referensi = 'RETUR_BELI' AND id_transaksi "
                                                        "IN (%1) GROUP BY id_transaksi")
                                             .arg(list)))
                outCost[integer(l.value(key("id_transaksi")))] = number(l.value(key("modal")));
            // A sale return's own rows say what left the till; what they
            // leave of its refund lowered the sale's debt and moved no money.
            QHash<qint64, double> leftTill;
            for (const Row &l : db.query(QStringLiteral("SELECT id_retur, SUM(nominal) AS nominal FROM "
                                                        "retur_pembayaran WHERE id_retur IN (%1) GROUP BY id_retur")
                                             .arg(list)))
                leftTill[integer(l.value(key("id_retur")))] = number(l.value(key("nominal")));
            // The return knows its sale or purchase by invoice number alone; should several share
            // it, the lowest id wins and the return stays one row. The check for an existing
            // voucher is repeated in this read, after the ids were collected.
            const Rows rows = db.query(
                QStringLiteral("SELECT r.id, r.jenis, r.no_retur, r.no_faktur_asal, r.tanggal, r.total_nominal, "
                               "r.jenis_kas, (SELECT b.jenis_transaksi FROM pembelian b WHERE r.jenis = 'BELI' AND "
                               "b.no_faktur = r.no_faktur_asal ORDER BY b.id LIMIT 1) AS jenis_pembelian, "
                               "(SELECT COALESCE(p.pajak_nominal, 0) FROM penjualan p WHERE r.jenis = 'JUAL' AND "
                               "p.no_faktur = r.no_faktur_asal ORDER BY p.id LIMIT 1) AS pajak_asal, "
                               "(SELECT p.total FROM penjualan p WHERE r.jenis = 'JUAL' AND "
                               "p.no_faktur = r.no_faktur_asal ORDER BY p.id LIMIT 1) AS total_asal, "
                               "%2 AS sebelum FROM retur r WHERE r.id IN (%1) AND ")
                    .arg(list, QLatin1String(ReportSql::kRefundedBefore))
                + notPosted("r", kReturTipe) + QStringLiteral(" ORDER BY r.id"));
            for (const Row &r : rows) {
                const qint64 id = integer(r.value(key("id")));
                const bool fromCustomer = text(r, "jenis") == QLatin1String("JUAL");
                if (!fromCustomer && text(r, "jenis") != QLatin1String("BELI"))
                    continue;
                const double amount = number(r.value(key("total_nominal")));
                const double h = fromCustomer ? cost.value(id) : outCost.value(id);
                // A refund of nothing can still move goods, so the row is skipped only when its
                // cost is nil as well.
                if (amount <= 0 && h <= 0)
                    continue;
                const std::optional<QString> date = journalDate(r, "tanggal", QStringLiteral("Retur"), id);
                if (!date)
                    continue;
                const QString noRetur = text(r, "no_retur", QStringLiteral("RETUR-") + QString::number(id));
                const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
                if (fromCustomer) {
                    const QString asal = text(r, "no_faktur_asal", QStringLiteral("-"));
                    Voucher v = voucher(QStringLiteral("JRN-RJ-") + QString::number(id), *date,
                        QString::fromLatin1(kReturTipe), id,
                        QStringLiteral("Retur Penjualan ") + noRetur + QStringLiteral(" (Faktur ") + asal + u')');
                    // A refund carries the sale's tax in the share of its total it
                    // gives back: that part leaves the tax owed, not the revenue.
                    const double saleTotal = number(r.value(key("total_asal")));
                    const double saleTax = number(r.value(key("pajak_asal")));
                    const double tax
                        = SaleRefund::taxShare(amount, saleTax, saleTotal, number(r.value(key("sebelum"))));
                    v.add(penjualan, amount - tax, 0, QStringLiteral("Retur Penjualan Faktur ") + asal);
                    if (tax > 0)
                        v.add(hutangPajak, tax, 0, QStringLiteral("PPN retur ") + noRetur);
                    const QString out = QStringLiteral("Pengembalian uang retur ") + noRetur;
                    // A refund of 100 with rows adding up to 60 takes 60 from the till and 40 off
                    // the receivable. Rows adding up to 0 put all 100 on the receivable, while no
                    // rows at all mean the full 100 left the till; hence the test with contains().
                    const double owed = leftTill.contains(id) ? std::max(0.0, amount - leftTill.value(id)) : 0.0;
                    cashOf(v, books.of(id), -(amount - owed), cash(x), out);
                    if (owed > 0)
                        v.add(piutang, 0, owed, QStringLiteral("Pengurangan piutang retur ") + noRetur);
                    v.add(persediaan, h, 0, QStringLiteral("Barang kembali retur ") + noRetur);
                    v.add(hpp, 0, h, QStringLiteral("Pengurangan HPP retur ") + noRetur);
                    store(v, m_result.retur);
                } else {
                    // The money comes back into the chosen cash type; a
                    // named purchase not paid yet has its debt lowered.
                    const CoaModel &paid = purchaseAgainst(r.value(key("jenis_pembelian")));
                    Voucher v = voucher(QStringLiteral("JRN-RB-") + QString::number(id), *date,
                        QString::fromLatin1(kReturTipe), id, QStringLiteral("Retur Pembelian ") + noRetur);
                    const QString in = QStringLiteral("Uang kembali retur pembelian ") + noRetur;
                    // If the original purchase is not found, its kind is null and
                    // purchaseAgainst() answers `kas`, so the refund is taken as cash in the
                    // return's own cash type. For a credit or consignment purchase the debt
                    // account takes the amount and `books` is not asked.
                    cashOf(v, &paid == &kas ? books.of(id) : std::nullopt, amount, &paid == &kas ? cash(x) : paid, in);
                    // The stock loses what the goods were worth in it; a refund
                    // below or above that is a loss or gain on the stock.
                    const double worth = outCost.contains(id) ? h : amount;
                    const double gap = worth - amount;
                    // Goods worth 100 refunded at 80 leave a gap of 20 on the debit side, so 80 +
                    // 20 meets the 100 taken from stock; refunded at 120, the gap is -20 and 20 is
                    // credited. Without inventory rows the worth equals the refund and the gap is
                    // 0.
                    v.add(stockGap, gap > 0 ? gap : 0, gap < 0 ? -gap : 0,
                        QStringLiteral("Selisih nilai retur pembelian ") + noRetur);
                    v.add(persediaan, 0, worth, QStringLiteral("Barang keluar retur pembelian ") + noRetur);
                    store(v, m_result.retur);
                }
            }
        });
    }
}

void PostingRun::stockWorth()
{
    // Stock that changed worth without a purchase, sale or return: a count
    // (its first on a product is the opening stock, the owner's capital) and
    // consignment goods given back to their supplier, who is owed that much
    // less. Each at the value the movement put on the stock.
    forEachUnposted(db, kStockTipe,
        QStringLiteral("SELECT id FROM inventory WHERE referensi IN ('") + StockCorrections::kReferensiPenyesuaian
            + QStringLiteral("', 'Retur Konsinyasi')"),
        {}, "i",
        QStringLiteral("SELECT i.id, i.jenis, i.qty, i.harga_modal, i.referensi, i.no_referensi, i.nama_produk, "
                       "i.timestamp, (SELECT COUNT(*) FROM inventory e WHERE e.id_produk = i.id_produk AND "
                       "e.id < i.id) AS earlier FROM inventory i WHERE i.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            // The direction comes from `jenis`, so the sign of the quantity is dropped. Written as
            // !(worth > 0), the test below also turns away a NaN.
            const double worth = std::abs(number(r.value(key("qty")))) * number(r.value(key("harga_modal")));
            if (!(worth > 0))
                return;
            const std::optional<QString> date = journalDate(r, "timestamp", QStringLiteral("Mutasi stok"), id);
            if (!date)
                return;
            const bool in = text(r, "jenis") == QLatin1String("IN");
            const bool count = text(r, "referensi") == StockCorrections::kReferensiPenyesuaian;
            const QString what = text(r, "nama_produk") + QStringLiteral(" (") + text(r, "no_referensi") + u')';
            if (count) {
                // Opening stock means an incoming count with no earlier inventory row of any kind
                // for the product; after a purchase, even a first count is a surplus or a
                // shortage.
                const bool opening = in && integer(r.value(key("earlier"))) == 0;
                Voucher v
                    = voucher(QStringLiteral("JRN-ST-") + QString::number(id), *date, QString::fromLatin1(kStockTipe),
                        id, (opening ? QStringLiteral("Stok Awal ") : QStringLiteral("Stock Opname ")) + what);
                if (in) {
                    v.add(persediaan, worth, 0, QStringLiteral("Stok masuk ") + what);
                    // A count adding 10 pieces at 5 debits stock with 50 and credits capital if it
                    // is the opening, or the stock gap if it is a later surplus.
                    v.add(opening ? modal : stockGap, 0, worth,
                        (opening ? QStringLiteral("Modal stok awal ") : QStringLiteral("Selisih lebih stok ")) + what);
                } else {
                    v.add(stockGap, worth, 0, QStringLiteral("Selisih kurang stok ") + what);
                    v.add(persediaan, 0, worth, QStringLiteral("Stok keluar ") + what);
                }
                store(v, m_result.persediaan);
            } else {
                Voucher v = voucher(QStringLiteral("JRN-ST-") + QString::number(id), *date,
                    QString::fromLatin1(kStockTipe), id, QStringLiteral("Retur Konsinyasi ") + what);
                // Undoes part of the debt that purchases() credited when the consignment came in,
                // so no gain or loss arises. The direction in `jenis` plays no part in this
                // branch.
                v.add(hutangKonsinyasi, worth, 0, QStringLiteral("Titipan dikembalikan ") + what);
                v.add(persediaan, 0, worth, QStringLiteral("Barang titipan keluar ") + what);
                store(v, m_result.persediaan);
            }
        });
}

} // namespace posting
