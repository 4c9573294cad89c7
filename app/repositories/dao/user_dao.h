#pragma once

#include "database/database_provider.h"

#include <optional>

// The user-management pages' access to `users`, always on the local file
// whatever engine the owner chose. Database errors propagate unchanged.
class UserDao {
public:
    explicit UserDao(DatabaseProvider &provider = DatabaseProvider::instance());

    // Every column of the active users, by full name.
    Rows getActiveUsers();
    std::optional<Row> getUserById(qint64 id);
    // `pin` and `master_pin` typed in are stored hashed; stored forms and
    // nulls are written as they are. Returns the new id.
    qint64 insertUser(const QVariantMap &values);
    void updateUser(qint64 id, const QVariantMap &values);
    // Users are never deleted: the history refers to them.
    void deactivateUser(qint64 id);

private:
    DatabaseProvider &m_provider;
};
