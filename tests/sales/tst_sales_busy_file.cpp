#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/sqlite_database.h"

#include <QTest>

using namespace sales;

// Another program holds the shop's file longer than the till waits for it:
// the sale is refused whole, with a message the cashier understands, and goes
// through once the file is free.
class TstSalesBusyFile : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleWhileAnotherConnectionHoldsTheFile_data()
    {
        QTest::addColumn<QStringList>("hold");
        // Our save cannot start writing.
        QTest::newRow("writer holds the lock") << QStringList { QStringLiteral("BEGIN IMMEDIATE") };
        // Our save writes, but cannot commit while a reader is in the file.
        QTest::newRow("reader holds the file")
            << QStringList { QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM produk") };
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
};

ZORVO_TEST(TstSalesBusyFile)
#include "tst_sales_busy_file.moc"
