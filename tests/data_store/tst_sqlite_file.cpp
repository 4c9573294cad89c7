#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QTest>

namespace {

qint64 markers(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama LIKE 'Marker%'")).toLongLong();
}

void addMarker(Database &db, const QString &name)
{
    db.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), name } });
}

} // namespace

// How the local files journal: the shop's own in a write-ahead log, synced at
// every commit; files that are only read open without anything beside them.
class TstSqliteFile : public zt::TestCase {
    Q_OBJECT

private slots:
    void theShopsFileJournalsInItsLog()
    {
        const QString path = QDir(home().path()).filePath(QStringLiteral("zorvo.db"));
        auto shop = DBHelper::openFile(path);
        QCOMPARE(shop->journalMode(), QStringLiteral("wal"));
        // FULL: a commit is on the disk, log included, before the till says so.
        QCOMPARE(shop->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
        // A reader's own connection journals as the file does, and syncs alike.
        auto reader = SqliteDatabase::open(path);
        QCOMPARE(reader->journalMode(), QStringLiteral("wal"));
        QCOMPARE(reader->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
        // A file that is no shop's (a copy being edited) keeps its journal.
        auto other = SqliteDatabase::open(QDir(home().path()).filePath(QStringLiteral("lain.db")));
        other->exec(QStringLiteral("CREATE TABLE t (x)"));
        QCOMPARE(other->journalMode(), QStringLiteral("delete"));
    }

    // A file of the log's mode opened only to be read: closed, it is whole
    // and nothing is created beside it (a backup on a stick that cannot be
    // written); open elsewhere, its log is read, commits made later included.
    void readOnlyOpenOfALoggedFile_data()
    {
        QTest::addColumn<bool>("writerOpen");
        QTest::newRow("closed file") << false;
        QTest::newRow("open elsewhere") << true;
    }
    void readOnlyOpenOfALoggedFile()
    {
        QFETCH(bool, writerOpen);
        const QDir folder(home().path());
        const QString path = folder.filePath(QStringLiteral("zorvo.db"));
        auto writer = DBHelper::openFile(path);
        addMarker(*writer, QStringLiteral("Marker 1"));
        if (!writerOpen)
            writer.reset();
        const QStringList before = folder.entryList(QDir::Files);
        QCOMPARE(before.contains(QStringLiteral("zorvo.db-wal")), writerOpen);
        {
            auto reader = SqliteDatabase::openReadOnly(path);
            QCOMPARE(markers(*reader), 1);
            QCOMPARE(reader->scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            if (writerOpen) {
                addMarker(*writer, QStringLiteral("Marker 2"));
                QCOMPARE(markers(*reader), 2);
            }
            QVERIFY_THROWS_EXCEPTION(DbError, addMarker(*reader, QStringLiteral("Marker 3")));
        }
        QCOMPARE(folder.entryList(QDir::Files), before);
    }
};

ZORVO_TEST(TstSqliteFile)
#include "tst_sqlite_file.moc"
