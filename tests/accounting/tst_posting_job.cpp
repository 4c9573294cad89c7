#include "accounting/posting_job.h"
#include "accounting_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "child_output.h"
#include "database/row_values.h"
#include "database/sqlite_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace books;

namespace {

// `count` completed cash sales of 10,000 each.
void addSales(Database &db, int count)
{
    db.transaction([&] {
        for (int i = 1; i <= count; ++i) {
            db.insert(S("penjualan"),
                { { S("no_faktur"), S("INV-J%1").arg(i) }, { S("tanggal"), S("2026-04-01T09:00:00.000") },
                    { S("total"), 10000 }, { S("bayar"), 10000 }, { S("jenis_kas"), S("Kas") },
                    { S("status"), S("completed") } });
        }
    });
}

// What a finished job reported, read on the thread that started it.
struct Outcome {
    bool done = false;
    bool ok = false;
    int total = 0;
    QString failure;
    QThread *deliveredOn = nullptr;
};

void watch(PostingJob *job, Outcome &out)
{
    QObject::connect(job, &PostingJob::finished, [&out](const AccountingService::SyncResult &r) {
        out = { true, true, r.total(), {}, QThread::currentThread() };
    });
    QObject::connect(job, &PostingJob::failed, [&out](const QString &message) {
        out = { true, false, 0, message, QThread::currentThread() };
    });
}

qint64 count(Database &db, const char *sql)
{
    return rowval::textform::integer(db.scalar(S(sql)));
}

QString postingChild()
{
    const QString dir = qEnvironmentVariableIsEmpty("ZORVO_TEST_BIN_DIR") ? QCoreApplication::applicationDirPath()
                                                                          : qEnvironmentVariable("ZORVO_TEST_BIN_DIR");
    return QDir(dir).filePath(S("accounting_posting_child"));
}

} // namespace

class TstPostingJob : public zt::TestCase {
    Q_OBJECT

private slots:
    // A run on its own thread and connection writes what a run on the
    // caller's handle would, and its result comes back on the caller's thread.
    void runsOffTheCallersThread_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void runsOffTheCallersThread()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedShop(*db);
        QThread *worker = nullptr;
        Outcome out;
        PostingJob *job = PostingJob::start(
            PostingJob::connectionLike(*db), [&worker](AccountingService &) { worker = QThread::currentThread(); });
        watch(job, out);
        QVERIFY(QTest::qWaitFor([&] { return out.done; }, 30000));
        QVERIFY2(out.ok, qPrintable(out.failure));
        QCOMPARE(out.total, 18);
        QCOMPARE(out.deliveredOn, QThread::currentThread());
        QVERIFY(worker && worker != QThread::currentThread());
        QVERIFY(QTest::qWaitFor([] { return !PostingJob::anyRunning(); }));
        // The vouchers are there for the caller's own handle, and once only.
        QCOMPARE(count(*db,
                     "SELECT COUNT(*) FROM jurnal WHERE tipe_referensi NOT IN "
                     "('DENDA_SEWA', 'DENDA_SEWA_KAS')"),
            qint64(18));
        QCOMPARE(AccountingService(*akuntansiFor(*db), sourceOf(*db)).syncTransactionsToJournal().total(), 0);
    }

    // A run that cannot read its tables reports the database's reason, on
    // the caller's thread; nothing is reported as posted.
    void reportsFailure_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void reportsFailure()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedShop(*db);
        db->exec(S("DROP TABLE biaya"));
        Outcome out;
        watch(PostingJob::start(PostingJob::connectionLike(*db)), out);
        QVERIFY(QTest::qWaitFor([&] { return out.done; }, 30000));
        QVERIFY(!out.ok);
        QVERIFY2(out.failure.contains(S("biaya")), qPrintable(out.failure));
        QCOMPARE(out.deliveredOn, QThread::currentThread());
    }

    // Two runs started together never post at the same time: the second
    // waits for the first, finds nothing left and fails nothing.
    void twoRunsNeverOverlap_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void twoRunsNeverOverlap()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        addSales(*db, 1500);
        const auto smallBatches = [](AccountingService &s) { s.setBatchSize(50); };
        Outcome first, second;
        watch(PostingJob::start(PostingJob::connectionLike(*db), smallBatches), first);
        watch(PostingJob::start(PostingJob::connectionLike(*db), smallBatches), second);
        QVERIFY(QTest::qWaitFor([&] { return first.done && second.done; }, 60000));
        QVERIFY2(first.ok, qPrintable(first.failure));
        QVERIFY2(second.ok, qPrintable(second.failure));
        QCOMPARE(first.total + second.total, 1500);
        QCOMPARE(count(*db, "SELECT COUNT(*) FROM jurnal"), qint64(1500));
    }

    // Two PCs of one shop post at the same moment, each its own program: the
    // second waits for the first and posts only what is left; neither hub
    // reads a duplicate voucher number.
    void twoPcsPostAtOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void twoPcsPostAtOnce()
    {
        QFETCH(QString, engine);
        QVERIFY2(QFile::exists(postingChild()), qPrintable(postingChild()));
        auto db = ZT_OPEN_ENGINE(engine);
        addSales(*db, 2000);
        const QString target = engine == QLatin1String("mysql") ? db->scalar(S("SELECT DATABASE()")).toString()
                                                                : static_cast<SqliteDatabase &>(*db).path();
        QProcess pcs[2];
        for (QProcess &pc : pcs) {
            pc.start(postingChild(), { engine, target, S("20") });
            QVERIFY(pc.waitForStarted());
            QVERIFY2(pc.waitForReadyRead(10000), pc.readAllStandardError().constData());
            QCOMPARE(pc.readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess &pc : pcs)
            pc.write("go\n");
        for (QProcess &pc : pcs)
            QVERIFY(pc.waitForBytesWritten());
        int posted = 0;
        for (QProcess &pc : pcs) {
            QVERIFY(pc.waitForFinished(120000));
            const QByteArray errors = pc.readAllStandardError();
            ZT_VERIFY_NO_SANITIZER_REPORT(errors);
            QVERIFY2(pc.exitCode() == 0, errors.constData());
            const QByteArray out = pc.readAllStandardOutput().trimmed();
            QVERIFY2(out.startsWith("posted "), out.constData());
            posted += out.mid(7).toInt();
        }
        QCOMPARE(posted, 2000);
        QCOMPARE(count(*db, "SELECT COUNT(*) FROM jurnal"), qint64(2000));
        QCOMPARE(count(*db, "SELECT COUNT(DISTINCT no_jurnal) FROM jurnal"), qint64(2000));
    }
};

ZORVO_TEST(TstPostingJob)
#include "tst_posting_job.moc"
