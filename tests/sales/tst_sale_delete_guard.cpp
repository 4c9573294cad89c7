/*
 * Checks when a stored sale may be deleted and what a refusal leaves behind. The test sells 5 of
 * 10 units, puts the sale in the state a data row names, then asks deleteRefusal() and calls
 * deletePenjualan(). An empty reason must go with a delete that removes the sale and returns its
 * goods; otherwise the delete must throw the very text that was reported and leave sale, lines and
 * stock alone. Returns are entered through the return repository of the same engine, consignment
 * states by direct SQL.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QTest>

using namespace sales;

// A sale is deleted only while nothing outside it depends on it: goods a
// customer brought back under a return, or consignment lines already paid out
// to their supplier, keep it (and its stock) as it is.
class TstSaleDeleteGuard : public zt::TestCase {
    Q_OBJECT

private slots:
    void deleteRefusedWhileAReturnOrPayoutHoldsTheSale_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("refusal"); // empty: the sale goes
        // Starts from 10 - 5 = 5 after the sale. A return adds 2, giving 7, and a permitted delete
        // adds the 5 sold: 12 after the return of another invoice, 10 without a return. A refused
        // delete adds nothing, so 7 and 5 stay.
        QTest::addColumn<double>("stockAfter");
        struct Case {
            const char *name;
            const char *held;
            const char *refusal;
            double stock;
        };
        // Stock 10, 5 sold; a return brings 2 back.
        const Case cases[] = {
            { "sales return", "return", "sudah ada retur penjualan RJ/20261201/101500.", 7 },
            { "paid consignment line", "paid", "sudah disetor (dibayar) ke pemasok", 5 },
            { "return of another invoice", "other return", "", 12 },
            { "unpaid consignment line", "unpaid", "", 10 },
            { "nothing", "", "", 10 },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.held) << QString::fromUtf8(c.refusal)
                    << c.stock;
        }
    }
    void deleteRefusedWhileAReturnOrPayoutHoldsTheSale()
    {
        QFETCH(QString, engine);
        QFETCH(QString, held);
        QFETCH(QString, refusal);
        QFETCH(double, stockAfter);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0811/budi/00001"), 10000, 10000);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 5, 2000) };
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        QCOMPARE(stockOf(*db, kopi), 5.0);

        // Matches both "return" and "other return". The two differ only in the invoice the return
        // names, and the exact comparison further down chooses it.
        if (held.endsWith(QLatin1String("return"))) {
            // Hands the return repository the connection the sale was saved on, so both work on
            // the same data. It holds db by reference, so db has to outlive the repository.
            DatabaseSource source = [&]() -> Database & { return *db; };
            std::unique_ptr<BaseReturRepository> returns;
            if (engine == QLatin1String("mysql"))
                returns = std::make_unique<MysqlReturRepository>(source);
            else
                returns = std::make_unique<SqliteReturRepository>(source);
            // The return is linked to a sale by invoice number in no_faktur_asal, not by id.
            // Naming another invoice still brings 2 units of the same product back but must not
            // block this sale.
            returns->insertReturTransaction(
                { { { QStringLiteral("id_produk"), kopi }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
                    { QStringLiteral("qty"), 2.0 }, { QStringLiteral("harga_satuan"), 2000.0 },
                    { QStringLiteral("subtotal"), 4000.0 } } },
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ/20261201/101500") },
                    { QStringLiteral("no_faktur_asal"),
                        held == QLatin1String("return") ? QStringLiteral("0811/budi/00001")
                                                        : QStringLiteral("0811/sari/00002") },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:15:00.000") },
                    { QStringLiteral("total_nominal"), 4000.0 } });
            QCOMPARE(stockOf(*db, kopi), 7.0);
        } else if (!held.isEmpty()) {
            // Marks the sale's line as consignment in both cases; only the payout status differs,
            // 1 for paid and 0 for unpaid. That shows it is the payout, not consignment itself,
            // that holds the sale.
            db->exec(QStringLiteral("UPDATE penjualan_detail SET is_konsinyasi = 1, status_setor_konsinyasi = ? "
                                    "WHERE id_penjualan = ?"),
                { held == QLatin1String("paid") ? 1 : 0, sale });
        }

        // Asked before the delete, while the sale still exists, and kept for comparison with the
        // exception.
        const QString said = repo->deleteRefusal(sale);
        if (refusal.isEmpty()) {
            QCOMPARE(said, QString());
            QVERIFY(repo->deletePenjualan(sale));
            QCOMPARE(count(*db, QStringLiteral("penjualan")), 0);
        } else {
            QVERIFY2(said.contains(refusal), qPrintable(said));
            QString thrown;
            try {
                repo->deletePenjualan(sale);
            } catch (const DbError &e) {
                thrown = e.message();
            }
            // If nothing was thrown, this is still empty and differs from the reason, so a delete
            // that wrongly goes through fails here as well.
            QCOMPARE(thrown, said);
            // Nothing of the sale moved.
            QCOMPARE(count(*db, QStringLiteral("penjualan")), 1);
            QCOMPARE(count(*db, QStringLiteral("penjualan_detail")), 1);
            // Goods put back by a delete are booked under this reference, so a count of 0 shows
            // that the refusal came before any stock movement, or that the movement was rolled
            // back.
            QCOMPARE(count(*db, QStringLiteral("inventory"), QStringLiteral("referensi = 'Hapus Penjualan'")), 0);
        }
        QCOMPARE(stockOf(*db, kopi), stockAfter);
        // A return is never taken away by a delete.
        QCOMPARE(count(*db, QStringLiteral("retur")), held.endsWith(QLatin1String("return")) ? 1 : 0);
    }
};

ZORVO_TEST(TstSaleDeleteGuard)
#include "tst_sale_delete_guard.moc"
