/*
 * The shared points repository, with the sender's lock supplied for MySQL.
 */
#pragma once

#include "repositories/base/sql_poin_repository.h"

class MysqlPoinRepository final : public SqlPoinRepository {
public:
    explicit MysqlPoinRepository(DatabaseSource source);

protected:
    void lockSender(Database &db, qint64 idKonsumen) override;
};
