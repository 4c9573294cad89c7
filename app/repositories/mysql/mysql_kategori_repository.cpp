/*
 * Category lists and edits whose results differ from the shared base on the server.
 */
#include "mysql_kategori_repository.h"

Rows MysqlKategoriRepository::getKategori()
{
    return db().query(QStringLiteral("SELECT * FROM kategori_produk ORDER BY nama ASC LIMIT 30"));
}

Rows MysqlKategoriRepository::getCategoriesWithProductCount()
{
    // The left join keeps categories without products, and COUNT(p.id) skips their null, giving 0.
    return db().query(QStringLiteral("SELECT k.*, COUNT(p.id) AS product_count FROM kategori_produk k "
                                     "LEFT JOIN produk p ON p.kategori_id = k.id GROUP BY k.id ORDER BY k.nama ASC"));
}

int MysqlKategoriRepository::updateKategori(qint64 id, const Row &row)
{
    SqlKategoriRepository::updateKategori(id, row);
    return 1;
}
