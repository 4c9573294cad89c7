#pragma once

#include <QString>

#include <functional>

class SqliteDatabase;

// Backup and restore of the local database file `zorvo.db`.
class BackupRestore {
public:
    BackupRestore() = delete;

    // What the operations answer a user without the right: the backup needs
    // `settings` / `backup`, the restore `settings` / `restore`. Checked by
    // the operations themselves, so no caller reaches around the page's check.
    static inline const QString kBackupRefusal = QStringLiteral("Akses ditolak! Izin backup diperlukan.");
    static inline const QString kRestoreRefusal = QStringLiteral("Akses ditolak! Izin restore diperlukan.");
    static bool mayBackup();
    static bool mayRestore();

    // The newest schema version a restored file may have.
    static int maxRestoreVersion();

    // "Backup_" + the store name (every character outside A-Z, a-z, 0-9 as
    // "_"; "Zorvo" while the name was never set) + "_" + `msSinceEpoch`.
    static QString suggestedBaseName(qint64 msSinceEpoch);

    // A consistent copy of the open database (VACUUM INTO a temporary file),
    // written to `target` all at once. Throws DbError (kBackupRefusal for a
    // user without the right; nothing is written then).
    static void writeSnapshot(SqliteDatabase &db, const QString &target);

    // Throws DbError with the reason when `path` is not a database this
    // program can open: not an SQLite file, damaged, or of a newer version.
    static void checkRestoreFile(const QString &path);

    // Checks the file, closes the local database, keeps the current file as
    // "zorvo.db.before-restore-<ms>" beside it and puts the chosen one in its
    // place in one step. Returns the kept file's path (empty when there was
    // no file). Throws DbError (kRestoreRefusal for a user without the right);
    // `zorvo.db` is then untouched.
    static QString restoreFrom(const QString &path);

    // Starts the program again (the process is replaced). Tests install
    // their own action.
    static void restartProgram();
    static void setRestartAction(std::function<void()> action);
};
