#include "branch_fixture.h"
#include "branches/branch_upload.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "export/export_job.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

using Done = CloudBranchSyncService::Done;

namespace {

// Bytes zlib cannot shrink, so the upload is as big as the shop's file.
void addUploadBulkRows(SqliteDatabase &db, int rows, int bytesEach)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS upload_bulk (b BLOB)"));
    QByteArray blob(bytesEach, Qt::Uninitialized);
    db.transaction([&] {
        for (int i = 0; i < rows; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(blob.data()), bytesEach / 4);
            db.exec(QStringLiteral("INSERT INTO upload_bulk (b) VALUES (?)"), QVariantList { blob });
        }
    });
}

struct UploadStep {
    qint64 done;
    qint64 total;
    bool onWindowThread;
    qsizetype sentBefore;
};

} // namespace

class TstBranchUpload : public zt::TestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void largeUploadLeavesTheWindowTurning();
    void copyFailureIsReportedNotSent();

private:
    std::unique_ptr<SyncStub> m_stub;
    std::optional<bt::OwnTempFolder> m_tmp;
};

void TstBranchUpload::init()
{
    zt::TestCase::init();
    m_tmp.emplace(home().path());
    m_stub = std::make_unique<SyncStub>();
    bt::useStub(*m_stub);
    bt::pairBranch();
    m_stub->scriptJson(QStringLiteral("push_snapshot.php"), R"({"status":"ok","last_push_at":"2025-03-05 10:00:00"})");
}

void TstBranchUpload::cleanup()
{
    m_stub.reset();
    m_tmp.reset();
    zt::TestCase::cleanup();
}

void TstBranchUpload::largeUploadLeavesTheWindowTurning()
{
    // 48 MB the window must not wait for: the copy and its compression run
    // while the window's timers fire and its progress is painted.
    SqliteDatabase &local = DBHelper::database();
    addUploadBulkRows(local, 768, 64 * 1024);
    int ticks = 0;
    int ticksWhilePreparing = 0;
    QList<UploadStep> steps;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    const SyncResult r = bt::await(
        [&](Done d) {
            CloudBranchSyncService::instance().pushCurrentDatabase(nullptr, d, [&](qint64 done, qint64 total) {
                steps.append({ done, total, QThread::currentThread() == qApp->thread(),
                    m_stub->requestsFor(QStringLiteral("push_snapshot.php")).size() });
                if (done < total)
                    ticksWhilePreparing = ticks;
            });
        },
        60000);
    QVERIFY2(r.ok, qPrintable(r.error));

    QVERIFY(!steps.isEmpty());
    bool midway = false;
    for (const UploadStep &s : steps) {
        QVERIFY(s.onWindowThread);
        QCOMPARE(s.total, qint64(1000));
        QVERIFY(s.done >= 0 && s.done <= s.total);
        // Reported while the file was still being made, before anything went out.
        if (s.done > 0 && s.done < s.total) {
            midway = true;
            QCOMPARE(s.sentBefore, qsizetype(0));
        }
    }
    QVERIFY2(midway, "no progress while the file was being made");
    QVERIFY(ticksWhilePreparing > 0);
    QCOMPARE(steps.last().done, qint64(1000));

    // What went out is the whole file.
    const auto calls = m_stub->requestsFor(QStringLiteral("push_snapshot.php"));
    QCOMPARE(calls.size(), 1);
    const QByteArray raw = bt::gunzip(formParts(calls[0]).value(1).body);
    QCOMPARE(qint64(raw.size()), r.value.toMap().value(QStringLiteral("raw_size_bytes")).toLongLong());
    QVERIFY(raw.size() > 48 * 1024 * 1024);
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TstBranchUpload::copyFailureIsReportedNotSent()
{
    // 4 MB of shop data and room for 1 MB of copy: a disk that fills up
    // while the copy is made, which no administrator's right gets past.
    addUploadBulkRows(DBHelper::database(), 64, 64 * 1024);
    SyncResult r;
    {
        const bt::FileSizeLimit limit(1024 * 1024);
        r = bt::await([](Done d) { CloudBranchSyncService::instance().pushCurrentDatabase(nullptr, d); });
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(QLatin1String("Salinan database tidak dapat dibuat di folder sementara: ")),
        qPrintable(r.error));
    QVERIFY(m_stub->requestsFor(QStringLiteral("push_snapshot.php")).isEmpty());
    QVERIFY(QSettings().value(CloudBranchSyncService::kBranchLastPush).toString().isEmpty());
    // Nothing half-written is left behind.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

ZORVO_TEST(TstBranchUpload)
#include "tst_branch_upload.moc"
