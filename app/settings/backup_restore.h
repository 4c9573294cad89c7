#pragma once

#include "settings/shop_preferences.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ExportProgress;
class QTemporaryDir;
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

    static inline const QString kNotABackup = QStringLiteral(
        "File yang dipilih bukan file backup Zorvo Offline Pro: data toko (produk dan penjualan) tidak ada di "
        "dalamnya. Pilih file backup yang dibuat dari menu Cadangkan & Pulihkan.");
    static inline const QString kDamaged = QStringLiteral(
        "File backup rusak atau tidak lengkap, sehingga tidak dapat dipulihkan. Pilih file backup yang lain.");
    static inline const QString kLiveFileTarget = QStringLiteral(
        "File database yang sedang dipakai program tidak boleh ditimpa oleh backup. Pilih folder atau nama file "
        "yang lain.");

    // The folder the save and open dialogs start in: the documents folder.
    static QString suggestedFolder();

    // Whether `path` is the live database file or one of its journal files.
    static bool isLiveDatabaseFile(const QString &path);

    // Work that may run on a thread of its own: it reports how far it got
    // and stops (ExportCancelled) when asked to.
    using Work = std::function<void(ExportProgress &)>;

    // A consistent copy of the open database (copied online, page by page,
    // into a temporary file) with the shop's preferences in a table of its
    // own, written to `target` all at once. The right, the target and the
    // preferences are checked and read here, on the caller's thread; the
    // returned work copies. Throws DbError (kBackupRefusal for a user
    // without the right, kLiveFileTarget for the live file; nothing is
    // written then).
    static Work snapshotWork(SqliteDatabase &db, const QString &target);
    // The same, done at once.
    static void writeSnapshot(SqliteDatabase &db, const QString &target);

    static inline const QString kLiveFileSource = QStringLiteral(
        "File yang dipilih adalah database yang sedang dipakai program, bukan file backup. Pilih file backup yang "
        "lain.");

    // Throws DbError with the reason when `path` is not a shop database this
    // program can open: not an SQLite file, damaged, another program's
    // database, of a newer version, or holding a virtual table. A file with
    // its log or journal beside it is read as SQLite plays them in, from a
    // copy of its own (so a backup on a write-protected stick reads too).
    static void checkRestoreFile(const QString &path);
    // checkRestoreFile, then foreignObjects, on one reading of the file.
    static QStringList inspectRestoreFile(const QString &path);

    // What the file holds beside this program's own schema: triggers, views,
    // tables and indexes the program does not make ("trigger potong_total",
    // "index x"). A restore drops them before the file goes live.
    static QStringList foreignObjects(const QString &path);

    struct Outcome {
        // The previous file, kept beside the live one as
        // "zorvo-sebelum-restore-<date>.db" (empty when there was none).
        QString keptPath;
        // Whether the backup carried the shop's preferences and they were
        // put back; a backup made before they were carried leaves them.
        bool preferencesRestored = false;
        // Why carried preferences could not be put back (the data was).
        QString preferencesProblem;
        // Carried values that failed their settings' rule and kept this
        // computer's value, by the names their pages show.
        QStringList preferencesLeft;
        // What was dropped from the file before it went live (foreignObjects).
        QStringList removed;
    };

    // One restore in its steps, so the long ones run off the window's thread
    // while the window paints its progress: stage and putInPlace may run on
    // any thread; the constructor, closeLive and finish on the window's.
    class Restore {
    public:
        // Throws DbError(kRestoreRefusal) for a user without the right.
        Restore(const QString &path, bool withPreferences);
        ~Restore();
        // Checks the file and copies it aside without what is not this
        // program's; `zorvo.db` is untouched, and stopping here leaves
        // nothing behind.
        void stage(ExportProgress &progress);
        // Nothing may write between the copy and the restart.
        void closeLive();
        // After putInPlace failed: the live file, untouched, may be opened again.
        void reopenLive();
        // Keeps the current file and puts the staged one in its place;
        // progress is told but this step does not stop halfway.
        void putInPlace(ExportProgress &progress);
        // The preferences the backup carries (with `withPreferences`);
        // whoever was signed in must sign in again.
        Outcome finish();

    private:
        QString m_path;
        bool m_withPreferences;
        std::unique_ptr<QTemporaryDir> m_work;
        QString m_staged;
        QString m_target;
        Outcome m_outcome;
        std::optional<ShopPreferences::Entries> m_prefs;
    };

    // Checks the file, closes the local database, keeps the current file and
    // puts the chosen one in its place in one step, then (with
    // `withPreferences`) the preferences the backup carries; whoever was
    // signed in must sign in again. Throws DbError (kRestoreRefusal for a
    // user without the right); `zorvo.db` is then untouched.
    static Outcome restoreFrom(const QString &path, bool withPreferences = true);

    // Starts the program again (the process is replaced). Tests install
    // their own action.
    static void restartProgram();
    static void setRestartAction(std::function<void()> action);

private:
    // checkRestoreFile on a file that has no companion to play in.
    static void checkReadableFile(const QString &path);
    // Whether the file's index `name` on `table` is one of the schema's, with
    // its columns and not unique.
    static bool isOwnIndex(SqliteDatabase &db, const QString &table, const QString &name);
};
