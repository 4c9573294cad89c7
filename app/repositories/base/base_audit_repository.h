#pragma once

#include <QVariantMap>

// The user activity log (`user_activities`); written only through AuditLogger.
class BaseAuditRepository {
public:
    virtual ~BaseAuditRepository() = default;

    // A map without `created_at` (or with a null one) is stamped with now.
    virtual void logActivity(const QVariantMap &row) = 0;
};
