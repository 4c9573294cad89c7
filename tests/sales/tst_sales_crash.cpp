#include "child_output.h"
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/sqlite_database.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QtEndian>

using namespace sales;

namespace {

QString childPath()
{
    const QString dir = qEnvironmentVariableIsEmpty("ZORVO_TEST_BIN_DIR") ? QCoreApplication::applicationDirPath()
                                                                          : qEnvironmentVariable("ZORVO_TEST_BIN_DIR");
    return QDir(dir).filePath(QStringLiteral("sales_crash_child"));
}

// Products 1 and 2 track stock, 3 does not; the child sells 2 + 1 + 1 of them.
void seedProducts(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM produk"));
    for (const auto &[name, tracked] :
        { std::pair { "Kopi", true }, std::pair { "Roti", true }, std::pair { "Jasa", false } })
        addProduct(db, QString::fromLatin1(name), 100000, tracked);
}

// Every stored sale is whole and nothing belongs to a sale that is not there.
void verifySales(Database &db)
{
    QCOMPARE(
        count(db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan NOT IN (SELECT id FROM penjualan)")),
        0);
    QCOMPARE(count(db, QStringLiteral("penjualan_pembayaran"),
                 QStringLiteral("id_penjualan NOT IN (SELECT id FROM penjualan)")),
        0);
    QCOMPARE(
        count(db, QStringLiteral("inventory"), QStringLiteral("id_transaksi NOT IN (SELECT id FROM penjualan)")), 0);
    QCOMPARE(count(db, QStringLiteral("penjualan"),
                 QStringLiteral("(SELECT COUNT(*) FROM penjualan_detail d WHERE d.id_penjualan = penjualan.id) <> 3")),
        0);
    QCOMPARE(
        count(db, QStringLiteral("penjualan"),
            QStringLiteral("(SELECT COUNT(*) FROM penjualan_pembayaran s WHERE s.id_penjualan = penjualan.id) <> 2")),
        0);
    QCOMPARE(count(db, QStringLiteral("penjualan"),
                 QStringLiteral("(SELECT COUNT(*) FROM inventory i WHERE i.id_transaksi = penjualan.id) <> 2")),
        0);
    const qint64 sales = count(db, QStringLiteral("penjualan"));
    QCOMPARE(stockOf(db, 1), 100000.0 - 2.0 * double(sales));
    QCOMPARE(stockOf(db, 2), 100000.0 - double(sales));
    QCOMPARE(stockOf(db, 3), 100000.0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT no_faktur) FROM penjualan")).toLongLong(), sales);
}

// A write-ahead log that ends in frames of a transaction never committed:
// the kill landed inside a write. Frames of the log's current round carry
// its salts; a commit's frame carries the file's size after it.
bool endsMidWrite(const QString &walPath)
{
    QFile f(walPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    if (head.size() < 32)
        return false;
    const auto word = [](const QByteArray &b, int at) { return qFromBigEndian<quint32>(b.constData() + at); };
    const quint32 pageSize = word(head, 8);
    const QByteArray salts = head.mid(16, 8);
    bool pending = false;
    while (true) {
        const QByteArray frame = f.read(24);
        if (frame.size() < 24 || frame.mid(8, 8) != salts)
            break;
        pending = word(frame, 4) == 0;
        if (!f.seek(f.pos() + pageSize))
            break;
    }
    return pending;
}

// The ids a child announced on its standard output, one a line.
QList<qint64> announcedIds(QProcess &child)
{
    QList<qint64> ids;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const qint64 id = line.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// Each sale is there with its three lines, two payment parts and two stock moves.
void verifyWhole(Database &db, const QList<qint64> &ids)
{
    for (const qint64 id : ids) {
        const QVariantList arg { id };
        QVERIFY2(count(db, QStringLiteral("penjualan"), QStringLiteral("id = ?"), arg) == 1,
            qPrintable(QStringLiteral("announced sale %1 is missing").arg(id)));
        QCOMPARE(count(db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), arg), 3);
        QCOMPARE(count(db, QStringLiteral("penjualan_pembayaran"), QStringLiteral("id_penjualan = ?"), arg), 2);
        QCOMPARE(count(db, QStringLiteral("inventory"), QStringLiteral("id_transaksi = ?"), arg), 2);
    }
}

// A child started to wait for the go line, with its "ready" read.
bool startWaiting(QProcess &child, const QString &engine, const QString &target, int sales)
{
    child.start(childPath(), { engine, target, QString::number(sales), QStringLiteral("wait") });
    if (!child.waitForStarted() || !child.waitForReadyRead(10000))
        return false;
    return child.readLine().trimmed() == "ready";
}

} // namespace

class TstSalesCrash : public zt::TestCase {
    Q_OBJECT

private slots:
    void killedMidSaleLeavesWholeSalesOnly()
    {
        QVERIFY2(QFile::exists(childPath()), qPrintable(childPath()));
        const QString path = QDir(home().path()).filePath(QStringLiteral("kasir.db"));
        {
            auto db = zt::freshSqliteDatabase(); // a file at the current schema, then copied in place
            SqliteDatabase::copyOnline(static_cast<SqliteDatabase &>(*db).path(), path, {});
        }
        {
            auto db = SqliteDatabase::open(path);
            db->useWriteAheadLog(); // as the shop's file journals
            seedProducts(*db);
        }
        QRandomGenerator random(20261215);
        const QString log = path + QStringLiteral("-wal");
        QList<qint64> announced;
        int caughtMidWrite = 0;
        // Kills at random moments until enough rounds are done and one of
        // them caught a sale mid-write (its frames in the log, uncommitted).
        for (int round = 0; round < 25 || caughtMidWrite == 0; ++round) {
            QVERIFY2(round < 200, "no kill ever landed inside a write");
            QProcess child;
            child.start(childPath(), { QStringLiteral("sqlite"), path, QStringLiteral("0") });
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
            QThread::usleep(random.bounded(1000, 40000));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            ZT_VERIFY_NO_SANITIZER_REPORT(child.readAllStandardError());
            const QList<qint64> ids = announcedIds(child);
            QVERIFY(!ids.isEmpty());
            announced += ids;
            if (endsMidWrite(log))
                ++caughtMidWrite;

            // The uncommitted frames are never read; the committed ones are.
            auto db = SqliteDatabase::open(path);
            QCOMPARE(db->journalMode(), QStringLiteral("wal"));
            QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            verifySales(*db);
            verifyWhole(*db, announced);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void twoTillsSellingAtOnceNeverShareANumber_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void twoTillsSellingAtOnceNeverShareANumber()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedProducts(*db);
        QString target;
        if (engine == QLatin1String("mysql"))
            target = db->scalar(QStringLiteral("SELECT DATABASE()")).toString();
        else
            target = static_cast<SqliteDatabase &>(*db).path();
        QProcess a;
        QProcess b;
        QVERIFY2(startWaiting(a, engine, target, 40), a.readAllStandardError().constData());
        QVERIFY2(startWaiting(b, engine, target, 40), b.readAllStandardError().constData());
        a.write("go\n");
        b.write("go\n");
        QVERIFY(a.waitForBytesWritten() && b.waitForBytesWritten());
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        const QByteArray errorsA = a.readAllStandardError();
        const QByteArray errorsB = b.readAllStandardError();
        ZT_VERIFY_NO_SANITIZER_REPORT(errorsA);
        ZT_VERIFY_NO_SANITIZER_REPORT(errorsB);
        QVERIFY2(a.exitCode() == 0, errorsA.constData());
        QVERIFY2(b.exitCode() == 0, errorsB.constData());
        const QList<qint64> fromA = announcedIds(a);
        const QList<qint64> fromB = announcedIds(b);
        QCOMPARE(fromA.size(), 40);
        QCOMPARE(fromB.size(), 40);
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 80);
        verifySales(*db);
        verifyWhole(*db, fromA + fromB);
        // They sold at the same time: neither ran all its sales before the other began.
        QVERIFY2(fromA.first() < fromB.last() && fromB.first() < fromA.last(),
            qPrintable(QStringLiteral("A %1..%2, B %3..%4")
                           .arg(fromA.first())
                           .arg(fromA.last())
                           .arg(fromB.first())
                           .arg(fromB.last())));
        QCOMPARE(db->scalar(QStringLiteral("SELECT MAX(no_faktur) FROM penjualan")).toString(),
            QStringLiteral("00000/guest/00080"));
    }
};

ZORVO_TEST(TstSalesCrash)
#include "tst_sales_crash.moc"
