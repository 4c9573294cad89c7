/*
 * Signs in against the local file, with a second way to list active users.
 */
#include "sqlite_auth_repository.h"

SqliteAuthRepository::SqliteAuthRepository(DatabaseSource source)
    : SqlAuthRepository(std::move(source))
{
}

Rows SqliteAuthRepository::getActiveUsers()
{
    try {
        return SqlAuthRepository::getActiveUsers();
    } catch (const DbError &) {
        // Any DbError leads here, not only a missing column; a failure of this query reaches the
        // caller.
        return db().query(QStringLiteral("SELECT * FROM users WHERE status = ?"), { QStringLiteral("aktif") });
    }
}
