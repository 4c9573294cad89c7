#pragma once

#include "database/database.h"

#include <QString>
#include <QVariant>
#include <optional>

// The one writer of each ledger: every operation that moves stock, takes a
// debt payment or moves savings goes through these, inside the caller's
// transaction, so the rows and the running figures they change stay together.

class StockLedger {
public:
    // Inserts the inventory row and moves produk.current_stock by its qty
    // relative to what is stored: up for "IN", down for anything else.
    static qint64 move(Database &d, const Row &movement);
    // Several movements as move() stores them one by one, in two statements:
    // one INSERT of all their rows and one UPDATE of the products' stock.
    static void moveAll(Database &d, Rows movements);
    // Goods entering at a cost they already carry (coming back from a
    // deleted sale, a sales return or a cancelled held bill; converted from a
    // larger unit): the "IN" row and the stock raised, and the units enter
    // the moving average at the movement's harga_modal, read under the
    // product's row lock.
    static qint64 inAtCost(Database &d, const Row &movement);
    // Inserts the inventory row alone (a purchase moves the stock through
    // receive, with the new average cost).
    static qint64 record(Database &d, const Row &movement);
    // A purchase: stock up by qty and harga_modal to the moving average, read
    // under the product's row lock so a second device averages over this one.
    // A negative qty (goods given back) lowers the stock and keeps the cost.
    static void receive(Database &d, qint64 idProduk, double qty, double unitCost);
};

// Amounts are checked and made whole rupiah (Money) before they are written.
class DebtLedger {
public:
    // The cash type of a debt lowered by a sales return: no money changed
    // hands, so no shift or cash account counts it and the books take it
    // off the receivable in the return's own voucher.
    static constexpr const char *kByReturn = "Retur";
    enum class Rule {
        Instalment, // kembalian kept, owed while bayar < total
        OldDebt, // kembalian untouched
    };
    // Whose drawer took the money: this device's (its open shift and user),
    // or another device's of the shop's LAN (pushed to the master), which no
    // shift of this file counts.
    enum class TakenBy { ThisDevice, OtherDevice };
    // The pembayaran_hutang row alone, for a caller that settles the sale
    // itself from a row it holds locked.
    // `paidWith`: the sale that carried the payment, when it came with one.
    // Returns the row's id.
    static qint64 record(Database &d, qint64 idPenjualan, double jumlah, const QString &jenisKas,
        const QString &tanggal, const QVariant &paidWith = {}, TakenBy takenBy = TakenBy::ThisDevice);
    // The sale read under its row lock, then the payment row and the sale's
    // bayar raised by it. Refused, with nothing written, when the sale is no
    // longer on file or the payment is above what it still owes: another page
    // or device may have taken it since this one was read.
    struct Paid {
        qint64 paymentId = 0; // the pembayaran_hutang row
        double bayar = 0; // the sale's bayar after it
    };
    static Paid pay(Database &d, qint64 idPenjualan, double jumlah, const QString &jenisKas, const QString &tanggal,
        Rule rule, const QVariant &paidWith = {}, TakenBy takenBy = TakenBy::ThisDevice);
    // Takes back the old-debt payments a sale carried: each debt's bayar is
    // lowered by them (under its row lock) and the payment rows go.
    static void reversePaidWith(Database &d, qint64 idPenjualanPembayar);
    // Refuses a payment of `jumlah` above what the sale row (total, bayar and
    // no_faktur, read under its lock) still owes, naming what is left.
    static void refuseAboveOwed(const Row &sale, double jumlah);
    // Reads a sale's row and holds its lock until the commit (server only).
    static std::optional<Row> lockSale(Database &d, qint64 idPenjualan, const QString &columns = QStringLiteral("*"));
};

class SavingsLedger {
public:
    struct Move {
        QVariant idKonsumen;
        double nominal = 0;
        QString jenis;
        QString jenisKas;
        QVariant idPenjualan;
        QVariant sessionId;
        QVariant catatan;
        QVariant createdBy;
        QString tanggal; // now when empty
    };
    struct Balance {
        double before = 0;
        double after = 0;
    };
    // Both read the balance under the customer's row lock and write the
    // tabungan_mutasi row with the balance before and after.
    static Balance credit(Database &d, const Move &m);
    // Refused with `insufficient` when the balance does not cover nominal by
    // the money rule; the balance never goes below zero.
    static Balance debit(Database &d, const Move &m, const QString &insufficient);
    // Takes back what a sale's movements did to each balance with a
    // reversing row of its own ("BATAL_" + the movement's jenis), so the
    // savings sheet keeps both and still adds up. `why` names the undo
    // ("edit penjualan", "hapus penjualan"). Refused (LimitRefused, nothing
    // written) where savings the sale put in were withdrawn since.
    static void reverseSale(Database &d, qint64 idPenjualan, const QString &why);
    // Why reverseSale would refuse, empty when it would not.
    static QString reversalRefusal(Database &d, qint64 idPenjualan);
    // What reversing a sale's movements hands back to one customer's
    // savings: savings it spent less change it kept there.
    static double givenBackBy(Database &d, qint64 idPenjualan, qint64 idKonsumen);
    // Rows of a sale that is no longer on file (replaced by an edit or
    // deleted) stand with their reversal beside them and move no cash:
    // the edit's own rows settle the drawer. `alias` is the
    // tabungan_mutasi alias of the query it goes into.
    static QString standingSql(const QString &alias);
    // A reversing row's jenis.
    static bool isReversal(const QString &jenis) { return jenis.toUpper().startsWith(QLatin1String("BATAL_")); }

private:
    static Balance apply(Database &d, Move m, bool out, const QString &insufficient);
};
