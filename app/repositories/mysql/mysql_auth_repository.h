#pragma once

#include "repositories/base/sql_auth_repository.h"

// Sign-in repository on the MySQL / MariaDB server.
class MysqlAuthRepository : public SqlAuthRepository {
public:
    explicit MysqlAuthRepository(DatabaseSource source);

    // Writes one grant of a role: the pair's rows are set, or one is added.
    void updateRolePermission(const QString &role, qint64 permissionId, bool granted);
    void bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants) override;

    QString className() const override { return QStringLiteral("MysqlAuthRepository"); }

protected:
    bool seedsAdminGrants() const override { return true; }
};
