/*
 * The shared SQL audit repository, opened on the local source when none is given.
 */
#pragma once

#include "repositories/base/sql_audit_repository.h"

class SqliteAuditRepository final : public SqlAuditRepository {
public:
    explicit SqliteAuditRepository(DatabaseSource source = localDatabaseSource())
        : SqlAuditRepository(std::move(source))
    {
    }
};
