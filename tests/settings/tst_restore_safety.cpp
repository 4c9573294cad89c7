// A restore removes nothing it cannot put back, and a backup is read wherever
// it lies: on a disk with little room left, on a write-protected stick with
// its log, with a journal a crash left beside it.
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "database/work_folder.h"
#include "settings/backup_restore.h"
#include "settings_fixture.h"
#include "small_disk.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTest>

#include <sqlite3.h>

namespace restore_safety {

QString docs()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(d);
    return d;
}

void addMarker(Database &db, const QString &name)
{
    db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), name } });
}

QStringList markersIn(const QString &path)
{
    QStringList found;
    for (const Row &r : SqliteDatabase::openReadOnly(path)->query(
             QStringLiteral("SELECT nama FROM kategori_produk WHERE nama LIKE 'Marker%' ORDER BY id")))
        found << r.value(QStringLiteral("nama")).toString().left(12);
    return found;
}

// A closed file of this program holding one marker, outside the documents folder.
QString makeBackup(const QString &path, const QString &marker)
{
    auto db = DBHelper::openFile(path);
    addMarker(*db, marker);
    return path;
}

// Fills the disk of `folder` so that only `room` bytes stay free.
void leaveRoom(const QString &folder, qint64 room)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("isi-disk.bin")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    const qint64 full = filler.size();
    QVERIFY(filler.resize(qMax<qint64>(0, full - room)));
}

