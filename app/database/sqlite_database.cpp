#include "sqlite_database.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {
QAtomicInt connectionCounter;
}

SqliteDatabase::SqliteDatabase(const QString &connectionName, const QString &path)
    : Database(connectionName, sqliteDialect())
    , m_path(path)
{
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DbError(QStringLiteral("Driver SQLite tidak tersedia"));
    const QString name = QStringLiteral("zorvo_sqlite_") + QString::number(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("Gagal membuka file database: ") + error.text(), error.nativeErrorCode());
        }
    }
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(name, path));
}

int SqliteDatabase::userVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void SqliteDatabase::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}
