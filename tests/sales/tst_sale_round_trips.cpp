#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/write_key.h"

#include <QTest>

using namespace sales;

namespace {

// What the server itself counted on this connection since the last call:
// statements run (each a round trip) and statements it had to prepare.
struct ServerCounts {
    qint64 questions = 0;
    qint64 prepares = 0;
};

ServerCounts serverCounts(Database &db)
{
    ServerCounts c;
    for (const Row &r : db.query(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Questions', "
                                                "'Com_stmt_prepare')"))) {
        const QString name = r.value(QStringLiteral("Variable_name")).toString();
        const qint64 value = r.value(QStringLiteral("Value")).toLongLong();
        (name == QLatin1String("Questions") ? c.questions : c.prepares) = value;
    }
    return c;
}

// A walk-in cash sale of one unit of each product, under its own write key.
SaleToSave cashSale(const QList<qint64> &products, int n)
{
    SaleToSave sale;
    const double total = 2000.0 * double(products.size());
    sale.header = saleHeader(QStringLiteral("00000/guest/%1").arg(n, 5, 10, QLatin1Char('0')), total, total);
    for (const qint64 p : products)
        sale.lines.append(saleLine(p, QStringLiteral("Produk %1").arg(p), 1, 2000));
    sale.writeKey = WriteKey::make();
    return sale;
}

} // namespace

// The round trips of one sale on the shop's server. Each statement crosses
// the shop's network, so a sale costs the same few statements however many
// lines it has: its row, its lines, the write key, the products read under
// their locks, the stock movements and the stock, within BEGIN and COMMIT.
class TstSaleRoundTrips : public zt::TestCase {
    Q_OBJECT

private slots:
    void oneSaleIsAFixedFewStatements_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addRow("1 line") << 1;
        QTest::addRow("5 lines") << 5;
        QTest::addRow("40 lines") << 40;
    }
    void oneSaleIsAFixedFewStatements()
    {
        QFETCH(int, lines);
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        QList<qint64> products;
        for (int i = 0; i < lines; ++i)
            products << addProduct(*db, QStringLiteral("Produk %1").arg(i), 100, i % 3 != 2, 1000 + i);

        // The first sale prepares its statements; the next ones reuse them.
        SaleToSave first = cashSale(products, 1);
        repo->simpanPenjualanLengkap(first);
        const ServerCounts before = serverCounts(*db);
        SaleToSave second = cashSale(products, 2);
        const SavedSale saved = repo->simpanPenjualanLengkap(second);
        const ServerCounts after = serverCounts(*db);

        // BEGIN, the number still free (locked), the sale's row, its write
        // key, the products (locked), the lines, the movements, the stock,
        // COMMIT; the reading of the counters is one more.
        constexpr qint64 kStatements = 9;
        QCOMPARE(after.questions - before.questions - 1, kStatements);
        QCOMPARE(after.prepares - before.prepares, qint64(0));

        // And it stored all of it.
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { saved.id }),
            qint64(lines));
        const qint64 stocked = std::count_if(products.cbegin(), products.cend(), [&](qint64 p) {
            return count(*db, QStringLiteral("produk"), QStringLiteral("id = ? AND use_stock = 1"), { p }) == 1;
        });
        QCOMPARE(count(*db, QStringLiteral("inventory"), QStringLiteral("id_transaksi = ?"), { saved.id }), stocked);
        for (const qint64 p : products) {
            const bool tracked
                = count(*db, QStringLiteral("produk"), QStringLiteral("id = ? AND use_stock = 1"), { p });
            QCOMPARE(stockOf(*db, p), tracked ? 98.0 : 100.0);
        }
    }

    // A repeated save (its answer lost) stores nothing twice and names the
    // sale stored, also when the first took the last units.
    void repeatedSaveStoresOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void repeatedSaveStoresOnce()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 1, true, 1200);
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 5, true, 800);
        SaleToSave sale = cashSale({ kopi, teh }, 1);
        SaleToSave again = sale;
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);
        const QByteArray stored = digest(*db);
        bool already = false;
        try {
            repo->simpanPenjualanLengkap(again);
        } catch (const AlreadyStored &e) {
            already = true;
            QCOMPARE(e.id(), saved.id);
            QCOMPARE(e.referensi(), saved.noFaktur);
            QVERIFY2(e.message().contains(QStringLiteral("sudah tersimpan")), qPrintable(e.message()));
        }
        QVERIFY(already);
        QCOMPARE(digest(*db), stored);
        QCOMPARE(stockOf(*db, kopi), 0.0);
        QCOMPARE(stockOf(*db, teh), 4.0);
        // The lines carry the cost the goods left at.
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT SUM(harga_modal * jumlah) FROM penjualan_detail")).toDouble(), 2000.0);
    }
};

ZORVO_TEST(TstSaleRoundTrips)
#include "tst_sale_round_trips.moc"
