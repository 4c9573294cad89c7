/*
 * Checks how purchases and consignment returns change stock, average cost, stock movements and
 * serial numbers, on SQLite and MySQL. The helpers build a header and cart lines, the tests pass
 * these to the repository, and direct SQL then reads back what was stored. Multi-statement writes
 * are also run with injected faults, where a failed attempt must leave the stock tables as they
 * were. One further test runs on MySQL alone and lets two connections update the same product at
 * once.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_pemasok_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/sqlite/sqlite_pemasok_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

std::unique_ptr<BasePembelianRepository> pembelianRepo(const QString &engine, Database &db)
{
    return ct::repository<BasePembelianRepository, SqlitePembelianRepository, MysqlPembelianRepository>(engine, db);
}

std::unique_ptr<BasePemasokRepository> pemasokRepoPembelianRepository(const QString &engine, Database &db)
{
    return ct::repository<BasePemasokRepository, SqlitePemasokRepository, MysqlPemasokRepository>(engine, db);
}

// Tables compared before and after a write that must leave no trace. A table that a purchase
// starts writing to has to be added here, or a partial write to it would go unnoticed.
const QStringList kStockTables { QStringLiteral("pembelian"), QStringLiteral("pembelian_detail"),
    QStringLiteral("inventory"), QStringLiteral("produk_imei"), QStringLiteral("produk") };

// Reads stock and cost straight from the table, so the checks do not depend on the repository
// under test. The result is dereferenced at once, so id must belong to a stored product.
Row stockOf(Database &db, qint64 id)
{
    return *db.queryOne(QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { id });
}

// A cart line as the purchase screen builds it.
StokMasukLine purchaseLine(
    qint64 idProduk, const QString &nama, double qty, double harga, const QStringList &serials = {})
{
    // One line carries three kinds of rows for the same goods: the invoice detail, the stock
    // movement and one row per serial number. None of them holds the purchase id, because it does
    // not exist until the header is stored; the repository has to fill it in.
    StokMasukLine line;
    line.idProduk = idProduk;
    line.qty = qty;
    line.hargaModal = harga;
    line.detail = { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("nama_produk"), nama },
        { QStringLiteral("qty"), qty }, { QStringLiteral("harga_modal_per_unit"), harga },
        { QStringLiteral("diskon"), 0.0 }, { QStringLiteral("subtotal"), qty * harga },
        { QStringLiteral("satuan"), QStringLiteral("PCS") } };
    // The invoice number must stay equal to the one in purchaseHeader(), so that the movement and
    // the header describe the same purchase.
    line.movement = { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("nama_produk"), nama },
        { QStringLiteral("jenis"), QStringLiteral("IN") }, { QStringLiteral("qty"), qty },
        { QStringLiteral("harga_modal"), harga }, { QStringLiteral("referensi"), QStringLiteral("Pembelian") },
        { QStringLiteral("no_faktur"), QStringLiteral("PB-0001") },
        { QStringLiteral("no_referensi"), QStringLiteral("PB-0001") },
        { QStringLiteral("keterangan"), QStringLiteral("Pembelian dari Supplier") }, { QStringLiteral("id_user"), 0 },
        { QStringLiteral("timestamp"), QStringLiteral("2026-12-15T08:00:00.000") } };
    // Without serials the list stays empty, as for goods that are only counted.
    for (const QString &s : serials)
        line.imeis.append({ { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("imei"), s },
            { QStringLiteral("status"), QStringLiteral("available") },
            { QStringLiteral("created_at"), QStringLiteral("2026-12-15T08:00:00.000") } });
    return line;
}

Row purchaseHeader()
{
    return { { QStringLiteral("no_faktur"), QStringLiteral("PB-0001") },
        { QStringLiteral("tanggal"), QStringLiteral("2026-12-15T08:00:00.000") },
        { QStringLiteral("created_at"), QStringLiteral("2026-12-15T08:00:00.000") },
        { QStringLiteral("supplier"), QStringLiteral("") }, { QStringLiteral("total"), 0.0 },
        { QStringLiteral("catatan"), QStringLiteral("") } };
}

} // namespace

class TstPembelianRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each row gives the product's stock and cost before the update, the quantity and price
    // received, and the stock and cost expected afterwards.
    void weightedAverageCost_data()
    {
        zt::addEngineColumn();
        // Stock and cost are QVariant and not double so that a row can also hand in a null.
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("newStock");
        QTest::addColumn<double>("newCost");
        struct Case {
            const char *name;
            QVariant stock, cost;
            double qty, price, newStock, newCost;
        };
        // On positive stock the new cost is the weighted mean: 10 units at 1000 plus 5 at 1600
        // make 18000, divided by 15 gives 1200. With -5 units at 800 and 10 bought at 1000 the
        // same formula would give 6000 / 5 = 1200, more than was paid, so the purchase price of
        // 1000 is expected instead. A return of all 6 units brings the stock to 0, where a mean
        // would divide by zero.
        const QList<Case> cases = {
            { "purchase onto stock", 10.0, 1000.0, 5, 1600, 15, 1200 },
            { "purchase onto nothing", 0.0, 700.0, 4, 2500, 4, 2500 },
            // Averaging over an overdrawn count would price the units on hand
            // above anything paid: they are all this purchase's.
            { "purchase onto negative stock", -5.0, 800.0, 10, 1000, 5, 1000 },
            { "still negative afterwards", -5.0, 800.0, 3, 1000, -2, 1000 },
            // Goods given back leave the cost as it was, also at zero stock.
            { "consignment return to zero", 6.0, 1500.0, -6, 1400, 0, 1500 },
            { "consignment return of part", 10.0, 1000.0, -4, 1000, 6, 1000 },
            { "null stock and cost count as 0", QVariant(), QVariant(), 3, 900, 3, 900 },
        };
        // The case table is repeated for both engines, and the row name joins engine and case, as
        // in "mysql purchase onto stock", so a failure shows which engine disagrees.
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const Case &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.name).constData())
                    << QString::fromLatin1(engine) << c.stock << c.cost << c.qty << c.price << c.newStock << c.newCost;
        }
    }
    void weightedAverageCost()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, stock);
        QFETCH(QVariant, cost);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, newStock);
        QFETCH(double, newCost);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        const qint64 id = ct::addProduk(
            *db, { { QStringLiteral("current_stock"), stock }, { QStringLiteral("harga_modal"), cost } });
        // A negative qty means goods given back. The same call handles both directions, and the
        // sign decides whether the cost may change.
        repo->updateAverageCost(id, qty, price);
        const Row r = stockOf(*db, id);
        QCOMPARE(r.value(QStringLiteral("current_stock")).toDouble(), newStock);
        QCOMPARE(r.value(QStringLiteral("harga_modal")).toDouble(), newCost);
    }

    void missingProductChangesNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void missingProductChangesNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        const qint64 id = ct::addProduk(*db, {});
        const ct::Snapshot before = ct::snapshot(*db, kStockTables);
        // Only one product was added, so id + 50 matches no row. The call must return without
        // throwing and without creating a product or a movement.
        repo->updateAverageCost(id + 50, 5, 100);
        QVERIFY(ct::snapshot(*db, kStockTables) == before);
        // Leaving early because the product is missing must still close any transaction the update
        // opened. Otherwise later writes on this connection would become part of it.
        QCOMPARE(db->transactionDepth(), 0);
    }

    void wholePurchase_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Saves a purchase of two products, one with serial numbers and one without, and checks every
    // table it touches. HP already has stock, so its cost is averaged; Gula has none, so it takes
    // the purchase price.
    void wholePurchase()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        const qint64 hp = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("HP") }, { QStringLiteral("current_stock"), 10.0 },
                { QStringLiteral("harga_modal"), 1000.0 } });
        const qint64 gula = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Gula") }, { QStringLiteral("current_stock"), 0.0 } });
        const QList<StokMasukLine> lines { purchaseLine(hp, QStringLiteral("HP"), 2, 1600,
                                               { QStringLiteral("IMEI-1"), QStringLiteral("IMEI-2") }),
            purchaseLine(gula, QStringLiteral("Gula"), 4, 2500) };
        int statements = 0;
        // The helper reports a problem as text, and an empty string means that it found none. The
        // checks below expect exactly one stored purchase, so the failed attempts must leave
        // nothing behind and the save must finally go through.
        const QString error = ct::faultAtEveryStatement(
            *db, kStockTables, [&] { repo->simpanPembelian(purchaseHeader(), lines); }, &statements);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A lower bound on the statements counted, so the test cannot pass on a run that covered
        // just a small part of the save.
        QVERIFY(statements >= 12);

        const qint64 id
            = db->scalar(QStringLiteral("SELECT id FROM pembelian WHERE no_faktur = 'PB-0001'")).toLongLong();
        QVERIFY(id > 0);
        // The detail rows were built without id_pembelian, so finding both under this id shows
        // that the repository linked them to the new header.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian_detail WHERE id_pembelian = ?"), { id })
                     .toLongLong(),
            2);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM inventory WHERE referensi = 'Pembelian'")).toLongLong(), 2);
        // Both serials must hang on this purchase and on HP. A link to the wrong cart line would
        // make the count differ from 2.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk_imei WHERE id_pembelian = ? AND id_produk = ?"),
                       { id, hp })
                     .toLongLong(),
            2);
        QCOMPARE(stockOf(*db, hp).value(QStringLiteral("current_stock")).toDouble(), 12.0);
        // 10 units at 1000 and 2 at 1600 make 13200, and divided by 12 the new cost is 1100.
        QCOMPARE(stockOf(*db, hp).value(QStringLiteral("harga_modal")).toDouble(), (10 * 1000.0 + 2 * 1600.0) / 12);
        QCOMPARE(stockOf(*db, gula).value(QStringLiteral("harga_modal")).toDouble(), 2500.0);
    }

    void consignmentReturnIsAtomic_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Returns two products in one call. If the second line fails, the first must not stay booked,
    // or stock would leave for a return that was never recorded in full.
    void consignmentReturnIsAtomic()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        const qint64 a = ct::addProduk(
            *db, { { QStringLiteral("current_stock"), 6.0 }, { QStringLiteral("harga_modal"), 1500.0 } });
        const qint64 b = ct::addProduk(
            *db, { { QStringLiteral("current_stock"), 10.0 }, { QStringLiteral("harga_modal"), 900.0 } });
        StokMasukLine la = purchaseLine(a, QStringLiteral("A"), -6, 1500);
        StokMasukLine lb = purchaseLine(b, QStringLiteral("B"), -3, 900);
        // purchaseLine() builds incoming goods, so the movement is turned round here. The line
        // keeps its negative qty, which lowers the stock, while the movement says OUT with a
        // positive amount: -6 on the line becomes 6 in the movement. The invoice detail is emptied
        // because a return has no purchase to attach it to.
        for (StokMasukLine *l : { &la, &lb }) {
            l->movement.insert(QStringLiteral("jenis"), QStringLiteral("OUT"));
            l->movement.insert(QStringLiteral("qty"), -l->qty);
            l->detail.clear();
        }
        const QString error = ct::faultAtEveryStatement(*db, kStockTables, [&] {
            repo->simpanReturKonsinyasi({ la, lb });
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // All 6 units went back, yet the cost stays at 1500, so the product still has a usable
        // cost at zero stock.
        QCOMPARE(stockOf(*db, a).value(QStringLiteral("current_stock")).toDouble(), 0.0);
        QCOMPARE(stockOf(*db, a).value(QStringLiteral("harga_modal")).toDouble(), 1500.0);
        QCOMPARE(stockOf(*db, b).value(QStringLiteral("current_stock")).toDouble(), 7.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM inventory WHERE jenis = 'OUT'")).toLongLong(), 2);
    }

    void batchImeiIsAllOrNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void batchImeiIsAllOrNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        const qint64 id = ct::addProduk(*db, {});
        const StokMasukLine line
            = purchaseLine(id, QStringLiteral("HP"), 2, 100, { QStringLiteral("S1"), QStringLiteral("S2") });
        // The list is copied before it is damaged, so the intact serials in line can be stored
        // further down.
        QList<Row> imeis = line.imeis;
        imeis.last().remove(QStringLiteral("imei")); // NOT NULL
        // The first serial is valid and the second is not. A count of 0 afterwards proves that the
        // valid one was rolled back too and not left behind alone.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertBatchImei(imeis));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk_imei")).toLongLong(), 0);
        repo->insertBatchImei(line.imeis);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk_imei")).toLongLong(), 2);

        // The single writes join a caller's transaction.
        {
            // The transaction ends with the block and is never committed, so its destructor rolls
            // it back. Had insertPembelian() committed on its own, the header would survive and
            // the count below would be 1.
            Transaction t(*db);
            const qint64 pb = repo->insertPembelian(purchaseHeader());
            repo->insertPembelianDetail(pb, line.detail);
            QVERIFY(repo->insertInventoryTransaction(line.movement) > 0);
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian")).toLongLong(), 0);
    }

    void listsForThePurchaseScreen_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void listsForThePurchaseScreen()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = pembelianRepo(engine, *db);
        auto pemasok = pemasokRepoPembelianRepository(engine, *db);
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Teh") }, { QStringLiteral("is_active"), 0 } });
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Jasa") }, { QStringLiteral("use_stock"), 0 } });
        ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        QStringList names;
        for (const Row &r : repo->loadProdukWithStock())
            names.append(r.value(QStringLiteral("nama")).toString());
        // Teh is archived but can still be bought, so it is listed. Jasa keeps no stock and is
        // left out. The order is checked as well: Kopi was added last and comes first.
        QCOMPARE(names, ct::texts({ "Kopi", "Teh" }));
        pemasok->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Sumber Rejeki") } });
        pemasok->insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Agen Beras") } });
        QCOMPARE(repo->loadPemasok().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Agen Beras"));
    }

    // Two devices receive the same product at once: no received quantity is lost.
    void concurrentCostUpdatesOnTheServer()
    {
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        // The cast to the MySQL class holds because the engine is fixed above. The settings are
        // needed to open further connections to the same database.
        const MysqlConnectionSettings settings = static_cast<MysqlDatabase &>(*db).settings();
        const qint64 id
            = ct::addProduk(*db, { { QStringLiteral("current_stock"), 0.0 }, { QStringLiteral("harga_modal"), 0.0 } });
        constexpr int kRounds = 40;
        // Both threads may count a failure at the same moment, so the counter is atomic.
        std::atomic<int> errors { 0 };
        // Each device opens its own connection, so two real sessions compete for one row. An
        // update that read the stock and wrote it back without locking could lose units: both read
        // 10, both write 11, and one unit is gone. DbError is caught inside because an exception
        // that leaves a thread function ends the whole program. It is only counted here, since a
        // failed QCOMPARE would return from the lambda and not from the test.
        auto device = [&] {
            try {
                auto own = MysqlDatabase::open(settings);
                MysqlPembelianRepository repo(ct::sourceOf(*own));
                for (int i = 0; i < kRounds; ++i)
                    repo.updateAverageCost(id, 1, 1000);
            } catch (const DbError &) {
                ++errors;
            }
        };
        std::thread a(device);
        std::thread b(device);
        // Both threads must be joined before anything is compared. They use local variables by
        // reference, and destroying a std::thread that is still joinable terminates the program.
        a.join();
        b.join();
        QCOMPARE(errors.load(), 0);
        // Two devices with 40 rounds of one unit each give 80. Every unit costs 1000, so the
        // average has to stay exactly there in whatever order the updates arrive.
        QCOMPARE(stockOf(*db, id).value(QStringLiteral("current_stock")).toDouble(), 2.0 * kRounds);
        QCOMPARE(stockOf(*db, id).value(QStringLiteral("harga_modal")).toDouble(), 1000.0);
    }
};

ZORVO_TEST(TstPembelianRepository)
#include "tst_pembelian_repository.moc"
