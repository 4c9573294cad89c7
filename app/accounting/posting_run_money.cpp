/*
 * Posts the rows that move money without goods: expenses, payments on credit sales, consignment
 * payouts and customer savings. Where another step already books the same money, the selection
 * leaves those rows out. The cash accounts come from `books`, with the row's own cash type as the
 * fallback. A positive net given to cashOf() is money in, a negative one money out, and the
 * counter-account gets the same amount on the other side.
 */
#include "posting_run.h"

#include "repositories/base/ledgers.h"

namespace posting {

// The payout behind a mirror row is posted by consignmentPayouts(); posting both would take the
// cash out twice. The NULL test is needed because `<>` against NULL is not true in SQL, so
// expenses without a category would be dropped.
void PostingRun::expenses()
{
    // Expenses, except the mirror row of a consignment payout.
    forEachUnposted(
        db, "BIAYA", QStringLiteral("SELECT id FROM biaya WHERE kategori IS NULL OR kategori <> ?"),
        { AccountingService::mirrorExpenseCategory() }, "b",
        QStringLiteral(
            "SELECT b.id, b.tanggal, b.kategori, b.deskripsi, b.nominal, b.jenis_kas FROM biaya b WHERE b.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "nominal", QStringLiteral("Biaya"));
            if (!p)
                return;
            const QString k = text(r, "kategori");
            const QString d = text(r, "deskripsi");
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-BY-") + QString::number(id), p->date, QStringLiteral("BIAYA"), id,
                QStringLiteral("Biaya ") + k + QStringLiteral(" (") + d + u')');
            v.add(chart.get(AccountingService::expenseAccountCode(k)), p->amount, 0, k + QStringLiteral(" - ") + d);
            const QString out = QStringLiteral("Pengeluaran ") + x + QStringLiteral(": ") + k;
            // An expense of 50 debits its category's account with 50 and takes 50 out of the cash
            // types `books` names, or out of the one in `x` if it names none.
            cashOf(v, books.of(id), -p->amount, cash(x), out);
            store(v, m_result.biaya);
        },
        [this](const QString &list) { books.load("biaya", list); });
}

// Rows marked as settled by a return are skipped, since returns() already lowers the receivable
// for them; a missing cash type is let in explicitly. Payments posted here clear the receivable
// that sales() opened by leaving instalments out of its cash part.
void PostingRun::debtPayments()
{
    // Payments on credit sales.
    forEachUnposted(
        db, "HUTANG",
        QStringLiteral("SELECT id FROM pembayaran_hutang WHERE " NOT_RENTAL_RETURN_CHARGE
                       " AND (jenis_kas IS NULL OR jenis_kas <> '")
            + QString::fromLatin1(DebtLedger::kByReturn) + QStringLiteral("')"),
        {}, "h",
        QStringLiteral("SELECT h.id, h.id_penjualan, h.tanggal, h.jumlah, h.jenis_kas FROM pembayaran_hutang h "
                       "WHERE h.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "jumlah", QStringLiteral("Pelunasan"));
            if (!p)
                return;
            const QString q = QString::number(integer(r.value(key("id_penjualan"))));
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-HT-") + QString::number(id), p->date, QStringLiteral("HUTANG"), id,
                QStringLiteral("Pelunasan Piutang Penjualan #") + q);
            const QString note = QStringLiteral("Pelunasan piutang penjualan #") + q;
            std::optional<BooksCash::Share> took = books.ofDebtPayment(id);
            // Two sources are tried in order: the share found for this debt payment, then the
            // row's own. If both are empty, cashOf() uses the cash type in `x`.
            if (!took)
                took = books.of(id);
            cashOf(v, took, p->amount, cash(x), note);
            v.add(piutang, 0, p->amount, QStringLiteral("Pengurangan piutang usaha #") + q);
            store(v, m_result.hutang);
        },
        [this](const QString &list) {
            books.load("pembayaran_hutang", list);
            books.loadCarriers(list, 'H');
        });
}

