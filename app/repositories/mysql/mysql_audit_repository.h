/*
 * Hands its database source to the shared SQL audit repository and overrides nothing.
 */
#pragma once

#include "repositories/base/sql_audit_repository.h"

class MysqlAuditRepository final : public SqlAuditRepository {
public:
    explicit MysqlAuditRepository(DatabaseSource source)
        : SqlAuditRepository(std::move(source))
    {
    }
};
