/*
 * Checks the helper that opens database copies received from branches, from the file name to the
 * query results. BranchDbHelper is used through static calls and holds one open copy for the whole
 * process, so these tests share state and close it after each run. Copies are written to the
 * documents folder first, then opened by bare file name.
 */
#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A small branch copy: a product table and no customer table, as an older
// version may have sent.
void writeCopy(const QString &path, const QString &productName)
{
    // The handle goes out of scope at the end, before the helper opens the same file. The only
    // product gets id 1, which a query below relies on.
    auto db = SqliteDatabase::open(path);
    db->exec(QStringLiteral("CREATE TABLE produk (id INTEGER PRIMARY KEY, nama TEXT)"));
    db->exec(QStringLiteral("INSERT INTO produk (nama) VALUES (?)"), { productName });
}

} // namespace

class TstBranchDbHelper : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The open copy would otherwise outlive the test and be found open by the next one.
        BranchDbHelper::closeDb();
        zt::TestCase::cleanup();
    }

    void opensOneCopyAtATimeReadOnly()
    {
        const QDir docs(home().documentsPath());
        QVERIFY(QDir().mkpath(docs.path()));
        writeCopy(docs.filePath(QStringLiteral("cabang_1_100.db")), QStringLiteral("Kopi"));
        writeCopy(docs.filePath(QStringLiteral("cabang_2_200.db")), QStringLiteral("Teh"));

        SqliteDatabase &first = BranchDbHelper::initDb(QStringLiteral("cabang_1_100.db"));
        // Asking for the copy that is already open returns the same object, compared here by
        // address, so earlier references stay usable.
        QCOMPARE(&BranchDbHelper::initDb(QStringLiteral("cabang_1_100.db")), &first);
        QCOMPARE(BranchDbHelper::getProduk().value(0).value(QStringLiteral("nama")).toString(), QStringLiteral("Kopi"));
        // An older copy without the table gives no rows, not an error.
        QVERIFY(BranchDbHelper::getKonsumen().isEmpty());
        // Writing to a copy must fail even through the handle that initDb() returned.
        QVERIFY_THROWS_EXCEPTION(DbError, first.exec(QStringLiteral("DELETE FROM produk")));

        // Opening another copy replaces the current one. The reference first must not be used from
        // here on.
        BranchDbHelper::initDb(QStringLiteral("cabang_2_200.db"));
        QCOMPARE(BranchDbHelper::openName(), QStringLiteral("cabang_2_200.db"));
        QCOMPARE(BranchDbHelper::rawQuery(QStringLiteral("SELECT nama FROM produk WHERE id = ?"), { 1 })
                     .value(0)
                     .value(QStringLiteral("nama"))
                     .toString(),
            QStringLiteral("Teh"));

        BranchDbHelper::closeDb();
        // The second call shows that closing with nothing open is harmless.
        BranchDbHelper::closeDb();
        QVERIFY(!BranchDbHelper::isOpen());
        try {
            BranchDbHelper::rawQuery(QStringLiteral("SELECT 1"));
            QFAIL("a query with no copy open must fail");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), BranchDbHelper::kNotOpenText);
        }
    }

    void onlyCopyNamesReachTheFileSystem_data()
    {
        // Only a bare name of the form cabang, number, number and .db is accepted. A folder part,
        // a parent step or an extra ending is enough to refuse it, even when a valid name is
        // contained in it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("copy") << QStringLiteral("cabang_12_1735000000000.db") << true;
        QTest::newRow("parent") << QStringLiteral("../x") << false;
        QTest::newRow("parent copy") << QStringLiteral("../cabang_1_1.db") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("own database") << QStringLiteral("zorvo.db") << false;
        QTest::newRow("folder") << QStringLiteral("x/cabang_1_1.db") << false;
        QTest::newRow("trailing") << QStringLiteral("cabang_1_1.db.bak") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyCopyNamesReachTheFileSystem()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(BranchDbHelper::isCopyFileName(name), accepted);
        if (!accepted)
            QVERIFY_THROWS_EXCEPTION(DbError, BranchDbHelper::initDb(name));
    }

    void aMissingCopyLeavesNothingOpen()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, BranchDbHelper::initDb(QStringLiteral("cabang_9_9.db")));
        QVERIFY(!BranchDbHelper::isOpen());
        // SQLite can create a missing file when opening it. A failed open must not leave such an
        // empty copy behind.
        QVERIFY(!QFile::exists(QDir(home().documentsPath()).filePath(QStringLiteral("cabang_9_9.db"))));
    }
};

ZORVO_TEST(TstBranchDbHelper)
#include "tst_branch_db_helper.moc"
