#pragma once

#include "database/database.h"

#include <optional>

// What a customer gets back for a returned unit is what they paid for it: the
// line's subtotal after its own discount, less the line's share of the
// invoice discount, which is shared over the lines by their subtotals.
namespace SaleRefund {
// The part of every line subtotal the customer paid: 1 without an invoice
// discount. `lines` are all the sale's lines.
double paidShare(const Row &sale, const Rows &lines);
// One unit of the line: subtotal / quantity x share (0 for no quantity).
double unit(const Row &line, double share);
} // namespace SaleRefund

// Sale returns ("JUAL": goods come back from a customer) and purchase returns
// ("BELI": goods go back to a supplier), and the look-ups of the return pages.
// Errors throw DbError.
class BaseReturRepository {
public:
    virtual ~BaseReturRepository() = default;

    virtual std::optional<Row> cariFakturPenjualan(const QString &noFaktur) = 0;
    // Every line of the sale with `qty_retur`, the quantity already returned
    // from that line (returns of a product are laid on its lines in order).
    virtual Rows getDetailFakturPenjualan(qint64 idPenjualan) = 0;
    // The serial numbers the sale's lines of the product hold, not returned yet.
    virtual QStringList getSoldImeis(qint64 idPenjualan, qint64 idProduk) = 0;
    virtual Rows cariProdukForReturBeli(const QString &text) = 0;
    virtual QStringList getAvailableImeis(qint64 idProduk) = 0;
    virtual Rows getJenisKas() = 0;
    // The header, its lines, one stock movement per line, the stock and the
    // serial numbers' status, in one transaction. A line's `imei_list` is a
    // list of serial-number texts.
    virtual void insertReturTransaction(const QList<Row> &lines, const Row &header) = 0;
};
