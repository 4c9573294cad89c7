/*
 * Keeps running totals in step with the rows that explain them: product stock with inventory, a
 * sale's bayar with pembayaran_hutang, and a customer's saldo_tabungan with tabungan_mutasi.
 * Paying a debt or moving savings locks the row holding the total, checks the limit, writes both
 * sides and commits in one transaction. StockLedger's move, moveAll and inAtCost open no
 * transaction, so the caller must hold one for the row and the total to stand or fall together.
 * Undoing a sale works from its stored movements, so it has to run before they are removed.
 */
#include "ledgers.h"

#include "device_writes.h"
#include "money.h"
#include "row_batch.h"
#include "shift_stamp.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace rowval;

// ---- stock ----------------------------------------------------------------

namespace {

// The change is added inside SQL instead of writing a total computed here, so moves from two
// devices add up. COALESCE lets a product with a null stock start from 0.
const QString kStockBy
    = QStringLiteral("UPDATE produk SET current_stock = COALESCE(current_stock, 0) + ? WHERE id = ?");

} // namespace

// Writes the inventory row and shifts current_stock by its qty. "IN" adds and any other jenis
// subtracts, so qty is given without a sign: from a stock of 10, a qty of 3 leads to 13 or to 7.
// The product's harga_modal is not touched. Returns the id of the inventory row.
qint64 StockLedger::move(Database &d, const Row &movement)
{
    const qint64 id = record(d, movement);
    const double qty = numberOr(movement.value(key("qty")), 0);
    const bool in = movement.value(key("jenis")).toString() == QLatin1String("IN");
    d.exec(kStockBy, { in ? qty : -qty, movement.value(key("id_produk")) });
    return id;
}

// Has the effect of calling move for the rows one by one, but inserts them as a batch and updates
// a product once, however many rows name it.
void StockLedger::moveAll(Database &d, Rows movements)
{
    if (movements.isEmpty())
        return;
    if (movements.size() == 1) {
        move(d, movements.first());
        return;
    }
    // Per product, in the order first met: one product's movements add up.
    QList<std::pair<QVariant, double>> change;
    // Stamped in place: rows handed over whole are not copied.
    for (Row &movement : movements) {
        movement.insert(key("id_user"), ShiftStamp::userOr(movement.value(key("id_user"))));
        const double qty = numberOr(movement.value(key("qty")), 0);
        const double by = movement.value(key("jenis")).toString() == QLatin1String("IN") ? qty : -qty;
        const QVariant product = movement.value(key("id_produk"));
        // Two outgoing rows of 2 and 3 units and one "IN" of 1 for the same product end as a
        // single change of -4. The server statement below needs this merging: CASE takes the first
        // matching WHEN, so a second entry for the same product would be ignored.
        const auto same = std::find_if(change.begin(), change.end(),
            [&](const std::pair<QVariant, double> &c) { return c.first.toLongLong() == product.toLongLong(); });
        if (same == change.end())
            change.append({ product, by });
        else
            same->second += by;
    }
    RowBatch::insert(d, key("inventory"), movements);
    if (d.dialect().name() != QLatin1String("mysql")) {
        // The local file runs one cached statement per product: SQLite
        // builds a temporary table for each run of an UPDATE over an id list,
        // which costs more than the few plain statements (no network here).
        for (const auto &[product, by] : change)
            d.exec(kStockBy, { by, product });
        return;
    }
    // Changes of -2 for product 7 and +1 for product 9 give "WHEN ? THEN ? WHEN ? THEN ?" with the
    // arguments 7, -2, 9, 1, followed by 7, 9 for the id list.
    QString cases;
    QString ids;
    QVariantList args;
    for (const auto &[product, by] : change) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        args << product << by;
    }
    // Placeholders are filled in the order they stand in the text, so the ids may be appended only
    // after all the WHEN pairs.
    for (qsizetype i = 0; i < change.size(); ++i) {
        ids += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        args << change.at(i).first;
    }
    d.exec(QStringLiteral("UPDATE produk SET current_stock = COALESCE(current_stock, 0) + CASE id") + cases
            + QStringLiteral(" ELSE 0 END WHERE id IN (") + ids + u')',
        args);
}

