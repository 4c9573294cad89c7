#pragma once

#include "engines.h"
#include "formats/iso_date.h"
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
    return { { QStringLiteral("username"), username },
        { QStringLiteral("full_name"), QString(QStringLiteral("Nama ") + username) }, { QStringLiteral("role"), role },
        { QStringLiteral("pin"), pin }, { QStringLiteral("is_active"), active },
        { QStringLiteral("created_at"), IsoDate::now() } };
}

// A user whose PIN is stored exactly as given (as earlier versions wrote it).
inline qint64 insertRawUser(
    Database &db, const QString &username, const QString &role, const QString &storedPin, int active = 1)
{
    return db.insert(QStringLiteral("users"), userValues(username, role, storedPin, active));
}

inline qint64 count(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toLongLong();
}

} // namespace zt_auth

#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QCoreApplication>
#include <QSettings>

namespace zt_auth {

// A signed-out process with a repository on a fresh database of one engine
// and an activity log written straight into its `user_activities`.
class ServiceFixture {
public:
    explicit ServiceFixture(zt::EngineHandle database, const QString &engine)
        : db(std::move(database))
        , repo(db ? repositoryFor(engine, *db) : nullptr)
    {
        AuthService::resetForTests();
        AuditLogger::resetForTests();
        PermissionService::clearCache();
        settle();
        if (!db)
            return;
        AuthService::setAuthRepo(repo);
        Database *handle = db.get();
        AuditLogger::init(
            [handle](const QVariantMap &row) {
                QVariantMap copy = row;
                copy.insert(QStringLiteral("created_at"), IsoDate::now());
                handle->insert(QStringLiteral("user_activities"), copy);
            },
            QStringLiteral("TestAuditRepository"));
    }
    ~ServiceFixture()
    {
        AuthService::resetForTests();
        AuditLogger::resetForTests();
    }

    // Delivers the change notifications still queued, so a spy made after
    // this sees only its own.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    // A restart of the program: nothing in memory, the same database and preferences.
    void restart()
    {
        AuthService::resetForTests();
        PermissionService::clearCache();
        AuthService::setAuthRepo(repo);
        settle();
    }

    qint64 addUser(const QString &username, const QString &role = QStringLiteral("zorvo"),
        const QString &pin = QStringLiteral("1234"), int active = 1)
    {
        return repo->insertUser(userValues(username, role, pin, active));
    }

    zt::EngineHandle db;
    std::shared_ptr<SqlAuthRepository> repo;
};

inline QVariant pref(const QString &key)
{
    return QSettings().value(key);
}

} // namespace zt_auth
