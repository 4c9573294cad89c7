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
using namespace Qt::StringLiterals;

namespace {

QString childPath()
{
    const QString dir = qEnvironmentVariableIsEmpty("ZORVO_TEST_BIN_DIR") ? QCoreApplication::applicationDirPath()
                                                                          : qEnvironmentVariable("ZORVO_TEST_BIN_DIR");
    return QDir(dir).filePath(u"sales_crash_child"_s);
}

// Products 1 and 2 track stock, 3 does not; the child sells 2 + 1 + 1 of them.
void seedProducts(Database &db)
{
    db.exec(u"DELETE FROM produk"_s);
    for (const auto &[name, tracked] :
        { std::pair { "Kopi", true }, std::pair { "Roti", true }, std::pair { "Jasa", false } })
        addProduct(db, QString::fromLatin1(name), 100000, tracked);
}

// Every stored sale is whole and nothing belongs to a sale that is not there.
void verifySales(Database &db)
{
    QCOMPARE(count(db, u"penjualan_detail"_s, u"id_penjualan NOT IN (SELECT id FROM penjualan)"_s), 0);
    QCOMPARE(count(db, u"penjualan_pembayaran"_s, u"id_penjualan NOT IN (SELECT id FROM penjualan)"_s), 0);
    QCOMPARE(count(db, u"inventory"_s, u"id_transaksi NOT IN (SELECT id FROM penjualan)"_s), 0);
    QCOMPARE(count(db, u"penjualan"_s,
                 u"(SELECT COUNT(*) FROM penjualan_detail d WHERE d.id_penjualan = penjualan.id) <> 3"_s),
        0);
    QCOMPARE(count(db, u"penjualan"_s,
                 u"(SELECT COUNT(*) FROM penjualan_pembayaran s WHERE s.id_penjualan = penjualan.id) <> 2"_s),
        0);
    QCOMPARE(
        count(db, u"penjualan"_s, u"(SELECT COUNT(*) FROM inventory i WHERE i.id_transaksi = penjualan.id) <> 2"_s), 0);
    const qint64 sales = count(db, u"penjualan"_s);
    QCOMPARE(stockOf(db, 1), 100000.0 - 2.0 * double(sales));
    QCOMPARE(stockOf(db, 2), 100000.0 - double(sales));
    QCOMPARE(stockOf(db, 3), 100000.0);
    QCOMPARE(db.scalar(u"SELECT COUNT(DISTINCT no_faktur) FROM penjualan"_s).toLongLong(), sales);
}

} // namespace

class TstSalesCrash : public zt::TestCase {
    Q_OBJECT

private slots:
    void killedMidSaleLeavesWholeSalesOnly()
    {
        QVERIFY2(QFile::exists(childPath()), qPrintable(childPath()));
        const QString path = QDir(home().path()).filePath(u"kasir.db"_s);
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
            child.start(childPath(), { u"sqlite"_s, path, u"0"_s });
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
            QThread::usleep(random.bounded(1000, 40000));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());

            auto db = SqliteDatabase::open(path);
            QCOMPARE(db->scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
            verifySales(*db);
            const qint64 stored = count(*db, u"penjualan"_s);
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
            target = db->scalar(u"SELECT DATABASE()"_s).toString();
        else
            target = static_cast<SqliteDatabase &>(*db).path();
        QProcess a;
        QProcess b;
        a.start(childPath(), { engine, target, u"40"_s });
        b.start(childPath(), { engine, target, u"40"_s });
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        QCOMPARE(count(*db, u"penjualan"_s), 80);
        verifySales(*db);
        QCOMPARE(db->scalar(u"SELECT MAX(no_faktur) FROM penjualan"_s).toString(), u"00000/guest/00080"_s);
    }
};

ZORVO_TEST(TstSalesCrash)
#include "tst_sales_crash.moc"
