#pragma once

#include "database.h"
#include "mysql_statements.h"

#include <algorithm>
#include <memory>

struct MysqlConnectionSettings {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password;
    QString database = QStringLiteral("zorvo_offline");
    // The till's connection waits a few seconds at most: a link that is down
    // (nothing comes back) gives up after these, and a row another PC holds
    // locked gives up after lockWaitSeconds (the session's
    // innodb_lock_wait_timeout; 0 keeps the server's), well before the read
    // time-out, so a lock is never taken for a lost link.
    int connectTimeoutSeconds = 4;
    int readWriteTimeoutSeconds = 10;
    int lockWaitSeconds = 4;

    // The same server for long work on a connection of its own (a report
    // over a year, the books, a schema upgrade): one statement may take
    // minutes there, and no till waits for it.
    MysqlConnectionSettings forLongWork() const
    {
        MysqlConnectionSettings s = *this;
        s.readWriteTimeoutSeconds = std::max(s.readWriteTimeoutSeconds, 600);
        s.lockWaitSeconds = 0;
        return s;
    }
};

// A connection to the MySQL / MariaDB server. Plain TCP, utf8mb4 with
// utf8mb4_unicode_ci. A connection dropped outside a transaction is opened
// again; the statement runs again only when it reads (or never reached the
// server): a write whose answer was lost may be stored already.
class MysqlDatabase final : public Database {
public:
    // Connects and selects the database (which must exist); throws DbError.
    static std::unique_ptr<MysqlDatabase> open(const MysqlConnectionSettings &settings);
    // Connects without selecting a database (to create one); throws DbError.
    static std::unique_ptr<MysqlDatabase> openServer(const MysqlConnectionSettings &settings);

    const MysqlConnectionSettings &settings() const { return m_settings; }

    ~MysqlDatabase() override;

protected:
    bool reconnect(const QSqlError &error) override;
    bool runLocal(const QString &sql, const QVariantList &args, const LocalRun &out) override;
    bool connectionLost(const QSqlError &error) const override;
    void translateError(const QSqlError &error, const QString &sql) const override;

private:
    MysqlDatabase(const QString &connectionName, const MysqlConnectionSettings &settings);
    static std::unique_ptr<MysqlDatabase> connect(const MysqlConnectionSettings &settings, bool selectDatabase);

    MysqlConnectionSettings m_settings;
    std::unique_ptr<MysqlStatements> m_writes;
    QString m_reconnectError; // why the last attempt to connect again failed
};

// Creates the server tables from the schema description when missing, in an
// order that keeps every foreign key pointing at a table made before it.
// Returns the tables it created.
QStringList createServerSchema(Database &db);

// An error raised because the MySQL server could not be reached or dropped
// the connection (as opposed to a refused statement).
bool isServerOutage(const std::exception &error);
// The outage may have struck after the server ran the write (its commit),
// so whether it was stored is not known.
bool outageMayHaveStored(const std::exception &error);
