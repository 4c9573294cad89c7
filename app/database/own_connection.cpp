/*
 * Builds callables that reopen a handle's database on another thread, and keeps a thread-local
 * pointer that nested Use scopes set and put back, beside a process-wide count of live scopes.
 */
#include "own_connection.h"

#include "database/db_error.h"
#include "database/mysql_database.h"
#include "database/sqlite_database.h"

#include <QAtomicInt>

namespace OwnConnection {

namespace {

thread_local Database *current = nullptr;
QAtomicInt inUse;

} // namespace

Connect like(Database &db)
{
    if (auto *file = dynamic_cast<SqliteDatabase *>(&db)) {
        // Copied by value, so the callable needs nothing from `db` when it runs on another thread.
        const QString path = file->path();
        return [path]() -> std::unique_ptr<Database> { return SqliteDatabase::open(path); };
    }
    if (auto *server = dynamic_cast<MysqlDatabase *>(&db)) {
        const MysqlConnectionSettings settings = server->settings().forLongWork();
        return [settings]() -> std::unique_ptr<Database> { return MysqlDatabase::open(settings); };
    }
    throw DbError(QStringLiteral("Koneksi database tidak dikenal"));
}

Database *ofThisThread()
{
    return current;
}

bool anyInUse()
{
    return inUse.loadAcquire() > 0;
}

Use::Use(Database &db)
    : m_previous(current)
{
    current = &db;
    inUse.ref();
}

Use::~Use()
{
    inUse.deref();
    // Nested scopes must end innermost first, on the thread that began them.
    current = m_previous;
}

} // namespace OwnConnection
