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
            QVERIFY(QFile::copy(static_cast<SqliteDatabase &>(*db).path(), path));
        }
        {
            auto db = SqliteDatabase::open(path);
            seedProducts(*db);
        }
        QRandomGenerator random(20261215);
        qint64 previous = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess child;
            child.start(childPath(), { QStringLiteral("sqlite"), path, QStringLiteral("0") });
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
            QThread::usleep(random.bounded(1000, 40000));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());

            auto db = SqliteDatabase::open(path);
            QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            verifySales(*db);
            const qint64 stored = count(*db, QStringLiteral("penjualan"));
            QVERIFY(stored > previous); // each round stored at least the sale it announced
            previous = stored;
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
        a.start(childPath(), { engine, target, QStringLiteral("40") });
        b.start(childPath(), { engine, target, QStringLiteral("40") });
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 80);
        verifySales(*db);
        QCOMPARE(db->scalar(QStringLiteral("SELECT MAX(no_faktur) FROM penjualan")).toString(),
            QStringLiteral("00000/guest/00080"));
    }
};

ZORVO_TEST(TstSalesCrash)
#include "tst_sales_crash.moc"
