#include "mysql_produk_repository.h"

#include <QDebug>

int MysqlProdukRepository::updateProduk(qint64 id, const Row &row)
{
    SqlProdukRepository::updateProduk(id, row);
    return 1;
}

Rows MysqlProdukRepository::getLowStockProducts(const QString &mode, double threshold)
{
    try {
        return SqlProdukRepository::getLowStockProducts(mode, threshold);
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("[MysqlProdukRepository] getLowStockProducts: ") + e.message();
        return {};
    }
}
