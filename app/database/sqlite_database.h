#pragma once

#include "database.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

class QTimer;
struct sqlite3;
struct sqlite3_stmt;

// A local SQLite file. The shop's own file journals in a write-ahead log
// (useWriteAheadLog), so readers on connections of their own never hold up the
// till's writes; every copy of it is written as one whole file in the rollback
// journal's mode (copyOnline), which needs no companion wherever it goes.
// Foreign keys are left unenforced: the declared keys are documentation only.
class SqliteDatabase final : public Database {
public:
    // Opens (and creates when missing) the file in the journal mode it holds;
    // throws DbError. Every commit is synced to the disk before it returns
    // (synchronous FULL): a sale the till announced survives a power cut.
    static std::unique_ptr<SqliteDatabase> open(const QString &path);
    // Opens an existing file that must never be written (a copy received from
    // elsewhere, or the shop's file for a reader): read-only, and its schema
    // is not trusted to run functions from views or triggers. A file in
    // write-ahead-log mode without companions is whole and nobody has it
    // open: it is read as immutable, so nothing is created beside it (a
    // backup on a write-protected stick opens as well). Throws DbError.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString &path);

    // The file journals in a write-ahead log from now on (the mode is kept
    // in the file, so every later connection to it does too). Where the
    // file system cannot hold the log's shared memory, or another program
    // holds the file, it keeps its mode and the console hears why.
    void useWriteAheadLog();
    // The shop's own handle: a few seconds after its last commit, and at its
    // close, what the log holds is written into the file, so the file alone
    // holds every commit whenever the till is idle (a copy made by hand then
    // is whole). Runs on this thread's event loop.
    void settleWhenIdle();
    // Writes what the log holds into the file now, as far as no reader's
    // snapshot holds it back. Whether all of it is in the file.
    bool settleNow();
    // The handle's close leaves what its log holds there instead of writing
    // it into the file then: whoever opens the file next does (a restore,
    // off the window's thread, while the window closes the handle at once).
    void leaveLogOnClose();
    // "wal", "delete", ... as SQLite names the file's journal mode.
    QString journalMode();
    // Removes a database file that no connection has open, with its
    // journal, log and shared-memory companions. Whether the file is gone.
    static bool removeFile(const QString &path);
    // Writes what the file's log holds into the file and leaves it in the
    // rollback journal's mode: whole by itself, to be moved or kept as it is
    // (its next open as the shop's file turns the log on again). Every other
    // connection to it must be closed: throws DbError (the busy message)
    // while one is open. False when SQLite cannot read it as a database (a
    // damaged file, whose bytes are all there is to keep).
    static bool settleIntoOneFile(const QString &path);
    // Whether SQLite found a file no database or damaged (as copyOnline
    // reports a source it cannot read).
    static bool isDamage(const DbError &error);
    // The companions SQLite may keep beside a file: "-journal", "-wal", "-shm".
    static const QStringList &companionSuffixes();
    // The SQLite handle under `db` (this class's or a connection of its own
    // opened by the driver); nullptr when `db` is another engine.
    static sqlite3 *handleOf(Database &db);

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
    // time-out. Memory stays the same whatever the file's size. The copy is
    // in the rollback journal's mode whatever the source's: one whole file.
    // Throws DbError.
    static void copyOnline(const QString &source, const QString &target, const CopyStep &step);

protected:
    // A lock held by another connection past the busy time-out gives the
    // shop's own message, not SQLite's.
    void translateError(const QSqlError &error, const QString &sql) const override;
    // Every statement with values and the units of work run on kept
    // statements straight on SQLite, reads without values on statements of
    // their own: no per-value step of Qt's driver, no parse of BEGIN and
    // COMMIT per sale.
    bool runLocal(const QString &sql, const QVariantList &args, const LocalRun &out) override;

private:
    SqliteDatabase(const QString &connectionName, const QString &path);

    // The one statement of the text, prepared; nullptr when the text holds
    // none or more than one (the driver's own refusal then holds). Throws
    // DbError.
    sqlite3_stmt *prepareOne(const QString &sql, unsigned flags) const;
    // The same, its prepared form kept for the next run of the same text.
    sqlite3_stmt *kept(const QString &sql);
    // Throws what Qt's driver would for the failed step or bind.
    [[noreturn]] void failAsDriver(int rc, const QString &sql, const char *what) const;

    // After each commit in the log (SQLite's wal hook): the log is written
    // into the file once it is long (as SQLite's own automatic checkpoint
    // would) and again once the till is idle.
    static int afterLogCommit(void *self, sqlite3 *h, const char *name, int pages);

    QString m_path;
    sqlite3 *m_raw = nullptr;
    std::unique_ptr<QTimer> m_settle;
    bool m_leaveLog = false;
    bool m_wroteToLog = false;
    // Set on a handle that may write: the file counts as open here till it goes.
    QString m_writtenPath;
    std::unordered_map<QString, sqlite3_stmt *> m_direct;
};
