// The shop's file belongs to SQLite alone: whatever this program does beside
// the till (a pull's read, a backup's copy), a second program that opens and
// closes the file afterwards finds SQLite's locks still held and leaves the
// log alone, so the till's next commit is stored where everyone reads it.
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "database/work_folder.h"
#include "small_disk.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace shop_locks {

void addMarker(Database &db, const QString &name)
{
    db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), name } });
}

// What a second program (SQLite's own tool) reads of the file: it opens the
// file, reads and closes it, as a second copy of the program or a curious
// owner would. -1 when it could not read.
qint64 markersReadByAnotherProgram(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
        { path, QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama LIKE 'Marker%';") });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 n = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// A copy of the file alone, as an owner copies it to a stick by hand.
QString copiedByHand(const QString &path, const QString &target)
{
    QFile::remove(target);
    QProcess::execute(QStringLiteral("cp"), { path, target });
    return target;
}

// -1 where the file does not read as a shop's (its tables only in a log left behind).
qint64 markersIn(const QString &path)
{
    try {
        return SqliteDatabase::openReadOnly(path)
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama LIKE 'Marker%'"))
            .toLongLong();
    } catch (const DbError &) {
        return -1;
    }
}

class TstShopFileLocks : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        DBHelper::close();
        zt::TestCase::cleanup();
    }

    void aSecondProgramLeavesTheLogAfterOurOwnWork_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("a pull's read-only open") << QStringLiteral("read");
        QTest::newRow("a backup's online copy") << QStringLiteral("copy");
    }
    void aSecondProgramLeavesTheLogAfterOurOwnWork()
    {
        QFETCH(QString, work);
        const QString path = DBHelper::databasePath();
        SqliteDatabase &shop = DBHelper::database();
        addMarker(shop, QStringLiteral("Marker 1"));
        if (work == QLatin1String("read")) {
            auto reader = SqliteDatabase::openReadOnly(path);
            QCOMPARE(reader->scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk")).toInt() > 0, true);
        } else {
            SqliteDatabase::copyOnline(path, QDir(home().path()).filePath(QStringLiteral("salinan.db")), {});
        }
        QCOMPARE(markersReadByAnotherProgram(path), 1);
        // The till still has the file: its log is where the next commit goes.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-shm")));
        addMarker(shop, QStringLiteral("Marker 2"));
        QCOMPARE(markersReadByAnotherProgram(path), 2);
    }

    // The file alone holds every commit a few seconds after the till's last
    // write, and at its close: a copy made by hand then is whole.
    void aCopyByHandOfTheIdleFileIsWhole()
    {
        const QString path = DBHelper::databasePath();
        SqliteDatabase &shop = DBHelper::database();
        for (int i = 0; i < 20; ++i)
            addMarker(shop, QStringLiteral("Marker %1").arg(i));
        const QString copy = QDir(home().path()).filePath(QStringLiteral("flashdisk.db"));
        QTRY_COMPARE_WITH_TIMEOUT(markersIn(copiedByHand(path, copy)), 20, 15000);
        addMarker(shop, QStringLiteral("Marker terakhir"));
        DBHelper::close();
        QCOMPARE(markersIn(copiedByHand(path, copy)), 21);
    }

    void aShopFolderThatCannotBeWrittenIsNamed()
    {
        const QString folder = QFileInfo(DBHelper::databasePath()).absolutePath();
        zt::SmallDisk disk(folder, 8 << 20);
        ZT_REQUIRE_MOUNTED(disk);
        addMarker(DBHelper::database(), QStringLiteral("Marker 1"));
        DBHelper::close();
        QVERIFY(disk.protect());
        try {
            DBHelper::database();
            QFAIL("the file opened in a folder that cannot be written");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), DBHelper::readOnlyFolderText(folder));
        }
        // Still read as a backup would be: nothing needs writing beside it.
        QCOMPARE(markersIn(DBHelper::databasePath()), 1);
        QVERIFY(disk.unprotect());
    }

    // A job's copies of the shop's data go with the job; those of a job whose
    // program was killed go at the next start, while this program's stay.
    void leftoversOfAKilledJobGoAtTheNextStart()
    {
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QDir root(WorkFolder::root());
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("backup-%1-a1b2c3").arg(deadPid))));
        QFile snapshot(root.filePath(QStringLiteral("backup-%1-a1b2c3/snapshot.db").arg(deadPid)));
        QVERIFY(snapshot.open(QIODevice::WriteOnly));
        snapshot.write("PIN hashes");
        snapshot.close();
        QFile upload(root.filePath(QStringLiteral("kirim-cabang-%1-1_0.db.gz").arg(deadPid)));
        QVERIFY(upload.open(QIODevice::WriteOnly));
        upload.close();
        const std::unique_ptr<QTemporaryDir> mine = WorkFolder::make(QStringLiteral("restore"));

        DBHelper::database();
        QCOMPARE(root.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot),
            QStringList { QFileInfo(mine->path()).fileName() });
    }
};

ZORVO_TEST(TstShopFileLocks)

} // namespace shop_locks

#include "tst_shop_file_locks.moc"
