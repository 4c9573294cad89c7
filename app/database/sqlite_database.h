#pragma once

#include "database.h"

#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3_stmt;

// The local SQLite file. SQLite keeps its default rollback journal and leaves
// foreign keys unenforced: backups copy the raw file, and the declared keys are
// documentation only.
class SqliteDatabase final : public Database {
public:
    // Opens (and creates when missing) the file; throws DbError.
    static std::unique_ptr<SqliteDatabase> open(const QString &path);
    // Opens an existing file that must never be written (a copy received from
    // elsewhere): read-only, and its schema is not trusted to run functions
    // from views or triggers. Throws DbError.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString &path);

    ~SqliteDatabase() override;

    QString path() const { return m_path; }
    // One writing statement straight on SQLite, its prepared form kept for
    // the next call with the same text: for long runs of inserts, without
    // Qt's per-value binding steps. Counts for the test hook like exec().
    // Returns the last inserted row id. Throws DbError.
    qint64 execDirect(const QString &sql, const QVariantList &args);
    // Read straight from SQLite, without the per-value steps of Qt's driver.
    RowTable queryTable(const QString &sql, const QVariantList &args = {}) override;
    int userVersion();
    void setUserVersion(int version);

    // What an online copy tells of its progress: pages copied and the file's
    // pages. It may throw to stop the copy; the target is then removed.
    using CopyStep = std::function<void(qint64 donePages, qint64 totalPages)>;
    // Copies the shop file at `source` into a new file `target` a few pages
    // at a time, on a connection of its own (so any thread may run it): the
    // till writes between the steps as usual, and a write of it starts the
    // copy again so the copy is one committed state. After a few restarts
    // the rest is copied in one go, holding back writers up to their busy
    // time-out. Memory stays the same whatever the file's size. Throws DbError.
    static void copyOnline(const QString &source, const QString &target, const CopyStep &step);

protected:
    // A lock held by another connection past the busy time-out gives the
    // shop's own message, not SQLite's.
    void translateError(const QSqlError &error, const QString &sql) const override;

private:
    SqliteDatabase(const QString &connectionName, const QString &path);

    QString m_path;
    std::unordered_map<QString, sqlite3_stmt *> m_direct;
};
