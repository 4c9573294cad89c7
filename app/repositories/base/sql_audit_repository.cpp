/*
 * Writes one activity row to user_activities and dates it now when created_at is absent or null.
 */
#include "sql_audit_repository.h"

#include "formats/iso_date.h"

SqlAuditRepository::SqlAuditRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

void SqlAuditRepository::logActivity(const QVariantMap &row)
{
    // A copy, as the caller's map must stay unchanged.
    QVariantMap values = row;
    const QVariant createdAt = values.value(QStringLiteral("created_at"));
    if (!createdAt.isValid() || createdAt.isNull())
        values.insert(QStringLiteral("created_at"), IsoDate::now());
    m_source().insert(QStringLiteral("user_activities"), values);
}
