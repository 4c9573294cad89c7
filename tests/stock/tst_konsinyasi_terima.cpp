/*
 * Tests the receipt of consignment goods at the level of KonsinyasiStokModel, without a page.
 * Products are loaded through a purchase repository, a supplier narrows them to rows, typed cells
 * set quantity and deposit price, and simpan writes the receipt and returns its number. The first
 * test follows one receipt into the header, detail, movement and product tables on each engine
 * row; the second feeds single texts to the two editable columns on SQLite. The order of calls
 * matters: products are set first, then the supplier, then the cells, since choosing another
 * supplier empties what was typed.
 */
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
    // Qt Test runs this after each test function and each data row. The helper's repository is
    // global state, so it is cleared here before the base class finishes; a pointer left set would
    // outlast the repositories of the test that made it.
    void cleanup()
    {
        FakturHelper::setRepo(nullptr);
        zt::TestCase::cleanup();
    }

    // The shared helpers add the "engine" column and its rows, so the test below runs once for
    // each row and reads the engine name with QFETCH.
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
        // The starting stock and cost matter for the end of the test: 10 units at 1.000 are
        // averaged with the received 2,5 at 1.200.
        const qint64 kue = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 10.0 },
                { QStringLiteral("harga_modal"), 1000.0 } });
        // Two products that must stay out of the list: Keripik is on consignment but belongs to
        // the other supplier, and the next one belongs to Bu Sari but is not on consignment. A
        // single row below therefore proves that both conditions are applied.
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Keripik") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), lain } });
        ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Kue Toko") }, { QStringLiteral("id_pemasok"), bu } });

        KonsinyasiStokModel m;
        // The model filters the list it was given, so the repository is read once here and
        // setSupplier picks the matching rows from it.
        m.setProducts(repos.pembelian->loadProdukWithStock());
        m.setSupplier(bu);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.index(0, KonsinyasiStokModel::Produk).data().toString(),
            QStringLiteral("Kue Lapis\nStok saat ini: 10.0"));
        // With nothing typed, simpan throws before anything is stored. QFAIL returns from the test
        // function, so a save that wrongly succeeds ends the test there.
        try {
            m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {});
            QFAIL("saved with no entry");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Pilih minimal 1 produk untuk diterima!"));
        }
        // A typed 0 is accepted as an entry, which is why setData returns true. The save is still
        // refused, but with another message than for a form without entries.
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::Qty), QStringLiteral("0")));
        try {
            m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {});
            QFAIL("saved with every quantity at 0");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Semua kuantitas produk masih 0!"));
        }
        // 2.5 shows as the quantity rule reads it and is stored as 2.5; the deposit price changed to 1.200.
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::Qty), QStringLiteral("2,5")));
        QCOMPARE(m.index(0, KonsinyasiStokModel::Qty).data().toString(), QStringLiteral("2,5"));
        // The edit role gives the bare grouped number, without a currency prefix, because this
        // text is what the user goes on typing in. The value comes from the product's harga_modal
        // of 1000.
        QCOMPARE(m.index(0, KonsinyasiStokModel::HargaSetor).data(Qt::EditRole).toString(), QStringLiteral("1.000"));
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::HargaSetor), QStringLiteral("1.200")));

        // The tables handed to the fault helper are those the receipt writes to: header, line,
        // stock movement and product.
        const QStringList tables { QStringLiteral("pembelian"), QStringLiteral("pembelian_detail"),
            QStringLiteral("inventory"), QStringLiteral("produk") };
        QString number;
        // The number is captured by reference so that it can be checked after the helper returns.
        // The blanks around the note are deliberate: it must be stored as "titip".
        const QString error = ct::faultAtEveryStatement(*db, tables,
            [&] { number = m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), QStringLiteral(" titip ")); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The middle part is the supplier's name in lower case without blanks or brackets: "Bu
        // Sari (Kue)" becomes "busarikue".
        QCOMPARE(number, QStringLiteral("KN/busarikue/00001"));
        const Row h = *db->queryOne(QStringLiteral("SELECT * FROM pembelian"));
        QCOMPARE(h.value(QStringLiteral("jenis_transaksi")).toString(), QStringLiteral("konsinyasi"));
        // 2,5 units at the new deposit price of 1.200 make 3.000; at the old price of 1.000 the
        // total would have been 2.500.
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
        // 10 units in stock plus the 2,5 received.
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), 12.5);
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1040.0); // (10 x 1.000 + 2,5 x 1.200) / 12,5

        // The next receipt of the same supplier takes the next number.
        QCOMPARE(m.simpan(*repos.pembelian, QStringLiteral("Bu Sari (Kue)"), {}), QStringLiteral("KN/busarikue/00002"));
        // Another supplier empties the entries.
        m.setSupplier(lain);
        // The one row is now Keripik, the consignment product of Pak Budi. Its quantity reads 0
        // because the 2,5 typed earlier must not move over to whatever product takes row 0.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.qty(0), 0.0);
    }

    // Typed cells are read by the rule of their kind: a quantity with either
    // decimal sign, a deposit price by the rupiah rule; a refused cell keeps
    // its value and says why.
    void typedCellsReadByTheirRule_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        QTest::addColumn<QString>("message");
        // Held as int because the column is declared as int, and Qt Test checks the type of each
        // streamed value against its column.
        const int qty = KonsinyasiStokModel::Qty;
        const int harga = KonsinyasiStokModel::HargaSetor;
        // A point only groups thousands in a quantity: "2.5" is refused.
        QTest::newRow("qty decimal point")
            << qty << QStringLiteral("2.5") << QVariant()
            << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)");
        QTest::newRow("qty decimal comma") << qty << QStringLiteral("1,5") << QVariant(1.5) << QString();
        QTest::newRow("qty quarter") << qty << QStringLiteral("0,25") << QVariant(0.25) << QString();
        // The counterpart of the refused "2.5": here three digits follow the point, so it is a
        // thousands separator and the value is 1000.
        QTest::newRow("qty a thousand") << qty << QStringLiteral("1.000") << QVariant(1000.0) << QString();
        QTest::newRow("qty letters") << qty << QStringLiteral("abc") << QVariant()
                                     << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5");
        QTest::newRow("qty negative") << qty << QStringLiteral("-3") << QVariant()
                                      << QStringLiteral("Jumlah tidak boleh negatif");
        // A plain number parser may accept "inf", and an infinite quantity would spoil every stock
        // and cost sum, so it has to be refused like letters.
        QTest::newRow("qty infinite") << qty << QStringLiteral("inf") << QVariant()
                                      << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5");
        QTest::newRow("price with fraction")
            << harga << QStringLiteral("150.000,00") << QVariant(150000.0) << QString();
        QTest::newRow("price with Rp") << harga << QStringLiteral("Rp 12.500") << QVariant(12500.0) << QString();
        QTest::newRow("price negative") << harga << QStringLiteral("-3") << QVariant()
                                        << QStringLiteral("Nominal tidak boleh negatif");
        // Two digits after the point fit neither a thousands group nor the decimal comma, so the
        // text is refused instead of being guessed at.
        QTest::newRow("price not grouped by three") << harga << QStringLiteral("10000.50") << QVariant()
                                                    << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
    }
    void typedCellsReadByTheirRule()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repos = reposFor(QStringLiteral("sqlite"), *db);
        const qint64 bu = stock_test::addPemasok(*db, QStringLiteral("Bu Sari"), QStringLiteral("0811"));
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Beras") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("harga_modal"), 1000.0 } });
        KonsinyasiStokModel m;
        m.setProducts(repos.pembelian->loadProdukWithStock());
        m.setSupplier(bu);
        // The quantity starts at 4 and the price at the product's 1000. Neither is zero or equal
        // to a tested value, so a refused edit that cleared or overwrote the cell would be
        // noticed.
        QVERIFY(m.setData(m.index(0, KonsinyasiStokModel::Qty), QStringLiteral("4")));
        QStringList refusals;
        // Connected after the starting quantity is set, so the list holds just what the tested
        // edit reports.
        connect(&m, &KonsinyasiStokModel::refused, this, [&](const QString &t) { refusals << t; });

        // The return value must agree with the outcome: true for an accepted text, false for a
        // refused one.
        QCOMPARE(m.setData(m.index(0, column), text), stored.isValid());
        const double value = column == KonsinyasiStokModel::Qty ? m.qty(0) : m.harga(0);
        // An accepted text gives the stored value; a refused one leaves the starting 4 or 1000 in
        // place.
        QCOMPARE(value, stored.isValid() ? stored.toDouble() : (column == KonsinyasiStokModel::Qty ? 4.0 : 1000.0));
        // Comparing whole lists also catches a message sent twice, or one sent for an accepted
        // text.
        QCOMPARE(refusals, message.isEmpty() ? QStringList() : QStringList { message });
    }
};

ZORVO_TEST(TstKonsinyasiTerima)
#include "tst_konsinyasi_terima.moc"
