#pragma once

#include "database/database_provider.h"

#include <optional>

// Reading and adding `users` on the local file, whatever engine the owner
// chose. Changes to an account go through the sign-in repository, which
// keeps the last administrator. Database errors propagate unchanged.
class UserDao {
public:
    explicit UserDao(DatabaseProvider &provider = DatabaseProvider::instance());

    // Every column of the active users, by full name.
    Rows getActiveUsers();
    std::optional<Row> getUserById(qint64 id);
    // `pin` and `master_pin` typed in are stored hashed; stored forms and
    // nulls are written as they are. Returns the new id.
    qint64 insertUser(const QVariantMap &values);

private:
    DatabaseProvider &m_provider;
};
