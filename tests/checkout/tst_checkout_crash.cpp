/*
 * Starts a separate program that stores sales in a database file, kills it at a random moment, and
 * checks from this process that the file holds complete sales. The file is prepared once and
 * shared by 15 rounds, so sales pile up and a round also continues after the damage an earlier
 * kill could have done. The expected stock and savings are computed from the number of sales
 * found, since nobody knows how many the child managed to store.
 */
#include "checkout_fixture.h"
#include "child_output.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

namespace {

// The helper program is looked for in ZORVO_TEST_BIN_DIR, or beside the test program if that is
// unset or empty.
QString childPath()
{
    const QString dir = qEnvironmentVariableIsEmpty("ZORVO_TEST_BIN_DIR") ? QCoreApplication::applicationDirPath()
                                                                          : qEnvironmentVariable("ZORVO_TEST_BIN_DIR");
    return QDir(dir).filePath(QStringLiteral("checkout_crash_child"));
}

// Counts sales that meet a condition; the checks below pass the broken case and expect 0. The
// condition is pasted into the SQL, so pass fixed text.
qint64 count(Database &db, const QString &where)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE ") + where).toLongLong();
}

} // namespace

class TstCheckoutCrash : public zt::TestCase {
    Q_OBJECT

private slots:
    // Killed at random moments while the controller saves: every stored sale
    // carries its lines, split parts, stock-out and savings movement, and
    // the running figures agree with them.
    void killedWhileSavingLeavesWholeSales()
    {
        QVERIFY2(QFile::exists(childPath()), qPrintable(childPath()));
        const QString path = QDir(home().path()).filePath(QStringLiteral("kasir.db"));
        {
            // The blocks close their connections before the child opens the same file.
            auto db = zt::freshSqliteDatabase();
            SqliteDatabase::copyOnline(static_cast<SqliteDatabase &>(*db).path(), path, {});
        }
        {
            auto db = SqliteDatabase::open(path);
            db->useWriteAheadLog(); // as the shop's file journals
            db->exec(QStringLiteral("DELETE FROM produk"));
            // The third product has no tracked stock, so a sale of three lines writes two stock
            // movements.
            for (const auto &[id, name, tracked] :
                { std::tuple { 1, "Kopi", 1 }, std::tuple { 2, "Roti", 1 }, std::tuple { 3, "Jasa", 0 } }) {
                db->insert(QStringLiteral("produk"),
                    { { QStringLiteral("id"), id }, { QStringLiteral("nama"), QString::fromLatin1(name) },
                        { QStringLiteral("harga_jual"), 10000.0 }, { QStringLiteral("harga_modal"), 5000.0 },
                        { QStringLiteral("use_stock"), tracked }, { QStringLiteral("current_stock"), 100000.0 },
                        { QStringLiteral("kategori_id"), 1 }, { QStringLiteral("satuan_id"), 1 } });
            }
            db->insert(QStringLiteral("konsumen"),
                { { QStringLiteral("id"), 1 }, { QStringLiteral("nama"), QStringLiteral("Budi") },
                    { QStringLiteral("no_hp"), QStringLiteral("081234") },
                    { QStringLiteral("saldo_tabungan"), 10000000.0 } });
        }
        // A fixed seed repeats the list of delays, though where a kill lands still depends on
        // timing.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 15; ++round) {
            QProcess child;
            child.start(childPath(), { path });
            QVERIFY(child.waitForStarted());
            // The clock starts once the child has written something, so its start-up time does not
            // use up the delay of 1 to 60 ms.
            QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
            QThread::usleep(random.bounded(1000, 60000));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished());
            ZT_VERIFY_NO_SANITIZER_REPORT(child.readAllStandardError());

            // Opening the file again lets SQLite recover from the kill before anything is counted.
            auto db = SqliteDatabase::open(path);
            QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const qint64 sales = db->scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toLongLong();
            QVERIFY(sales > 0);
            QCOMPARE(count(*db,
                         QStringLiteral(
                             "(SELECT COUNT(*) FROM penjualan_detail d WHERE d.id_penjualan = penjualan.id) <> 3")),
                qint64(0));
            QCOMPARE(count(*db,
                         QStringLiteral(
                             "(SELECT COUNT(*) FROM penjualan_pembayaran s WHERE s.id_penjualan = penjualan.id) <> 2")),
                qint64(0));
            QCOMPARE(count(*db,
                         QStringLiteral("(SELECT COUNT(*) FROM inventory i WHERE i.id_transaksi = penjualan.id) <> 2")),
                qint64(0));
            QCOMPARE(count(*db,
                         QStringLiteral(
                             "(SELECT COUNT(*) FROM tabungan_mutasi m WHERE m.id_penjualan = penjualan.id) <> 1")),
                qint64(0));
            // Together with the check above, this rules out savings movements that belong to no
            // stored sale.
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM tabungan_mutasi")).toLongLong(), sales);
            // A sale takes 2 of product 1, 1 of product 2 and 1000 of savings: after 10 sales
            // 99980, 99990 and 9990000 must remain.
            QCOMPARE(db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 1")).toDouble(),
                100000.0 - 2.0 * double(sales));
            QCOMPARE(db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 2")).toDouble(),
                100000.0 - double(sales));
            QCOMPARE(db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = 1")).toDouble(),
                10000000.0 - 1000.0 * double(sales));
            // A child that starts after a kill must not hand out an invoice number again.
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT no_faktur) FROM penjualan")).toLongLong(), sales);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

ZORVO_TEST(TstCheckoutCrash)
#include "tst_checkout_crash.moc"
