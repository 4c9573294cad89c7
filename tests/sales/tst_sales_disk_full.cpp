#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_helper.h"
#include "database/sqlite_database.h"

#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace sales;

namespace {

// A file with two products and one stored sale.
struct Shop {
    QString path;
    qint64 kopi = 0, roti = 0, sale = 0;
};

SaleToSave sampleSale(const Shop &s, const QString &faktur, const QString &nama = QStringLiteral("Kopi"))
{
    SaleToSave sale;
    sale.header = saleHeader(faktur, 25000, 25000);
    sale.lines = { saleLine(s.kopi, nama, 2, 10000), saleLine(s.roti, QStringLiteral("Roti"), 1, 5000) };
    return sale;
}

Shop makeShop()
{
    Shop s;
    auto db = zt::freshSqliteDatabase();
    s.path = static_cast<SqliteDatabase &>(*db).path();
    seedCashTypes(*db);
    s.kopi = addProduct(*db, QStringLiteral("Kopi"), 100, true);
    s.roti = addProduct(*db, QStringLiteral("Roti"), 100, true);
    auto repo = repoFor(QStringLiteral("sqlite"), *db);
    SaleToSave first = sampleSale(s, QStringLiteral("00000/guest/00001"));
    s.sale = repo->simpanPenjualanLengkap(first).id;
    return s;
}

// No page left to grow into: the file is compacted, its size becomes the
// limit, and `table` gets copies of its last row until not one more fits, so
// even a small new row there needs a page the file may not take.
void fillUp(Database &db, const QString &table = {})
{
    db.exec(QStringLiteral("VACUUM"));
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    db.exec(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(), 0);
    if (table.isEmpty())
        return;
    QStringList columns = db.columnsOf(table);
    columns.removeAll(QStringLiteral("id"));
    const QString list = columns.join(QStringLiteral(", "));
    for (int i = 0;; ++i) {
        QVERIFY2(i < 100000, "the file never filled up");
        try {
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE id = (SELECT MAX(id) FROM %1)")
                        .arg(table, list));
        } catch (const DbError &) {
            break;
        }
    }
}

void expectIntact(Database &db, const QByteArray &before)
{
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.transactionDepth(), 0);
    QVERIFY2(digest(db) == before, "rows changed by a refused write");
}

// Refused with the shop's words, not the engine's English.
template<typename F> void expectFull(F &&write)
{
    try {
        write();
        QFAIL("a write on a full disk was reported as done");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), storageFullText());
        QCOMPARE(e.message(),
            QStringLiteral("Penyimpanan penuh, data tidak disimpan. Kosongkan ruang penyimpanan, lalu coba lagi"));
    }
}

} // namespace

class TstSalesDiskFull : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleOnAFullDiskIsRefusedAndStoresNothing()
    {
        const Shop shop = makeShop();
        auto db = SqliteDatabase::open(shop.path);
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        fillUp(*db);
        const QByteArray before = digest(*db);
        // A long line name needs overflow pages the file may not take.
        SaleToSave sale = sampleSale(shop, QStringLiteral("00000/guest/00002"), QString(20000, QLatin1Char('K')));
        expectFull([&] { repo->simpanPenjualanLengkap(sale); });
        expectIntact(*db, before);

        // With room again the same sale is stored whole.
        db->exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        const qint64 id = repo->simpanPenjualanLengkap(sale).id;
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { id }), 2);
        QCOMPARE(stockOf(*db, shop.kopi), 96.0);
    }

    void deleteOnAFullDiskIsRefusedAndKeepsTheSale()
    {
        const Shop shop = makeShop();
        auto db = SqliteDatabase::open(shop.path);
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        // Deleting puts the stock back with new movement rows.
        fillUp(*db, QStringLiteral("inventory"));
        const QByteArray before = digest(*db);
        expectFull([&] { repo->deletePenjualan(shop.sale); });
        expectIntact(*db, before);
        QCOMPARE(count(*db, QStringLiteral("penjualan"), QStringLiteral("id = ?"), { shop.sale }), 1);
        QCOMPARE(stockOf(*db, shop.kopi), 98.0);
    }

    void repairOnAFullDiskLeavesTheFileAsItWas()
    {
        const Shop shop = makeShop();
        {
            auto db = SqliteDatabase::open(shop.path);
            db->exec(QStringLiteral("DROP TABLE biaya")); // the open's repair makes it again
        }
        QByteArray before;
        bool refused = false;
        // The repair goes on past a group that fails, but says which one.
        static QStringList warnings;
        warnings.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg)
                warnings.append(text);
            previous(type, context, text);
        });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        try {
            auto db = DBHelper::openFile(shop.path, [&](SqliteDatabase &d) {
                fillUp(d);
                before = digest(d);
            });
            expectIntact(*db, before);
            QVERIFY(!db->tableExists(QStringLiteral("biaya")));
            const QStringList aboutIt = warnings.filter(QStringLiteral("biaya"));
            QVERIFY2(std::any_of(aboutIt.cbegin(), aboutIt.cend(),
                         [](const QString &w) { return !w.contains(QStringLiteral("dibuat sekarang")); }),
                qPrintable(QStringLiteral("the failed repair was not reported: ") + warnings.join(u'\n')));
        } catch (const DbError &) {
            refused = true;
        }
        if (refused) {
            auto db = SqliteDatabase::open(shop.path);
            expectIntact(*db, before);
            QVERIFY(!db->tableExists(QStringLiteral("biaya")));
        }
        // With room again the next open completes the repair.
        auto db = DBHelper::openFile(shop.path);
        QVERIFY(db->tableExists(QStringLiteral("biaya")));
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 1);
    }
};

ZORVO_TEST(TstSalesDiskFull)
#include "tst_sales_disk_full.moc"
