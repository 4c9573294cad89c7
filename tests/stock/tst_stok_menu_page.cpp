/*
 * Drives the stock menu through a signed-in shell session and checks which cards it shows, that a
 * card opens its screen, and that the resync of old sales lowers the stock just once. A case
 * builds its MenuSession first, then changes rights or adds rows, and opens the menu last. Clicks
 * go to widgets by object name, and results are read back from dialog texts and from the produk
 * table. The helpers and the session share the one database held by DatabaseProvider.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/stok_menu_page.h"

#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &localDbStokMenuPage()
{
    return DatabaseProvider::instance().database();
}

// Sets the complete cashier role, not just the named rights: each permission listed for the role
// is written as true if its "module.action" is in keys and false otherwise. A key that matches no
// listed permission is dropped silently, so a misspelt one shows up only as a missing card.
void grantToCashier(const QStringList &keys)
{
    QMap<qint64, bool> grants;
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
        grants.insert(p.id, keys.contains(p.module + u'.' + p.action));
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    PermissionService::clearCache();
}

// Gives nullptr when the tap ended on some other screen, so callers verify the result before they
// use it.
StokMenuPage *openMenu(MenuSession &s)
{
    s.tap(QStringLiteral("stok"));
    ShellSession::settle();
    return qobject_cast<StokMenuPage *>(s.app.currentScreen());
}

// The keys come back in the order findChildren walks the page, and the cases compare whole lists,
// so moving a card on the page changes the expected result too.
QStringList shownCards(StokMenuPage *page)
{
    QStringList keys;
    for (auto *b : page->findChildren<QPushButton *>()) {
        // isHidden() is true only for a widget that was itself hidden, so a card still counts
        // while a parent of it is not on screen. The prefix "stokMenu_" has nine characters, which
        // is what mid(9) cuts off: "stokMenu_pembelian" becomes "pembelian".
        if (b->objectName().startsWith(QLatin1String("stokMenu_")) && !b->isHidden())
            keys << b->objectName().mid(9);
    }
    return keys;
}

// Returns the new row's id, which the sales and the stock check refer to. The selling price of
// 5000 is the same one oldSale() uses for its amounts.
qint64 addProductStokMenuPage(const QString &nama, double stock)
{
    return localDbStokMenuPage().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), 5000.0 },
            { QStringLiteral("harga_modal"), 3000.0 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), stock } });
}

// A sale stored by an old copy of the program: its lines, no stock movement.
void oldSale(const QString &faktur, const QString &status, qint64 produk, const QString &nama, double qty)
{
    // The header goes in first because its id links the detail row to it. Total and payment are
    // equal, so a quantity of 2 gives a fully paid sale of 10000. The product's current_stock is
    // left alone, and that gap is what the resync has to find.
    const qint64 id = localDbStokMenuPage().insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), IsoDate::now() },
            { QStringLiteral("total"), 5000.0 * qty }, { QStringLiteral("bayar"), 5000.0 * qty },
            { QStringLiteral("status"), status } });
    localDbStokMenuPage().insert(QStringLiteral("penjualan_detail"),
        { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), produk },
            { QStringLiteral("nama_produk"), nama }, { QStringLiteral("jumlah"), qty },
            { QStringLiteral("harga"), 5000.0 }, { QStringLiteral("subtotal"), 5000.0 * qty } });
}

double stockOfStokMenuPage(qint64 id)
{
    return localDbStokMenuPage()
        .scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { id })
        .toDouble();
}

} // namespace

class TstStokMenuPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // A failed QVERIFY returns from the test function at once and can leave a dialog open, so
    // dialogs are closed here and not at the end of a case. This slot hides the base class's
    // cleanup(), which therefore has to be called by name.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void cardsFollowThePermissions_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<bool>("noAccess");
        // These four cards are expected in every row, even with no right beyond the one that opens
        // the menu.
        const QStringList always { QStringLiteral("konsinyasi_terima"), QStringLiteral("konsinyasi_retur"),
            QStringLiteral("konsinyasi_setoran"), QStringLiteral("sinkronisasi") };
        QTest::newRow("none") << QStringList {} << always << true;
        QTest::newRow("sales returns only") << QStringList { QStringLiteral("retur.create_jual") }
                                            << (QStringList { QStringLiteral("retur_jual") } + always) << false;
        QTest::newRow("purchases")
            << QStringList { QStringLiteral("pembelian.create") }
            << (QStringList { QStringLiteral("rekomendasi_kulakan"), QStringLiteral("pembelian") } + always) << false;
        // The order is spelled out because the two granted cards stand between the consignment
        // cards and "sinkronisasi", so the shared list cannot simply be appended. The no-access
        // label is still expected here although two more cards appear: these rights do not remove
        // it, while the sales return and purchase rights in the rows above do.
        QTest::newRow("conversion and stock-take")
            << QStringList { QStringLiteral("stok.konversi"), QStringLiteral("stok.adjustment") }
            << (QStringList { QStringLiteral("konsinyasi_terima"), QStringLiteral("konsinyasi_retur"),
                   QStringLiteral("konsinyasi_setoran"), QStringLiteral("konversi"), QStringLiteral("penyesuaian"),
                   QStringLiteral("sinkronisasi") })
            << true;
    }
    void cardsFollowThePermissions()
    {
        QFETCH(QStringList, granted);
        QFETCH(QStringList, cards);
        QFETCH(bool, noAccess);
        MenuSession s(QStringLiteral("zorvo"));
        QVERIFY(s.signedIn);
        // The menu itself opens with the stock menu's right.
        grantToCashier(granted + QStringList { QStringLiteral("stok.view_menu") });
        StokMenuPage *page = openMenu(s);
        QVERIFY(page);
        QVERIFY(!page->isLoading());
        QCOMPARE(shownCards(page), cards);
        // The check is on whether the label exists at all, so a page that created it and merely
        // hid it would fail the rows without it.
        auto *none = page->findChild<QLabel *>(QStringLiteral("stokMenuNoAccess"));
        QCOMPARE(none != nullptr, noAccess);
        zt::saveScreenshot(
            &s.app, QStringLiteral("stock_menu_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    void cardsOpenTheirScreens()
    {
        MenuSession s(QStringLiteral("admin"));
        StokMenuPage *page = openMenu(s);
        QVERIFY(page);
        zt::ui::click(page, "stokMenu_konsinyasi_terima");
        ShellSession::settle();
        QCOMPARE(s.topScreen(), QStringLiteral("KonsinyasiTerimaPage"));
    }

    void resyncPreviewsThenRepairsCompletedSalesOnce()
    {
        MenuSession s(QStringLiteral("admin"));
        // The two completed sales below take 2 and 3 of this product, so the preview must report 2
        // lines and 5 items and the repair must bring 20 down to 15. The second product has only
        // unfinished or cancelled sales and has to stay at 8.
        const qint64 kopi = addProductStokMenuPage(QStringLiteral("Kopi Bubuk"), 20);
        const qint64 gula = addProductStokMenuPage(QStringLiteral("Gula Aren"), 8);
        oldSale(QStringLiteral("A/1"), QStringLiteral("completed"), kopi, QStringLiteral("Kopi Bubuk"), 2);
        oldSale(QStringLiteral("A/2"), QStringLiteral("completed"), kopi, QStringLiteral("Kopi Bubuk"), 3);
        // A held bill and a cancelled sale sold nothing.
        oldSale(QStringLiteral("A/3"), QStringLiteral("pending"), gula, QStringLiteral("Gula Aren"), 1);
        oldSale(QStringLiteral("A/4"), QStringLiteral("cancelled"), gula, QStringLiteral("Gula Aren"), 4);
        StokMenuPage *page = openMenu(s);
        QVERIFY(page);

        // "Batal" writes nothing.
        zt::ui::click(page, "stokMenu_sinkronisasi");
        ShellSession::settle();
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("stokSyncConfirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->messageText(),
            QStringLiteral("Sistem akan memindai transaksi lama yang gagal memotong stok dan memperbaikinya secara "
                           "otomatis.\n\n• Kopi Bubuk: 2 baris, 5 item\n\nLanjutkan?"));
        zt::saveScreenshot(confirm, QStringLiteral("stock_resync_preview"));
        zt::ui::click(confirm, "stokSyncBatal");
        ShellSession::settle();
        QVERIFY(!page->isLoading());
        QCOMPARE(stockOfStokMenuPage(kopi), 20.0);

        zt::ui::click(page, "stokMenu_sinkronisasi");
        ShellSession::settle();
        zt::ui::click(zt::ui::topLevel<ShellDialog>(QStringLiteral("stokSyncConfirm")), "stokSyncYa");
        ShellSession::settle();
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("stokSyncDone"));
        QVERIFY(done);
        // The 2 matches the two repaired sale lines, not the 5 units taken off the stock.
        QCOMPARE(done->messageText(), QStringLiteral("Berhasil menyinkronkan 2 item stok dari transaksi lama."));
        QCOMPARE(stockOfStokMenuPage(kopi), 15.0);
        QCOMPARE(stockOfStokMenuPage(gula), 8.0);
        zt::ui::click(done, "stokSyncTutup");
        ShellSession::settle();

        // Again: nothing left to repair.
        zt::ui::click(page, "stokMenu_sinkronisasi");
        ShellSession::settle();
        confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("stokSyncConfirm"));
        // The confirmation opens even when there is nothing to repair; it just no longer names the
        // product.
        QVERIFY(!confirm->messageText().contains(QStringLiteral("Kopi")));
        zt::ui::click(confirm, "stokSyncYa");
        ShellSession::settle();
        done = zt::ui::topLevel<ShellDialog>(QStringLiteral("stokSyncDone"));
        QVERIFY(done);
        QCOMPARE(done->messageText(),
            QStringLiteral("Tidak ditemukan data yang perlu disinkronkan. Stok Anda sudah akurat."));
        // Taking the same sales off a second time would give 10 here.
        QCOMPARE(stockOfStokMenuPage(kopi), 15.0);
        QVERIFY(!page->isLoading());
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file.
ZORVO_TEST(TstStokMenuPage)
#include "tst_stok_menu_page.moc"
