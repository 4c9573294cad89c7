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
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    QVariantList args = period.args();
    QString sql = QStringLiteral(
                      "SELECT MIN(d.nama_produk) AS nama_produk, COALESCE(NULLIF(MAX(p.barcode), ''), '-') AS barcode, "
                      "MAX(k.nama) AS nama_kategori, SUM(d.jumlah) AS qty_terjual, SUM(d.subtotal) AS omzet "
                      "FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                      "LEFT JOIN produk p ON p.id = d.id_produk "
                      "LEFT JOIN kategori_produk k ON k.id = p.kategori_id "
                      "WHERE s.status = 'completed' AND ")
        + period.condition(QStringLiteral("s.tanggal"));
    if (kategoriId) {
        sql += QStringLiteral(" AND p.kategori_id = ?");
        args.append(*kategoriId);
    }
    sql += QStringLiteral(" GROUP BY d.id_produk, ") + ReportSql::exact(db, QStringLiteral("d.nama_produk"))
        + QStringLiteral(" ORDER BY qty_terjual DESC, omzet DESC, nama_produk ASC");
    RowTable rows
        = ReportQuery::table(db, sql, args, { { "qty_terjual", Figure::Kind::Real }, { "omzet", Figure::Kind::Real } });
    return rows;
}
