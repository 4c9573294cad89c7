/*
 * Takes the payout's time and date from the server, both as text.
 */
#include "mysql_konsinyasi_repository.h"

MysqlKonsinyasiRepository::PayoutTime MysqlKonsinyasiRepository::payoutTime(Database &d)
{
    // One statement reads both, so around midnight they cannot fall on different days.
    const std::optional<Row> r
        = d.queryOne(QStringLiteral("SELECT CAST(NOW() AS CHAR) AS waktu, CAST(CURDATE() AS CHAR) AS tanggal"));
    if (!r)
        throw DbError(QStringLiteral("Waktu server tidak terbaca"));
    return { r->value(QStringLiteral("waktu")).toString(), r->value(QStringLiteral("tanggal")).toString() };
}
