#include "commit_proxy.h"
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "repositories/base/repository_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace sales;

namespace {

// Two cups of coffee as the till stores them, stock moved with the sale.
SaleToSave kopiSale(qint64 kopi, const QString &noFaktur)
{
    SaleToSave sale;
    sale.header = saleHeader(noFaktur, 10000, 10000);
    sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 5000) };
    return sale;
}

} // namespace

// On a shop server a sale never freezes the till: a row another PC holds
// locked gives up after the session's few seconds, once, in the shop's words;
// a link that falls silent gives up after the connection's time-outs; only a
// deadlock runs the sale again.
class TstSalesLockWait : public zt::TestCase {
    Q_OBJECT

private slots:
    // Another connection holds the product's row (an owner's count, a slow
    // PC) while the till stores a sale of it: today eight waits of the
    // server's lock time-out, then "Lock wait timeout exceeded; try
    // restarting transaction".
    void aRowHeldByAnotherPcGivesUpOnceInSeconds()
    {
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 40, true, 3000);
        QCOMPARE(db->scalar(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout")).toInt(), 4);
        auto other = MysqlDatabase::open(static_cast<MysqlDatabase &>(*db).settings());
        auto repo = repoFor(engine, *db);
        {
            Transaction holding(*other);
            other->query(QStringLiteral("SELECT id FROM produk WHERE id = ? FOR UPDATE"), { kopi });
            QTest::failOnWarning(QRegularExpression(QStringLiteral("transaksi diulang")));
            SaleToSave sale = kopiSale(kopi, QStringLiteral("INV/LOCK/1"));
            QElapsedTimer waited;
            waited.start();
            try {
                repo->simpanPenjualanLengkap(sale);
                QFAIL("stored past another PC's lock");
            } catch (const DbError &e) {
                QCOMPARE(e.nativeCode(), QStringLiteral("1205"));
                QCOMPARE(e.message(),
                    QStringLiteral("Data ini sedang dipakai kasir atau PC lain dan tidak dilepas dalam 4 detik, jadi "
                                   "TIDAK tersimpan. Coba lagi sebentar lagi."));
            }
            // One wait of the session's time-out, not eight of the server's.
            QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(count(*db, QStringLiteral("penjualan")), qint64(0));
        }
        // The row let go, the same sale is stored.
        SaleToSave again = kopiSale(kopi, QStringLiteral("INV/LOCK/1"));
        repo->simpanPenjualanLengkap(again);
        QCOMPARE(stockOf(*db, kopi), 38.0);
    }

    void onlyADeadlockRunsTheUnitAgain_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("again");
        QTest::newRow("deadlock") << QStringLiteral("1213") << true;
        QTest::newRow("lock wait ran out") << QStringLiteral("1205") << false;
        QTest::newRow("link lost") << QStringLiteral("2013") << false;
        QTest::newRow("duplicate key") << QStringLiteral("1062") << false;
    }
    void onlyADeadlockRunsTheUnitAgain()
    {
        QFETCH(QString, code);
        QFETCH(bool, again);
        QCOMPARE(repo::lockRaceLost(DbError(QStringLiteral("x"), code)), again);
    }

    // The link to the server falls silent mid-sale (a cable pulled: nothing
    // comes back, nothing is closed). The till gives up within seconds and
    // says the sale is not stored; today it stood still 30 to 50 s.
    void aSilentLinkGivesUpInSeconds()
    {
        const QString engine = QStringLiteral("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*direct);
        const qint64 kopi = addProduct(*direct, QStringLiteral("Kopi"), 40, true, 3000);
        zt::CommitProxy proxy(static_cast<MysqlDatabase &>(*direct).settings());
        auto till = MysqlDatabase::open(proxy.settings());
        auto repo = repoFor(engine, *till);
        proxy.setSilent(true);
        SaleToSave sale = kopiSale(kopi, QStringLiteral("INV/LINK/1"));
        QElapsedTimer waited;
        waited.start();
        try {
            repo->simpanPenjualanLengkap(sale);
            QFAIL("stored over a silent link");
        } catch (const DbError &e) {
            QVERIFY2(isServerOutage(e), qPrintable(e.message()));
            QVERIFY2(!outageMayHaveStored(e), qPrintable(e.message()));
        }
        QVERIFY2(waited.elapsed() < 25000, qPrintable(QString::number(waited.elapsed())));
        proxy.setSilent(false);
        QCOMPARE(count(*direct, QStringLiteral("penjualan")), qint64(0));
        QCOMPARE(stockOf(*direct, kopi), 40.0);
    }
};

ZORVO_TEST(TstSalesLockWait)
#include "tst_sales_lock_wait.moc"
