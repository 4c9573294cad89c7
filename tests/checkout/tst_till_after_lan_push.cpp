/*
 * Runs the landscape sales page on a fresh SQLite database, lowers a product's stock directly in
 * the table, emits the server's pushStored signal and checks that the product grid shows the new
 * figure.
 */
#include "checkout_fixture.h"
#include "nav_host.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/produk_grid_model.h"
#include "lan/local_server_service.h"
#include "screens/checkout/penjualan_landscape_page.h"

#include <QListView>
#include <QTest>

using namespace till;

// The master's till while a client's push is stored: its stock figures
// follow the push, so nobody sells here what the client already sold.
class TstTillAfterLanPush : public zt::TestCase {
    Q_OBJECT

private slots:
    void theTillShowsTheStockAPushLeft()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        // The product is added before start() because the test makes no loadAllProduk() call of
        // its own afterwards.
        const qint64 aqua = t.addProduct(QStringLiteral("Aqua"), 21, 3500, true);
        t.start();
        NavHost host;
        host.resize(1280, 720);
        auto *page = new PenjualanLandscapePage(*t.c);
        host.push(page);
        host.show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
        auto *grid = zt::ui::need<QListView>(page, "produkGrid");
        // Reads the grid's model afresh on each call; a missing product gives an empty string,
        // which fails either comparison.
        const auto stockShown = [&] {
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QModelIndex i = grid->model()->index(r, 0);
                if (i.data(ProdukGridModel::NamaRole).toString() == QLatin1String("Aqua"))
                    return i.data(ProdukGridModel::StokRole).toString();
            }
            return QString();
        };
        QCOMPARE(stockShown(), QStringLiteral("21 Stock"));
        // A client's sale of three, stored by the push.
        t.db->exec(QStringLiteral("UPDATE produk SET current_stock = 18 WHERE id = ?"), { aqua });
        // The UPDATE goes past the controller, so this signal is the test's only cue to refresh:
        // 21 less 3 must now read 18.
        emit LocalServerService::instance().pushStored();
        zt::ui::settle();
        QCOMPARE(stockShown(), QStringLiteral("18 Stock"));
    }
};

ZORVO_TEST(TstTillAfterLanPush)
#include "tst_till_after_lan_push.moc"
