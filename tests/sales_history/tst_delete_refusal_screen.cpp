/*
 * Opens a sale's detail page, presses delete and checks what the dialog says and allows. Each data
 * row first writes a sale, plus whatever is meant to hold it, because the page is given only the
 * sale's id and has to find the reason in the database. For a held sale the test also presses the
 * confirm button and checks that page and sale are still there.
 */
#include "history_fixture.h"
#include "screens/sales/detail_penjualan_page.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zt_history;
namespace ui = zt::ui;

// The delete dialog of a sale that may not go says why and offers no delete.
class TstDeleteRefusalScreen : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each row, failed ones included, so a dialog left open goes away before the base
    // class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void dialogNamesWhatHoldsTheSale_data()
    {
        // The held column steers the set-up: "return" adds a sales return, "paid" marks the line
        // as settled with the supplier, and an empty value leaves the sale free to go. The return
        // number in the first warning has to match the one inserted in the test.
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("warning");
        QTest::newRow("sales return") << QStringLiteral("return")
                                      << QStringLiteral("⛔ Faktur ini tidak dapat dihapus karena sudah ada retur "
                                                        "penjualan RJ/20261201/101500. Stok dan pengembalian dana "
                                                        "retur tetap tercatat atas faktur ini.");
        QTest::newRow("paid consignment") << QStringLiteral("paid")
                                          << QStringLiteral("⛔ Faktur ini tidak dapat dihapus karena barang titipan "
                                                            "di dalamnya sudah disetor (dibayar) ke pemasok.");
        QTest::newRow("nothing") << QString()
                                 << QStringLiteral("⚠️ Data akan dihapus permanen dan tidak dapat dikembalikan!");
    }
    void dialogNamesWhatHoldsTheSale()
    {
        QFETCH(QString, held);
        QFETCH(QString, warning);
        Session s;
        Database &d = Session::db();
        // The only sale in this test, which the count of 1 at the end depends on.
        const qint64 sale = addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00012") },
                { QStringLiteral("total"), 10000.0 }, { QStringLiteral("bayar"), 10000.0 } });
        addLine(d, sale, QStringLiteral("Kopi"), 2, 5000,
            { { QStringLiteral("status_setor_konsinyasi"), held == QLatin1String("paid") ? 1 : 0 } });
        // The return is tied to the sale by invoice number, not by id, so no_faktur_asal must
        // repeat the sale's no_faktur exactly.
        if (held == QLatin1String("return"))
            d.insert(QStringLiteral("retur"),
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ/20261201/101500") },
                    { QStringLiteral("no_faktur_asal"), QStringLiteral("INV-20261201-00012") },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:15:00.000") } });
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(sale));
        QVERIFY(page);
        ui::tap(ui::need<QToolButton>(page, "detailHapus"));
        auto *dialog = ShellSession::openDialog(QStringLiteral("detailDeleteDialog"));
        QVERIFY(dialog);
        QCOMPARE(ui::need<QLabel>(dialog, "detailDeleteWarning")->text(), warning);
        auto *hapus = ui::need<QPushButton>(dialog, "detailDeleteConfirm");
        // An empty held means nothing stands in the way, and only then may the button be enabled.
        QCOMPARE(hapus->isEnabled(), held.isEmpty());
        // Only a sale that may go is asked about.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("detailDeleteQuestion")) != nullptr, held.isEmpty());
        if (!held.isEmpty()) {
            zt::saveScreenshot(dialog, QStringLiteral("hapus_faktur_ditolak_") + held);
            // Pressing the disabled button must do nothing: the same page stays on top and the
            // sale's row is still stored.
            ui::tap(hapus);
            ShellSession::settle();
            QCOMPARE(s.app.currentScreen(), page);
            QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toInt(), 1);
        }
    }
};

ZORVO_TEST(TstDeleteRefusalScreen)
#include "tst_delete_refusal_screen.moc"
