/*
 * Drives the sales return page through its widgets and checks both what the cashier reads and what
 * ends up in the database. Tests that need an invoice insert product, sale and detail rows
 * directly, then open the page by its catalog name, look the invoice up, pick quantities and
 * confirm. The session comes first in each test: the database is asked for and the page pushed
 * only while a MenuSession is alive. Snack bars, table cells and dialogs are read back as exact
 * text, so a changed wording or number format fails here. The last test checks that a role
 * stripped of its permissions never gets to the page.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/retur_jual_page.h"
#include "services/permission_service.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Asks the provider again on each call instead of keeping a static reference, so a test gets the
// database the provider holds at that moment. Call it after the test's MenuSession has been built.
Database &localDbReturJualPage()
{
    return DatabaseProvider::instance().database();
}

// Goes through the catalog and the screen stack, as navigation by name does, then settles before
// asking what is on top. The cast gives null when another screen is on top, for instance if the
// push was turned back, so callers check the result with QVERIFY before using it.
ReturJualPage *openPage(MenuSession &s)
{
    s.app.push(ScreenCatalog::create(QStringLiteral("ReturJualPage")));
    ShellSession::settle();
    return qobject_cast<ReturJualPage *>(s.app.currentScreen());
}

// visualRect answers in viewport coordinates, which is why the click goes to the viewport and not
// to the table itself. It aims at the middle of column 1, so that column has to be visible and the
// row has to exist.
void clickRow(QTableView *table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 1)).center());
    ShellSession::settle();
}

// With no snack bar showing the result is an empty string, so a missing message fails the caller's
// comparison instead of crashing on a null pointer.
QString snackReturJualPage(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

} // namespace

class TstReturJualPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a failed check returned early. Dialogs a
    // test leaves open, such as the success message in the data-driven test, are closed here
    // before the base class does its own cleanup.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // A rental contract's invoice is no sale to refund: the page says where
    // the units come back and offers nothing to choose.
    void aRentalInvoiceSaysWhereItComesBack()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 kamera = localDbReturJualPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kamera") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 5.0 } });
        // The contract is marked as rental and as finished (selesai). The expected message depends
        // on that state, as it says the units have already come back.
        const qint64 contract = localDbReturJualPage().insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("SEWA-9") },
                { QStringLiteral("nama"), QStringLiteral("Pak Budi") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00.000") },
                { QStringLiteral("total"), 50000.0 }, { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("is_transaksi_sewa"), 1 },
                { QStringLiteral("status_sewa"), QStringLiteral("selesai") } });
        localDbReturJualPage().insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), contract }, { QStringLiteral("id_produk"), kamera },
                { QStringLiteral("nama_produk"), QStringLiteral("Kamera") }, { QStringLiteral("harga"), 50000.0 },
                { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("subtotal"), 50000.0 },
                { QStringLiteral("is_sewa"), 1 } });
        ReturJualPage *page = openPage(s);
        QVERIFY(page);
        zt::ui::type(page, "returJualFaktur", QStringLiteral("SEWA-9"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        QCOMPARE(snackReturJualPage(page),
            QStringLiteral("Faktur SEWA-9 adalah kontrak sewa yang unitnya sudah kembali lewat Pengembalian Sewa. "
                           "Kontrak sewa tidak dapat diretur."));
        // isVisibleTo asks whether the table would show if the page did, so the check does not
        // depend on the window being on screen. The table still exists as a child; it is only
        // hidden.
        QVERIFY(!zt::ui::need<QTableView>(page, "returJualItems")->isVisibleTo(page));
        zt::saveScreenshot(&s.app, QStringLiteral("sales_return_rental_refused"));
        QCOMPARE(localDbReturJualPage().scalar(QStringLiteral("SELECT COUNT(*) FROM retur")).toLongLong(), 0);
    }

    // Enter in the invoice field (or a receipt's code scanned into it) looks
    // the invoice up.
    void enterLooksTheInvoiceUp()
    {
        MenuSession s(QStringLiteral("admin"));
        ReturJualPage *page = openPage(s);
        QVERIFY(page);
        // The key events go straight to the field and the search button is never tapped, so only
        // the Return key can have started the lookup. No invoice INV-404 is inserted, and the
        // not-found message is the proof that the search ran.
        auto *faktur = zt::ui::need<QLineEdit>(page, "returJualFaktur");
        faktur->setFocus();
        QTest::keyClicks(faktur, QStringLiteral("INV-404"));
        QTest::keyClick(faktur, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(snackReturJualPage(page), QStringLiteral("Faktur tidak ditemukan"));
    }

    // Walks one return from start to end: failed lookups, choosing 2 of 3 units, confirming,
    // checking stock and refund, and trying to store again from the page that is still open.
    void returnIsLookedUpCountedAndStored()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 kopi = localDbReturJualPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 5.0 } });
        const qint64 sale = localDbReturJualPage().insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-77") },
                { QStringLiteral("nama"), QStringLiteral("Bu Ani") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00.000") },
                { QStringLiteral("total"), 27000.0 }, { QStringLiteral("status"), QStringLiteral("completed") } });
        // Three units at 10.000 make 30.000, and the discount of 10 percent brings the line to
        // 27.000, so one unit is worth 9.000 when it comes back.
        localDbReturJualPage().insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), sale }, { QStringLiteral("id_produk"), kopi },
                { QStringLiteral("nama_produk"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("harga"), 10000.0 },
                { QStringLiteral("jumlah"), 3.0 }, { QStringLiteral("diskon"), 10.0 },
                { QStringLiteral("subtotal"), 27000.0 } });
        // Remembered before the page is pushed, because the end of the test compares against it to
        // see that the page was left.
        QWidget *before = s.app.currentScreen();
        ReturJualPage *page = openPage(s);
        QVERIFY(page);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        QCOMPARE(snackReturJualPage(page), QStringLiteral("Masukkan nomor faktur"));
        // INV-7 is the beginning of the stored INV-77 and must still not be found: the lookup
        // matches the whole number, not a prefix.
        zt::ui::type(page, "returJualFaktur", QStringLiteral("INV-7"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        QCOMPARE(snackReturJualPage(page), QStringLiteral("Faktur tidak ditemukan"));
        // The blanks around the number are part of the test: input with stray spaces must still
        // find INV-77.
        zt::ui::type(page, "returJualFaktur", QStringLiteral(" INV-77 "));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        auto *table = zt::ui::need<QTableView>(page, "returJualItems");
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("Max: 3"));
        // The plus button works on the chosen row, so the row is clicked first. Two taps then
        // raise the count in column 3 to 2, within the maximum of 3.
        clickRow(table, 0);
        auto *plus = zt::ui::need<QPushButton>(page, "returJualPlus");
        zt::ui::tap(plus);
        zt::ui::tap(plus);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("2"));
        zt::saveScreenshot(&s.app, QStringLiteral("sales_return_lines"));

        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualProses"));
        // The dialog is looked up after the tap has returned, so pressing the button must leave
        // the dialog open without blocking the test.
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        // 2 of 3 units of a 27.000 line give 18.000. A refund from the undiscounted price would
        // read 20.000 and fail here.
        QCOMPARE(zt::ui::need<QLabel>(confirm, "returKonfirmasiTotal")->text(), QStringLiteral("Rp 18.000"));
        zt::saveScreenshot(confirm, QStringLiteral("sales_return_confirm"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil"));
        QVERIFY(done);
        // Stock started at 5 and two units came back, which makes 7.
        QCOMPARE(localDbReturJualPage()
                     .scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi })
                     .toDouble(),
            7.0);
        QCOMPARE(localDbReturJualPage().scalar(QStringLiteral("SELECT total_nominal FROM retur")).toDouble(), 18000.0);
        // Behind the message the page shows the invoice as stored now: a page
        // left standing offers only what is left, and a second press stores
        // nothing.
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("Sudah diretur: 2"));
        // The chosen count starts over at 0 and the maximum drops to 3 - 2 = 1. If the count
        // stayed at 2, the second press below would have something to store.
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("0"));
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("Max: 1"));
        zt::saveScreenshot(&s.app, QStringLiteral("sales_return_after_save"));
        // Pressed while the success message is still open; its OK button is tapped only
        // afterwards. The row count in retur must stay at 1.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualProses"));
        QCOMPARE(snackReturJualPage(page), QStringLiteral("Belum ada barang yang dipilih untuk diretur"));
        QCOMPARE(localDbReturJualPage().scalar(QStringLiteral("SELECT COUNT(*) FROM retur")).toLongLong(), 1);
        zt::ui::tap(zt::ui::need<QPushButton>(done, "returBerhasilOk"));
        // Closing the success message also leaves the page and brings back the screen that was
        // there before it.
        QCOMPARE(s.app.currentScreen(), before);
    }

    // After the return is stored the cashier reads how much of the refund
    // lowered the debt, went back to savings and leaves each cash type: she
    // hands over only that cash.
    void resultSaysWhereTheRefundWent_data()
    {
        QTest::addColumn<QVariantMap>("sale"); // penjualan columns besides 3 x 10.000
        QTest::addColumn<QString>("parts"); // split parts: "Kas 10000, QRIS 20000"
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("confirm"); // what the confirmation says goes where, "" for cash alone
        // Shared start of the message for products that keep stock. All rows return the full 3 x
        // 10.000, so the refund is always 30.000 and only the lines about where it goes differ.
        const QString head = QStringLiteral("Retur berhasil diproses. Stok bertambah.\nPengembalian dana Rp 30.000:\n");
        QTest::newRow("cash sale") << QVariantMap { { QStringLiteral("bayar"), 30000.0 } } << QString()
                                   << head + QStringLiteral("• Serahkan dari Kas Rp 30.000") << QString();
        // Of 30.000 only 10.000 was paid, so 20.000 is still owed. The refund clears that debt
        // first and the remaining 10.000 is handed over in cash.
        QTest::newRow("credit, 10.000 paid")
            << QVariantMap { { QStringLiteral("bayar"), 10000.0 }, { QStringLiteral("is_hutang"), 1 } } << QString()
            << head + QStringLiteral("• Hutang faktur berkurang Rp 20.000\n• Serahkan dari Kas Rp 10.000")
            << QStringLiteral("Hutang faktur berkurang Rp 20.000");
        QTest::newRow("credit, nothing paid")
            << QVariantMap { { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("is_hutang"), 1 } } << QString()
            << head
                + QStringLiteral("• Hutang faktur berkurang Rp 30.000\n• Tidak ada uang yang diserahkan ke pelanggan")
            << QStringLiteral("Hutang faktur berkurang Rp 30.000\nTidak ada uang yang diserahkan ke pelanggan");
        // The whole payment came from savings, so the whole refund goes back there and the cash
        // share is zero.
        QTest::newRow("paid from savings")
            << QVariantMap { { QStringLiteral("bayar"), 30000.0 }, { QStringLiteral("bayar_tabungan"), 30000.0 } }
            << QString()
            << head
                + QStringLiteral(
                    "• Kembali ke tabungan pelanggan Rp 30.000\n• Tidak ada uang yang diserahkan ke pelanggan")
            << QStringLiteral("Kembali ke tabungan pelanggan Rp 30.000\nTidak ada uang yang diserahkan ke pelanggan");
        // The message names QRIS before Kas although the parts are stored the other way round. The
        // text is compared as a whole, so this order matters.
        QTest::newRow("split Kas and QRIS")
            << QVariantMap { { QStringLiteral("bayar"), 30000.0 },
                   { QStringLiteral("jenis_kas"), QStringLiteral("Split") } }
            << QStringLiteral("Kas 10000, QRIS 20000")
            << head + QStringLiteral("• Serahkan dari QRIS Rp 20.000\n• Serahkan dari Kas Rp 10.000") << QString();
        // A product that keeps no stock: nothing went back on a shelf.
        QTest::newRow("keeps no stock")
            << QVariantMap { { QStringLiteral("bayar"), 30000.0 }, { QStringLiteral("no_stock"), true } } << QString()
            << QStringLiteral("Retur berhasil diproses.\nPengembalian dana Rp 30.000:\n• Serahkan dari Kas Rp 30.000")
            << QString();
    }
    // Builds one sale from the data row, returns all of it through the page, and compares the
    // confirmation and the final message with the expected texts.
    void resultSaysWhereTheRefundWent()
    {
        QFETCH(QVariantMap, sale);
        QFETCH(QString, parts);
        QFETCH(QString, told);
        QFETCH(QString, confirm);
        // no_stock is a switch for the product, not a column of the sale. take removes it from the
        // map, so the loop that copies the map into the penjualan row does not carry it along.
        const bool noStock = sale.take(QStringLiteral("no_stock")).toBool();
        MenuSession s(QStringLiteral("admin"));
        Database &db = localDbReturJualPage();
        const qint64 kopi = db.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("use_stock"), noStock ? 0 : 1 },
                { QStringLiteral("current_stock"), 5.0 } });
        // The sale row holds no customer id; it repeats this name and phone number. Keep the two
        // rows alike when changing either.
        const qint64 dewi = db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Dewi") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
                { QStringLiteral("saldo_tabungan"), 0.0 } });
        QVariantMap row { { QStringLiteral("no_faktur"), QStringLiteral("INV-78") },
            { QStringLiteral("nama"), QStringLiteral("Dewi") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total"), 30000.0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("is_hutang"), 0 },
            { QStringLiteral("status"), QStringLiteral("completed") } };
        // insert replaces a value that is already there, so a data row can turn is_hutang from 0
        // to 1 or jenis_kas from Kas to Split. bayar has no default above, so each data row has to
        // supply it.
        for (auto it = sale.cbegin(); it != sale.cend(); ++it)
            row.insert(it.key(), it.value());
        const qint64 id = db.insert(QStringLiteral("penjualan"), row);
        db.insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), kopi },
                { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("harga"), 10000.0 },
                { QStringLiteral("jumlah"), 3.0 }, { QStringLiteral("subtotal"), 30000.0 } });
        // Splitting an empty string would give one empty part and store a payment without a name,
        // hence the empty list. "Kas 10000, QRIS 20000" becomes two rows, with the words before
        // and after the blank as cash type and amount.
        for (const QString &part : parts.isEmpty() ? QStringList() : parts.split(QStringLiteral(", ")))
            db.insert(QStringLiteral("penjualan_pembayaran"),
                { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("jenis_kas"), part.section(u' ', 0, 0) },
                    { QStringLiteral("nominal"), part.section(u' ', 1, 1).toDouble() } });
        // Records the savings payment behind the sale: the balance went from 30.000 to 0, which
        // agrees with the zero balance the customer was inserted with.
        if (sale.contains(QStringLiteral("bayar_tabungan")))
            db.insert(QStringLiteral("tabungan_mutasi"),
                { { QStringLiteral("id_konsumen"), dewi }, { QStringLiteral("tanggal"), IsoDate::now() },
                    { QStringLiteral("jenis"), QStringLiteral("PAKAI_BELANJA") },
                    { QStringLiteral("nominal"), 30000.0 }, { QStringLiteral("saldo_sebelum"), 30000.0 },
                    { QStringLiteral("saldo_sesudah"), 0.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                    { QStringLiteral("id_penjualan"), id } });

        ReturJualPage *page = openPage(s);
        QVERIFY(page);
        zt::ui::type(page, "returJualFaktur", QStringLiteral("INV-78"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualCari"));
        clickRow(zt::ui::need<QTableView>(page, "returJualItems"), 0);
        auto *plus = zt::ui::need<QPushButton>(page, "returJualPlus");
        // Three taps choose all three units, which the expected refund of 30.000 relies on.
        for (int i = 0; i < 3; ++i)
            zt::ui::tap(plus);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returJualProses"));
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(dialog);
        // Before anything is stored the cashier reads where the money goes;
        // a cash type is asked for only when cash is handed over.
        auto *where = dialog->findChild<QLabel *>(QStringLiteral("returKonfirmasiTujuan"));
        // A missing label counts as empty text, so the rows that expect "" pass whether the dialog
        // leaves the label out or leaves it blank.
        QCOMPARE(where ? where->text() : QString(), confirm);
        // The cash type box is expected exactly when the confirmation does not say that no money
        // is handed over. It is hidden for the unpaid credit sale and the savings sale, and shown
        // for the other rows.
        QCOMPARE(zt::ui::need<QComboBox>(dialog, "returKas")->isVisibleTo(dialog),
            !confirm.contains(QStringLiteral("Tidak ada uang")));
        zt::ui::tap(zt::ui::need<QPushButton>(dialog, "returKonfirmasiProses"));
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil"));
        QVERIFY(done);
        QCOMPARE(done->messageText(), told);
        // Only the split payment row has parts, so the picture is taken once and no other row
        // overwrites it.
        if (!parts.isEmpty())
            zt::saveScreenshot(done, QStringLiteral("sales_return_where_the_refund_went"));
    }

    // Takes every permission away from the cashier role and then tries to open the page by name:
    // the screen that was on top must still be there.
    void withoutThePermissionTheScreenTurnsBack()
    {
        MenuSession s(PermissionService::kCashierRole);
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        // The map built above holds false for each permission id the role lists. The cache is
        // cleared after the update and before the push, so that the page is judged by the new
        // grants and not by ones read earlier.
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturJualPage")));
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), before);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below it,
// where the full class is known.
ZORVO_TEST(TstReturJualPage)
#include "tst_retur_jual_page.moc"
