#pragma once

#include "database/database.h"

#include <optional>
#include <utility>

// What a customer gets back for a returned unit is what they paid for it: the
// line's subtotal after its own discount, less the line's share of the
// invoice discount, which is shared over the lines by their subtotals. The
// refunds of one line never add up to more than was paid for it: each return
// takes its units' share in whole rupiah, and the return that takes the
// line's last unit takes what is left of it.
namespace SaleRefund {
// The part of every line subtotal the customer paid: 1 without an invoice
// discount, tax or service charge; else the sale's stored total over the
// lines' subtotals (its parts, each rounded on its own, may add up to a rupiah
// more than was charged). `lines` are all the sale's lines.
double paidShare(const Row &sale, const Rows &lines);
// One unit of the line: subtotal / quantity x share (0 for no quantity).
double unit(const Row &line, double share);
// What was paid for each line in whole rupiah, rounded on the running sum of
// the subtotals so the lines add up to what was paid for all of them.
QList<double> linePaid(const Row &sale, const Rows &lines);
// Lays return lines (id_produk, qty, harga_satuan, subtotal) on the sale's
// lines in order: a return line names its product, not the sale line, so
// what came back is laid on the lines of that product, first on those
// refunded at its unit amount, then in line order. Each line gets
// `qty_retur` and `nominal_retur`, what came back from it and what that
// refunded; they grow with each call. With `price` set, each return line's
// subtotal is set to its refund by the rule above (a line of a product the
// sale does not hold keeps its own); else the stored subtotal is laid.
// Returns the sum of the return lines' subtotals.
double lay(const Row &sale, Rows &lines, Rows &returned, bool price);
// Why a sale (its is_transaksi_sewa, status_sewa and no_faktur) is refunded
// nothing by a sales return: a rental contract comes back through the rental
// return. Empty for any other sale.
QString contractRefusal(const Row &sale);
// The part of a refund that gives back the sale's tax: the refund carries the
// tax in the share of the sale's total it returns, in whole rupiah rounded on
// the running sum of the sale's refunds (`refundedBefore`: what its earlier
// returns refunded), so the refunds of the whole total give back the whole
// tax and never more. The books take it out of the tax owed and the profit
// report leaves it out of the revenue it deducts.
double taxShare(double refund, double saleTax, double saleTotal, double refundedBefore = 0);
} // namespace SaleRefund

// Where a sale return's refund went: what lowered what the sale still owed,
// what went back to the customer's savings, and what left each cash type
// (the cash the cashier hands over).
struct RefundSplit {
    double debt = 0;
    double savings = 0;
    QList<std::pair<QString, double>> cash;
    // A returned product keeps stock: its units went back on the shelf.
    bool stockBack = false;
};

// Sale returns ("JUAL": goods come back from a customer) and purchase returns
// ("BELI": goods go back to a supplier), and the look-ups of the return pages.
// Errors throw DbError.
class BaseReturRepository {
public:
    virtual ~BaseReturRepository() = default;

    virtual std::optional<Row> cariFakturPenjualan(const QString &noFaktur) = 0;
    // Every line of the sale with `qty_retur` and `nominal_retur`, the
    // quantity already returned from that line and what it refunded
    // (SaleRefund::lay).
    virtual Rows getDetailFakturPenjualan(qint64 idPenjualan) = 0;
    // The serial numbers the sale's lines of the product hold, not returned yet.
    virtual QStringList getSoldImeis(qint64 idPenjualan, qint64 idProduk) = 0;
    virtual Rows cariProdukForReturBeli(const QString &text) = 0;
    virtual QStringList getAvailableImeis(qint64 idProduk) = 0;
    virtual Rows getJenisKas() = 0;
    // Where a refund of `refund` on the sale would go, as a return now would
    // store it (the cash as one total on `jenisKas`); nothing is written.
    virtual RefundSplit rencanaRefund(const QString &noFaktur, double refund, const QString &jenisKas) = 0;
    // The header, its lines, one stock movement per line, the stock and the
    // serial numbers' status, in one transaction. A line's `imei_list` is a
    // list of serial-number texts. A sales return against a stored sale
    // refunds by SaleRefund::lay over the sale's earlier returns, read in
    // that transaction: its lines' subtotals and its total_nominal are
    // replaced by those refunds. It is refused when a product would come back
    // more often than it was sold less what came back before, and, with
    // `shownRefund`, when the refund is no longer the one the user confirmed
    // (another return of the invoice was stored meanwhile). `writeKey`: the
    // page's key for this return (WriteKey); a second press after a lost
    // answer stores nothing twice.
    // Answers where a sale return's refund went (nothing for a purchase
    // return).
    virtual RefundSplit insertReturTransaction(const QList<Row> &lines, const Row &header,
        std::optional<double> shownRefund = std::nullopt, const QString &writeKey = {})
        = 0;
};