// Takes units back in at the cost given in the movement's harga_modal and blends that cost into
// the product's average. Whatever jenis the caller set, the row is stored as "IN".
qint64 StockLedger::inAtCost(Database &d, const Row &movement)
{
    Row in = movement;
    in.insert(key("jenis"), QStringLiteral("IN"));
    const double qty = numberOr(in.value(key("qty")), 0);
    const double back = numberOr(in.value(key("harga_modal")), 0);
    // The new average is computed from the stock and cost read here, so the row is locked until
    // the update; a change slipping in between would be missing from the average.
    const std::optional<Row> p = d.queryOne(
        QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?") + d.dialect().forUpdate(),
        { in.value(key("id_produk")) });
    // Without a product, a quantity or a cost there is nothing to average, so the plain move runs
    // and harga_modal stays as it is. Written as !(x > 0), the test also sends a NaN this way.
    if (!p || !(qty > 0) || !(back > 0))
        return move(d, in);
    const qint64 id = record(d, in);
    const double stock = numberOr(p->value(key("current_stock")));
    const double cost = numberOr(p->value(key("harga_modal")));
    // For example, 10 units at 1,000 and 5 coming back at 1,300 make 15 units at (10,000 + 6,500)
    // / 15 = 1,100.
    const double newStock = stock + qty;
    // Onto an empty or overdrawn shelf the units that came back are all
    // there is, at their own cost.
    const double newCost = stock > 0 && newStock > 0 ? (stock * cost + qty * back) / newStock : back;
    d.exec(QStringLiteral("UPDATE produk SET current_stock = COALESCE(current_stock, 0) + ?, harga_modal = ? "
                          "WHERE id = ?"),
        { qty, newCost, in.value(key("id_produk")) });
    return id;
}

// Stores the inventory row alone. Whoever calls it must change the product's stock as well, as
// move and inAtCost do.
qint64 StockLedger::record(Database &d, const Row &movement)
{
    // Who moved the stock, unless the writer named someone.
    Row stamped = movement;
    stamped.insert(key("id_user"), ShiftStamp::userOr(movement.value(key("id_user"))));
    return d.insert(key("inventory"), stamped);
}

// Changes a product's stock and average cost for goods received, or for goods going back out when
// qty is below zero. It writes no inventory row, so that is left to the caller.
void StockLedger::receive(Database &d, qint64 idProduk, double qty, double unitCost)
{
    Transaction t(d);
    const std::optional<Row> p = d.queryOne(
        QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?") + d.dialect().forUpdate(),
        { idProduk });
    // A product that no longer exists is passed over without an error, and the transaction ends
    // normally with nothing changed.
    if (!p) {
        t.commit();
        return;
    }
    const double stock = numberOr(p->value(key("current_stock")));
    const double cost = numberOr(p->value(key("harga_modal")));
    const double newStock = stock + qty;
    // Goods going back out (qty below zero) leave the units kept at the
    // average they were bought at: averaging the way back in at another price
    // could push the cost of what is left below zero. Goods coming in onto an
    // empty or overdrawn stock are all that is on hand, at their own price.
    double newCost = cost;
    // Receiving 6 units at 1,000 onto 4 units at 500 gives (2,000 + 6,000) / 10 = 800. Sending
    // those 6 back out leaves 4 units still at 800.
    if (qty >= 0)
        newCost = stock > 0 && newStock > 0 ? (stock * cost + qty * unitCost) / newStock : unitCost;
    // Here the finished total is written, not a difference, which is correct only because the row
    // has been locked since it was read.
    d.update(key("produk"), { { key("current_stock"), newStock }, { key("harga_modal"), newCost } },
        QStringLiteral("id = ?"), { idProduk });
    t.commit();
}

// ---- debt -----------------------------------------------------------------

