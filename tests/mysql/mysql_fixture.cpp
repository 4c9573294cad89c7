/*
 * Sets up, inspects and removes databases for tests. connect opens a fresh connection that the
 * caller owns, and dropDatabase goes through it too. tablesOf and expectedServerTables both return
 * sorted names, so actual and described tables compare directly.
 */
#include "mysql_fixture.h"

#include "database/mysql_helper.h"
#include "database/schema.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace zt::mysql {

QString uniqueName(const QString &prefix)
{
    // Process id plus 24 random bits keep parallel runs apart: prefix "a", pid 812 and random
    // 0x12345678 give a_812_3430008.
    return prefix
        + QStringLiteral("_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate() & 0xffffff);
}

std::unique_ptr<MysqlDatabase> connect(const MysqlConnectionSettings &base, const QString &database)
{
    MysqlConnectionSettings s = base;
    if (database.isEmpty())
        return MysqlDatabase::openServer(s);
    s.database = database;
    return MysqlDatabase::open(s);
}

void useSettings(const MysqlConnectionSettings &settings)
{
    MySQLHelper::saveSettings(settings);
}

void dropDatabase(const MysqlConnectionSettings &base, const QString &database)
{
    try {
        // Connects without a database name; the temporary connection lives until the statement
        // ends.
        connect(base)->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(database));
    } catch (const DbError &) {
        // The server of the case may be gone; its folder goes with it.
    }
}

QStringList tablesOf(Database &db)
{
    QStringList names;
    // DATABASE() is NULL when none is selected, which gives an empty list.
    for (const Row &r : db.query(QStringLiteral("SELECT TABLE_NAME AS name FROM information_schema.TABLES "
                                                "WHERE TABLE_SCHEMA = DATABASE()")))
        names.append(r.value(QStringLiteral("name")).toString());
    names.sort();
    return names;
}

QStringList expectedServerTables()
{
    QStringList names;
    for (const schema::Table &t : schema::tables()) {
        // Local-only tables are not expected on the server.
        if (!t.localOnly)
            names.append(t.name);
    }
    names.sort();
    return names;
}

} // namespace zt::mysql
