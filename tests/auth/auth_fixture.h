#pragma once

#include "engines.h"
#include "helpers/iso_date.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"

#include <memory>

// Small helpers shared by the sign-in tests of this area.
namespace zt_auth {

// The repository class of the engine, over the given handle.
inline std::shared_ptr<SqlAuthRepository> repositoryFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_shared<MysqlAuthRepository>(source);
    return std::make_shared<SqliteAuthRepository>(source);
}

inline QVariantMap userValues(const QString &username, const QString &role, const QString &pin, int active = 1)
{
    return {{QStringLiteral("username"), username},
            {QStringLiteral("full_name"), QString(QStringLiteral("Nama ") + username)},
            {QStringLiteral("role"), role},
            {QStringLiteral("pin"), pin},
            {QStringLiteral("is_active"), active},
            {QStringLiteral("created_at"), IsoDate::now()}};
}

// A user whose PIN is stored exactly as given (as earlier versions wrote it).
inline qint64 insertRawUser(Database &db, const QString &username, const QString &role, const QString &storedPin,
                            int active = 1)
{
    return db.insert(QStringLiteral("users"), userValues(username, role, storedPin, active));
}

inline qint64 count(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toLongLong();
}

} // namespace zt_auth
