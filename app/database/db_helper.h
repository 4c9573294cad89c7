#pragma once

#include "database/sqlite_database.h"
#include "database/upgrade_chain.h"

#include <functional>
#include <memory>

// Owner of the one handle to the local file `zorvo.db` in the documents
// folder. Opened once, on first use, and kept for the life of the process.
class DBHelper {
public:
    DBHelper() = delete;

    // Preferences of the single-PIN versions and of their migration, read
    // also by the single-PIN sign-in and the shell's one-time notice.
    static inline const QString kLegacyPinKey = QStringLiteral("user_pin");
    static inline const QString kMigratedFromOldPinKey = QStringLiteral("migrated_from_old_pin");

    static void ensureFfiInitialized();
    // The shared handle; opens, creates, upgrades and repairs on first use.
    static SqliteDatabase &database();
    // The shared handle when it is open, else null (nothing is opened).
    static SqliteDatabase *openHandle();
    static QString databasePath();

    // Opens a file at the current schema version: create, upgrade and repair
    // as needed. Also used for files other than the shop's own. `beforeSteps`
    // sees the handle before anything is read (fault-injection tests).
    static std::unique_ptr<SqliteDatabase> openFile(
        const QString &path, const std::function<void(SqliteDatabase &)> &beforeSteps = {});

    // Closes the shared handle at shutdown, before Qt's SQL layer goes away;
    // the next call of database() opens the file again.
    static void close();
    // While a restore puts another file in place of the shop's: closed, and
    // database() refuses to open it again until released (or the program
    // starts again), so nothing writes into the file being replaced.
    static void holdClosed(bool hold);
    // Tests: the same, so each case can open a file of its own.
    static void closeForTests() { close(); }
    // Why the shop's file cannot be opened in a folder that cannot be written.
    static QString readOnlyFolderText(const QString &folder);

    // The default rows of a new database, on either engine (a new server
    // database gets them too). Each adds only what is missing.
    static void seedDefaultCategory(Database &db);
    static void seedDefaultUnits(Database &db, bool kemasanKecil);
    static void seedDefaultCashType(Database &db);
    static void seedDefaultPoinRules(Database &db);
    static void seedDefaultCoa(Database &db);
    // The default chart of accounts when `coa` is empty; returns the number of
    // accounts inserted (0 when it held rows). Throws on failure.
    static int insertDefaultCoa(Database &db);
    static void ensureAccount(
        Database &db, const QString &code, const QString &name, const QString &type, const QString &normal);

private:
    friend class DBHelperRepair;
    friend class UpgradeChain;

    static std::unique_ptr<SqliteDatabase> initDB();
    static void createDB(Database &db, int version);
    static void upgradeDB(Database &db, int oldVersion, int newVersion, UpgradeChain::AfterCommit &afterCommit);
    static void migrateFromOldPinSystem(Database &db, UpgradeChain::AfterCommit &afterCommit);
    static void onOpen(Database &db);
    static void ensureSewaSchema(Database &db);
    static void ensureTabunganSchema(Database &db);
};
