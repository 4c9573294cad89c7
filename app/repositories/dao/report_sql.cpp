/*
 * Builds the SQL fragments that report queries are put together from; nothing here runs a
 * statement. The sale line fragments nest: lineUnitCost feeds lineCost, which feeds lineStockCost
 * and lineProfit, and returnCost sums lineStockCost, so a change to the unit cost rule reaches
 * them all. Expressions, aliases and filters go into the text as they stand, while values are left
 * to bound arguments.
 */
#include "report_sql.h"

namespace ReportSql {

namespace {
bool isMysql(const Database &db)
{
    return db.engine() == QLatin1String("mysql");
}
} // namespace

QString asInteger(const Database &db, const QString &expr)
{
    return QStringLiteral("CAST(") + expr
        + (isMysql(db) ? QStringLiteral(" AS SIGNED)") : QStringLiteral(" AS INTEGER)"));
}

QString exact(const Database &db, const QString &expr)
{
    return isMysql(db) ? QStringLiteral("CAST(") + expr + QStringLiteral(" AS BINARY)") : expr;
}

QString placeholders(qsizetype n)
{
    // With n = 3 this gives "?, ?, ?", with 0 an empty text.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QString lineUnitCost(const QString &alias)
{
    const QString a = alias + u'.';
    // The product row decides whether the line took stock, as the stock
    // report counts only products with use_stock 1.
    return QStringLiteral("(CASE WHEN COALESCE(") + a + QStringLiteral("is_sewa, 0) = 1 THEN 0 WHEN COALESCE(") + a
        + QStringLiteral("is_digital, 0) = 1 OR EXISTS (SELECT 1 FROM produk lc_p WHERE lc_p.id = ") + a
        + QStringLiteral("id_produk AND lc_p.use_stock = 1) THEN COALESCE(") + a
        + QStringLiteral("harga_modal, 0) ELSE 0 END)");
}

QString lineCost(const QString &alias)
{
    return QStringLiteral("(COALESCE(") + alias + QStringLiteral(".jumlah, 0) * ") + lineUnitCost(alias) + u')';
}

QString lineStockCost(const QString &alias)
{
    return QStringLiteral("(CASE WHEN COALESCE(") + alias + QStringLiteral(".is_digital, 0) = 1 THEN 0 ELSE ")
        + lineCost(alias) + QStringLiteral(" END)");
}

QString lineProfit(const QString &alias)
{
    return QStringLiteral("(COALESCE(") + alias + QStringLiteral(".subtotal, 0) - ") + lineCost(alias) + u')';
}

QString returnCost(const QString &filter)
{
    // The sale's lines of one product are summed first, so this is an average: 2 pieces at 100 and
    // 1 at 130 give 330 / 3 = 110. A null quantity means the join found no such sale line, and
    // only then is the product's cost today read.
    const QString unit = QStringLiteral(
        "(CASE WHEN s.jumlah > 0 THEN s.modal / s.jumlah WHEN s.jumlah IS NULL THEN "
        "(SELECT pr.harga_modal FROM produk pr WHERE pr.id = rd.id_produk AND pr.use_stock = 1) ELSE 0 END)");
    // A null unit cost fails the "> 0" test and adds 0, so it cannot turn the sum null.
    return QStringLiteral("SELECT rd.id_retur, SUM(CASE WHEN rd.qty > 0 AND ") + unit
        + QStringLiteral(" > 0 THEN rd.qty * ") + unit
        + QStringLiteral(" ELSE 0 END) AS modal FROM retur_detail rd JOIN retur r ON r.id = rd.id_retur "
                         "LEFT JOIN (SELECT p.no_faktur, d.id_produk, SUM(d.jumlah) AS jumlah, "
                         "SUM(")
        + lineStockCost(QStringLiteral("d"))
        + QStringLiteral(") AS modal FROM penjualan_detail d "
                         "JOIN penjualan p ON p.id = d.id_penjualan "
                         "WHERE p.no_faktur IN (SELECT r.no_faktur_asal FROM retur r WHERE r.jenis = 'JUAL' AND (")
        + filter
        + QStringLiteral(")) AND (d.is_sewa = 0 OR d.is_sewa IS NULL) GROUP BY p.no_faktur, d.id_produk) s "
                         "ON s.no_faktur = r.no_faktur_asal AND s.id_produk = rd.id_produk "
                         "WHERE r.jenis = 'JUAL' AND (")
        + filter + QStringLiteral(") GROUP BY rd.id_retur");
}

} // namespace ReportSql
