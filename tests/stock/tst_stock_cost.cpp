/*
 * Checks what updateAverageCost() leaves as a product's stock and average cost, and at which cost
 * a consignment return is booked. The first test calls the repository with single receipts and
 * returns, given as a negative quantity, on both database engines. The second goes through
 * KonsinyasiStokModel, once with a product list loaded before a later receipt and once with a new
 * one, and reads the result back from produk and inventory.
 */
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"
#include "stock/konsinyasi_stok_model.h"

#include <QTest>

using stock_test::reposFor;

namespace {

// An unknown id gives an empty Row, so the comparison fails instead of an empty optional being
// read.
Row produkRow(Database &db, qint64 id)
{
    return db.queryOne(QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { id })
        .value_or(Row {});
}

} // namespace

// The average cost of a product stays within the prices actually paid, through
// purchases, overdrawn stock and goods given back.
class TstStockCost : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        FakturHelper::setRepo(nullptr);
        zt::TestCase::cleanup();
    }

    void averageCostStaysWithinPricesPaid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("qty"); // below zero: given back
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("stockAfter");
        QTest::addColumn<double>("costAfter");
        struct Case {
            const char *name;
            double stock, cost, qty, price, stockAfter, costAfter;
        };
        // Onto stock: (10 x 1500 + 10 x 2500) / 20 = 2000. A plain average goes wrong in the other
        // cases: overdrawn it would give (-5 x 3000 + 6 x 1000) / 1 = -9000, and nine given back
        // at 2000 would give (15000 - 18000) / 1 = -3000. With everything given back it would
        // divide by zero. There the price paid, or the cost already held, has to stand.
        const Case cases[] = {
            { "purchase onto stock", 10, 1500, 10, 2500, 20, 2000 },
            { "purchase onto empty stock", 0, 3000, 4, 1000, 4, 1000 },
            { "purchase onto overdrawn stock", -5, 3000, 6, 1000, 1, 1000 },
            { "part given back at a dearer price", 10, 1500, -9, 2000, 1, 1500 },
            { "everything given back", 10, 1500, -10, 2000, 0, 1500 },
        };
        for (const Case &c : cases) {
            // newRow() copies the tag, so the temporary QByteArray need only last for the
            // statement.
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData()) << QString::fromLatin1(
                    engine) << c.stock << c.cost << c.qty << c.price << c.stockAfter << c.costAfter;
        }
    }
    void averageCostStaysWithinPricesPaid()
    {
        QFETCH(QString, engine);
        QFETCH(double, stock);
        QFETCH(double, cost);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, stockAfter);
        QFETCH(double, costAfter);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = reposFor(engine, *db);
        const qint64 id = ct::addProduk(
            *db, { { QStringLiteral("current_stock"), stock }, { QStringLiteral("harga_modal"), cost } });
        repos.pembelian->updateAverageCost(id, qty, price);
        const Row p = produkRow(*db, id);
        // QCOMPARE on doubles allows a tiny relative difference, which is none at all around 0: an
        // emptied stock must be exactly 0.
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), stockAfter);
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), costAfter);
    }

    // 5 @ 2.000 and 5 @ 1.000 make 10 @ 1.500, while a return page opened
    // before the second receipt still shows 2.000. What goes back is valued at
    // 1.500 and what is left keeps that cost, also when nothing is left.
    void consignmentReturnIsValuedAtTheAverageCost_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void consignmentReturnIsValuedAtTheAverageCost()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = reposFor(engine, *db);
        const qint64 bu = stock_test::addPemasok(*db, QStringLiteral("Bu Sari"), QStringLiteral("0811"));
        const qint64 lapis = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 5.0 },
                { QStringLiteral("harga_modal"), 2000.0 } });
        KonsinyasiStokModel stale(KonsinyasiStokModel::Kind::Retur);
        stale.setProducts(repos.pembelian->loadProdukWithStock());
        stale.setSupplier(bu);
        QCOMPARE(stale.harga(0), 2000.0);
        // (5 x 2000 + 5 x 1000) / 10 = 1500. The stale model is not loaded again, so it still
        // holds 2000.
        repos.pembelian->updateAverageCost(lapis, 5, 1000);
        QCOMPARE(produkRow(*db, lapis).value(QStringLiteral("harga_modal")).toDouble(), 1500.0);

        // Returns 5 pieces from row 0, which is the one seeded product, and checks stock, cost and
        // the booked value.
        const auto giveBack = [&](KonsinyasiStokModel &page, double stockAfter) {
            page.setData(page.index(0, KonsinyasiStokModel::Qty), QStringLiteral("5"));
            page.simpan(*repos.pembelian, QStringLiteral("Bu Sari"), QString());
            const Row p = produkRow(*db, lapis);
            QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), stockAfter);
            QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1500.0);
            // The highest id is the return just saved. Valued at the stale 2000 instead, it would
            // leave (15000 - 10000) / 5 = 1000 as the cost.
            QCOMPARE(db->scalar(QStringLiteral("SELECT harga_modal FROM inventory WHERE jenis = 'OUT' "
                                               "ORDER BY id DESC LIMIT 1"))
                         .toDouble(),
                1500.0);
        };
        giveBack(stale, 5);
        // A failed QCOMPARE inside the lambda returns from the lambda only, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        // The rest, from a page opened now: the stock is empty, the cost stays.
        KonsinyasiStokModel fresh(KonsinyasiStokModel::Kind::Retur);
        fresh.setProducts(repos.pembelian->loadProdukWithStock());
        fresh.setSupplier(bu);
        giveBack(fresh, 0);
    }
};

ZORVO_TEST(TstStockCost)
#include "tst_stock_cost.moc"