// Closes the consignment debt: goods received for 100 credit it in purchases(), goods worth 30
// handed back debit it in stockWorth(), and a payout of 70 here brings it to 0.
void PostingRun::consignmentPayouts()
{
    // Consignment payouts: the one cash-out of a consignment cycle.
    forEachUnposted(
        db, "KONSINYASI", QStringLiteral("SELECT id FROM konsinyasi_setoran"), {}, "k",
        QStringLiteral("SELECT k.id, k.tanggal, k.total_setoran, k.catatan, k.jenis_kas FROM konsinyasi_setoran k "
                       "WHERE k.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "total_setoran", QStringLiteral("Setoran konsinyasi"));
            if (!p)
                return;
            const QString note = text(r, "catatan");
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-KS-") + QString::number(id), p->date, QStringLiteral("KONSINYASI"),
                id, QStringLiteral("Setoran Konsinyasi ") + note);
            v.add(hutangKonsinyasi, p->amount, 0, QStringLiteral("Pelunasan titipan konsinyasi: ") + note);
            const QString out = QStringLiteral("Setoran konsinyasi via ") + x;
            cashOf(v, books.of(id), -p->amount, cash(x), out);
            store(v, m_result.konsinyasi);
        },
        [this](const QString &list) { books.load("konsinyasi_setoran", list); });
}

void PostingRun::savings()
{
    // Savings movements; savings spent on a sale are in the sale's voucher.
    forEachUnposted(
        db, "TABUNGAN",
        QStringLiteral("SELECT id FROM tabungan_mutasi t WHERE UPPER(jenis) IN ('SETOR', 'KEMBALIAN', 'TARIK') AND ")
            + SavingsLedger::standingSql(QStringLiteral("t")),
        {}, "t",
        QStringLiteral("SELECT t.id, t.tanggal, t.jenis, t.nominal, t.jenis_kas, t.catatan FROM tabungan_mutasi t "
                       "WHERE t.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "nominal", QStringLiteral("Tabungan"));
            if (!p)
                return;
            // The query matches the kind in upper case, so it is raised here too; without that a
            // row stored as `tarik` would be booked as a deposit.
            const QString j = text(r, "jenis", QStringLiteral("SETOR")).toUpper();
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            const QString note = text(r, "catatan");
            QString m = j == QLatin1String("TARIK") ? QStringLiteral("Penarikan Tabungan Pelanggan")
                : j == QLatin1String("KEMBALIAN")   ? QStringLiteral("Kembalian Masuk Tabungan Pelanggan")
                                                    : QStringLiteral("Setoran Tabungan Pelanggan");
            if (!note.isEmpty())
                m += QStringLiteral(": ") + note;
            Voucher v
                = voucher(QStringLiteral("JRN-TB-") + QString::number(id), p->date, QStringLiteral("TABUNGAN"), id, m);
            // Only change put into savings is first looked up by ofSavingsChange(); the other
            // kinds start from the row's own entry in `books`.
            std::optional<BooksCash::Share> took
                = j == QLatin1String("KEMBALIAN") ? books.ofSavingsChange(id) : std::nullopt;
            if (!took)
                took = books.of(id);
            if (j == QLatin1String("TARIK")) {
                // A withdrawal of 50 debits savings and credits cash; the other two kinds do the
                // reverse, as the shop then owes the customer 50 more.
                v.add(tabungan, p->amount, 0, m);
                cashOf(v, took, -p->amount, cash(x), QStringLiteral("Pengeluaran kas penarikan tabungan (") + x + u')');
            } else {
                cashOf(v, took, p->amount, cash(x), QStringLiteral("Penerimaan kas tabungan (") + x + u')');
                v.add(tabungan, 0, p->amount, m);
            }
            store(v, m_result.tabungan);
        },
        [this](const QString &list) {
            books.load("tabungan_mutasi", list);
            books.loadCarriers(list, 'T');
        });
}

} // namespace posting
