#pragma once

#include "database/mysql_database.h"

#include <functional>
#include <memory>

// The one owner of the connection to the MySQL server. All calls run on the
// UI thread, so the pool is one connection, opened on first use and kept
// until closePool. A connection dropped outside a transaction is opened again
// before the next statement. Every failure throws DbError.
class MySQLHelper {
public:
    MySQLHelper() = delete;

    // The preference keys; the password lives in the protected secret store.
    static inline const QString kHostKey = QStringLiteral("mysql_host");
    static inline const QString kPortKey = QStringLiteral("mysql_port");
    static inline const QString kUserKey = QStringLiteral("mysql_user");
    static inline const QString kDatabaseKey = QStringLiteral("mysql_db");
    static inline const QString kPasswordKey = QStringLiteral("mysql_password");

    // The stored settings with their defaults; reads the password from the
    // secret store (empty when none is stored) and fails when that store
    // cannot be read.
    static MysqlConnectionSettings readSettings();
    // Host, port, user and database to the preferences, the password to the
    // secret store. The pool keeps its connection until closePool.
    static void saveSettings(const MysqlConnectionSettings &settings);

    // The server handle; initialises on first use.
    static Database &pool();
    static Database &database() { return pool(); }
    static bool hasPool();

    // Reads the settings, creates the database when missing, connects and
    // brings the tables up to date. Does nothing while an initialisation is
    // running. After a failure no pool is kept: the next call tries again.
    static void initPool();
    // Closes the connection; the next call initialises with the settings
    // stored then. Does nothing without a pool.
    static void closePool();

    // Named parameters (":id") bound from the map; values always travel as
    // parameters.
    static Rows query(const QString &sql, const QVariantMap &params = {});
    static Database::ExecResult execute(const QString &sql, const QVariantMap &params = {});
    static qint64 insert(const QString &sql, const QVariantMap &params = {});
    // Runs the action inside START TRANSACTION ... COMMIT; rolls back and
    // passes the error on when the action fails.
    static void transactional(const std::function<void(Database &)> &action);

    // What a connection with these settings would meet, tried on a connection
    // of its own (the pool stays as it is). `failure` is empty when it works;
    // otherwise an Indonesian sentence naming what failed: the user or the
    // password (1045), the server out of reach (2002, 2003, 2005, 2013), the
    // database missing (1049) or out of the user's rights (1044). `isEmpty`:
    // the database holds no user yet (new, or made by this probe).
    struct Probe {
        QString failure;
        bool isEmpty = false;
        bool ok() const { return failure.isEmpty(); }
    };
    static Probe probe(const MysqlConnectionSettings &settings);
    // Told when the program moves to a server database without users.
    static inline const QString kServerIsNewText = QStringLiteral(
        "Database di server MySQL ini masih baru dan kosong: buat Admin pertama untuk server ini. Data toko "
        "Anda (produk, transaksi, pengguna) tetap tersimpan di file lokal perangkat ini dan tidak dipindahkan "
        "ke server.");
    // The sentence of `probe` for a connection error and its native code.
    static QString failureText(const QString &code, const QString &serverText, const MysqlConnectionSettings &s);

    // `name` between backticks, each backtick inside doubled.
    static QString quoteIdentifier(const QString &name);

private:
    static void ensureDatabaseExists(const MysqlConnectionSettings &settings);
    static void ensureSchemaExists();
    static void addMissingColumns(Database &db);
    static void seedDefaultRows(Database &db, const QStringList &createdTables);
    static void seedChartOfAccounts(Database &db);
};
