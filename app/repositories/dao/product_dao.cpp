#include "product_dao.h"

#include "database/database_provider.h"
#include "database/database_source.h"
#include "figure.h"
#include "period_bounds.h"
#include "report_query.h"
#include "report_sql.h"

ProductDao::ProductDao()
    : m_source(localDatabaseSource())
{
}

ProductDao::ProductDao(DatabaseSource source)
    : m_source(std::move(source))
{
}

RowTable ProductDao::getProdukTerlarisInterval(
    const QString &start, const QString &end, std::optional<qint64> kategoriId)
{
    return terlaris(m_source(), PeriodBounds::of(start, end), kategoriId);
}

RowTable ProductDao::terlaris(Database &db, const PeriodBounds &period, std::optional<qint64> kategoriId)
{
    // A line counts in the unit it was sold in: the program keeps no
    // conversion between units, so a carton and a piece are two rows, as the
    // stock report counts each product in its own unit. A returned item was
    // not sold: each sales return line of a sale of the period comes off the
    // product and unit of that sale's first line of the product (the return
    // lays its quantity onto the sale's lines in their order), and what it
    // refunded comes off the turnover.
    // The lines are summed first and the product and category looked up once
    // per row of the answer, never once per line.
    const QString unit = QStringLiteral("COALESCE(NULLIF(%1.satuan, ''), 'PCS')");
    const QString name = ReportSql::exact(db, QStringLiteral("m.nama_produk"));
    QString sql = QStringLiteral("SELECT m.id_produk, MIN(m.nama_produk) AS nama_produk, m.satuan, "
                                 "SUM(m.qty) AS qty_terjual, SUM(m.omzet) AS omzet FROM ("
                                 "SELECT d.id_produk, d.nama_produk, ")
        + unit.arg(QStringLiteral("d"))
        + QStringLiteral(" AS satuan, d.jumlah AS qty, d.subtotal AS omzet "
                         "FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                         "WHERE s.status = 'completed' AND ")
        + period.condition(QStringLiteral("s.tanggal"))
        + QStringLiteral(" UNION ALL SELECT f.id_produk, f.nama_produk, ") + unit.arg(QStringLiteral("f"))
        + QStringLiteral(" AS satuan, -rd.qty AS qty, -COALESCE(rd.subtotal, 0) AS omzet "
                         "FROM retur r JOIN retur_detail rd ON rd.id_retur = r.id "
                         "JOIN penjualan s ON s.no_faktur = r.no_faktur_asal "
                         "JOIN penjualan_detail f ON f.id = (SELECT MIN(x.id) FROM penjualan_detail x "
                         "WHERE x.id_penjualan = s.id AND x.id_produk = rd.id_produk) "
                         "WHERE r.jenis = 'JUAL' AND s.status = 'completed' AND ")
        + period.condition(QStringLiteral("s.tanggal")) + QStringLiteral(") m GROUP BY m.id_produk, ") + name
        + QStringLiteral(", m.satuan");
    sql = QStringLiteral("SELECT t.id_produk, t.nama_produk, COALESCE(NULLIF(p.barcode, ''), '-') AS barcode, "
                         "k.nama AS nama_kategori, t.satuan, t.qty_terjual, t.omzet FROM (")
        + sql
        + QStringLiteral(") t LEFT JOIN produk p ON p.id = t.id_produk "
                         "LEFT JOIN kategori_produk k ON k.id = p.kategori_id");
    QVariantList args = period.args() + period.args();
    if (kategoriId) {
        sql += QStringLiteral(" WHERE p.kategori_id = ?");
        args.append(*kategoriId);
    }
    sql += QStringLiteral(" ORDER BY t.qty_terjual DESC, t.omzet DESC, t.nama_produk ASC");
    return ReportQuery::table(db, sql, args,
        { { "id_produk", Figure::Kind::Integer }, { "qty_terjual", Figure::Kind::Real },
            { "omzet", Figure::Kind::Real } });
}
