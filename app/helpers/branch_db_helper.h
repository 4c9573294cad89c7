#pragma once

#include "database/sqlite_database.h"

#include <QString>

// The downloaded database copy of one branch, for the head office's branch
// pages. At most one copy is open at a time, always read-only; it is separate
// from the shop's own database handle.
class BranchDbHelper {
public:
    BranchDbHelper() = delete;

    static inline const QString kNotOpenText
        = QStringLiteral("Database cabang belum diinisialisasi. Panggil initDb(dbName) terlebih dahulu.");

    // True for the only names a copy is stored under: cabang_<id>_<ms>.db, a
    // plain file name in the documents folder. A name read from a row is
    // checked here before it reaches the file system.
    static bool isCopyFileName(const QString &name);
    // The full path of a copy in the documents folder; throws DbError for a
    // name that is not a copy's.
    static QString copyPath(const QString &name);

    // Opens the copy (or returns the open one of the same name); a copy open
    // under another name is closed first. Throws DbError.
    static SqliteDatabase &initDb(const QString &name);
    // The open copy; throws DbError with kNotOpenText when none is.
    static SqliteDatabase &database();
    static bool isOpen();
    static QString openName();
    static void closeDb();

    // Every row of the table; a failing query (an older copy without the table)
    // gives an empty list. Throw kNotOpenText when no copy is open.
    static Rows getProduk();
    static Rows getKonsumen();
    static Rows rawQuery(const QString &sql, const QVariantList &args = {});
};
