/*
 * Tests that consignment goods can go back to their supplier as numbered stock-outs. The
 * engine-driven test works on KonsinyasiStokModel directly: products and a supplier go in,
 * quantities are set, and simpan writes the inventory rows and lowers the stock. The other tests
 * open the return page through the menu and check what reaches the application's database. Numbers
 * depend on the sales repository that reposFor registers with FakturHelper, so cleanup has to
 * unregister it.
 */
#include "../shell/menu_fixture.h"
#include "engines.h"
#include "screenshot_ui.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "screens/stock/konsinyasi_terima_page.h"
#include "stock/konsinyasi_stok_model.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using stock_test::reposFor;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Five Kue Lapis left on consignment from Bu Sari.
qint64 addLapis(Database &db)
{
    const qint64 bu = stock_test::addPemasok(db, QStringLiteral("Bu Sari"), QStringLiteral("0811"));
    // The stock of 5 is what the page tests count on, both in the cell text and in the remainder
    // after a return.
    return ct::addProduk(db,
        { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
            { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 5.0 } });
}

// The consignment return page, opened from the stock menu as a user does.
KonsinyasiReturPage *openReturnPage(MenuSession &s)
{
    s.tap(QStringLiteral("stok"));
    ShellSession::settle();
    zt::ui::click(s.app.currentScreen(), "stokMenu_konsinyasi_retur");
    ShellSession::settle();
    // The cast gives null when some other screen is current, so callers check the result before
    // they use the page.
    return qobject_cast<KonsinyasiReturPage *>(s.app.currentScreen());
}

} // namespace