qint64 DebtLedger::record(Database &d, qint64 idPenjualan, double jumlah, const QString &jenisKas,
    const QString &tanggal, const QVariant &paidWith, TakenBy takenBy)
{
    // Adds the payment row only. The sale's bayar and is_hutang are not changed here, so the
    // caller has to bring them in line, as pay does.
    jumlah = Money::amount(jumlah, QStringLiteral("Jumlah bayar"));
    // The refusal is thrown before the insert, so a refused payment leaves no row behind.
    if (const QString refused = DeviceWrites::debtPaymentRefusal(d); !refused.isEmpty())
        throw LimitRefused(refused);
    // A null that still carries an integer type, used for both id columns when there is no shift
    // or no paying sale.
    const QVariant none(QMetaType(QMetaType::LongLong));
    // A payment taken on another device belongs to no shift of this file: its session stays null
    // and created_by gets kOtherDevice, so it is not mistaken for a row without a shift that
    // counts by its time.
    const bool here = takenBy == TakenBy::ThisDevice;
    return d.insert(key("pembayaran_hutang"),
        { { key("id_penjualan"), idPenjualan }, { key("tanggal"), tanggal }, { key("jumlah"), jumlah },
            { key("jenis_kas"), jenisKas }, { key("id_penjualan_bayar"), paidWith.isValid() ? paidWith : none },
            { key("session_id"), here ? ShiftStamp::forMoney(d) : none },
            { key("created_by"), here ? ShiftStamp::userOr({}) : QVariant(ShiftStamp::kOtherDevice) } });
}

// Undoes the old debts that were paid along with one sale: the debt sales lose what it paid on
// them, then the payment rows are deleted.
void DebtLedger::reversePaidWith(Database &d, qint64 idPenjualanPembayar)
{
    Transaction t(d);
    // Summed per debt sale, so several payments on the same debt are taken off its bayar in one
    // update.
    const Rows paid = d.query(QStringLiteral("SELECT id_penjualan, SUM(jumlah) AS jumlah FROM pembayaran_hutang "
                                             "WHERE id_penjualan_bayar = ? GROUP BY id_penjualan"),
        { idPenjualanPembayar });
    for (const Row &p : paid) {
        const qint64 idPenjualan = p.value(key("id_penjualan")).toLongLong();
        const auto sale = lockSale(d, idPenjualan, QStringLiteral("total, bayar"));
        // A debt sale that is gone has no bayar left to lower; its payment rows are still removed
        // by the DELETE below.
        if (!sale)
            continue;
        // With a total of 100,000 and a bayar of 80,000, of which 30,000 was paid along, bayar
        // falls to 50,000 and the sale is marked as a debt again.
        const double total = numberOr(sale->value(key("total")), 0);
        const double bayar
            = std::max(0.0, Money::whole(numberOr(sale->value(key("bayar")), 0) - numberOr(p.value(key("jumlah")), 0)));
        d.exec(QStringLiteral("UPDATE penjualan SET bayar = ?, is_hutang = ? WHERE id = ?"),
            { bayar, Money::settled(total, bayar) ? 0 : 1, idPenjualan });
    }
    // The rows go last because the sums above are read from them.
    d.exec(QStringLiteral("DELETE FROM pembayaran_hutang WHERE id_penjualan_bayar = ?"), { idPenjualanPembayar });
    t.commit();
}

// Reads the sale with the dialect's row lock, which is of use only inside an open transaction.
// `columns` goes into the SQL as plain text, so pass fixed column names only. Empty when the sale
// does not exist.
std::optional<Row> DebtLedger::lockSale(Database &d, qint64 idPenjualan, const QString &columns)
{
    return d.queryOne(
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM penjualan WHERE id = ?") + d.dialect().forUpdate(),
        { idPenjualan });
}

// Lets a payment through up to what the sale still owes and throws otherwise. With a total of
// 100,000 and a bayar of 70,000, a payment of 30,000 passes and one of 40,000 is refused.
void DebtLedger::refuseAboveOwed(const Row &sale, double jumlah)
{
    const double owed = Money::owed(numberOr(sale.value(key("total")), 0), numberOr(sale.value(key("bayar")), 0));
    // The payment stands in the place of the amount due and the debt in the place of what covers
    // it, so "settled" here means that jumlah does not exceed the debt.
    if (Money::settled(jumlah, owed))
        return;
    const QString faktur = textOr(sale.value(key("no_faktur")), QString());
    if (owed <= 0)
        throw DbError(QStringLiteral("Faktur %1 sudah lunas, pembayaran ini tidak disimpan.").arg(faktur));
    throw DbError(QStringLiteral("Jumlah bayar Rp %1 melebihi sisa hutang Rp %2 (faktur %3), pembayaran ini tidak "
                                 "disimpan.")
                      .arg(Rupiah::number(jumlah), Rupiah::number(owed), faktur));
}

