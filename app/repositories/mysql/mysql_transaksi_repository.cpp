#include "mysql_transaksi_repository.h"

#include "database/row_values.h"

MysqlTransaksiRepository::MysqlTransaksiRepository(DatabaseSource source)
    : SqlTransaksiRepository(std::move(source))
{
}

int MysqlTransaksiRepository::nextSequence(Database &d, const QString &table, const QString &prefix)
{
    if (table != QLatin1String("penjualan") && table != QLatin1String("pembelian"))
        throw DbError(QStringLiteral("Tabel nomor faktur tidak dikenal: ") + table);
    const QString low = prefix + u'/';
    // FOR UPDATE holds the rows it read (and the gaps between them) until the
    // storing transaction ends, so a second device waits for this number to
    // be taken before it reads the highest one.
    QString sql = QStringLiteral("SELECT MAX(CAST(SUBSTRING(no_faktur, :pos) AS UNSIGNED)) AS nomor FROM ") + table
        + QStringLiteral(" WHERE no_faktur LIKE :p ") + d.dialect().escapeClause();
    if (d.transactionDepth() > 0)
        sql += QStringLiteral(" FOR UPDATE");
    const auto row = d.queryOne(sql,
        QVariantMap { { QStringLiteral("pos"), qint64(low.size() + 1) },
            { QStringLiteral("p"), QString(SqlDialect::likeEscape(low) + u'%') } });
    return int(rowval::intOr(row ? row->value(QStringLiteral("nomor")) : QVariant(), 0) + 1);
}

bool MysqlTransaksiRepository::fakturTaken(Database &d, const QString &number)
{
    QString sql = QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = :n LIMIT 1");
    if (d.transactionDepth() > 0)
        sql += QStringLiteral(" FOR UPDATE");
    return d.queryOne(sql, QVariantMap { { QStringLiteral("n"), number } }).has_value();
}

bool MysqlTransaksiRepository::retryable(const DbError &error) const
{
    // 1213: deadlock, the server rolled this transaction back; 1205: lock wait timeout.
    return error.nativeCode() == QLatin1String("1213") || error.nativeCode() == QLatin1String("1205");
}
