#pragma once

#include "db_error.h"
#include "row_table.h"
#include "sql_dialect.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <type_traits>
#include <unordered_map>

using Row = QVariantMap;
using Rows = QList<QVariantMap>;

struct SelectOptions {
    QStringList columns; // empty: all
    QString where;
    QVariantList whereArgs;
    QString groupBy;
    QString orderBy;
    int limit = -1;
    int offset = -1;
};

// The database handle: one open connection to the local file or to the server,
// used on the UI thread. Rows come back as maps: INTEGER as qint64, REAL as
// double, TEXT as QString, NULL as a null QVariant. Every failure throws DbError.
class Database {
public:
    enum class Conflict { None = 0, Ignore = 1, Replace = 2 };

    struct ExecResult {
        int rowsAffected = 0;
        QVariant lastInsertId;
    };

    // Takes over a connection already added to QSqlDatabase under this name
    // and opened; removes it again when destroyed.
    Database(const QString &connectionName, const SqlDialect &dialect);
    virtual ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString engine() const { return m_dialect.name(); }
    const SqlDialect &dialect() const { return m_dialect; }
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase connection() const;

    ExecResult exec(const QString &sql, const QVariantList &args = {});
    ExecResult exec(const QString &sql, const QVariantMap &named);
    Rows query(const QString &sql, const QVariantList &args = {});
    Rows query(const QString &sql, const QVariantMap &named);
    std::optional<Row> queryOne(const QString &sql, const QVariantList &args = {});
    std::optional<Row> queryOne(const QString &sql, const QVariantMap &named);
    // The same result as query(), kept as a table: for long results.
    virtual RowTable queryTable(const QString &sql, const QVariantList &args = {});
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});

    Rows select(const QString &table, const SelectOptions &options = {});
    // Every key must be a column of the table (maps also arrive from other
    // devices); a null value is written as NULL. Returns the new row id.
    qint64 insert(const QString &table, const QVariantMap &row, Conflict conflict = Conflict::None);
    int update(
        const QString &table, const QVariantMap &values, const QString &where = {}, const QVariantList &whereArgs = {});
    int remove(const QString &table, const QString &where = {}, const QVariantList &whereArgs = {});
    // Runs each statement in order inside one transaction.
    void batch(const QStringList &statements);

    bool tableExists(const QString &table);
    QStringList columnsOf(const QString &table);

    // Transactions nest: the outermost begins and commits, an inner one is a
    // savepoint that joins it. Prefer the Transaction scope below.
    void beginTransaction(bool exclusive = false);
    void commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return m_depth; }
    // The key the outermost unit of work now open stored in kunci_tulis
    // (WriteKey::record): when the answer to its COMMIT is lost, the key is
    // looked up on a new connection to learn whether the unit was stored.
    void setCommitKey(const QString &key)
    {
        if (m_depth > 0)
            m_commitKey = key;
    }

    template<typename F> decltype(auto) transaction(F &&work);

    // Refuses a key that is not a column of the table.
    static void checkColumns(const QString &table, const QVariantMap &row);

    // Test hook: the n-th statement from now fails (1 = the next one); 0 disarms.
    void failStatementForTests(int n) { m_failCountdown = n; }
    qint64 statementCount() const { return m_statementCount; }
    // Test hook: every statement from now on is appended to `into` (nullptr stops).
    void traceStatementsForTests(QStringList *into) { m_trace = into; }

protected:
    // After a failed statement outside a transaction: true when the handle
    // has opened its connection again.
    virtual bool reconnect(const QSqlError &error)
    {
        Q_UNUSED(error)
        return false;
    }
    // True when the error means the connection is gone.
    virtual bool connectionLost(const QSqlError &error) const
    {
        Q_UNUSED(error)
        return false;
    }
    virtual void translateError(const QSqlError &error, const QString &sql) const;
    // While translateError runs for a lost connection: what became of the
    // write it cut off. None: no write was under way (a read on its own).
    enum class LostWrite { None, NotStored, Unknown };
    LostWrite lostWrite() const { return m_lostWrite; }
    // Counts a statement for the test hook; throws when it is the one to fail.
    void countStatement(const QString &sql);
    // What a statement the engine runs itself gives back: the caller asks
    // for one of them.
    struct LocalRun {
        Rows *rows = nullptr; // every row, as query() reads them
        QVariant *first = nullptr; // the first column of the first row
        ExecResult *result = nullptr; // rows changed and the new row id
    };
    // Runs a statement (already counted) on the engine's own interface, past
    // the driver, and fills `out`; false leaves it to the driver. Values,
    // rows and failures are the driver's own.
    virtual bool runLocal(const QString &sql, const QVariantList &args, const LocalRun &out)
    {
        Q_UNUSED(sql)
        Q_UNUSED(args)
        Q_UNUSED(out)
        return false;
    }

    // A statement run by runLocal failed: recorded and thrown as a failure
    // of the driver's run would be (never run again).
    [[noreturn]] void failLocalRun(const QSqlError &error, const QString &sql, bool mayHaveWritten);

private:
    QSqlQuery *prepared(const QString &sql, QSqlError &error);
    QSqlQuery &run(const QString &sql, const QVariantList &args);
    QSqlQuery &runNamed(const QString &sql, const QVariantMap &named);
    // Whether the failed statement runs again: only when it cannot have
    // changed anything (a read, or one that never reached the server).
    bool retryAfter(const QSqlError &error, int attempt, bool mayHaveWritten);
    // Opens a connection again that a failed unit of work left dead, before
    // the next statement outside a transaction.
    void reviveConnection();
    [[noreturn]] void throwFailure(const QSqlError &error, const QString &sql, bool mayHaveWritten);
    // The COMMIT of the outermost unit lost its connection: returns when the
    // unit's key shows it stored; otherwise throws saying whether it is not
    // stored or not known.
    void settleLostCommit(const QString &key, const QSqlError &lost);
    // Ends a read of rows; throws when the rows stopped on an error.
    void finishRead(QSqlQuery &q);
    Rows readRows(QSqlQuery &q);

    QString m_connectionName;
    const SqlDialect &m_dialect;
    std::unordered_map<QString, QSqlQuery> m_cache;
    // INSERT text per table, conflict rule and column list: a row of a shape
    // seen before needs neither the column check nor the text built again.
    std::unordered_map<QString, QString> m_insertSql;
    QSqlQuery m_adhoc;
    int m_depth = 0;
    int m_failCountdown = 0;
    qint64 m_statementCount = 0;
    QStringList *m_trace = nullptr;
    std::optional<QSqlError> m_lostError; // a connection lost inside a unit of work
    LostWrite m_lostWrite = LostWrite::None;
    QString m_commitKey;
};

// True for a statement that only reads or opens a unit of work: running it
// again after a reconnect cannot store anything twice.
bool isRetrySafeStatement(const QString &sql);

// A unit of work: commits when commit() is called, rolls back when it is left
// without (an exception or an early return).
class Transaction {
public:
    explicit Transaction(Database &db, bool exclusive = false);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

template<typename F> decltype(auto) Database::transaction(F &&work)
{
    Transaction t(*this);
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        work();
        t.commit();
    } else {
        auto result = work();
        t.commit();
        return result;
    }
}
