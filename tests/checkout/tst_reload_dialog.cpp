/*
 * Covers bringing a stored sale back into the till, both through the dialog and directly on the
 * controller. Each database test builds a Till, stores a sale through the controller's own save
 * and then tries to reload it. One path searches, confirms and loads in the widgets; the others
 * check who may reload, which sales are held back and what the kitchen is told when the reloaded
 * sale is saved again. A refused reload must leave the cart empty and no bill open, and a refused
 * save must leave the stored sale and its stock alone.
 */
#include "checkout_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/reload_list_model.h"
#include "screens/checkout/reload_transaksi_dialog.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

using namespace till;

namespace {

// Sells one product through the controller and returns the new sale's id, taken from the `saved`
// signal. The id is read straight after the call, so this relies on the signal arriving during the
// save; 0 means that nothing was saved. The connection is cut before returning because the lambda
// writes to a local variable.
qint64 storeSale(Till &t, qint64 product, const QString &nama, const QString &noHp, const QString &diskon)
{
    t.c->tambahAtauEditProduk(t.product(product));
    t.c->setNama(nama);
    t.c->setNoHp(noHp);
    t.c->setDiskonFakturText(diskon);
    t.c->setBayarText(QStringLiteral("100.000"));
    qint64 id = 0;
    auto conn = QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 saved) { id = saved; });
    t.c->simpanTransaksi(false);
    QObject::disconnect(conn);
    return id;
}

} // namespace