// Takes one payment on a stored sale: lock, limit check, payment row, then the raised bayar, all
// in one transaction. Both rules share that order; they differ in how they read the stored amounts
// and in whether kembalian is rewritten. A sale that no longer exists throws before anything is
// written.
DebtLedger::Paid DebtLedger::pay(Database &d, qint64 idPenjualan, double jumlah, const QString &jenisKas,
    const QString &tanggal, Rule rule, const QVariant &paidWith, TakenBy takenBy)
{
    jumlah = Money::amount(jumlah, QStringLiteral("Jumlah bayar"));
    Transaction t(d);
    // The limit is what the stored sale still owes, read under its lock: a
    // payment from another page or device that committed first is in this
    // bayar, so the same debt is never paid twice.
    const auto sale = lockSale(d, idPenjualan, QStringLiteral("no_faktur, total, bayar"));
    if (!sale)
        throw DbError(QStringLiteral("Faktur hutang ini tidak ada lagi (mungkin sudah dihapus), pembayaran tidak "
                                     "disimpan."));
    Paid out;
    if (rule == Rule::Instalment) {
        // Unlike the other rule, an instalment reads the stored amounts without a fallback of 0,
        // and does so before any row is written.
        const double total = strictNumber(sale->value(key("total")), QStringLiteral("Total penjualan"));
        const double bayar = strictNumber(sale->value(key("bayar")), QStringLiteral("Bayar penjualan"));
        refuseAboveOwed(*sale, jumlah);
        out.paymentId = record(d, idPenjualan, jumlah, jenisKas, tanggal, paidWith, takenBy);
        out.bayar = Money::whole(bayar + jumlah);
        const bool settled = Money::settled(total, out.bayar);
        // A payment of 40,000 on a total of 100,000 with a bayar of 60,000 stores bayar 100,000,
        // kembalian 0 and is_hutang 0. As refuseAboveOwed has already capped the payment,
        // kembalian cannot exceed what that check lets through above the debt.
        d.exec(QStringLiteral("UPDATE penjualan SET bayar = ?, kembalian = ?, is_hutang = ? WHERE id = ?"),
            { out.bayar, settled ? std::max(0.0, Money::whole(out.bayar - total)) : 0.0, settled ? 0 : 1,
                idPenjualan });
    } else {
        refuseAboveOwed(*sale, jumlah);
        out.paymentId = record(d, idPenjualan, jumlah, jenisKas, tanggal, paidWith, takenBy);
        const double total = numberOr(sale->value(key("total")), 0);
        out.bayar = Money::whole(numberOr(sale->value(key("bayar")), 0) + jumlah);
        // This rule leaves the stored kembalian as it is.
        d.exec(QStringLiteral("UPDATE penjualan SET bayar = ?, is_hutang = ? WHERE id = ?"),
            { out.bayar, Money::settled(total, out.bayar) ? 0 : 1, idPenjualan });
    }
    t.commit();
    return out;
}

// ---- savings --------------------------------------------------------------

SavingsLedger::Balance SavingsLedger::credit(Database &d, const Move &m)
{
    return apply(d, m, false, QString());
}

// `insufficient` is the message thrown when the balance does not cover the amount, so the caller
// words it for its own case.
SavingsLedger::Balance SavingsLedger::debit(Database &d, const Move &m, const QString &insufficient)
{
    return apply(d, m, true, insufficient);
}

