/*
 * Builds small SQLite files as branch copies and checks that BranchCopies takes only plain tables,
 * names the path and fault of a bad file, counts a month's sales to its last moment and gives up a
 * read that lasts too long. copyWith turns SQL text into a file. Tests that read a copy by name
 * then place it in the documents folder, while the import tests hand over a path. The read limit
 * and the shared open copy outlive a single test, so cleanup() puts both back before the base
 * class cleans up.
 */
#include "../shell/menu_fixture.h"
#include "app_entry.h"
#include "branch_fixture.h"
#include "branches/branch_copies.h"
#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/branches/detail_cabang_page.h"
#include "services/app_registry.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/app_navigator.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

// Creates the documents folder first, because QFile::copy does not make missing folders and the
// tests copy straight to the returned path.
QString docsPath(const QString &name)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    return QDir(docs).filePath(name);
}

// A branch database built by `sql` (statements split on ";;").
QString copyWith(const QString &dir, const QString &sql)
{
    // A fresh UUID for each file lets one test build several databases in the same folder without
    // a clash.
    const QString path = QDir(dir).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
    // The separator is two semicolons because a trigger body holds single ones: "BEGIN DELETE FROM
    // konsumen; END;;" stays one statement. Skipping empty parts drops the empty string after the
    // last separator.
    for (const QString &statement : sql.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        db->exec(statement);
    // The connection is a local owner and ends with this function, so callers get a path to copy
    // or import rather than a database still held here.
    return path;
}

// Each of these SQL constants ends in the separator, so they can be joined with + in front of
// further statements.
const QString kTables = QStringLiteral("CREATE TABLE produk (id INTEGER PRIMARY KEY, nama TEXT);;"
                                       "CREATE TABLE konsumen (id INTEGER PRIMARY KEY, nama TEXT);;");
// kEndlessView offers the same four column names, so a query written for this table also runs
// against the view.
const QString kSales
    = QStringLiteral("CREATE TABLE penjualan (id INTEGER PRIMARY KEY, tanggal TEXT, total REAL, status TEXT);;");
// A view that never ends where the sales table should be.
const QString kEndlessView
    = QStringLiteral("CREATE VIEW penjualan AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                     "SELECT x AS id, '2025-03-10T10:00:00' AS tanggal, 1.0 AS total, 'completed' AS status FROM r;;");

} // namespace

// Branch copies as the head office takes and reads them.
class TstBranchCopies : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The tests below lower this limit to 400 or 20 ms. It must go back up here, or the next
        // test would read under the short limit.
        BranchCopies::setReadTimeoutMsForTests(15000);
        BranchDbHelper::closeDb();
        zt::TestCase::cleanup();
    }

    // An empty refusal means that the import must succeed; otherwise it is the text the error must
    // contain, which gives the kind of object and its name.
    void onlyCopiesOfPlainTablesAreTaken_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("plain tables") << kTables + kSales << QString();
        QTest::newRow("endless view for penjualan") << kTables + kEndlessView << QStringLiteral("view penjualan");
        QTest::newRow("trigger") << kTables + kSales
                + QStringLiteral("CREATE TRIGGER t AFTER INSERT ON produk BEGIN DELETE FROM konsumen; END;;")
                                 << QStringLiteral("trigger t");
    }
    void onlyCopiesOfPlainTablesAreTaken()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        const QString source = copyWith(home().path(), sql);
        QString error;
        QString name;
        try {
            name = BranchCopies::importLocalFile(4, source);
        } catch (const DbError &e) {
            error = e.message();
        }
        // Taken after the import, so it shows what the import left behind, in the refused rows as
        // well.
        const QStringList copies
            = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).entryList(QDir::Files);
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Exactly one file, under the name the import returned: no temporary or second file
            // may stay beside it.
            QCOMPARE(copies, QStringList { name });
        } else {
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QVERIFY(copies.isEmpty());
        }
        // The import copies and does not move: the chosen file stays, whether it was taken or
        // refused.
        QVERIFY(QFileInfo::exists(source));
    }

    // Qt Test fills the rows before the row's init() runs, so they carry the mark <home> and the
    // test body puts in the real folder.
    void importNamesTheFileAndItsFault_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing file") << QStringLiteral("<home>/tidak-ada.db") << QStringLiteral("tidak ditemukan");
        QTest::newRow("a folder") << QStringLiteral("<home>/folder.db") << QStringLiteral("adalah folder");
        QTest::newRow("climbing up") << QStringLiteral("<home>/../x.db") << QStringLiteral("tanpa \".\" atau \"..\"");
        QTest::newRow("relative name") << QStringLiteral("x.db") << QStringLiteral("alamat file harus lengkap");
    }
    void importNamesTheFileAndItsFault()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, fault);
        // Made for all rows but needed by one: a folder whose name ends in .db, so that the
        // extension alone cannot let it pass as a file.
        QDir(home().path()).mkpath(QStringLiteral("folder.db"));
        chosen.replace(QStringLiteral("<home>"), home().path());
        QString error;
        try {
            BranchCopies::importLocalFile(4, chosen);
        } catch (const DbError &e) {
            error = e.message();
        }
        // The message must show the path as it was chosen. For "climbing up" that means the ".."
        // is still in it and the path has not been tidied first.
        QVERIFY2(error.contains(QDir::toNativeSeparators(chosen)), qPrintable(error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        QVERIFY(
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).entryList(QDir::Files).isEmpty());
    }

    // The amounts are 1, 10, 100 and 1000, so the sum tells which sales were counted. March must
    // give 1 + 10 = 11: the sale at its first instant and the one half a second before its end. An
    // upper bound compared as the text 23:59:59 would lose the second and give 1, and one that
    // took in 1 April would give 111.
    void theDayEndsAtMidnight()
    {
        const QString name = QStringLiteral("cabang_1_1700000000000.db");
        QFile::copy(
            copyWith(home().path(),
                kTables + kSales
                    + QStringLiteral(
                        "INSERT INTO penjualan (tanggal, total, status) VALUES ('2025-03-01T00:00:00.000', 1, "
                        "'completed');;"
                        "INSERT INTO penjualan (tanggal, total, status) VALUES ('2025-03-31T23:59:59.500', 10, "
                        "'completed');;"
                        "INSERT INTO penjualan (tanggal, total, status) VALUES ('2025-04-01T00:00:00.000', 100, "
                        "'completed');;"
                        "INSERT INTO penjualan (tanggal, total, status) VALUES ('2025-02-28T23:59:59.999', 1000, "
                        "'completed');;")),
            docsPath(name));
        const BranchCopies::Period march = BranchCopies::currentMonth(QDate(2025, 3, 15));
        const BranchCopies::Figures f = BranchCopies::readFigures(name, march, true);
        QVERIFY2(f.ok, qPrintable(f.error));
        QCOMPARE(f.sales.trx, 2);
        QCOMPARE(f.sales.omzet, 11.0);
        // The shared copy agrees.
        BranchDbHelper::initDb(name);
        // completedSales takes no file name; it reads the copy that initDb has just opened, so the
        // order of these two calls matters. cleanup() closes that copy.
        QCOMPARE(BranchCopies::completedSales(march).omzet, 11.0);
    }

    void aCopyThatNeverEndsGivesAMessageAndTheWindowGoesOn()
    {
        // Short enough to keep the test quick, yet long enough for the 20 ms timer below to fire
        // about 20 times.
        BranchCopies::setReadTimeoutMsForTests(400);
        const QString name = QStringLiteral("cabang_1_1700000000000.db");
        QVERIFY(QFile::copy(copyWith(home().path(), kTables + kEndlessView), docsPath(name)));

        QWidget receiver;
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        QList<BranchCopies::Figures> got;
        bool done = false;
        // The callback writes to locals by reference, so the test must stay in this function until
        // done is set; the wait below does that.
        BranchCopies::readFiguresAsync(&receiver, { name }, BranchCopies::currentMonth(QDate(2025, 3, 1)), true,
            [&](const QList<BranchCopies::Figures> &all) {
                got = all;
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // The window's loop kept running while the copy was read.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // A failed read still gives one entry for the one name asked, with ok false and the reason
        // in error.
        QCOMPARE(got.size(), 1);
        QVERIFY(!got.first().ok);
        QVERIFY2(got.first().error.contains(QStringLiteral("terlalu lama dibaca")), qPrintable(got.first().error));
    }

    // A read stopped between its rows is an error, never a shorter list:
    // rows that stop coming must not pass for all the rows there are.
    void aReadStoppedMidwayIsAnErrorNotFewerRows_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("rows") << false;
        QTest::newRow("row table") << true;
    }
    // Both ways of fetching rows are tried, query() and queryTable(), since each has to notice for
    // itself that the rows were cut off.
    void aReadStoppedMidwayIsAnErrorNotFewerRows()
    {
        QFETCH(bool, table);
        // One INSERT fed by a bounded recursion writes 300000 sales, so that fetching them takes
        // longer than the 20 ms allowed below.
        const QString path = copyWith(home().path(),
            kSales
                + QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 300000) "
                                 "INSERT INTO penjualan (tanggal, total, status) "
                                 "SELECT '2025-03-10T10:00:00', x, 'completed' FROM r;;"));
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        BranchCopies::setReadTimeoutMsForTests(20);
        // Stays -1 unless a read returns. The last check therefore proves that the exception left
        // the lambda before any row count was handed over.
        qsizetype got = -1;
        try {
            BranchCopies::readWithTimeLimit(*db, [&] {
                const QString sql = QStringLiteral("SELECT id, tanggal, total, status FROM penjualan");
                got = table ? db->queryTable(sql).rowCount() : db->query(sql).size();
            });
            QFAIL(qPrintable(QStringLiteral("the read gave %1 rows without an error").arg(got)));
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("terlalu lama dibaca")), qPrintable(e.message()));
        }
        QCOMPARE(got, -1);
    }

    void theDetailPageReportsAnUnreadableCopy()
    {
        zt_shell::MenuSession s;
        BranchCopies::setReadTimeoutMsForTests(400);
        const QString name = QStringLiteral("cabang_1_1700000000000.db");
        // Sales of this month without end: the page's own period reads them.
        QString endless = kEndlessView;
        // The view's date is fixed in March 2025, and the page reads its own current period.
        // Without today's date in the view its rows could fall outside that period.
        endless.replace(QStringLiteral("2025-03-10"), QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(QFile::copy(copyWith(home().path(), kTables + endless), docsPath(name)));
        BaseCabangRepository &repo = AppRegistry::current()->get<BaseCabangRepository>();
        const qint64 id = repo.insertCabang({ { QStringLiteral("nama_cabang"), QStringLiteral("Cabang Rusak") },
            { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") },
            { QStringLiteral("db_filepath"), name },
            { QStringLiteral("terakhir_import"), QStringLiteral("05 Mar 2025, 14:30") } });
        // Must be set before the page is pushed. Qt Test also fails the test if this message never
        // comes, so it checks that the failure is logged.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("^Gagal meload data cabang: Database cabang terlalu lama")));
        auto *page = new DetailCabangPage(*repo.getCabangById(id));
        // The spy is attached before the push, and the count is looked at before waiting, because
        // the signal may already have come by then and wait() sees only later ones.
        QSignalSpy loaded(page, &DetailCabangPage::figuresLoaded);
        AppNavigator::of(s.page())->push(page);
        QVERIFY(loaded.count() > 0 || loaded.wait(10000));
        // The unreadable copy counts as zero sales, and the read must not leave the shared copy
        // open behind it.
        QCOMPARE(page->figures().value(QStringLiteral("total_transaksi")).toLongLong(), 0);
        QVERIFY(!BranchDbHelper::isOpen());
    }

    void theOpenCopyClosesWithTheProgram()
    {
        const QString name = QStringLiteral("cabang_1_1700000000000.db");
        QVERIFY(QFile::copy(copyWith(home().path(), kTables + kSales), docsPath(name)));
        BranchDbHelper::initDb(name);
        // Checked before the shutdown, so that the closed state afterwards is known to be the
        // shutdown's work.
        QVERIFY(BranchDbHelper::isOpen());
        AppEntry::shutdown();
        QVERIFY(!BranchDbHelper::isOpen());
    }
};

ZORVO_TEST(TstBranchCopies)
#include "tst_branch_copies.moc"
