#include "child_output.h"
#include "database/db_helper.h"
#include "database/own_connection.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "export/export_job.h"
#include "settings/app_settings.h"
#include "settings/backup_restore.h"
#include "settings/shop_preferences.h"
#include "settings/store_profile.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace {

// Progress nobody looks at.
struct UnwatchedProgress : ExportProgress {
    void step(qint64, qint64) override { }
};

QString docs()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(d);
    return d;
}

// A database file of this program holding one marker category.
QString makeBackup(const QString &name, const QString &marker, int version = 0)
{
    const QString path = QDir(docs()).filePath(name);
    {
        auto db = DBHelper::openFile(path);
        db->insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), marker } });
        if (version)
            db->exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    return path;
}

// Reads a file apart from the program's handle: its integrity and markers.
struct FileState {
    QString integrity;
    QStringList markers;
};

FileState inspect(const QString &path)
{
    FileState st;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                st.integrity = q.value(0).toString();
            if (q.exec(QStringLiteral("SELECT nama FROM kategori_produk WHERE nama LIKE 'Marker%' ORDER BY nama"))) {
                while (q.next())
                    st.markers << q.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return st;
}

// A database of another program: two tables of its own.
void foreignDatabase(const QString &path, int version)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        QVERIFY(c.open());
        QSqlQuery q(c);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE tags (id INTEGER PRIMARY KEY, label TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('hello')")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    }
    QSqlDatabase::removeDatabase(name);
}

bool hasTable(const QString &path, const QString &table)
{
    const QString name = QUuid::createUuid().toString();
    bool found = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (c.open()) {
            QSqlQuery q(c);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"));
            q.addBindValue(table);
            found = q.exec() && q.next() && q.value(0).toInt() > 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

// A small real image, as the store profile page keeps the logo.
QByteArray pngBytes(const QColor &color)
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs statements on a backup file apart from the program's handle, as
// someone editing it with a tool would.
void editFile(const QString &path, const QStringList &statements, const QVariantList &blob = {})
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        QVERIFY(c.open());
        for (const QString &sql : statements) {
            QSqlQuery q(c);
            QVERIFY2(q.prepare(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
            for (const QVariant &v : blob)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// The file, its log and shared memory as a power cut leaves them: copied
// aside while its handle is open, put back after `close` (whose checkpoint
// would have written the log into the file).
void leftByAPowerCut(const QString &path, const std::function<void()> &close)
{
    const QString aside = path + QStringLiteral(".aside");
    const QStringList parts { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") };
    for (const QString &suffix : parts)
        QVERIFY(QFile::copy(path + suffix, aside + suffix));
    close();
    for (const QString &suffix : parts) {
        QFile::remove(path + suffix);
        QVERIFY(QFile::rename(aside + suffix, path + suffix));
    }
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
}

} // namespace

// Each case runs signed in as an administrator: backups and restores need
// their rights.
class TstBackupRestore : public zt_settings::AdminCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        BackupRestore::setRestartAction({});
        DBHelper::close();
        zt_settings::AdminCase::cleanup();
    }

    void suggestedName_data()
    {
        QTest::addColumn<QVariant>("storeName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never set") << QVariant() << QStringLiteral("Backup_Zorvo_1735689600000");
        QTest::newRow("blanks and punctuation")
            << QVariant(QStringLiteral("Toko Maju, Jaya!")) << QStringLiteral("Backup_Toko_Maju__Jaya__1735689600000");
        QTest::newRow("accented letters")
            << QVariant(QStringLiteral("Café Ñam")) << QStringLiteral("Backup_Caf___am_1735689600000");
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("Backup__1735689600000");
    }

    void suggestedName()
    {
        QFETCH(QVariant, storeName);
        QFETCH(QString, expected);
        if (storeName.isValid())
            QSettings().setValue(QStringLiteral("toko_nama"), storeName);
        QCOMPARE(BackupRestore::suggestedBaseName(1735689600000), expected);
    }

    // The copy is one committed state of the file: a write committed a moment
    // before is in it, although the handle stays open and the write is still
    // only in the file's log. The copy is one whole file, needing no log.
    void backupHoldsWhatWasJustCommitted()
    {
        SqliteDatabase &db = DBHelper::database();
        QCOMPARE(db.journalMode(), QStringLiteral("wal"));
        db.transaction([&] {
            db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        });
        QVERIFY(QFileInfo(db.path() + QStringLiteral("-wal")).size() > 0);
        const QString target = QDir(docs()).filePath(QStringLiteral("out/backup.db"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        BackupRestore::writeSnapshot(db, target);
        QCOMPARE(
            QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files), QStringList { QStringLiteral("backup.db") });
        QCOMPARE(SqliteDatabase::openReadOnly(target)->journalMode(), QStringLiteral("delete"));
        const FileState st = inspect(target);
        QCOMPARE(st.integrity, QStringLiteral("ok"));
        QCOMPARE(st.markers, QStringList { QStringLiteral("Marker Baru") });
        // The copy restores as a whole.
        BackupRestore::checkRestoreFile(target);
    }

    // The backup copies while the till goes on writing: a sale stored between
    // two steps of the copy is in the backup (the copy starts again), and the
    // till never waited for the whole copy.
    void backupTakesWhatTheTillWroteMeanwhile()
    {
        SqliteDatabase &db = DBHelper::database();
        // Some 30 MB, so the copy takes several steps.
        const QByteArray filler(64 * 1024, 'x');
        db.transaction([&] {
            for (int i = 0; i < 480; ++i)
                db.exec(QStringLiteral("INSERT INTO kategori_produk (nama, deskripsi) VALUES (?, ?)"),
                    { QStringLiteral("Isi %1").arg(i), QString::fromLatin1(filler) });
        });
        const QString target = QDir(docs()).filePath(QStringLiteral("online.db"));
        int steps = 0;
        qint64 lastDone = 0;
        bool restarted = false;
        SqliteDatabase::copyOnline(db.path(), target, [&](qint64 done, qint64 total) {
            QVERIFY(total > 0);
            // A step always copies pages: none gained, it started again.
            if (steps > 0 && done <= lastDone)
                restarted = true;
            lastDone = done;
            if (++steps == 1)
                db.insert(
                    QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        });
        QVERIFY2(steps > 2, qPrintable(QString::number(steps)));
        QVERIFY(restarted);
        const FileState st = inspect(target);
        QCOMPARE(st.integrity, QStringLiteral("ok"));
        QCOMPARE(st.markers, QStringList { QStringLiteral("Marker Baru") });
    }

    // A backup stopped halfway leaves no file where she chose, and no copy
    // of the shop in the temporary folder.
    void stoppedBackupLeavesNothing()
    {
        SqliteDatabase &db = DBHelper::database();
        const QByteArray filler(64 * 1024, 'x');
        db.transaction([&] {
            for (int i = 0; i < 160; ++i)
                db.exec(QStringLiteral("INSERT INTO kategori_produk (nama, deskripsi) VALUES (?, ?)"),
                    { QStringLiteral("Isi %1").arg(i), QString::fromLatin1(filler) });
        });
        struct StopAtOnce : ExportProgress {
            int calls = 0;
            void step(qint64, qint64) override
            {
                if (++calls > 1)
                    throw ExportCancelled();
            }
        } stop;
        const QString target = QDir(docs()).filePath(QStringLiteral("batal.db"));
        QVERIFY_THROWS_EXCEPTION(ExportCancelled, BackupRestore::snapshotWork(db, target)(stop));
        QVERIFY(!QFile::exists(target));
        QVERIFY(QDir(docs()).entryList({ QStringLiteral("batal.db*") }).isEmpty());
    }

    void badFilesAreRefusedAndTheDatabaseStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("bukan file database");
        QTest::newRow("newer version") << QStringLiteral("newer") << QStringLiteral("versi aplikasi yang lebih baru");
        QTest::newRow("damaged") << QStringLiteral("damaged") << BackupRestore::kDamaged;
        // Another program's database: its own tables, never a shop version.
        QTest::newRow("another program's database") << QStringLiteral("foreign") << BackupRestore::kNotABackup;
        QTest::newRow("a versioned file without the shop's tables")
            << QStringLiteral("foreignVersioned") << BackupRestore::kNotABackup;
        QTest::newRow("zero bytes") << QStringLiteral("empty") << QStringLiteral("bukan file database");
    }

    void badFilesAreRefusedAndTheDatabaseStays()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        DBHelper::close();
        const QString live = DBHelper::databasePath();
        const QByteArray before = fileBytes(live);
        QString path = QDir(docs()).filePath(QStringLiteral("chosen.db"));
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write("nama,harga\nKopi,5000\n");
        } else if (kind.startsWith(QLatin1String("foreign"))) {
            foreignDatabase(path, kind == QLatin1String("foreign") ? 0 : 5);
        } else if (kind == QLatin1String("newer")) {
            path = makeBackup(QStringLiteral("chosen.db"), QStringLiteral("Marker Baru"), schema::kVersion + 1);
        } else {
            path = makeBackup(QStringLiteral("chosen.db"), QStringLiteral("Marker Baru"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // Scribble over every page after the first: the header stays valid.
            for (qsizetype i = 4096; i < bytes.size(); i += 7)
                bytes[i] = char(0xA5);
            f.seek(0);
            f.write(bytes);
        }
        try {
            BackupRestore::checkRestoreFile(path);
            QFAIL("the file passed the check");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
            // The user reads Indonesian, never SQLite's own words.
            QVERIFY2(!QString::fromUtf8(e.what()).contains(QLatin1String("malformed")), e.what());
        }
        try {
            BackupRestore::restoreFrom(path);
            QFAIL("the file was taken");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
        QCOMPARE(fileBytes(live), before);
        QCOMPARE(QDir(docs()).entryList({ QStringLiteral("zorvo-sebelum-restore-*") }), QStringList());
    }

    void validBackupReplacesTheFileAndKeepsTheOld()
    {
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        const QString backup = makeBackup(QStringLiteral("Backup_Toko_1.db"), QStringLiteral("Marker Baru"));
        const QString kept = BackupRestore::restoreFrom(backup).keptPath;
        // The restore dialog (filter *.db, in the documents folder) lists it,
        // and its name tells the day.
        QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(DBHelper::databasePath()).absolutePath());
        QVERIFY2(QFileInfo(kept).fileName().startsWith(
                     QStringLiteral("zorvo-sebelum-restore-") + QDate::currentDate().toString(Qt::ISODate)),
            qPrintable(kept));
        QVERIFY(QDir(docs()).entryList({ QStringLiteral("*.db") }).contains(QFileInfo(kept).fileName()));
        QCOMPARE(inspect(kept).markers, QStringList { QStringLiteral("Marker Lama") });
        QCOMPARE(inspect(DBHelper::databasePath()).markers, QStringList { QStringLiteral("Marker Baru") });
        // The program's handle opens the restored file.
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Marker Baru'"))
                     .toLongLong(),
            1);
    }

    // The shop's file as a power cut leaves it: its last commits only in its
    // log. The file kept as the way back holds them, whole by itself; the old
    // log goes and is never played into the restored file; and the chosen
    // backup (a file of the log's mode, closed) gets nothing created beside it.
    void restoreKeepsWhatTheOldLogHeld()
    {
        const QString live = DBHelper::databasePath();
        SqliteDatabase &db = DBHelper::database();
        QCOMPARE(db.journalMode(), QStringLiteral("wal"));
        db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        leftByAPowerCut(live, [] { DBHelper::close(); });

        const QString backup = makeBackup(QStringLiteral("Backup_Toko_3.db"), QStringLiteral("Marker Baru"));
        const QString kept = BackupRestore::restoreFrom(backup, false).keptPath;
        for (const QString &suffix : SqliteDatabase::companionSuffixes()) {
            QVERIFY2(!QFileInfo::exists(live + suffix), qPrintable(suffix));
            QVERIFY2(!QFileInfo::exists(kept + suffix), qPrintable(suffix));
            QVERIFY2(!QFileInfo::exists(backup + suffix), qPrintable(suffix));
        }
        const FileState old = inspect(kept);
        QCOMPARE(old.integrity, QStringLiteral("ok"));
        QCOMPARE(old.markers, QStringList { QStringLiteral("Marker Lama") });
        const FileState now = inspect(live);
        QCOMPARE(now.integrity, QStringLiteral("ok"));
        QCOMPARE(now.markers, QStringList { QStringLiteral("Marker Baru") });
        // Opened as the shop's again, the restored file journals in its log.
        QCOMPARE(DBHelper::database().journalMode(), QStringLiteral("wal"));
    }

    // A chosen file left with its log beside it (its last commits only there)
    // is restored with them, and the file and its log are left as they were.
    void restoreTakesWhatTheChosenFilesLogHolds()
    {
        const QString chosen = QDir(docs()).filePath(QStringLiteral("Backup_Toko_4.db"));
        std::unique_ptr<SqliteDatabase> other = DBHelper::openFile(chosen);
        other->insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        leftByAPowerCut(chosen, [&] { other.reset(); });
        const QByteArray log = fileBytes(chosen + QStringLiteral("-wal"));
        BackupRestore::restoreFrom(chosen, false);
        QCOMPARE(inspect(DBHelper::databasePath()).markers, QStringList { QStringLiteral("Marker Baru") });
        QCOMPARE(fileBytes(chosen + QStringLiteral("-wal")), log);
    }

    // While the restore puts its file in place (off the window's thread),
    // nothing on the window's thread (a LAN push, a timer's read) opens the
    // file being replaced; a report still reading refuses the restore.
    void nothingOpensTheFileWhileItIsReplaced()
    {
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        const QString backup = makeBackup(QStringLiteral("Backup_Toko_2.db"), QStringLiteral("Marker Baru"));
        BackupRestore::Restore restore(backup, false);
        UnwatchedProgress progress;
        restore.stage(progress);
        restore.closeLive();
        try {
            DBHelper::database();
            QFAIL("the file being replaced was opened again");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("sedang dipulihkan")), qPrintable(e.message()));
        }
        restore.putInPlace(progress);
        restore.finish();
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Marker Baru'"))
                     .toLongLong(),
            1);
    }

    // Work on the shop's file on a connection of its own (a branch upload's
    // copy, a report's read) holds the restore off until it ends: the file is
    // not replaced under it.
    void restoreWaitsForWorkOnAConnectionOfItsOwn()
    {
        const QString backup = makeBackup(QStringLiteral("Backup_Toko_3.db"), QStringLiteral("Marker Baru"));
        BackupRestore::Restore restore(backup, false);
        UnwatchedProgress progress;
        restore.stage(progress);
        {
            std::unique_ptr<Database> own = OwnConnection::like(DBHelper::database())();
            const OwnConnection::Use use(*own);
            try {
                restore.closeLive();
                QFAIL("the file was to be replaced under work still reading it");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("sedang diproses")), qPrintable(e.message()));
            }
            // The live file is still the shop's own, open as before.
            QVERIFY(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk")).isValid());
        }
        restore.closeLive();
        restore.putInPlace(progress);
        restore.finish();
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Marker Baru'"))
                     .toLongLong(),
            1);
    }

    // The operations check their rights themselves: a caller that skips the
    // page's check still gets nothing written and the shop's file untouched.
    void backupAndRestoreNeedTheirRights_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("granted");
        QTest::newRow("seeded cashier") << QString(PermissionService::kCashierRole) << false;
        QTest::newRow("nobody signed in") << QString() << false;
        QTest::newRow("cashier given both rights") << QString(PermissionService::kCashierRole) << true;
    }

    void backupAndRestoreNeedTheirRights()
    {
        QFETCH(QString, role);
        QFETCH(bool, granted);
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        const QString backup = makeBackup(QStringLiteral("Backup_Toko_1.db"), QStringLiteral("Marker Baru"));
        signOutAdmin();
        zt_settings::Session user(role);
        if (granted) {
            QMap<qint64, bool> grants;
            for (const PermissionItem &p : PermissionService::getRolePermissions(role)) {
                if (p.module == QLatin1String("settings")
                    && (p.action == QLatin1String("backup") || p.action == QLatin1String("restore")))
                    grants.insert(p.id, true);
            }
            QCOMPARE(grants.size(), 2);
            PermissionService::bulkUpdateRolePermissions(role, grants);
        }
        const QString live = DBHelper::databasePath();
        // The file at rest: its log written into it.
        DBHelper::close();
        const QByteArray before = fileBytes(live);
        const QString target = QDir(docs()).filePath(QStringLiteral("out/backup.db"));
        QDir().mkpath(QFileInfo(target).absolutePath());

        QString backupError;
        try {
            BackupRestore::writeSnapshot(DBHelper::database(), target);
        } catch (const std::exception &e) {
            backupError = QString::fromUtf8(e.what());
        }
        QString restoreError;
        try {
            BackupRestore::restoreFrom(backup);
        } catch (const std::exception &e) {
            restoreError = QString::fromUtf8(e.what());
        }
        if (granted) {
            QCOMPARE(backupError, QString());
            QCOMPARE(restoreError, QString());
            QCOMPARE(inspect(target).markers, QStringList { QStringLiteral("Marker Lama") });
            QCOMPARE(inspect(live).markers, QStringList { QStringLiteral("Marker Baru") });
            return;
        }
        QCOMPARE(backupError, BackupRestore::kBackupRefusal);
        QCOMPARE(restoreError, BackupRestore::kRestoreRefusal);
        QVERIFY(!QFile::exists(target));
        DBHelper::close();
        QCOMPARE(fileBytes(live), before);
        QCOMPARE(QDir(docs()).entryList({ QStringLiteral("zorvo-sebelum-restore-*") }), QStringList());
        QCOMPARE(inspect(live).markers, QStringList { QStringLiteral("Marker Lama") });
    }

    // Saved over the shop's own file (or a journal of it), a backup would
    // leave the till writing to a file that is gone.
    void backupOverTheLiveFileIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the live file") << QStringLiteral("zorvo.db");
        QTest::newRow("its rollback journal") << QStringLiteral("zorvo.db-journal");
        QTest::newRow("its write-ahead log") << QStringLiteral("zorvo.db-wal");
        QTest::newRow("the live file by a roundabout path") << QStringLiteral("sub/../zorvo.db");
    }

    void backupOverTheLiveFileIsRefused()
    {
        QFETCH(QString, target);
        SqliteDatabase &db = DBHelper::database();
        db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        QDir(docs()).mkpath(QStringLiteral("sub"));
        const QString path = QDir(docs()).filePath(target);
        try {
            BackupRestore::writeSnapshot(db, path);
            QFAIL("the backup was written");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), BackupRestore::kLiveFileTarget);
        }
        // The till goes on writing to the same file.
        db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        DBHelper::close();
        QCOMPARE(inspect(DBHelper::databasePath()).markers,
            (QStringList { QStringLiteral("Marker Baru"), QStringLiteral("Marker Lama") }));
        QVERIFY(BackupRestore::isLiveDatabaseFile(DBHelper::databasePath()));
        QVERIFY(!BackupRestore::isLiveDatabaseFile(QDir(docs()).filePath(QStringLiteral("zorvo-backup.db"))));
    }

    // A shop moving to a new computer: the backup brings its profile, money
    // settings, receipt footer, logo and switches; the computer's own
    // settings stay as they are there.
    void backupCarriesTheShopPreferencesToAFreshHome()
    {
        const QString oldLogo = QDir(docs()).filePath(QStringLiteral("lama/logo_toko.png"));
        QDir().mkpath(QFileInfo(oldLogo).absolutePath());
        const QByteArray logoBytes = pngBytes(QColor(0x4C, 0xAF, 0x50));
        {
            QFile f(oldLogo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(logoBytes);
        }
        {
            QSettings s;
            s.setValue(StoreProfile::kNama, QStringLiteral("Toko Maju Jaya"));
            s.setValue(StoreProfile::kAlamat, QStringLiteral("Jl. Merdeka 1"));
            s.setValue(StoreProfile::kHp, QStringLiteral("0812345678"));
            s.setValue(StoreProfile::kPajak, QStringLiteral("11"));
            s.setValue(StoreProfile::kFooter, QStringLiteral("Terima kasih"));
            s.setValue(StoreProfile::kLogo, oldLogo);
            s.setValue(AppSettings::kServiceChargeActive, true);
            s.setValue(AppSettings::kServiceChargeValue, 5.5);
            s.setValue(AppSettings::kFiturSewa, true);
            s.setValue(AppSettings::kThemePrimary, qint64(0xFF4CAF50));
            // The computer's own: never carried.
            s.setValue(QStringLiteral("printer_address"), QStringLiteral("192.168.1.50:9100"));
            s.setValue(QStringLiteral("mysql_host"), QStringLiteral("10.0.0.2"));
        }
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        const QString backup = QDir(docs()).filePath(QStringLiteral("pindah/Backup_Toko.db"));
        QDir().mkpath(QFileInfo(backup).absolutePath());
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        // The live file never holds the preferences' table.
        QVERIFY(hasTable(backup, ShopPreferences::kTable));
        QVERIFY(!hasTable(DBHelper::databasePath(), ShopPreferences::kTable));
        const QByteArray backupBytes = fileBytes(backup);

        // The new computer: a fresh home with its own first settings.
        DBHelper::close();
        QSettings().clear();
        QVERIFY(QDir(docs()).removeRecursively());
        QDir().mkpath(QFileInfo(backup).absolutePath());
        {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(backupBytes);
        }
        DBHelper::database();
        {
            QSettings s;
            s.setValue(QStringLiteral("printer_address"), QStringLiteral("192.168.9.9:9100"));
            // Set here, absent in the shop: the shop's state wins.
            s.setValue(AppSettings::kSplitPayment, true);
        }
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QVERIFY(outcome.preferencesRestored);
        QCOMPARE(outcome.preferencesProblem, QString());

        const StoreProfile profile = StoreProfile::read();
        QCOMPARE(profile.nama, std::optional<QString>(QStringLiteral("Toko Maju Jaya")));
        QCOMPARE(profile.alamat, std::optional<QString>(QStringLiteral("Jl. Merdeka 1")));
        QCOMPARE(profile.phone(), QStringLiteral("0812345678"));
        QCOMPARE(profile.footer, std::optional<QString>(QStringLiteral("Terima kasih")));
        QCOMPARE(StoreProfile::storedTaxPercent(), 11.0);
        const AppSettings app = AppSettings::read();
        QVERIFY(app.serviceChargeActive);
        QCOMPARE(app.serviceChargeValue, 5.5);
        QVERIFY(app.fiturSewa);
        QVERIFY(!app.splitPayment);
        QCOMPARE(app.themePrimary, QColor::fromRgba(0xFF4CAF50));
        // The logo comes to where this computer keeps it, byte for byte.
        QCOMPARE(profile.logoPath(), StoreProfile::logoFilePath());
        QCOMPARE(fileBytes(profile.logoPath()), logoBytes);
        QCOMPARE(QSettings().value(QStringLiteral("printer_address")).toString(), QStringLiteral("192.168.9.9:9100"));
        QVERIFY(!QSettings().contains(QStringLiteral("mysql_host")));
        // The data came too, and the live file still holds no preferences.
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Marker Baru'"))
                     .toLongLong(),
            1);
        DBHelper::close();
        QVERIFY(!hasTable(DBHelper::databasePath(), ShopPreferences::kTable));
    }

    // A restored file holds only the program's own schema: a trigger that
    // halves every sale's total, a view and a table of someone else's are
    // dropped before the file goes live, and the restore says which.
    void restoreDropsWhatIsNotTheProgramsSchema()
    {
        const QString backup = QDir(docs()).filePath(QStringLiteral("Backup_Diubah.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        editFile(backup,
            { QStringLiteral("CREATE TRIGGER potong_total AFTER INSERT ON penjualan BEGIN UPDATE penjualan SET total "
                             "= total / 2 WHERE id = NEW.id; END"),
                QStringLiteral("CREATE VIEW ringkas AS SELECT id FROM penjualan"),
                QStringLiteral("CREATE TABLE catatan_asing (isi TEXT)") });
        QCOMPARE(BackupRestore::foreignObjects(backup),
            (QStringList { QStringLiteral("trigger potong_total"), QStringLiteral("view ringkas"),
                QStringLiteral("tabel catatan_asing") }));
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QCOMPARE(outcome.removed,
            (QStringList { QStringLiteral("trigger potong_total"), QStringLiteral("view ringkas"),
                QStringLiteral("tabel catatan_asing") }));
        Database &db = DBHelper::database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view') OR "
                                          "name = 'catatan_asing'"))
                     .toLongLong(),
            0);
        const qint64 id = db.insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("INV/1") }, { QStringLiteral("total"), 10000.0 },
                { QStringLiteral("bayar"), 10000.0 } });
        QCOMPARE(db.scalar(QStringLiteral("SELECT total FROM penjualan WHERE id = ?"), { id }).toDouble(), 10000.0);
        // A file of the program as it made it has nothing to drop.
        const QString clean = QDir(docs()).filePath(QStringLiteral("Backup_Bersih.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), clean);
        QCOMPARE(BackupRestore::foreignObjects(clean), QStringList());
    }

    // An index of someone else's (a UNIQUE one that refuses every sale of two
    // lines), or one under the name of the program's own but not as the
    // program makes it, is dropped too; the program's own come back as made.
    void restoreKeepsOnlyTheSchemasOwnIndexes_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("removed");
        QTest::newRow("foreign unique index") << QStringList { QStringLiteral(
            "CREATE UNIQUE INDEX \"trigger_penjualan_detail_after_insert\" ON penjualan_detail(id_penjualan)") }
                                              << QStringLiteral("index trigger_penjualan_detail_after_insert");
        QTest::newRow("own name made unique") << QStringList {
            QStringLiteral("DROP INDEX idx_penjualan_detail_penjualan"),
            QStringLiteral("CREATE UNIQUE INDEX idx_penjualan_detail_penjualan ON penjualan_detail(id_penjualan)")
        } << QStringLiteral("index idx_penjualan_detail_penjualan");
        QTest::newRow("own name on other columns")
            << QStringList { QStringLiteral("DROP INDEX idx_penjualan_detail_penjualan"),
                   QStringLiteral("CREATE INDEX idx_penjualan_detail_penjualan ON penjualan_detail(nama_produk)") }
            << QStringLiteral("index idx_penjualan_detail_penjualan");
    }
    void restoreKeepsOnlyTheSchemasOwnIndexes()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, removed);
        const QString backup = QDir(docs()).filePath(QStringLiteral("Backup_Indeks.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        editFile(backup, edits);
        QCOMPARE(BackupRestore::foreignObjects(backup), QStringList { removed });
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QCOMPARE(outcome.removed, QStringList { removed });
        Database &db = DBHelper::database();
        // A sale of two lines is stored.
        const qint64 id = db.insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("INV/2") }, { QStringLiteral("total"), 20000.0 },
                { QStringLiteral("bayar"), 20000.0 } });
        for (const char *name : { "Kopi", "Teh" })
            db.insert(QStringLiteral("penjualan_detail"),
                { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("nama_produk"), QString::fromLatin1(name) },
                    { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("harga"), 10000.0 },
                    { QStringLiteral("subtotal"), 10000.0 } });
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?"), { id })
                     .toLongLong(),
            2);
        const QString again = QDir(docs()).filePath(QStringLiteral("Backup_Sesudah.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), again);
        QCOMPARE(BackupRestore::foreignObjects(again), QStringList());
    }

    // Each carried value passes the rule of its settings page; one that does
    // not keeps this computer's value, and the restore names it.
    void restoredValuesPassTheirRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QVariant>("here");
        QTest::addColumn<QString>("label");
        QTest::newRow("service charge -90 %") << AppSettings::kServiceChargeValue << QStringLiteral("-90")
                                              << QVariant(5.0) << QStringLiteral("Nilai Service Charge");
        QTest::newRow("service charge 1e300") << AppSettings::kServiceChargeValue << QStringLiteral("1e300")
                                              << QVariant(5.0) << QStringLiteral("Nilai Service Charge");
        QTest::newRow("service charge nan") << AppSettings::kServiceChargeValue << QStringLiteral("nan")
                                            << QVariant(5.0) << QStringLiteral("Nilai Service Charge");
        QTest::newRow("unknown price mode")
            << AppSettings::kHargaTingkatMode << QStringLiteral("grosir") << QVariant(QStringLiteral("qty"))
            << QStringLiteral("Mode Harga Bertingkat");
        QTest::newRow("unknown service mode")
            << AppSettings::kServiceChargeMode << QStringLiteral("bebas") << QVariant(QStringLiteral("percent"))
            << QStringLiteral("Jenis Service Charge");
        QTest::newRow("commission 1e300") << AppSettings::kKomisiGlobal << QStringLiteral("1e300") << QVariant(2.5)
                                          << QStringLiteral("Komisi Global");
        QTest::newRow("tax 150 %") << StoreProfile::kPajak << QStringLiteral("150") << QVariant(QStringLiteral("11"))
                                   << QStringLiteral("Pajak Default");
        QTest::newRow("receipt design 99") << QStringLiteral("receipt_template") << QStringLiteral("99") << QVariant(2)
                                           << QStringLiteral("Desain Struk");
    }
    void restoredValuesPassTheirRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, bad);
        QFETCH(QVariant, here);
        QFETCH(QString, label);
        QSettings().setValue(StoreProfile::kNama, QStringLiteral("Toko Backup"));
        QSettings().setValue(key, here);
        const QString backup = QDir(docs()).filePath(QStringLiteral("Backup_Nilai.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        editFile(backup,
            { QStringLiteral("UPDATE zorvo_preferensi_toko SET nilai = '%1', tipe = 'QString' WHERE kunci = '%2'")
                    .arg(bad, key) });
        QSettings().setValue(StoreProfile::kNama, QStringLiteral("Toko Sini"));
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QVERIFY(outcome.preferencesRestored);
        QCOMPARE(outcome.preferencesLeft, QStringList { label });
        QCOMPARE(QSettings().value(key).toString(), here.toString());
        // The values that pass come back as usual.
        QCOMPARE(QSettings().value(StoreProfile::kNama).toString(), QStringLiteral("Toko Backup"));
    }

    // The logo comes only from the backup's own bytes, decoded as an image
    // below the size limit; a path the file names is never taken, and a
    // backup never reads a file the logo preference points at unless it is
    // an image.
    void logoComesOnlyFromItsOwnBytes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a path, no bytes") << QStringLiteral("/etc/passwd") << QByteArray();
        QTest::newRow("not an image") << QStringLiteral("x") << QByteArray("<html>evil</html>");
        QByteArray huge = pngBytes(Qt::red);
        huge.append(QByteArray(ShopPreferences::kMaxLogoBytes, 'x'));
        QTest::newRow("too large") << QStringLiteral("x") << huge;
    }
    void logoComesOnlyFromItsOwnBytes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        const QByteArray ours = pngBytes(Qt::blue);
        const QString logo = StoreProfile::logoFilePath();
        QDir().mkpath(QFileInfo(logo).absolutePath());
        {
            QFile f(logo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ours);
        }
        QSettings().setValue(StoreProfile::kLogo, logo);
        const QString backup = QDir(docs()).filePath(QStringLiteral("Backup_Logo.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        editFile(backup,
            { QStringLiteral("UPDATE zorvo_preferensi_toko SET nilai = ?, berkas = ? WHERE kunci = 'toko_logo'") },
            { path, bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes) });
        editFile(backup,
            { QStringLiteral("INSERT INTO zorvo_preferensi_toko (kunci, tipe, nilai) VALUES ('toko_logo_path', "
                             "'QString', '\\\\\\\\203.0.113.9\\\\share\\\\logo.png')") });
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QCOMPARE(outcome.preferencesLeft, QStringList { QStringLiteral("Logo toko") });
        QCOMPARE(QSettings().value(StoreProfile::kLogo).toString(), logo);
        QCOMPARE(fileBytes(logo), ours);
        QVERIFY(!QSettings().contains(StoreProfile::kLegacyLogoPath));
    }

    void backupReadsOnlyAnImageAsTheLogo()
    {
        QSettings().setValue(StoreProfile::kLogo, QStringLiteral("/etc/passwd"));
        const QString backup = QDir(docs()).filePath(QStringLiteral("Backup_Passwd.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        const auto entries = ShopPreferences::takeFrom(backup, false);
        QVERIFY(entries);
        for (const ShopPreferences::Entry &e : *entries) {
            if (e.key == StoreProfile::kLogo)
                QVERIFY2(e.file.isEmpty(), "a file that is no image is never carried as the logo");
        }
    }

    // A backup made before the preferences were carried restores its data
    // and leaves the preferences as they are.
    void olderBackupLeavesThePreferences()
    {
        QSettings().setValue(StoreProfile::kNama, QStringLiteral("Toko Sekarang"));
        QSettings().setValue(StoreProfile::kPajak, QStringLiteral("10"));
        const QString backup = makeBackup(QStringLiteral("Backup_Lama_1.db"), QStringLiteral("Marker Baru"));
        QVERIFY(!hasTable(backup, ShopPreferences::kTable));
        const BackupRestore::Outcome outcome = BackupRestore::restoreFrom(backup);
        QVERIFY(!outcome.preferencesRestored);
        QCOMPARE(outcome.preferencesProblem, QString());
        QCOMPARE(QSettings().value(StoreProfile::kNama).toString(), QStringLiteral("Toko Sekarang"));
        QCOMPARE(QSettings().value(StoreProfile::kPajak).toString(), QStringLiteral("10"));
        QCOMPARE(inspect(DBHelper::databasePath()).markers, QStringList { QStringLiteral("Marker Baru") });
    }

    // Killed at any moment, a restore leaves the old file or the new one.
    void killedRestoreLeavesAWholeFile()
    {
        const QString a = makeBackup(QStringLiteral("a.db"), QStringLiteral("Marker A"));
        const QString b = makeBackup(QStringLiteral("b.db"), QStringLiteral("Marker B"));
        const QString child = qEnvironmentVariable("ZORVO_TEST_BIN_DIR") + QStringLiteral("/settings_restore_child");
        QVERIFY2(QFile::exists(child), qPrintable(child));
        // The child is the one program with the file open: a restore waits
        // for no other, it refuses while one has the file.
        DBHelper::close();
        for (int round = 0; round < 4; ++round) {
            QProcess p;
            p.setProgram(child);
            p.setArguments({ a, b });
            p.start();
            QVERIFY(p.waitForStarted());
            QVERIFY2(p.waitForReadyRead(20000), p.readAllStandardError().right(2000).constData());
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
            p.kill(); // SIGKILL
            QVERIFY(p.waitForFinished());
            ZT_VERIFY_NO_SANITIZER_REPORT(p.readAllStandardError());
            // Opened as the program's next start opens it: a write the kill
            // cut short (a journal left beside the file) is played back.
            SqliteDatabase::open(DBHelper::databasePath())
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            const FileState st = inspect(DBHelper::databasePath());
            QCOMPARE(st.integrity, QStringLiteral("ok"));
            QVERIFY2(st.markers == QStringList { QStringLiteral("Marker A") }
                    || st.markers == QStringList { QStringLiteral("Marker B") },
                qPrintable(st.markers.join(u',')));
            for (const QString &f : QDir(docs()).entryList({ QStringLiteral("zorvo-sebelum-restore-*") }))
                QFile::remove(QDir(docs()).filePath(f));
        }
    }
};

ZORVO_TEST(TstBackupRestore)
#include "tst_backup_restore.moc"