class TstReloadDialog : public zt::TestCase {
    Q_OBJECT

private slots:
    // Text that is no date shows as a dash, and so does an empty string.
    void formatTanggal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso") << QStringLiteral("2026-01-05T14:30:00.000") << QStringLiteral("05 Jan 2026 14:30");
        QTest::newRow("unreadable") << QStringLiteral("kemarin") << QStringLiteral("-");
        QTest::newRow("empty") << QString() << QStringLiteral("-");
    }
    void formatTanggal()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ReloadListModel::formatTanggal(text), shown);
    }

    // Two sales are stored so that the search has something to leave out. The order matters: the
    // list is searched, a choice is cancelled, and the same row is then chosen again and
    // confirmed.
    void searchConfirmAndLoad()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 50, 20000);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 50, 5000);
        t.start();
        const qint64 budi
            = storeSale(t, kopi, QStringLiteral("Budi"), QStringLiteral("081234"), QStringLiteral("2.000"));
        storeSale(t, teh, QStringLiteral("Ani"), QString(), QString());
        QVERIFY(budi > 0);

        QWidget host;
        host.resize(1280, 720);
        host.show();
        // The cart holds something else; the reload replaces it.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(teh)));
        ReloadTransaksiDialog dialog(*t.c, *t.transaksi, &host);
        QSignalSpy loaded(&dialog, &ReloadTransaksiDialog::loaded);
        dialog.show();
        auto *list = zt::ui::need<QListView>(&dialog, "reloadList");
        QVERIFY(zt::ui::waitUntil([&] { return dialog.model().rowCount() == 2; }));
        zt::saveScreenshot(&dialog, QStringLiteral("reload-dialog-list"));

        // The spaces around the word and its lower-case b must not keep the search from finding
        // Budi.
        zt::ui::type(&dialog, "reloadSearchField", QStringLiteral("  budi "));
        QCOMPARE(dialog.model().rowCount(), 2); // typing alone does not search
        zt::ui::press(&dialog, "reloadSearchField", Qt::Key_Return);
        QCOMPARE(dialog.model().rowCount(), 1);
        QCOMPARE(dialog.model().idAt(0), budi);

        zt::ui::type(&dialog, "reloadSearchField", QStringLiteral("tidak ada"));
        zt::ui::press(&dialog, "reloadSearchField", Qt::Key_Return);
        QCOMPARE(dialog.model().rowCount(), 0);
        QVERIFY(zt::ui::need<QLabel>(&dialog, "reloadEmptyLabel")->isVisible());
        zt::saveScreenshot(&dialog, QStringLiteral("reload-dialog-empty"));

        zt::ui::type(&dialog, "reloadSearchField", QStringLiteral("Budi"));
        zt::ui::press(&dialog, "reloadSearchField", Qt::Key_Return);
        QVERIFY(list->isVisible());
        // Kept to prove that cancelling changes nothing; the cart still holds Teh at this point.
        const Rows cart = t.c->keranjang();

        // "Batal" keeps the cart and the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(dialog.model().index(0)).center());
        QVERIFY(zt::ui::waitVisible(zt::ui::need(&dialog, "reloadConfirmLoad")));
        zt::saveScreenshot(&dialog, QStringLiteral("reload-dialog-confirm"));
        zt::ui::click(&dialog, "reloadConfirmCancel");
        QCOMPARE(t.c->keranjang(), cart);
        QVERIFY(dialog.isVisible());

        // The same click as before, now confirmed: `loaded` fires once, the dialog closes, and
        // Kopi takes the place of Teh in the cart.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(dialog.model().index(0)).center());
        zt::ui::click(&dialog, "reloadConfirmLoad");
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!dialog.isVisible());
        // The cart stays tied to the stored sale by its id, so the controller knows which sale is
        // being edited.
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(budi));
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Kopi"));
        QCOMPARE(t.c->nama(), QStringLiteral("Budi"));
        // The sale's discount is typed again at payment: the till shows none
        // rather than one it would not charge, and says so.
        QCOMPARE(t.c->diskonFakturText(), QString());
        // The full 20000, not the 18000 left after the old discount of 2.000.
        QCOMPARE(t.c->total(), 20000.0);
        QVERIFY(t.noticeTexts().last().startsWith(QStringLiteral("Diskon faktur Rp 2.000 dari transaksi asal")));
    }

    // This user can store the sale but not load it back. The reload returns false with the
    // no-permission notice, and neither the cart nor the open bill is touched.
    void reloadNeedsVoidAsWell()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine, QStringLiteral("zorvo")); // the cashier: no grants stored
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 50, 20000);
        t.start();
        const qint64 sale = storeSale(t, kopi, QStringLiteral("Budi"), QString(), QString());
        QVERIFY(sale > 0);
        QVERIFY(!t.c->reloadTransaksi(sale));
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Anda tidak memiliki izin untuk fitur ini."));
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY(!t.c->openBillId());
    }

    // A sale the history may not delete may not be replaced by a reload
    // either: the refusal is the delete's own, and nothing is loaded.
    void reloadRefusedWhereDeleteIs_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("refusal");
        // Stored on another till after this one reloaded the sale: the save
        // asks again under the sale's lock.
        QTest::addColumn<bool>("afterReload");
        // Two engines, two moments and two reasons give eight rows. The row name carries all
        // three, so a failure shows which combination broke.
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            for (const bool after : { false, true }) {
                const QString when = after ? QStringLiteral(" after the reload ") : QStringLiteral(" ");
                QTest::newRow(qPrintable(QStringLiteral("sales return") + when + e))
                    << e << QStringLiteral("return") << QStringLiteral("sudah ada retur penjualan RJ/1") << after;
                QTest::newRow(qPrintable(QStringLiteral("paid consignment") + when + e))
                    << e << QStringLiteral("paid") << QStringLiteral("sudah disetor (dibayar) ke pemasok") << after;
            }
        }
    }
    // The kitchen made the reloaded sale's order when it was first saved:
    // saving the reload sends it only what was added (a new line, a raised
    // quantity), and nothing when nothing was added.
    void reloadTellsTheKitchenOnlyWhatIsNew()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 50, 20000);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 50, 10000);
        const qint64 roti = t.addProduct(QStringLiteral("Roti"), 50, 15000);
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        t.start();
        // Pays 200.000, which covers each basket in this test, the largest being 65.000. It
        // returns the id from the `saved` signal, or 0 when the save was refused. The `true`
        // passed here is followed by a print job, which the fake printer records.
        auto save = [&t] {
            t.c->setBayarText(QStringLiteral("200.000"));
            qint64 id = 0;
            auto conn = QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 saved) { id = saved; });
            t.c->simpanTransaksi(true);
            QObject::disconnect(conn);
            return id;
        };
        t.c->tambahAtauEditProduk(t.product(kopi));
        t.c->tambahAtauEditProduk(t.product(teh));
        const qint64 first = save();
        QVERIFY(first > 0);
        QCOMPARE(t.printer.jobs.size(), 1);
        QVERIFY(!t.printer.jobs.last().itemsDapur); // a new sale: every line

        QVERIFY(t.c->reloadTransaksi(first));
        t.c->tambahAtauEditProduk(t.product(roti));
        t.c->tambahAtauEditProduk(t.product(kopi)); // Kopi 2 now
        const qint64 second = save();
        QVERIFY(second > 0);
        QCOMPARE(t.printer.jobs.size(), 2);
        // The job holds two lists: `items` for the customer and the optional `itemsDapur` for the
        // kitchen. Unset means that the kitchen gets the whole sale; set means that it gets
        // exactly that list.
        const StrukPenjualan &job = t.printer.jobs.last();
        QCOMPARE(job.items.size(), 3); // the customer's receipt is whole
        QVERIFY(job.itemsDapur);
        QStringList told;
        for (const Row &r : *job.itemsDapur)
            told << r.value(QStringLiteral("nama_produk")).toString() + u' '
                    + QString::number(r.value(QStringLiteral("jumlah")).toDouble());
        // Sorted so that the check does not depend on the order of the lines. Kopi went from 1 to
        // 2, so the kitchen hears 1 more; Roti is new; Teh is unchanged and missing from the list.
        told.sort();
        QCOMPARE(told, (QStringList { QStringLiteral("Kopi 1"), QStringLiteral("Roti 1") }));

        // With no change the list must be set and empty. An unset list would mean a new sale, and
        // the kitchen would make the order again.
        QVERIFY(t.c->reloadTransaksi(second));
        QVERIFY(save() > 0);
        QVERIFY(t.printer.jobs.last().itemsDapur);
        QVERIFY(t.printer.jobs.last().itemsDapur->isEmpty());
    }

    // The block is put on the sale either before the reload or between the reload and the save. In
    // the first case reloadTransaksi() must refuse, in the second simpanTransaksi().
    void reloadRefusedWhereDeleteIs()
    {
        QFETCH(QString, engine);
        QFETCH(QString, held);
        QFETCH(QString, refusal);
        QFETCH(bool, afterReload);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 50, 20000);
        t.start();
        const qint64 sale = storeSale(t, kopi, QStringLiteral("Budi"), QString(), QString());
        QVERIFY(sale > 0);
        if (afterReload)
            QVERIFY(t.c->reloadTransaksi(sale));
        // Read after any reload and before the save, so the later comparison shows only what the
        // refused save did to the stock.
        const double stockBefore
            = t.db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble();
        // A return is tied to its sale by the invoice number, which is why that number is looked
        // up first. The other case marks the sale's own lines as consignment already paid to the
        // supplier.
        if (held == QLatin1String("return")) {
            const QString faktur
                = t.db->queryOne(QStringLiteral("SELECT no_faktur FROM penjualan WHERE id = ?"), { sale })
                      ->value(QStringLiteral("no_faktur"))
                      .toString();
            t.db->insert(QStringLiteral("retur"),
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ/1") },
                    { QStringLiteral("no_faktur_asal"), faktur },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-12-17T09:00:00") },
                    { QStringLiteral("total_nominal"), 20000.0 } });
        } else {
            t.db->exec(QStringLiteral("UPDATE penjualan_detail SET is_konsinyasi = 1, status_setor_konsinyasi = 1 "
                                      "WHERE id_penjualan = ?"),
                { sale });
        }
        // The delete's own refusal text is taken as the expected value, so the reload and the save
        // are held to the same words.
        const QString said = t.c->transaksiRepository().deleteRefusal(sale);
        QVERIFY2(said.contains(refusal), qPrintable(said));

        // The sale is paid in full at 20.000, so a missing payment cannot be what stops the save.
        // The notices are joined because the refusal need not be the last of them.
        if (afterReload) {
            t.c->setBayarText(QStringLiteral("20.000"));
            QVERIFY(!t.c->simpanTransaksi(false));
            QVERIFY2(t.noticeTexts().join(u'|').contains(said), qPrintable(t.noticeTexts().join(u'|')));
            // Nothing of the edit stored: the sale and its stock as they were.
            QVERIFY(t.db->queryOne(QStringLiteral("SELECT id FROM penjualan WHERE id = ?"), { sale }));
            QCOMPARE(t.db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(),
                stockBefore);
            return;
        }
        QVERIFY(!t.c->reloadTransaksi(sale));
        QCOMPARE(t.noticeTexts().last(), said);
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY(!t.c->openBillId());
    }
};

ZORVO_TEST(TstReloadDialog)
#include "tst_reload_dialog.moc"
