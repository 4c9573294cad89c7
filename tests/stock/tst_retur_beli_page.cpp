/*
 * Works the purchase-return page through its widgets, from the search sheet to the stored return.
 * Each test opens a MenuSession, seeds products straight into the application's database, pushes
 * the page and finds its parts by object name. Data then runs from the sheet into the cart table,
 * from edited cells into the total label, and through the confirm dialog into the retur and produk
 * tables, which are read back with SQL. The product is inserted before the search that has to find
 * it, and widgets are read only after settle() has followed a change.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/rupiah.h"
#include "screens/products/scanner_page.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/retur_beli_page.h"
#include "widgets/awesome_helper.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// This is the database the page itself uses, reached through the provider, so seeded rows are
// visible to the page and its stored rows to the test. It is called only after a MenuSession has
// been built.
Database &localDbReturBeliPage()
{
    return DatabaseProvider::instance().database();
}

// Types into a cell as a user does: F2, the text, Enter.
void editCell(QTableView *table, int row, int column, const QString &text)
{
    // F2 opens the editor on the current cell, so the cell is made current first. Item views
    // create their editors as children of the viewport, which is where the line edit is looked up.
    table->setCurrentIndex(table->model()->index(row, column));
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The editor may open with the old figure in it; selecting it all makes the first key replace
    // it instead of adding to it.
    editor->selectAll();
    // The keys arrive one at a time, so whatever the editor does on each change runs on the
    // half-typed text as well. pasteCell differs from this helper in that point alone.
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    ShellSession::settle();
}

// Replaces a cell's text with the whole text at once, as a paste does.
void pasteCell(QTableView *table, int row, int column, const QString &text)
{
    table->setCurrentIndex(table->model()->index(row, column));
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    // insert() replaces the selection in a single change, so the editor sees the whole text at
    // once and no partial states.
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    ShellSession::settle();
}

// Gives an empty text when no snack bar is showing, so callers need no null check.
QString snack(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// The toast belongs to a host widget worked out from the one passed in, so the page can be given
// directly. No toast gives an empty text, which is how the accepted rows of cellsReadByTheirRule
// state that nothing was complained about.
QString toastOnReturBeliPage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Searches the product by name in the sheet and picks the one result.
void addProductReturBeliPage(ReturBeliPage *page, const QString &name)
{
    // The sheet exists as a window of its own, so it is looked up among the top-level widgets and
    // not inside the page.
    zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliTambah"));
    auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("returBeliCariSheet"));
    QVERIFY(sheet);
    zt::ui::type(sheet, "returBeliCari", name);
    zt::ui::press(sheet, "returBeliCari", Qt::Key_Return);
    ShellSession::settle();
    auto *hasil = zt::ui::need<QListWidget>(sheet, "returBeliHasil");
    // Exactly one hit is required, because the click below takes the first item without reading
    // its text.
    QCOMPARE(hasil->count(), 1);
    // visualItemRect is given in viewport coordinates, so the click goes to the viewport and not
    // to the list around it.
    QTest::mouseClick(hasil->viewport(), Qt::LeftButton, {}, hasil->visualItemRect(hasil->item(0)).center());
    ShellSession::settle();
}

} // namespace

class TstReturBeliPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A test may end with a dialog still up, as cellsReadByTheirRule does with its
        // "returBerhasil" note, so dialogs are closed before the base class cleans up.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void productsArePickedEditedCheckedAndStored()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 kopi = localDbReturBeliPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 10.0 }, { QStringLiteral("harga_modal"), 5000.0 } });
        // Remembered so that the end of the test can show that confirming the final note leads
        // back to this very screen.
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturBeliPage")));
        ShellSession::settle();
        auto *page = qobject_cast<ReturBeliPage *>(s.app.currentScreen());
        QVERIFY(page);
        // Pressed with an empty cart: the page answers with a snack bar.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        QCOMPARE(snack(page), QStringLiteral("Pilih barang terlebih dahulu"));
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_return_empty"));

        // The steps of addProductReturBeliPage are written out here because a screenshot is taken
        // between the search and the pick.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliTambah"));
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("returBeliCariSheet"));
        QVERIFY(sheet);
        zt::ui::type(sheet, "returBeliCari", QStringLiteral("kopi"));
        zt::ui::press(sheet, "returBeliCari", Qt::Key_Return);
        ShellSession::settle();
        auto *hasil = zt::ui::need<QListWidget>(sheet, "returBeliHasil");
        QCOMPARE(hasil->count(), 1);
        zt::saveScreenshot(sheet, QStringLiteral("purchase_return_search"));
        QTest::mouseClick(hasil->viewport(), Qt::LeftButton, {}, hasil->visualItemRect(hasil->item(0)).center());
        ShellSession::settle();

        // A scanned code searches like a typed one; the sheet comes back with it.
        localDbReturBeliPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Gula Pasir") },
                { QStringLiteral("barcode"), QStringLiteral("899123") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 5.0 } });
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliTambah"));
        sheet = zt::ui::topLevel<QDialog>(QStringLiteral("returBeliCariSheet"));
        QVERIFY(sheet);
        zt::ui::tap(zt::ui::need<QPushButton>(sheet, "returBeliScan"));
        ShellSession::settle();
        // The sheet is hidden while the scanner is the current screen, not destroyed; the same
        // pointer is used again when it comes back.
        QVERIFY(!sheet->isVisible());
        auto *scanner = qobject_cast<ScannerPage *>(s.app.currentScreen());
        QVERIFY(scanner);
        zt::ui::type(scanner, "scannerInput", QStringLiteral("899123"));
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
        ShellSession::settle();
        // Enter in the scanner closes it, brings the page back as the current screen, and fills
        // the sheet with the code and its search result in one go.
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(sheet->isVisible());
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "returBeliCari")->text(), QStringLiteral("899123"));
        hasil = zt::ui::need<QListWidget>(sheet, "returBeliHasil");
        QCOMPARE(hasil->count(), 1);
        QVERIFY(hasil->item(0)->text().startsWith(QStringLiteral("Gula Pasir")));
        zt::saveScreenshot(sheet, QStringLiteral("purchase_return_scanned"));
        // The sheet is closed without a pick, so Gula Pasir must not be in the cart and the row
        // count below stays at 1.
        sheet->close();
        ShellSession::settle();

        auto *cart = zt::ui::need<QTableView>(page, "returBeliCart");
        QCOMPARE(cart->model()->rowCount(), 1);
        // Column 1 is the quantity and column 2 the refund for one unit. The cell takes 11
        // although only 10 are in stock, and the total follows, 11 × 5000 = 55.000; the stock is
        // judged when the return is processed, and then no confirm dialog opens.
        editCell(cart, 0, 1, QStringLiteral("11"));
        QCOMPARE(zt::ui::need<QLabel>(page, "returBeliTotal")->text(), QStringLiteral("Rp 55.000"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        QCOMPARE(snack(page), QStringLiteral("Stok Kopi Bubuk tidak cukup (tersedia 10)."));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi")));

        editCell(cart, 0, 1, QStringLiteral("2"));
        editCell(cart, 0, 2, QStringLiteral("4500"));
        // 2 × 4500 = 9000, which is also the amount looked for in the retur table further down.
        QCOMPARE(zt::ui::need<QLabel>(page, "returBeliTotal")->text(), QStringLiteral("Rp 9.000"));
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_return_cart"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        zt::saveScreenshot(confirm, QStringLiteral("purchase_return_confirm"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil"));
        QVERIFY(done);
        // Stored by now, while the note is still open: 10 − 2 = 8. Its OK button only leaves the
        // page.
        QCOMPARE(localDbReturBeliPage()
                     .scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi })
                     .toDouble(),
            8.0);
        QCOMPARE(localDbReturBeliPage()
                     .scalar(QStringLiteral("SELECT total_nominal FROM retur WHERE jenis = 'BELI'"))
                     .toDouble(),
            9000.0);
        zt::ui::tap(zt::ui::need<QPushButton>(done, "returBerhasilOk"));
        QCOMPARE(s.app.currentScreen(), before);
    }

    // The "Berhasil" note closed with Escape leaves the page open: the cart it
    // shows is empty, so a second press stores no second return.
    void secondPressAfterAReturnStoresNothing()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 kopi = localDbReturBeliPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 10.0 }, { QStringLiteral("harga_modal"), 5000.0 } });
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturBeliPage")));
        ShellSession::settle();
        auto *page = qobject_cast<ReturBeliPage *>(s.app.currentScreen());
        QVERIFY(page);
        addProductReturBeliPage(page, QStringLiteral("kopi"));
        auto *cart = zt::ui::need<QTableView>(page, "returBeliCart");
        editCell(cart, 0, 1, QStringLiteral("2"));
        // A reason is typed so that the test can see it cleared together with the cart.
        zt::ui::type(page, "returBeliKeterangan", QStringLiteral("rusak"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil"));
        QVERIFY(done);
        // reject() is what a QDialog does on Escape, and it takes another way out than the OK
        // button, which leaves the page.
        done->reject();
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), page);
        // The table widget fetched before the return is still the one on the page, now without
        // rows.
        QCOMPARE(cart->model()->rowCount(), 0);
        QCOMPARE(zt::ui::need<QLineEdit>(page, "returBeliKeterangan")->text(), QString());

        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        QCOMPARE(snack(page), QStringLiteral("Pilih barang terlebih dahulu"));
        // The second press stops at the empty cart, before any confirm dialog is built.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi")));
        QCOMPARE(
            localDbReturBeliPage().scalar(QStringLiteral("SELECT COUNT(*) FROM retur WHERE jenis = 'BELI'")).toInt(),
            1);
        // A second return would have brought the stock down to 6.
        QCOMPARE(localDbReturBeliPage()
                     .scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi })
                     .toDouble(),
            8.0);
    }

    // The refund is read by the rupiah rule and the quantity by the quantity
    // rule: a refused cell keeps its figure and says why in a toast, and the
    // stored total is what the cart shows.
    void cellsReadByTheirRule_data()
    {
        // Each row starts from one Kopi Bubuk at 5.000. "refusal" is the toast expected, empty
        // when the text is taken; "cell" is what the cell shows afterwards and "total" the sum on
        // the page, in the dialog and in the table.
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("total");
        // The general messages for a text that cannot be read. A negative figure, and a point used
        // as a decimal sign in a quantity, have wordings of their own.
        const QString amount = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        const QString quantity = QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5");
        // "10000.50" must not turn into 1000050 by dropping the point, nor into 10000 by cutting
        // it off: the cell keeps 5.000. The next row pastes the same text, since typing and
        // pasting reach the editor differently.
        QTest::newRow("refund typed with a decimal point")
            << 2 << false << QStringLiteral("10000.50") << amount << QStringLiteral("Rp 5.000") << 5000.0;
        QTest::newRow("refund pasted with a decimal point")
            << 2 << true << QStringLiteral("10000.50") << amount << QStringLiteral("Rp 5.000") << 5000.0;
        QTest::newRow("refund negative") << 2 << false << QStringLiteral("-500")
                                         << QStringLiteral("Nominal tidak boleh negatif") << QStringLiteral("Rp 5.000")
                                         << 5000.0;
        // With a comma the fraction is readable, but it does not survive: "10.000,50" ends as
        // 10.000 in the cell and in the total.
        QTest::newRow("refund typed with a fraction")
            << 2 << false << QStringLiteral("10.000,50") << QString() << QStringLiteral("Rp 10.000") << 10000.0;
        QTest::newRow("refund pasted with Rp")
            << 2 << true << QStringLiteral("Rp 12.500") << QString() << QStringLiteral("Rp 12.500") << 12500.0;
        // 2.5 × 5000 = 12500; the cell shows the quantity with a comma again.
        QTest::newRow("quantity typed with a comma")
            << 1 << false << QStringLiteral("2,5") << QString() << QStringLiteral("2,5") << 12500.0;
        // A point only groups thousands in a quantity: "1.5" is refused.
        QTest::newRow("quantity pasted with a point")
            << 1 << true << QStringLiteral("1.5")
            << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)")
            << QStringLiteral("1") << 5000.0;
        QTest::newRow("quantity in words")
            << 1 << false << QStringLiteral("dua") << quantity << QStringLiteral("1") << 5000.0;
        QTest::newRow("quantity negative")
            << 1 << false << QStringLiteral("-2") << QStringLiteral("Jumlah tidak boleh negatif") << QStringLiteral("1")
            << 5000.0;
    }
    void cellsReadByTheirRule()
    {
        QFETCH(int, column);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, cell);
        QFETCH(double, total);
        MenuSession s(QStringLiteral("admin"));
        localDbReturBeliPage().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 10.0 }, { QStringLiteral("harga_modal"), 5000.0 } });
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturBeliPage")));
        ShellSession::settle();
        auto *page = qobject_cast<ReturBeliPage *>(s.app.currentScreen());
        QVERIFY(page);
        addProductReturBeliPage(page, QStringLiteral("kopi"));
        auto *cart = zt::ui::need<QTableView>(page, "returBeliCart");
        QCOMPARE(cart->model()->rowCount(), 1);
        if (pasted)
            pasteCell(cart, 0, column, text);
        else
            editCell(cart, 0, column, text);
        // Read directly after the edit, before the button is pressed and other messages can
        // appear.
        QCOMPARE(toastOnReturBeliPage(page), refusal);
        QCOMPARE(cart->model()->index(0, column).data().toString(), cell);
        QCOMPARE(zt::ui::need<QLabel>(page, "returBeliTotal")->text(), Rupiah::format(total));
        // The row name becomes part of the screenshot name, with underscores in place of spaces,
        // so that each row has a picture of its own.
        zt::saveScreenshot(&s.app,
            QStringLiteral("purchase_return_cell_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

        // The refused rows go through as well: the cell kept a valid figure, so the return can
        // still be processed with it.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "returKonfirmasiTotal")->text(), Rupiah::format(total));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        QVERIFY(zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil")));
        // The amount is compared once more at the far end, so a total that was only displayed
        // correctly would not pass.
        QCOMPARE(localDbReturBeliPage()
                     .scalar(QStringLiteral("SELECT total_nominal FROM retur WHERE jenis = 'BELI'"))
                     .toDouble(),
            total);
    }
};

// Registers the class with the test runner; the include that follows carries its meta-object code.
ZORVO_TEST(TstReturBeliPage)
#include "tst_retur_beli_page.moc"
