/*
 * Opens throwaway databases so that one test can run against both SQLite and MariaDB. The server's
 * address comes from environment variables, and a server database is created under its own name
 * and tied to a handle whose deleter drops it. The row helpers write the engine names that
 * openEngine() later takes.
 */
#include "engines.h"

#include "database/db_helper.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtDebug>

namespace zt {

std::optional<MysqlConnectionSettings> testMysqlSettings()
{
    if (qEnvironmentVariableIsEmpty("ZORVO_TEST_MYSQL_HOST"))
        return std::nullopt;
    MysqlConnectionSettings s;
    s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
    // An unset or non-numeric port reads as 0.
    s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
    s.connectTimeoutSeconds = 5;
    return s;
}

bool mysqlRequired()
{
    return qgetenv("ZORVO_SKIP_MYSQL") != "1";
}

void DropTestDatabase::operator()(Database *db) const
{
    // The connection goes first, so the database is no longer in use by this handle when it is
    // dropped.
    delete db;
    if (!server || server->database.isEmpty())
        return;
    // This runs from a unique_ptr's destructor, where an escaping exception would end the process,
    // so a failed drop is only logged.
    try {
        MysqlConnectionSettings s = *server;
        const QString name = s.database;
        s.database.clear();
        MysqlDatabase::openServer(s)->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    } catch (const DbError &e) {
        qWarning().noquote() << "test database" << server->database << "not dropped:" << e.message();
    }
}

EngineHandle freshMysqlDatabase()
{
    std::optional<MysqlConnectionSettings> s = testMysqlSettings();
    if (!s)
        return nullptr;
    // The process id and a 24-bit random number keep parallel runs off each other's databases.
    s->database = QStringLiteral("zt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate() & 0xffffff);
    {
        auto server = MysqlDatabase::openServer(*s);
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + s->database);
        server->exec(QStringLiteral("CREATE DATABASE ") + s->database
            + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
    }
    // Owned by the handle from here, so a failing schema step drops it too.
    EngineHandle db(MysqlDatabase::open(*s).release(), DropTestDatabase { s });
    createServerSchema(*db);
    return db;
}

EngineHandle freshSqliteDatabase()
{
    const QString folder = QDir::home().filePath(QStringLiteral("engines"));
    QDir().mkpath(folder);
    const QString path
        = QDir(folder).filePath(QStringLiteral("test_%1.db").arg(QRandomGenerator::global()->generate() & 0xffffff));
    // The deleter has no server settings here, so it only closes the database and leaves the file
    // in place.
    return EngineHandle(DBHelper::openFile(path).release());
}

void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
}

void addEngineRows(const char *caseName)
{
    // A case name "empty" gives the rows "empty sqlite" and "empty mysql".
    const QByteArray prefix = caseName ? QByteArray(caseName) + ' ' : QByteArray();
    QTest::newRow(QByteArray(prefix + "sqlite").constData()) << QStringLiteral("sqlite");
    QTest::newRow(QByteArray(prefix + "mysql").constData()) << QStringLiteral("mysql");
}

EngineHandle openEngine(const QString &engine)
{
    if (engine == QLatin1String("mysql"))
        return freshMysqlDatabase();
    // Any name other than "mysql" ends up here.
    return freshSqliteDatabase();
}

} // namespace zt
