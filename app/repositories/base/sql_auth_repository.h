#pragma once

#include "base_auth_repository.h"
#include "database/database_source.h"

// The sign-in repository over the database handle, shared by both engines.
class SqlAuthRepository : public BaseAuthRepository {
public:
    explicit SqlAuthRepository(DatabaseSource source);

    qint64 insertUser(const QVariantMap &values) override;
    void updateUser(qint64 id, const QVariantMap &values) override;
    std::optional<Row> getUserByPin(const QString &pin) override;
    std::optional<Row> getUserByUsername(const QString &username) override;
    std::optional<Row> getUserById(qint64 id) override;
    Rows getActiveUsers() override;
    RowTable getActiveUsersByName() override;
    RowTable getUsersByName() override;
    bool hasAnyUser() override;
    qint64 countActiveAdmins() override;
    void updateLastLogin(qint64 userId) override;

    qint64 createSession(const QVariantMap &values) override;
    void endSession(qint64 sessionId) override;
    std::optional<Row> getActiveSession(qint64 userId) override;
    std::optional<Row> getLatestSession(qint64 userId, const QStringList &devices) override;
    void endActiveSessions(qint64 userId, const QStringList &devices) override;

    bool hasPermission(
        std::optional<qint64> userId, const QString &role, const QString &module, const QString &action) override;
    Rows getRolePermissions(const QString &role) override;
    void bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants) override;
    void initializeDefaultPermissions(const Rows &catalogue, const QStringList &defaults) override;
    void resetAllPermissions(const Rows &catalogue, const QStringList &defaults) override;

protected:
    Database &db() { return m_source(); }
    // Sets the role's grant on every row of the pair, or inserts one row
    // when the pair has none.
    void writeRoleGrant(Database &db, const QString &role, qint64 permissionId, bool granted);
    // Whether seeding also gives the role `admin` a stored grant of every
    // catalogue permission (the server keeps them for other programs).
    virtual bool seedsAdminGrants() const { return false; }

private:
    void seedMissing(Database &db, const Rows &catalogue, const QStringList &defaults);
    std::optional<qint64> permissionId(Database &db, const QString &module, const QString &action);
    void grantIfMissing(Database &db, const QString &role, qint64 permissionId);

    DatabaseSource m_source;
};
