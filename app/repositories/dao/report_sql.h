#pragma once

#include "database/database.h"

// The few SQL spellings of the report queries that differ between engines.
namespace ReportSql {

// A stored id read as an integer.
QString asInteger(const Database &db, const QString &expr);
// A grouping key that tells apart texts differing only in case or in
// trailing blanks, as the local file does (the server's collation would not).
QString exact(const Database &db, const QString &expr);
// "?, ?, ?" for n values.
QString placeholders(qsizetype n);

// The unit cost a sale line carries (`alias` names penjualan_detail): its
// stored unit cost when it took goods out of stock (its product is on file
// with use_stock 1) or is a digital line (what the bill-payment deposit paid
// for the voucher); 0 for a rental line, which sells no goods, and for a
// product that keeps no stock or is no longer on file. The books' cost of
// sales and the profit reports both take this one rule.
QString lineUnitCost(const QString &alias);
// The cost of goods of a sale line: its quantity times lineUnitCost.
QString lineCost(const QString &alias);
// The part of lineCost that left the stock account: all of it but a digital
// line's, which the bill-payment deposit paid.
QString lineStockCost(const QString &alias);
// The gross profit of a sale line: its subtotal after the line discount less
// its cost of goods.
QString lineProfit(const QString &alias);
// The cost of the goods each sales return brought back, one row per return
// (id_retur, modal): each line at the unit cost its product left the shelf
// with on the original sale (lineStockCost: goods that never left the stock
// bring nothing back into it), or, when that sale has no such line any more,
// the cost today of a product that keeps stock. `filter` picks the returns under the alias "r"
// and appears twice: bind its arguments twice. The books' posting of a
// return and the profit reports both take this one rule.
QString returnCost(const QString &filter);

// What the earlier sales returns of a return's sale refunded (the return is
// `r` of table retur), for the running sum of the tax a refund gives back.
inline constexpr const char *kRefundedBefore
    = "(SELECT COALESCE(SUM(rb.total_nominal), 0) FROM retur rb WHERE rb.jenis = 'JUAL' "
      "AND rb.no_faktur_asal = r.no_faktur_asal AND rb.id < r.id)";

} // namespace ReportSql
