#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"
#include "stock/konsinyasi_stok_model.h"

#include <QTest>

using stock_test::reposFor;

class TstKonsinyasiTerima : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        FakturHelper::setRepo(nullptr);
        zt::TestCase::cleanup();
    }

    void receiptIsOneConsignmentPurchase_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void receiptIsOneConsignmentPurchase()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = reposFor(engine, *db);
        const qint64 bu = stock_test::addPemasok(*db, QStringLiteral("Bu Sari (Kue)"), QStringLiteral("0811"));
        const qint64 lain = stock_test::addPemasok(*db, QStringLiteral("Pak Budi"), QStringLiteral("0812"));
        const qint64 kue = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 10.0 },
                { QStringLiteral("harga_modal"), 1000.0 } });
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Keripik") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), lain } });
        ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Kue Toko") }, { QStringLiteral("id_pemasok"), bu } });

        KonsinyasiStokModel m;
        m.setProducts(repos.pembelian->loadProdukWithStock());
        m.setSupplier(bu);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.index(0, KonsinyasiStokModel::Produk).data().toString(),
            QStringLiteral("Kue Lapis\nStok saat ini: 10.0"));
        try {
            m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {});
            QFAIL("saved with no entry");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Pilih minimal 1 produk untuk diterima!"));
        }
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::Qty), QStringLiteral("0")));
        try {
            m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {});
            QFAIL("saved with every quantity at 0");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Semua kuantitas produk masih 0!"));
        }
        // 2.5 shows as 2 and is stored as 2.5; the deposit price changed to 1.200.
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::Qty), QStringLiteral("2.5")));
        QCOMPARE(m.index(0, KonsinyasiStokModel::Qty).data().toString(), QStringLiteral("2"));
        QCOMPARE(m.index(0, KonsinyasiStokModel::HargaSetor).data(Qt::EditRole).toString(), QStringLiteral("1.000"));
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::HargaSetor), QStringLiteral("1.200")));

        const QStringList tables { QStringLiteral("pembelian"), QStringLiteral("pembelian_detail"),
            QStringLiteral("inventory"), QStringLiteral("produk") };
        QString number;
        const QString error = ct::faultAtEveryStatement(*db, tables,
            [&] { number = m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), QStringLiteral(" titip ")); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(number, QStringLiteral("KN/busarikue/00001"));
        const Row h = *db->queryOne(QStringLiteral("SELECT * FROM pembelian"));
        QCOMPARE(h.value(QStringLiteral("jenis_transaksi")).toString(), QStringLiteral("konsinyasi"));
        QCOMPARE(h.value(QStringLiteral("total")).toDouble(), 3000.0);
        QCOMPARE(h.value(QStringLiteral("catatan")).toString(), QStringLiteral("titip"));
        const Row line = *db->queryOne(QStringLiteral("SELECT * FROM pembelian_detail"));
        QCOMPARE(line.value(QStringLiteral("qty")).toDouble(), 2.5);
        QCOMPARE(line.value(QStringLiteral("harga_modal_per_unit")).toDouble(), 1200.0);
        const Row move = *db->queryOne(QStringLiteral("SELECT * FROM inventory"));
        QCOMPARE(move.value(QStringLiteral("referensi")).toString(), QStringLiteral("Terima Konsinyasi"));
        QCOMPARE(move.value(QStringLiteral("qty")).toDouble(), 2.5);
        QCOMPARE(move.value(QStringLiteral("harga_modal")).toDouble(), 1200.0);
        QCOMPARE(
            move.value(QStringLiteral("keterangan")).toString(), QStringLiteral("Titipan masuk dari Bu Sari (Kue)"));
        const Row p
            = *db->queryOne(QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { kue });
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), 12.5);
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1040.0); // (10 x 1.000 + 2,5 x 1.200) / 12,5

        // The next receipt of the same supplier takes the next number.
        QCOMPARE(m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {}), QStringLiteral("KN/busarikue/00002"));
        // Another supplier empties the entries.
        m.setSupplier(lain);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.qty(0), 0.0);
    }

    void quantityTextReadsAsADecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("qty");
        QTest::newRow("decimal point") << QStringLiteral("2.5") << 2.5;
        QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
        QTest::newRow("negative") << QStringLiteral("-3") << 0.0;
        QTest::newRow("comma") << QStringLiteral("2,5") << 0.0;
        QTest::newRow("infinite") << QStringLiteral("inf") << 0.0;
    }
    void quantityTextReadsAsADecimal()
    {
        QFETCH(QString, text);
        QFETCH(double, qty);
        QCOMPARE(KonsinyasiStokModel::readQty(text), qty);
    }
};

ZORVO_TEST(TstKonsinyasiTerima)
#include "tst_konsinyasi_terima.moc"