QStringList work()
{
    return QDir(WorkFolder::root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

class TstRestoreSafety : public zt_settings::AdminCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        BackupRestore::setRestartAction({});
        DBHelper::close();
        zt_settings::AdminCase::cleanup();
    }

    // The shop's last sales are only in its log and the disk has room for the
    // chosen backup but not for writing the log into the file: the restore is
    // refused with the reason and the shop keeps every sale.
    void aNearlyFullDiskKeepsTheOldShop()
    {
        const QString backup
            = makeBackup(home().path() + QStringLiteral("/Backup_Toko_1.db"), QStringLiteral("Marker Baru"));
        DBHelper::close();
        zt::SmallDisk disk(docs(), 6 << 20);
        ZT_REQUIRE_MOUNTED(disk);
        zt_settings::Session::signIn(QStringLiteral("admin_disk"), QStringLiteral("admin"));
        SqliteDatabase &shop = DBHelper::database();
        const QString payload(20000, u'z');
        for (int i = 0; i < 20; ++i)
            addMarker(shop, QStringLiteral("Marker %1 ").arg(i, 2, 10, QChar(u'0')) + payload);
        leaveRoom(docs(), QFileInfo(backup).size() + 96 * 1024);

        try {
            BackupRestore::restoreFrom(backup);
            QFAIL("the restore went on without a whole copy of the old shop");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Ruang disk tidak cukup")), qPrintable(e.message()));
        }
        QCOMPARE(QDir(docs()).entryList({ QStringLiteral("zorvo-sebelum-restore-*") }), QStringList());
        QCOMPARE(work(), QStringList());
        QFile::remove(QDir(docs()).filePath(QStringLiteral("isi-disk.bin")));
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama LIKE 'Marker %'"))
                     .toInt(),
            20);
        DBHelper::close();
    }

    // The old file is kept whole and checked, its log's commits included.
    void theKeptFileHoldsWhatTheLogHeld()
    {
        SqliteDatabase &shop = DBHelper::database();
        addMarker(shop, QStringLiteral("Marker Lama"));
        const QString backup
            = makeBackup(home().path() + QStringLiteral("/Backup_Toko_2.db"), QStringLiteral("Marker Baru"));
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QCOMPARE(markersIn(outcome.keptPath), QStringList { QStringLiteral("Marker Lama") });
        QCOMPARE(markersIn(DBHelper::databasePath()), QStringList { QStringLiteral("Marker Baru") });
        QCOMPARE(work(), QStringList());
    }

    // A backup copied to a stick with its log (the program was open) and
    // then write-protected: SQLite cannot make its shared memory there, but
    // the backup is read, its log's commits with it.
    void aBackupWithItsLogOnAWriteProtectedStick()
    {
        const QString made = home().path() + QStringLiteral("/dibuat.db");
        auto writer = DBHelper::openFile(made);
        addMarker(*writer, QStringLiteral("Marker Stik"));
        QVERIFY(QFileInfo(made + QStringLiteral("-wal")).size() > 0);
        const QString stick = home().path() + QStringLiteral("/stik");
        zt::SmallDisk disk(stick, 8 << 20);
        ZT_REQUIRE_MOUNTED(disk);
        const QString backup = stick + QStringLiteral("/Backup_Toko_3.db");
        QVERIFY(QFile::copy(made, backup));
        QVERIFY(QFile::copy(made + QStringLiteral("-wal"), backup + QStringLiteral("-wal")));
        writer.reset();
        QVERIFY(disk.protect());

        BackupRestore::checkRestoreFile(backup);
        BackupRestore::restoreFrom(backup);
        QCOMPARE(markersIn(DBHelper::databasePath()), QStringList { QStringLiteral("Marker Stik") });
        QCOMPARE(work(), QStringList());
        QVERIFY(disk.unprotect());
    }

    // A backup with the journal a crash left beside it in the middle of a
    // write: SQLite rolls the write back, and the backup is taken as it was
    // before it.
    void aBackupWithAHotJournalRollsBack()
    {
        const QString made = makeBackup(home().path() + QStringLiteral("/dibuat.db"), QStringLiteral("Marker Awal"));
        sqlite3 *h = nullptr;
        QCOMPARE(sqlite3_open(made.toUtf8().constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h,
                     "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN; "
                     "UPDATE kategori_produk SET nama = nama || ' setengah';"
                     "CREATE TABLE isi (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                     "FROM n WHERE i < 3000) INSERT INTO isi SELECT randomblob(200) FROM n;",
                     nullptr, nullptr, nullptr),
            SQLITE_OK);
        // The file and its journal as they lie at that moment.
        const QString backup = home().path() + QStringLiteral("/Backup_Toko_4.db");
        QVERIFY(QFile::copy(made, backup));
        QVERIFY(QFile::copy(made + QStringLiteral("-journal"), backup + QStringLiteral("-journal")));
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(h);

        BackupRestore::checkRestoreFile(backup);
        BackupRestore::restoreFrom(backup);
        QCOMPARE(markersIn(DBHelper::databasePath()), QStringList { QStringLiteral("Marker Awal") });
    }

    // A backup onto a stick with too little room says so, leaves no half
    // file there and no copy of the shop's data behind.
    void aBackupOntoAFullStickSaysSo()
    {
        addMarker(DBHelper::database(), QStringLiteral("Marker 1"));
        const QString stick = home().path() + QStringLiteral("/stik");
        zt::SmallDisk disk(stick, 64 * 1024);
        ZT_REQUIRE_MOUNTED(disk);
        try {
            BackupRestore::writeSnapshot(DBHelper::database(), stick + QStringLiteral("/Backup_Toko_5.db"));
            QFAIL("the backup said it was stored");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Ruang disk tidak cukup")), qPrintable(e.message()));
        }
        QCOMPARE(QDir(stick).entryList(QDir::Files), QStringList());
        QCOMPARE(work(), QStringList());
    }

    void theShopsOwnFileIsNoBackup()
    {
        addMarker(DBHelper::database(), QStringLiteral("Marker 1"));
        try {
            BackupRestore::checkRestoreFile(DBHelper::databasePath());
            QFAIL("the shop's own file passed as a backup");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), BackupRestore::kLiveFileSource);
        }
    }
};

ZORVO_TEST(TstRestoreSafety)

} // namespace restore_safety

#include "tst_restore_safety.moc"
