#include "mysql_auth_repository.h"

MysqlAuthRepository::MysqlAuthRepository(DatabaseSource source)
    : SqlAuthRepository(std::move(source))
{
}

void MysqlAuthRepository::updateRolePermission(const QString &role, qint64 permissionId, bool granted)
{
    writeRoleGrant(db(), role, permissionId, granted);
}

void MysqlAuthRepository::bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants)
{
    // One grant at a time, all in one transaction, so a failure keeps the
    // role's grants as they were.
    Database &d = db();
    Transaction t(d);
    for (auto it = grants.cbegin(); it != grants.cend(); ++it)
        updateRolePermission(role, it.key(), it.value());
    t.commit();
}
