#pragma once

#include "database/database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Users, sign-in sessions and permissions, for the engine the owner chose.
// Every operation reads the database; failures throw DbError.
class BaseAuthRepository {
public:
    virtual ~BaseAuthRepository() = default;

    // Users. `pin` and `master_pin` given as typed are stored hashed.
    virtual qint64 insertUser(const QVariantMap &values) = 0;
    // Refuses (kLastAdministrator) a change that would leave the shop without
    // an active administrator: the last active `admin` or `owner` can be
    // neither given another role nor deactivated.
    virtual void updateUser(qint64 id, const QVariantMap &values) = 0;
    // The first active user (lowest id) whose PIN matches; a PIN still stored
    // as typed is rewritten hashed and the row returned carries the new value.
    virtual std::optional<Row> getUserByPin(const QString &pin) = 0;
    virtual std::optional<Row> getUserByUsername(const QString &username) = 0;
    virtual std::optional<Row> getUserById(qint64 id) = 0;
    virtual Rows getActiveUsers() = 0;
    // The active users by full name, as a table for the user list.
    virtual RowTable getActiveUsersByName() = 0;
    // Every user, the active ones first, each part by full name.
    virtual RowTable getUsersByName() = 0;
    // Whether an active `admin` or `owner` account exists: without one the
    // shop needs the first-administrator set-up again.
    virtual bool hasAnyUser() = 0;
    // The active `admin` and `owner` accounts.
    virtual qint64 countActiveAdmins() = 0;

    static inline const QString kLastAdministrator
        = QStringLiteral("Admin aktif terakhir tidak bisa diturunkan atau dinonaktifkan.");
    virtual void updateLastLogin(qint64 userId) = 0;

    // Sessions. createSession adds `login_time` (now) and `is_active` 1.
    virtual qint64 createSession(const QVariantMap &values) = 0;
    virtual void endSession(qint64 sessionId) = 0;
    // The user's newest session that has not been ended.
    virtual std::optional<Row> getActiveSession(qint64 userId) = 0;
    // The user's newest session opened on one of these devices (by
    // `device_info`), ended or not.
    virtual std::optional<Row> getLatestSession(qint64 userId, const QStringList &devices) = 0;
    // Ends every session of the user on these devices that is still open.
    virtual void endActiveSessions(qint64 userId, const QStringList &devices) = 0;

    // Permissions. A per-user override decides before the role's grant; a
    // pair without a catalogue entry is refused to every role but `admin`.
    virtual bool hasPermission(
        std::optional<qint64> userId, const QString &role, const QString &module, const QString &action)
        = 0;
    // Every catalogue permission once, with `is_granted` of the role (0 when
    // it has none), by category, module and id.
    virtual Rows getRolePermissions(const QString &role) = 0;
    virtual void bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants) = 0;
    // Adds the catalogue entries and the cashier's default grants that are
    // missing; never touches a grant that is already stored.
    virtual void initializeDefaultPermissions(const Rows &catalogue, const QStringList &defaults) = 0;
    // Deletes every permission, grant and override and stores them afresh.
    virtual void resetAllPermissions(const Rows &catalogue, const QStringList &defaults) = 0;

    // For the debug line of whoever holds the repository.
    virtual QString className() const = 0;
};

// A stored grant flag counts as granted when it is 1, true or the text "1".
bool isGrantedFlag(const QVariant &flag);
