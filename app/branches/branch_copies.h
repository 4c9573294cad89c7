#pragma once

#include "database/database.h"

class SqliteDatabase;

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// What the head office reads from its branches' database copies, and the
// manual import of a copy from a file the user picked.
namespace BranchCopies {

struct Period {
    QDateTime start;
    QDateTime end;
};
// The first day of the current month at 00:00:00 to its last day at 23:59:59.
Period currentMonth(const QDate &today = QDate::currentDate());
// The half-open text bounds of a period over ISO-8601 sale times, as the
// reports use them: the start day and the day after the end day, both as
// "yyyy-MM-dd" (start included, end excluded).
QPair<QString, QString> bounds(const Period &period);

struct Sales {
    double omzet = 0;
    qint64 trx = 0;
};
// Turnover and count of the completed sales of the open copy in the period.
// Throws DbError (no copy open, no table penjualan).
Sales completedSales(const Period &period);

// "Rp " and the amount with two decimals in the Indonesian format.
QString rupiah2(double amount);
// "d MMM - d MMM yyyy" with Indonesian month abbreviations.
QString periodChip(const Period &period);

// A branch has a copy when db_filepath holds text; a cloud branch has
// sync_mode "cloud".
bool hasCopy(const Row &cabang);
bool isCloud(const Row &cabang);

// Copies `source` into the documents folder as a new copy of branch `id`
// (cabang_<id>_<ms>.db) and returns its bare name. A missing file, a folder
// or a path that is not a plain full path is refused with a text naming it.
// The copy is kept only when checkDatabaseFile passes; otherwise it is
// removed and DbError tells why. The chosen file is never changed.
QString importLocalFile(qint64 id, const QString &source);
// Throws DbError unless the file is a sound SQLite database whose tables are
// plain tables: a view or trigger in a copy could run endlessly or write
// when read.
void checkDatabaseFile(const QString &path);
// The part of that check which a downloaded copy needs after its own checks.
void checkPlainTables(const QString &path);

// What a copy says of itself: the schema version that wrote it, its newest
// sale (how far it goes) and its first sale (which shop it is a picture of:
// two shops never share their first sale's number and time).
struct CopyFacts {
    int schemaVersion = 0;
    QString newestSale; // ISO text; empty without sales
    QString firstSale; // "no_faktur|tanggal"; empty without sales
    QString shop; // the shop's identity; empty in a copy of an earlier version
};
// Throws DbError when the copy cannot be read.
CopyFacts copyFacts(const QString &name);

// What an import of the copy `name` for `cabang` would do that the user must
// know first: `refusal` when the copy is of a shop another branch already
// holds (it would be counted twice), else `warnings` (a copy from a newer
// version; a copy older than the one it replaces). `others`: every other
// branch's row.
struct ImportCheck {
    QString refusal;
    QStringList warnings;
    bool newerSchema = false; // one of the warnings: a copy from a newer version
};
ImportCheck checkImport(const Row &cabang, const Rows &others, const QString &name);

// The message of a copy's failed read in the user's words: a missing table or
// column (a copy of an older version) is named in Indonesian.
QString readFailureText(const QString &engineMessage);

// The size the database in `head` (its first 100 bytes) says it has, for
// inflating a received copy no further; -1 when the bytes are no SQLite
// database, `unknown` when the header does not say.
qint64 declaredSize(const QByteArray &head, qint64 unknown);

// The figures the branch pages show of one copy.
struct Figures {
    bool ok = false;
    QString error; // why the copy could not be read
    Sales sales;
    qint64 produk = 0;
    qint64 konsumen = 0;
};
// Reads a copy through a read-only connection of its own; a statement that
// runs past the time limit is stopped and reported. Never throws; safe on
// any thread.
Figures readFigures(const QString &name, const Period &period, bool counts);
// readFigures for each name on a worker thread; `done` gets the results in
// the same order on the receiver's thread (never when it is gone).
void readFiguresAsync(QObject *receiver, const QStringList &names, const Period &period, bool counts,
    std::function<void(const QList<Figures> &)> done);
// Longest a read of a copy may run (tests shorten it).
int readTimeoutMs();
void setReadTimeoutMsForTests(int ms);
// Runs `read` over `db`, a copy's connection of the calling thread; a
// statement still running past readTimeoutMs() from the start is stopped and
// DbError says the copy took too long.
void readWithTimeLimit(SqliteDatabase &db, const std::function<void()> &read);
// Runs `work` on a worker thread and what it returns on the receiver's thread
// (never when the receiver is gone), so a slow copy never freezes the window.
void runOffThread(QObject *receiver, std::function<std::function<void()>()> work);

} // namespace BranchCopies
