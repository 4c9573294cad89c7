/*
 * Declares the audit repository that adds activity rows through its database source.
 */
#pragma once

#include "base_audit_repository.h"
#include "database/database_source.h"

class SqlAuditRepository : public BaseAuditRepository {
public:
    explicit SqlAuditRepository(DatabaseSource source);

    void logActivity(const QVariantMap &row) override;

private:
    DatabaseSource m_source;
};
