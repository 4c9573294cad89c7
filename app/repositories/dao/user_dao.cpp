/*
 * Reads and adds user accounts, asking the provider for its database on each call.
 */
#include "user_dao.h"

#include "models/user.h"

UserDao::UserDao(DatabaseProvider &provider)
    : m_provider(provider)
{
}

Rows UserDao::getActiveUsers()
{
    return m_provider.database().query(
        QStringLiteral("SELECT * FROM users WHERE is_active = 1 ORDER BY full_name ASC"));
}

std::optional<Row> UserDao::getUserById(qint64 id)
{
    return m_provider.database().queryOne(QStringLiteral("SELECT * FROM users WHERE id = ?"), { id });
}

qint64 UserDao::insertUser(const QVariantMap &values)
{
    // PINs pass through User::withStoredPins first, so the insert never sees the caller's map
    // directly.
    return m_provider.database().insert(QStringLiteral("users"), User::withStoredPins(values));
}
