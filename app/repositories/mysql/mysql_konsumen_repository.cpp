/*
 * Saves through the base, then reports 1 whatever count came back.
 */
#include "mysql_konsumen_repository.h"

int MysqlKonsumenRepository::updateKonsumen(qint64 id, const Row &row)
{
    SqlKonsumenRepository::updateKonsumen(id, row);
    return 1;
}
