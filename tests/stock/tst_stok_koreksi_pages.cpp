/*
 * Drives the conversion and count screens as a user would, by searching, choosing, typing and
 * pressing save or Enter, and then compares the database with what the page shows. Each test opens
 * its own MenuSession, seeds products straight into the local database and pushes the screen by
 * its catalog name. Further tests cover a sale landing while a count is open, the ways a number
 * can be typed or scanned, and stock screens opened by a user whose role has no grants left.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "repositories/base/ledgers.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/desktop_workspace.h"
#include "services/permission_service.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &localDb()
{
    return DatabaseProvider::instance().database();
}

// Writes the product row alone and no inventory row, so a later count of inventory sees only what
// the test itself causes.
qint64 addProduct(const QString &nama, double stock)
{
    return localDb().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), stock }, { QStringLiteral("harga_modal"), 100000.0 } });
}

// Settles twice: after typing, so that the list shows the matches before row 0 is clicked, and
// after the click, so that the choice has reached the form when the caller goes on.
void pick(QWidget *page, const char *picker, const QString &query)
{
    zt::ui::type(zt::ui::need<QLineEdit>(page, QString::fromLatin1(picker) + QStringLiteral("Cari")), query);
    ShellSession::settle();
    auto *list = zt::ui::need<QListView>(page, QString::fromLatin1(picker) + QStringLiteral("List"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ShellSession::settle();
}

// Reads the table and not the page, so a label that is right while nothing was stored does not
// pass.
double pageStockOf(qint64 id)
{
    return localDb().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { id }).toDouble();
}

} // namespace

class TstStokKoreksiPages : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after a failed test too, so an open dialog cannot cover the screen of the next one.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void conversionAndAdjustmentFromTheScreens()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 slop = addProduct(QStringLiteral("Rokok Slop"), 3);
        const qint64 bungkus = addProduct(QStringLiteral("Rokok Bungkus"), 0);
        s.app.push(ScreenCatalog::create(QStringLiteral("KonversiPage")));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        // Shows that the push was accepted: a refused screen leaves the one before it as the
        // current screen.
        QCOMPARE(page->objectName(), QStringLiteral("konversiPage"));
        pick(page, "konversiAsal", QStringLiteral("slop"));
        pick(page, "konversiTujuan", QStringLiteral("bungkus"));
        zt::ui::type(page, "konversiQty", QStringLiteral("1"));
        zt::ui::type(page, "konversiIsi", QStringLiteral("10"));
        zt::saveScreenshot(&s.app, QStringLiteral("stock_conversion"));
        // One slop into 10 packs: 3 becomes 2 and 0 becomes 10.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "konversiSimpan"));
        QCOMPARE(pageStockOf(slop), 2.0);
        QCOMPARE(pageStockOf(bungkus), 10.0);
        // The chosen products show the stock just stored, without choosing again.
        QCOMPARE(
            zt::ui::need<QLabel>(page, "konversiAsalTerpilih")->text(), QStringLiteral("Dipilih: Rokok Slop (stok 2)"));
        QCOMPARE(zt::ui::need<QLabel>(page, "konversiTujuanTerpilih")->text(),
            QStringLiteral("Dipilih: Rokok Bungkus (stok 10)"));

        s.app.push(ScreenCatalog::create(QStringLiteral("PenyesuaianStokPage")));
        ShellSession::settle();
        // The new screen lies on top of the conversion, so page has to be fetched again; the old
        // pointer would still lead to the conversion form.
        page = s.app.currentScreen();
        // Chosen after the conversion was stored, so the count of 8 is made against 10 and takes 2
        // out.
        pick(page, "penyesuaianProduk", QStringLiteral("bungkus"));
        zt::ui::type(page, "penyesuaianFisik", QStringLiteral("8"));
        zt::saveScreenshot(&s.app, QStringLiteral("stock_adjustment"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "penyesuaianSimpan"));
        QCOMPARE(pageStockOf(bungkus), 8.0);
        QCOMPARE(zt::ui::need<QLabel>(page, "penyesuaianProdukTerpilih")->text(),
            QStringLiteral("Dipilih: Rokok Bungkus (stok 8)"));
        zt::saveScreenshot(&s.app, QStringLiteral("stock_adjustment_saved"));
    }

    // The count page shows "Telur 1kg (stok 4)" and 4 is typed; a till sells
    // one on the same file before the press. The count is refused, the sale
    // stays, and the page shows the stock to count against now.
    void aSaleWhileTheCountIsOpenIsNotUndone()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 telur = addProduct(QStringLiteral("Telur 1kg"), 4);
        s.app.push(ScreenCatalog::create(QStringLiteral("PenyesuaianStokPage")));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        pick(page, "penyesuaianProduk", QStringLiteral("telur"));
        QCOMPARE(zt::ui::need<QLabel>(page, "penyesuaianProdukTerpilih")->text(),
            QStringLiteral("Dipilih: Telur 1kg (stok 4)"));
        zt::ui::type(page, "penyesuaianFisik", QStringLiteral("4"));
        {
            // The inner block ends the transaction before the press, so the page meets a finished
            // sale.
            Transaction t(localDb());
            StockLedger::move(localDb(),
                { { QStringLiteral("id_produk"), telur },
                    { QStringLiteral("nama_produk"), QStringLiteral("Telur 1kg") },
                    { QStringLiteral("jenis"), QStringLiteral("OUT") }, { QStringLiteral("qty"), 1.0 },
                    { QStringLiteral("harga_modal"), 25000.0 },
                    { QStringLiteral("no_faktur"), QStringLiteral("INV/1") },
                    { QStringLiteral("referensi"), QStringLiteral("Penjualan") },
                    { QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate) } });
            t.commit();
        }
        zt::ui::tap(zt::ui::need<QPushButton>(page, "penyesuaianSimpan"));
        ShellSession::settle();
        // Only the sale has counted: 4 - 1 = 3. Had the typed 4 been stored, the sold piece would
        // be back in stock.
        QCOMPARE(pageStockOf(telur), 3.0);
        QCOMPARE(localDb()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM inventory WHERE referensi = 'Penyesuaian Stok'"))
                     .toInt(),
            0);
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(&s.app));
        QVERIFY(toast);
        QVERIFY2(toast->message().contains(QStringLiteral("tadi 4, sekarang 3 (berkurang 1)")),
            qPrintable(toast->message()));
        // The refusal also refreshes the chosen product; without that, the next press would
        // compare against 4 again and be refused once more.
        QCOMPARE(zt::ui::need<QLabel>(page, "penyesuaianProdukTerpilih")->text(),
            QStringLiteral("Dipilih: Telur 1kg (stok 3)"));
        // Counted again against the 3 now shown, the count is stored.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "penyesuaianSimpan"));
        QCOMPARE(pageStockOf(telur), 4.0);
    }

    // A counted stock typed as a shop writes it: "1.250" is 1250 pieces,
    // "2,5" two and a half.
    void adjustmentReadsGroupedThousands_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stock");
        // Read with a decimal point this would be 1.25 instead of 1250.
        QTest::newRow("grouped thousands") << QStringLiteral("1.250") << 1250.0;
        QTest::newRow("decimal comma") << QStringLiteral("2,5") << 2.5;
    }
    void adjustmentReadsGroupedThousands()
    {
        QFETCH(QString, typed);
        QFETCH(double, stock);
        MenuSession s(QStringLiteral("admin"));
        const qint64 cup = addProduct(QStringLiteral("Cup Plastik"), 3);
        s.app.push(ScreenCatalog::create(QStringLiteral("PenyesuaianStokPage")));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        pick(page, "penyesuaianProduk", QStringLiteral("cup"));
        zt::ui::type(page, "penyesuaianFisik", typed);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "penyesuaianSimpan"));
        QCOMPARE(pageStockOf(cup), stock);
    }

    // Enter in the last field stores the form as its button does; a code
    // scanned into a count is refused and stores nothing.
    void enterStoresTheForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<double>("stock");
        // The gap between key presses is what sets the rows apart: 80 ms is a person typing, 0 ms
        // the burst of a scanner. A scanned count must leave the stock at the 3 it was seeded
        // with.
        QTest::newRow("count typed") << QStringLiteral("8") << 80 << 8.0;
        QTest::newRow("code scanned") << QStringLiteral("8991000000014") << 0 << 3.0;
    }
    void enterStoresTheForm()
    {
        QFETCH(QString, typed);
        QFETCH(int, gapMs);
        QFETCH(double, stock);
        MenuSession s(QStringLiteral("admin"));
        const qint64 cup = addProduct(QStringLiteral("Cup Plastik"), 3);
        s.app.push(ScreenCatalog::create(QStringLiteral("PenyesuaianStokPage")));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        pick(page, "penyesuaianProduk", QStringLiteral("cup"));
        auto *fisik = zt::ui::need<QLineEdit>(page, "penyesuaianFisik");
        // The keys are sent to the field itself, so that Return is handled where a user would
        // press it. The save button is not touched in this test.
        fisik->setFocus();
        QTest::keyClicks(fisik, typed, Qt::NoModifier, gapMs);
        QTest::keyClick(fisik, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(stockOf(cup), stock);

        // The same again on the conversion form, in the same session and with products of its own.
        const qint64 slop = addProduct(QStringLiteral("Rokok Slop"), 3);
        const qint64 bungkus = addProduct(QStringLiteral("Rokok Bungkus"), 0);
        s.app.push(ScreenCatalog::create(QStringLiteral("KonversiPage")));
        ShellSession::settle();
        page = s.app.currentScreen();
        pick(page, "konversiAsal", QStringLiteral("slop"));
        pick(page, "konversiTujuan", QStringLiteral("bungkus"));
        zt::ui::type(page, "konversiQty", QStringLiteral("1"));
        auto *isi = zt::ui::need<QLineEdit>(page, "konversiIsi");
        isi->setFocus();
        // The typed row needs a content of 10 here, not the 8 of the count; the scanned row sends
        // its code into this field as well.
        QTest::keyClicks(isi, gapMs ? QStringLiteral("10") : typed, Qt::NoModifier, gapMs);
        QTest::keyClick(isi, Qt::Key_Return);
        ShellSession::settle();
        // Typed: one slop leaves 3 - 1 = 2 and brings 1 x 10 packs. Scanned: both stay as seeded.
        QCOMPARE(stockOf(slop), gapMs ? 2.0 : 3.0);
        QCOMPARE(stockOf(bungkus), gapMs ? 10.0 : 0.0);
    }

    void screensTurnBackWithoutTheirRight_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("conversion") << QStringLiteral("KonversiPage");
        QTest::newRow("adjustment") << QStringLiteral("PenyesuaianStokPage");
        // The two return screens are held to the same rule as the two correction screens.
        QTest::newRow("purchase return") << QStringLiteral("ReturBeliPage");
        QTest::newRow("sales return") << QStringLiteral("ReturJualPage");
    }
    void screensTurnBackWithoutTheirRight()
    {
        QFETCH(QString, screen);
        MenuSession s(PermissionService::kCashierRole);
        // Comes after the session is signed in and before any screen is pushed, so each page
        // opened below meets a role without grants.
        withoutGrants();
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        // The same widget as before the push, so the refused page did not stay on top.
        QCOMPARE(s.app.currentScreen(), before);

        // In the stock workspace the page stays where it was chosen, but
        // offers nothing: no button of it is left to press.
        s.nav()->shell()->select(3);
        ShellSession::settle();
        auto *ws = qobject_cast<DesktopWorkspace *>(s.nav()->shell()->contentScreen());
        QVERIFY(ws);
        // The entry is found by its screen name, so the test does not depend on the order of the
        // menu. -1 remains if the workspace does not list the screen, and the check below stops
        // the test before select() gets it.
        int index = -1;
        for (int i = 0; i < ws->items().size(); ++i) {
            if (ws->items().at(i).screen == screen)
                index = i;
        }
        QVERIFY(index >= 0);
        ws->select(index);
        ShellSession::settle();
        QWidget *page = ws->detailScreen();
        // Makes sure the refusal examined next belongs to the screen asked for and not to one
        // selected earlier.
        QCOMPARE(ScreenCatalog::classNameOf(page), screen);
        QVERIFY(zt::ui::need<QWidget>(page, "pageRefusal")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "accessDeniedText")->text(),
            QStringLiteral("Anda tidak memiliki akses ke fitur ini."));
        QStringList offered;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            // isVisible() is false as well when a parent is hidden, so buttons behind the refusal
            // do not count. Names and texts are gathered so that a failure says which buttons were
            // still on offer.
            if (b->isVisible() && b->isEnabled())
                offered << b->objectName() + u':' + b->text();
        }
        QVERIFY2(offered.isEmpty(), qPrintable(offered.join(u',')));
        zt::saveScreenshot(s.nav()->shell(), QStringLiteral("stock_refused_") + screen);
    }

private:
    // Sets every permission of the cashier role to false through the service, then clears its
    // cache so that the next check reads the change.
    static void withoutGrants()
    {
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
    }
};

ZORVO_TEST(TstStokKoreksiPages)
#include "tst_stok_koreksi_pages.moc"
