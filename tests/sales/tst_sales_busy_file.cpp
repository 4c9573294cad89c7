#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/sqlite_database.h"

#include <QSqlQuery>
#include <QTest>

#include <optional>

using namespace sales;

// Another program holds the shop's file longer than the till waits for it:
// the sale is refused whole, with a message the cashier understands, and goes
// through once the file is free. A reader never holds the till up.
class TstSalesBusyFile : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleWhileAnotherConnectionHoldsTheFile_data()
    {
        QTest::addColumn<QStringList>("hold");
        // Our save cannot start writing: one writer at a time.
        QTest::newRow("writer holds the lock") << QStringList { QStringLiteral("BEGIN IMMEDIATE") };
        QTest::newRow("writer has written")
            << QStringList { QStringLiteral("BEGIN"), QStringLiteral("UPDATE produk SET nama = nama") };
    }
    void saleWhileAnotherConnectionHoldsTheFile()
    {
        QFETCH(QStringList, hold);
        auto db = zt::freshSqliteDatabase();
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        seedCashTypes(*db);
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 10, true);
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("INV-SIBUK"), 4000, 4000);
        sale.lines = { saleLine(teh, QStringLiteral("Teh"), 2, 2000) };
        const QByteArray before = digest(*db);
        // Waits a moment rather than the till's full time-out.
        db->exec(QStringLiteral("PRAGMA busy_timeout = 200"));

        auto other = SqliteDatabase::open(static_cast<SqliteDatabase &>(*db).path());
        for (const QString &sql : hold)
            other->query(sql);
        std::optional<DbError> error;
        try {
            SaleToSave attempt = sale;
            repo->simpanPenjualanLengkap(attempt);
        } catch (const DbError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Database sedang dipakai proses lain, coba lagi"));
        QCOMPARE(db->transactionDepth(), 0);
        other->exec(QStringLiteral("ROLLBACK"));

        QCOMPARE(digest(*db), before);
        QCOMPARE(stockOf(*db, teh), 10.0);
        SaleToSave again = sale;
        repo->simpanPenjualanLengkap(again);
        QCOMPARE(
            count(*db, QStringLiteral("penjualan"), QStringLiteral("no_faktur = ?"), { QStringLiteral("INV-SIBUK") }),
            1);
        QCOMPARE(stockOf(*db, teh), 8.0);
    }

    // A report reads on a connection of its own, in a transaction of its own
    // and one statement halfway through its rows (as a year's profit does
    // for a second): the till's sale is stored at once, through its normal
    // save, and the report goes on reading the state it started from.
    void saleWhileAReportReadsIsStoredAtOnce()
    {
        auto db = zt::freshSqliteDatabase();
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        seedCashTypes(*db);
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 10, true);
        for (int i = 0; i < 20; ++i)
            addProduct(*db, QStringLiteral("Roti %1").arg(i), 5, true);
        // Were the reader in the way, the save would fail after a moment
        // rather than after the till's full time-out.
        db->exec(QStringLiteral("PRAGMA busy_timeout = 200"));

        auto report = SqliteDatabase::open(static_cast<SqliteDatabase &>(*db).path());
        report->exec(QStringLiteral("BEGIN"));
        QCOMPARE(count(*report, QStringLiteral("penjualan")), 0);
        QSqlQuery rows(report->connection());
        rows.setForwardOnly(true);
        QVERIFY(rows.exec(QStringLiteral("SELECT id, current_stock FROM produk ORDER BY id DESC")));
        QVERIFY(rows.next());

        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("INV-BACA"), 4000, 4000);
        sale.lines = { saleLine(teh, QStringLiteral("Teh"), 2, 2000) };
        repo->simpanPenjualanLengkap(sale);
        QCOMPARE(
            count(*db, QStringLiteral("penjualan"), QStringLiteral("no_faktur = ?"), { QStringLiteral("INV-BACA") }),
            1);
        QCOMPARE(stockOf(*db, teh), 8.0);

        // The statement read on: the stock as it was when the report began.
        std::optional<double> tehSeen;
        int seen = 1;
        while (rows.next()) {
            ++seen;
            if (rows.value(0).toLongLong() == teh)
                tehSeen = rows.value(1).toDouble();
        }
        QCOMPARE(seen, 21);
        QCOMPARE(tehSeen, std::optional<double>(10.0));
        rows.finish();
        QCOMPARE(count(*report, QStringLiteral("penjualan")), 0);
        report->exec(QStringLiteral("COMMIT"));
        // Its next read sees the sale.
        QCOMPARE(count(*report, QStringLiteral("penjualan")), 1);
    }
};

ZORVO_TEST(TstSalesBusyFile)
#include "tst_sales_busy_file.moc"
