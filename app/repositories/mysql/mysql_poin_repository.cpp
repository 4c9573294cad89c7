/*
 * Locks the sender's konsumen row, which holds only until the transaction ends, so lockSender
 * belongs inside one.
 */
#include "mysql_poin_repository.h"

MysqlPoinRepository::MysqlPoinRepository(DatabaseSource source)
    : SqlPoinRepository(std::move(source))
{
}

void MysqlPoinRepository::lockSender(Database &db, qint64 idKonsumen)
{
    db.query(QStringLiteral("SELECT id FROM konsumen WHERE id = ? FOR UPDATE"), { idKonsumen });
}