// The engine-driven test opens its own database; the page tests use the one DatabaseProvider
// holds, because that is where the application's screens write.
class TstKonsinyasiRetur : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The registered repository belonged to a Repos local to the test function, which is
        // already destroyed when cleanup runs, so the pointer must not stay behind.
        FakturHelper::setRepo(nullptr);
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void eachReturnGetsItsOwnNumber_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void eachReturnGetsItsOwnNumber()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = reposFor(engine, *db);
        const qint64 bu = stock_test::addPemasok(*db, QStringLiteral("Bu Sari"), QStringLiteral("0811"));
        const qint64 lapis = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 5.0 },
                { QStringLiteral("harga_modal"), 1000.0 } });
        const qint64 bolu = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Bolu") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 4.0 },
                { QStringLiteral("harga_modal"), 2000.0 } });
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Habis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), bu }, { QStringLiteral("current_stock"), 0.0 } });

        KonsinyasiStokModel m(KonsinyasiStokModel::Kind::Retur);
        m.setProducts(repos.pembelian->loadProdukWithStock());
        m.setSupplier(bu);
        QCOMPARE(m.rowCount(), 2); // the one out of stock cannot go back
        // The row order is not assumed. With exactly two rows, 1 - lapisRow is the other product.
        const int lapisRow = m.idProduk(0) == lapis ? 0 : 1;
        const int boluRow = 1 - lapisRow;
        // In a return the price column can be seen but not edited.
        QVERIFY(!(m.flags(m.index(lapisRow, KonsinyasiStokModel::HargaSetor)) & Qt::ItemIsEditable));
        // Clamped to the stock; a negative or letters are refused and keep the quantity.
        for (const auto &[typed, expected] : { std::pair { "99", 5.0 }, std::pair { "2", 2.0 }, std::pair { "-3", 2.0 },
                 std::pair { "abc", 2.0 }, std::pair { "5", 5.0 } }) {
            // The order of the inputs matters: 99 becomes 5, 2 is taken as it is, -3 and abc leave
            // that 2 standing, and the final 5 sets the full stock again for the save below.
            m.setData(m.index(lapisRow, KonsinyasiStokModel::Qty), QString::fromLatin1(typed));
            QCOMPARE(m.qty(lapisRow), expected);
        }
        m.setData(m.index(boluRow, KonsinyasiStokModel::Qty), QStringLiteral("1"));

        const QStringList tables { QStringLiteral("inventory"), QStringLiteral("produk"), QStringLiteral("pembelian") };
        QString number;
        // number is assigned only when simpan returns, so it holds the result of a save that went
        // through.
        const QString error = ct::faultAtEveryStatement(
            *db, tables, [&] { number = m.simpan(*repos.pembelian, QStringLiteral("Bu Sari"), QString()); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The supplier's name goes into the number in lower case and without its space, followed
        // by a five-digit counter. That it is still 00001 after the fault run shows that no
        // attempt before it used up a number.
        QCOMPARE(number, QStringLiteral("RK/busari/00001"));
        const Rows moves = db->query(QStringLiteral("SELECT * FROM inventory ORDER BY id"));
        QCOMPARE(moves.size(), 2);
        // Each product with a quantity gets its own stock-out; the shared number and timestamp tie
        // the two rows into one document.
        for (const Row &mv : moves) {
            QCOMPARE(mv.value(QStringLiteral("jenis")).toString(), QStringLiteral("OUT"));
            QCOMPARE(mv.value(QStringLiteral("no_faktur")).toString(), number);
            QCOMPARE(mv.value(QStringLiteral("no_referensi")).toString(), number);
            QCOMPARE(mv.value(QStringLiteral("timestamp")), moves.first().value(QStringLiteral("timestamp")));
            QCOMPARE(mv.value(QStringLiteral("keterangan")).toString(),
                QStringLiteral("Barang titipan dikembalikan ke Bu Sari"));
        }
        const Row p
            = *db->queryOne(QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { lapis });
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), 0.0);
        // Sending goods back takes the stock from 5 to 0 but leaves the unit cost as it was.
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1000.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { bolu }).toDouble(), 3.0);
        // simpan goes through the purchase repository, yet a return must not leave a purchase
        // document.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian")).toInt(), 0);

        // The next return of the same supplier is another document.
        KonsinyasiStokModel again(KonsinyasiStokModel::Kind::Retur);
        again.setProducts(repos.pembelian->loadProdukWithStock());
        again.setSupplier(bu);
        // Kue Lapis is now at 0 and drops out, so row 0 can only be Bolu, with 3 left.
        QCOMPARE(again.rowCount(), 1);
        again.setData(again.index(0, KonsinyasiStokModel::Qty), QStringLiteral("1"));
        QCOMPARE(again.simpan(*repos.pembelian, QStringLiteral("Bu Sari"), QStringLiteral(" rusak ")),
            QStringLiteral("RK/busari/00002"));
        // A note replaces the default text. It is stored untrimmed, hence the two spaces after the
        // colon and the one at the end.
        QCOMPARE(db->scalar(QStringLiteral("SELECT keterangan FROM inventory ORDER BY id DESC LIMIT 1")).toString(),
            QStringLiteral("Retur:  rusak "));
    }

    void returnPageShowsWhatCanGoBack()
    {
        MenuSession s(QStringLiteral("admin"));
        Database &db = DatabaseProvider::instance().database();
        addLapis(db);
        KonsinyasiReturPage *page = openReturnPage(s);
        QVERIFY(page);
        auto *table = zt::ui::need<QTableView>(page, "konsinyasiProduk");
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Kue Lapis\nStok sisa: 5.0"));
        QCOMPARE(zt::ui::need<QPushButton>(page, "konsinyasiSimpan")->text(), QStringLiteral("Tarik (Retur) Titipan"));
        // Sets the quantity on the model without a cell editor; returnQuantityKeepsItsFraction
        // covers entry through the editor.
        table->model()->setData(table->model()->index(0, KonsinyasiStokModel::Qty), QStringLiteral("2"));
        zt::saveScreenshot(&s.app, QStringLiteral("consignment_return"));
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        // A stored return leaves the page. Only the pointer is compared, since the page may be
        // gone by now.
        QVERIFY(s.app.currentScreen() != page);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT no_faktur FROM inventory")).toString(), QStringLiteral("RK/busari/00001"));
    }

    // A fractional quantity going back shows as the quantity rule reads it,
    // and the stock-out is that quantity.
    void returnQuantityKeepsItsFraction_data()
    {
        // pasted chooses how the text gets into the editor, shown is the cell text afterwards, and
        // stored is the number expected in the database.
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("typed quarter") << false << QStringLiteral("0,25") << QStringLiteral("0,25") << 0.25;
        QTest::newRow("pasted quarter") << true << QStringLiteral("0,25") << QStringLiteral("0,25") << 0.25;
        // The comma is the decimal sign, and a trailing zero is dropped: 1,50 shows as 1,5.
        QTest::newRow("typed with a trailing zero") << false << QStringLiteral("1,50") << QStringLiteral("1,5") << 1.5;
        QTest::newRow("typed whole") << false << QStringLiteral("2") << QStringLiteral("2") << 2.0;
    }
    void returnQuantityKeepsItsFraction()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        MenuSession s(QStringLiteral("admin"));
        Database &db = DatabaseProvider::instance().database();
        const qint64 lapis = addLapis(db);
        KonsinyasiReturPage *page = openReturnPage(s);
        QVERIFY(page);
        auto *table = zt::ui::need<QTableView>(page, "konsinyasiProduk");
        QCOMPARE(table->model()->rowCount(), 1);
        zt::ui::editCell(table, 0, KonsinyasiStokModel::Qty, typed, pasted);
        QCOMPARE(table->model()->index(0, KonsinyasiStokModel::Qty).data().toString(), shown);
        // The edit role gives the same comma text as the display, so reopening the editor does not
        // turn 0,25 into another notation.
        QCOMPARE(table->model()->index(0, KonsinyasiStokModel::Qty).data(Qt::EditRole).toString(), shown);
        // The row's tag goes into the picture name so that the rows don't overwrite each other:
        // "typed quarter" ends in typed_quarter.
        zt::saveScreenshot(&s.app,
            QStringLiteral("consignment_return_fraction_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        QVERIFY(s.app.currentScreen() != page);
        // The comma text has to arrive as a number: 0,25 is stored as 0.25 and leaves 5 - 0.25 =
        // 4.75 in stock.
        QCOMPARE(db.scalar(QStringLiteral("SELECT qty FROM inventory WHERE jenis = 'OUT'")).toDouble(), stored);
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { lapis }).toDouble(),
            5.0 - stored);
    }
};

ZORVO_TEST(TstKonsinyasiRetur)
#include "tst_konsinyasi_retur.moc"