// Credits and debits both pass through here, and nominal is an unsigned amount whose direction
// comes from `out`. The movement row keeps the balance before and after; effectOf depends on those
// two values when a sale is undone, so they must match what is written to the customer.
SavingsLedger::Balance SavingsLedger::apply(Database &d, Move m, bool out, const QString &insufficient)
{
    m.nominal = Money::amount(m.nominal, QStringLiteral("Nominal tabungan"));
    Transaction t(d);
    // The balance is read under the row lock and written before the commit, so a
    // second device moving the same savings waits and starts from this result.
    const std::optional<Row> customer = d.queryOne(
        QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?") + d.dialect().forUpdate(), { m.idKonsumen });
    if (!customer)
        throw DbError(QStringLiteral("Data pelanggan tidak ditemukan."));
    Balance b;
    b.before = numberOr(customer->value(key("saldo_tabungan")));
    b.after = b.before + m.nominal;
    if (out) {
        // The balance has to cover the withdrawal; otherwise the throw comes before either table
        // is written.
        if (!Money::settled(m.nominal, b.before))
            throw DbError(insufficient);
        // Taking 20,000 from 50,000 leaves 30,000. The floor keeps a withdrawal that the check
        // accepted from pushing the balance below zero.
        b.after = std::max(0.0, b.before - m.nominal);
    }
    // Savings spent on a sale move no cash; every other movement is money
    // over the counter that a shift counts.
    const bool cash = !m.jenis.toUpper().startsWith(QLatin1String("PAKAI")) && !isReversal(m.jenis);
    const QVariant shift = cash ? ShiftStamp::forMoney(d, m.sessionId) : ShiftStamp::of(d, m.sessionId);
    d.update(key("konsumen"), { { key("saldo_tabungan"), b.after } }, QStringLiteral("id = ?"), { m.idKonsumen });
    d.insert(key("tabungan_mutasi"),
        {
            { key("id_konsumen"), m.idKonsumen },
            { key("tanggal"), m.tanggal.isEmpty() ? IsoDate::now() : m.tanggal },
            { key("jenis"), m.jenis },
            { key("nominal"), m.nominal },
            { key("saldo_sebelum"), b.before },
            { key("saldo_sesudah"), b.after },
            { key("jenis_kas"), m.jenisKas },
            { key("id_penjualan"), m.idPenjualan },
            { key("session_id"), shift },
            { key("catatan"), m.catatan },
            { key("created_by"), ShiftStamp::userOr(m.createdBy) },
        });
    t.commit();
    return b;
}

namespace {

// A sale's own movements, reversals left out, per customer in the order stored.
Rows savingsOfSale(Database &d, qint64 idPenjualan)
{
    // The LEFT JOIN keeps movements whose customer row is gone; the name is then null and the
    // refusal message falls back to "pelanggan".
    return d.query(QStringLiteral("SELECT t.id, t.id_konsumen, t.jenis, t.nominal, t.catatan, t.saldo_sebelum, "
                                  "t.saldo_sesudah, k.nama FROM tabungan_mutasi t LEFT JOIN konsumen k ON "
                                  "k.id = t.id_konsumen WHERE t.id_penjualan = ? AND UPPER(t.jenis) NOT LIKE "
                                  "'BATAL%' ORDER BY t.id"),
        { idPenjualan });
}

// The signed change of the balance, taken from the stored balances and not from jenis: 50,000 to
// 30,000 is -20,000. Above zero the movement put money in, below zero it spent some.
double effectOf(const Row &m)
{
    return Money::whole(numberOr(m.value(key("saldo_sesudah")), 0) - numberOr(m.value(key("saldo_sebelum")), 0));
}

} // namespace

// Empty when the present balances can bear undoing the sale, else the message for the first
// customer whose balance cannot. If a sale put in 50,000 and spent 20,000, its net is 30,000: a
// balance of 30,000 passes and one of 25,000 refuses.
QString SavingsLedger::reversalRefusal(Database &d, qint64 idPenjualan)
{
    // Per customer: what the sale put in must still be there once what it
    // spent comes back.
    QList<qint64> order;
    // A QHash has no dependable order, so `order` keeps the customers as first stored and decides
    // whom the message names.
    QHash<qint64, double> net;
    QHash<qint64, Row> putIn; // the row that put money in, for the message
    for (const Row &m : savingsOfSale(d, idPenjualan)) {
        const qint64 who = m.value(key("id_konsumen")).toLongLong();
        if (!net.contains(who))
            order << who;
        net[who] += effectOf(m);
        if (effectOf(m) > 0 && !putIn.contains(who))
            putIn.insert(who, m);
    }
    for (const qint64 who : order) {
        const double effect = net.value(who);
        // A customer who got nothing on balance, or only spent, has money coming back or none to
        // lose, so the present balance does not matter.
        if (!(effect > 0))
            continue;
        // Read under the lock, so within reverseSale's transaction the balance checked here is
        // still there when the money is taken out.
        const double saldo = numberOr(
            d.scalar(
                QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?") + d.dialect().forUpdate(), { who }),
            0);
        if (Money::settled(effect, saldo))
            continue;
        const Row m = putIn.value(who);
        // The first movement that put money in decides whether the message speaks of change or of
        // a deposit, while the amount shown is the customer's net.
        const bool change = m.value(key("jenis")).toString().toUpper() == QLatin1String("KEMBALIAN");
        return QString(change ? QStringLiteral("Kembalian ") : QStringLiteral("Setoran ")) + Rupiah::format(effect)
            + QStringLiteral(" dari faktur ini yang masuk tabungan ")
            + textOr(m.value(key("nama")), QStringLiteral("pelanggan"))
            + QStringLiteral(" sudah ditarik atau dipakai (saldo tabungan sekarang ") + Rupiah::format(saldo)
            + QStringLiteral("). Tabungan itu tidak dapat dibatalkan, jadi faktur ini tidak dapat diubah atau "
                             "dihapus.");
    }
    return {};
}

// What undoing the sale would add to this customer's savings, without writing anything. A sale
// that spent 20,000 and put in 5,000 gives 15,000; the result is negative when it put in more than
// it spent.
double SavingsLedger::givenBackBy(Database &d, qint64 idPenjualan, qint64 idKonsumen)
{
    double back = 0;
    for (const Row &m : savingsOfSale(d, idPenjualan))
        if (m.value(key("id_konsumen")).toLongLong() == idKonsumen)
            back -= effectOf(m);
    return back;
}

// A condition that keeps movements tied to no sale or to a sale that still exists. `alias` is the
// movement table's name in the surrounding query and replaces both %1 marks as plain text.
QString SavingsLedger::standingSql(const QString &alias)
{
    return QStringLiteral("(%1.id_penjualan IS NULL OR EXISTS (SELECT 1 FROM penjualan ps WHERE ps.id = "
                          "%1.id_penjualan))")
        .arg(alias);
}

// Adds a BATAL_ counter-movement for the sale's movements and leaves the originals stored. Since
// savingsOfSale would return those originals again, call this once for a given set of movements.
void SavingsLedger::reverseSale(Database &d, qint64 idPenjualan, const QString &why)
{
    Transaction t(d);
    if (const QString refused = reversalRefusal(d, idPenjualan); !refused.isEmpty())
        throw LimitRefused(refused);
    // What it spent comes back first, so what it put in can go out of it.
    Rows moves = savingsOfSale(d, idPenjualan);
    // Say a sale put in 30,000 and then spent it, leaving a balance of 0. The net is 0, so the
    // check passes, but undoing in stored order would withdraw 30,000 from nothing and throw.
    // Sorted by effect, the -30,000 is credited first and the withdrawal then succeeds.
    std::stable_sort(moves.begin(), moves.end(), [](const Row &a, const Row &b) { return effectOf(a) < effectOf(b); });
    for (const Row &m : moves) {
        const double effect = effectOf(m);
        // A movement that left the balance where it was has nothing to undo, so no empty
        // counter-movement is stored.
        if (std::abs(effect) < 0.5)
            continue;
        Move back;
        back.idKonsumen = m.value(key("id_konsumen"));
        back.nominal = std::abs(effect);
        // This prefix is what savingsOfSale and JournalReversal::reverseSale filter on to tell an
        // undoing from a sale's own movement.
        back.jenis = QStringLiteral("BATAL_") + m.value(key("jenis")).toString().toUpper();
        back.jenisKas = QStringLiteral("Tabungan");
        back.idPenjualan = idPenjualan;
        // The old note is reused; when it is empty, mid(6) cuts "BATAL_" off the new jenis, so a
        // KEMBALIAN movement reads "Batal KEMBALIAN (...)" with the reason in brackets.
        const QString was = textOr(m.value(key("catatan")), QString());
        back.catatan = QString(
            QStringLiteral("Batal ") + (was.isEmpty() ? back.jenis.mid(6) : was) + QStringLiteral(" (") + why + u')');
        // What the sale put in goes back out; the check above holds it.
        apply(d, back, effect > 0, QStringLiteral("Saldo tabungan tidak mencukupi untuk pembatalan."));
    }
    t.commit();
}
