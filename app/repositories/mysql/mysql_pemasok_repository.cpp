/*
 * Runs the base update and answers 1 unless it throws.
 */
#include "mysql_pemasok_repository.h"

int MysqlPemasokRepository::updatePemasok(qint64 id, const Row &row)
{
    SqlPemasokRepository::updatePemasok(id, row);
    return 1;
}
