#pragma once

#include "repositories/base/sql_poin_repository.h"

class SqlitePoinRepository final : public SqlPoinRepository {
public:
    explicit SqlitePoinRepository(DatabaseSource source = localDatabaseSource());

protected:
    // The transfer's BEGIN IMMEDIATE already holds the file's write lock.
    void lockSender(Database &, qint64) override { }
};
