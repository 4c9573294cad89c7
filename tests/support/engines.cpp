#include "engines.h"

#include "database/db_helper.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace zt {

std::optional<MysqlConnectionSettings> testMysqlSettings()
{
    if (qEnvironmentVariableIsEmpty("ZORVO_TEST_MYSQL_HOST"))
        return std::nullopt;
    MysqlConnectionSettings s;
    s.host = qEnvironmentVariable("ZORVO_TEST_MYSQL_HOST");
    s.port = qEnvironmentVariableIntValue("ZORVO_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("ZORVO_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("ZORVO_TEST_MYSQL_PASSWORD");
    s.connectTimeoutSeconds = 5;
    return s;
}

bool mysqlRequired()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

std::unique_ptr<Database> freshMysqlDatabase()
{
    std::optional<MysqlConnectionSettings> s = testMysqlSettings();
    if (!s)
        return nullptr;
    s->database = QStringLiteral("zt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate() & 0xffffff);
    {
        auto server = MysqlDatabase::openServer(*s);
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + s->database);
        server->exec(QStringLiteral("CREATE DATABASE ") + s->database
                     + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
    }
    auto db = MysqlDatabase::open(*s);
    createServerSchema(*db);
    return db;
}

std::unique_ptr<Database> freshSqliteDatabase()
{
    const QString folder = QDir::home().filePath(QStringLiteral("engines"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QStringLiteral("test_%1.db").arg(QRandomGenerator::global()->generate() & 0xffffff));
    return DBHelper::openFile(path);
}

void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
}

void addEngineRows(const char *caseName)
{
    const QByteArray prefix = caseName ? QByteArray(caseName) + ' ' : QByteArray();
    QTest::newRow(QByteArray(prefix + "sqlite").constData()) << QStringLiteral("sqlite");
    QTest::newRow(QByteArray(prefix + "mysql").constData()) << QStringLiteral("mysql");
}

std::unique_ptr<Database> openEngine(const QString &engine)
{
    if (engine == QLatin1String("mysql"))
        return freshMysqlDatabase();
    return freshSqliteDatabase();
}

} // namespace zt
