#include "child_output.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "settings/backup_restore.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace {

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

} // namespace

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    // before is in it, although the handle stays open.
    void backupHoldsWhatWasJustCommitted()
    {
        SqliteDatabase &db = DBHelper::database();
        db.transaction([&] {
            db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        });
        const QString target = QDir(docs()).filePath(QStringLiteral("out/backup.db"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        BackupRestore::writeSnapshot(db, target);
        const FileState st = inspect(target);
        QCOMPARE(st.integrity, QStringLiteral("ok"));
        QCOMPARE(st.markers, QStringList { QStringLiteral("Marker Baru") });
        // The copy restores as a whole.
        BackupRestore::checkRestoreFile(target);
    }

    void badFilesAreRefusedAndTheDatabaseStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("bukan file database");
        QTest::newRow("newer version") << QStringLiteral("newer") << QStringLiteral("versi aplikasi yang lebih baru");
        QTest::newRow("damaged") << QStringLiteral("damaged") << QStringLiteral("rusak");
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
        if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("nama,harga\nKopi,5000\n");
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
            BackupRestore::restoreFrom(path);
            QFAIL("the file was taken");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
        QCOMPARE(fileBytes(live), before);
        QCOMPARE(QDir(docs()).entryList({ QStringLiteral("zorvo.db.before-restore-*") }), QStringList());
    }

    void validBackupReplacesTheFileAndKeepsTheOld()
    {
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Lama") } });
        const QString backup = makeBackup(QStringLiteral("Backup_Toko_1.db"), QStringLiteral("Marker Baru"));
        const QString kept = BackupRestore::restoreFrom(backup);
        QVERIFY(kept.contains(QStringLiteral("zorvo.db.before-restore-")));
        QCOMPARE(inspect(kept).markers, QStringList { QStringLiteral("Marker Lama") });
        QCOMPARE(inspect(DBHelper::databasePath()).markers, QStringList { QStringLiteral("Marker Baru") });
        // The program's handle opens the restored file.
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
        QCOMPARE(QDir(docs()).entryList({ QStringLiteral("zorvo.db.before-restore-*") }), QStringList());
        QCOMPARE(inspect(live).markers, QStringList { QStringLiteral("Marker Lama") });
    }

    // Killed at any moment, a restore leaves the old file or the new one.
    void killedRestoreLeavesAWholeFile()
    {
        const QString a = makeBackup(QStringLiteral("a.db"), QStringLiteral("Marker A"));
        const QString b = makeBackup(QStringLiteral("b.db"), QStringLiteral("Marker B"));
        const QString child = qEnvironmentVariable("ZORVO_TEST_BIN_DIR") + QStringLiteral("/settings_restore_child");
        QVERIFY2(QFile::exists(child), qPrintable(child));
        for (int round = 0; round < 4; ++round) {
            QProcess p;
            p.setProgram(child);
            p.setArguments({ a, b });
            p.start();
            QVERIFY(p.waitForStarted());
            QVERIFY(p.waitForReadyRead(20000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
            p.kill(); // SIGKILL
            QVERIFY(p.waitForFinished());
            ZT_VERIFY_NO_SANITIZER_REPORT(p.readAllStandardError());
            const FileState st = inspect(DBHelper::databasePath());
            QCOMPARE(st.integrity, QStringLiteral("ok"));
            QVERIFY2(st.markers == QStringList { QStringLiteral("Marker A") }
                    || st.markers == QStringList { QStringLiteral("Marker B") },
                qPrintable(st.markers.join(u',')));
            for (const QString &f : QDir(docs()).entryList({ QStringLiteral("zorvo.db.before-restore-*") }))
                QFile::remove(QDir(docs()).filePath(f));
        }
    }
};

ZORVO_TEST(TstBackupRestore)
#include "tst_backup_restore.moc"
