#include "../shell/menu_fixture.h"
#include "engines.h"
#include "screenshot_ui.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/retur_jual_page.h"
#include "stock/retur_jual_controller.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// INV-2 holds Kopi twice: 2 at 10.000 and, as a second line, 3 at 8.000.
qint64 twoLinesOfKopi(Database &db, qint64 *kopi)
{
    *kopi = ct::addProduk(
        db, { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 5.0 } });
    const auto line = [&](double jumlah, double harga) {
        return Row { { QStringLiteral("id_produk"), *kopi }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
            { QStringLiteral("harga"), harga }, { QStringLiteral("jumlah"), jumlah },
            { QStringLiteral("subtotal"), jumlah * harga } };
    };
    return ct::addSale(db,
        { { QStringLiteral("no_faktur"), QStringLiteral("INV-2") }, { QStringLiteral("total"), 44000.0 } },
        { line(2, 10000), line(3, 8000) });
}

double num(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toDouble();
}

} // namespace

// Two lines of one product in a sale each offer their own quantity and refund
// their own unit amount, in this return and in the next ones.
class TstReturJualLines : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell; // the sign-in the permission checks read

private slots:
    void cleanup()
    {
        m_shell.reset();
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void eachLineOffersItsOwnQuantity_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void eachLineOffersItsOwnQuantity()
    {
        QFETCH(QString, engine);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        qint64 kopi = 0;
        twoLinesOfKopi(*db, &kopi);
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.returnable(0), 2.0);
        QCOMPARE(c.returnable(1), 3.0);

        for (int i = 0; i < 4; ++i)
            c.plus(1); // the fourth is past what the line sold
        c.plus(0);
        QCOMPARE(c.returQty(1), 3.0);
        QCOMPARE(c.returQty(0), 1.0);
        double total = 0;
        const Rows items = c.items(&total);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value(QStringLiteral("harga_satuan")).toDouble(), 8000.0);
        QCOMPARE(items[1].value(QStringLiteral("harga_satuan")).toDouble(), 10000.0);
        QCOMPARE(total, 3 * 8000.0 + 10000.0);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
        QCOMPARE(num(*db, QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }), 9.0);
        QCOMPARE(num(*db, QStringLiteral("SELECT total_nominal FROM retur")), 34000.0);

        // The next lookup lays each returned unit back on its own line.
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.detailItems().at(0).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.detailItems().at(1).value(QStringLiteral("qty_retur")).toDouble(), 3.0);
        QCOMPARE(c.returnable(0), 1.0);
        QCOMPARE(c.returnable(1), 0.0);
        QVERIFY(c.plus(1).isEmpty());
        QCOMPARE(c.returQty(1), 0.0);
        c.plus(0);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 5)));
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-2")), QString());
        QCOMPARE(c.returnable(0), 0.0);
        QCOMPARE(c.returnable(1), 0.0);
        QCOMPARE(num(*db, QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }), 10.0);
    }

    // The customer paid the lines less the invoice discount: a returned unit
    // gives back its share of that discount too, and the next lookup still
    // lays it on its own line.
    void refundTakesTheInvoiceDiscountOff_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("diskon");
        QTest::addColumn<double>("unitKopi");
        QTest::addColumn<double>("refund");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s no invoice discount", e) << engine << 0.0 << 10000.0 << 30000.0;
            // 4.000 off 40.000 of lines: each line keeps 90 %.
            QTest::addRow("%s invoice discount", e) << engine << 4000.0 << 9000.0 << 27000.0;
            // A discount above what the lines came to leaves nothing paid.
            QTest::addRow("%s discount of the whole sale", e) << engine << 50000.0 << 0.0 << 0.0;
        }
    }
    void refundTakesTheInvoiceDiscountOff()
    {
        QFETCH(QString, engine);
        QFETCH(double, diskon);
        QFETCH(double, unitKopi);
        QFETCH(double, refund);
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kopi = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        const qint64 teh = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Teh") } });
        const auto line = [](qint64 id, const char *nama, double jumlah, double harga) {
            return Row { { QStringLiteral("id_produk"), id },
                { QStringLiteral("nama_produk"), QString::fromLatin1(nama) }, { QStringLiteral("harga"), harga },
                { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("subtotal"), jumlah * harga } };
        };
        ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-3") }, { QStringLiteral("subtotal"), 40000.0 },
                { QStringLiteral("diskon_nominal"), diskon },
                { QStringLiteral("total"), std::max(0.0, 40000.0 - diskon) } },
            { line(kopi, "Kopi", 2, 10000), line(teh, "Teh", 1, 20000) });
        auto repo = ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-3")), QString());
        c.plus(0);
        c.plus(1);
        double total = 0;
        const Rows items = c.items(&total);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].value(QStringLiteral("harga_satuan")).toDouble(), unitKopi);
        QCOMPARE(items[0].value(QStringLiteral("subtotal")).toDouble(), unitKopi);
        QCOMPARE(items[1].value(QStringLiteral("subtotal")).toDouble(), 2 * unitKopi);
        QCOMPARE(total, refund);
        c.proses(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
        QCOMPARE(num(*db, QStringLiteral("SELECT total_nominal FROM retur")), refund);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-3")), QString());
        QCOMPARE(c.detailItems().at(0).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.detailItems().at(1).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(c.returnable(0), 1.0);
        QCOMPARE(c.returnable(1), 0.0);
    }

    void pageCountsTheChosenLine()
    {
        MenuSession s(QStringLiteral("admin"));
        Database &db = DatabaseProvider::instance().database();
        qint64 kopi = 0;
        twoLinesOfKopi(db, &kopi);
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturJualPage")));
        ShellSession::settle();
        auto *page = qobject_cast<ReturJualPage *>(s.app.currentScreen());
        QVERIFY(page);
        zt::ui::type(page, "returJualFaktur", QStringLiteral("INV-2"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        auto *table = zt::ui::need<QTableView>(page, "returJualItems");
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("Max: 2.0"));
        QCOMPARE(table->model()->index(1, 4).data().toString(), QStringLiteral("Max: 3.0"));
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 1)).center());
        ShellSession::settle();
        auto *plus = zt::ui::need<QPushButton>(page, "returJualPlus");
        for (int i = 0; i < 3; ++i)
            zt::ui::tap(plus);
        QCOMPARE(table->model()->index(1, 3).data().toString(), QStringLiteral("3"));
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("0"));
        QVERIFY(!plus->isEnabled());
        zt::saveScreenshot(&s.app, QStringLiteral("sales_return_two_lines"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "returKonfirmasiTotal")->text(), QStringLiteral("Rp 24.000"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        QVERIFY(zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(), 8.0);
    }
};

ZORVO_TEST(TstReturJualLines)
#include "tst_retur_jual_lines.moc"
