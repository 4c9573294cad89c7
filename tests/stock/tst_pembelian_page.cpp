/*
 * Drives the purchase screen through real clicks and key presses, then checks what reaches the
 * cart, the database and the screen. A test starts a MenuSession, inserts its products straight
 * into the database, opens the page, and has the product dialog put a line into the cart. The cart
 * is held by PembelianController, not by the page, so tests read it from AppRegistry and saving
 * turns it into pembelian rows. Input and clicks are followed by ShellSession::settle() before
 * results are read, and dialogs are looked up by object name among the top-level windows.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "screens/stock/pembelian_page.h"
#include "stock/pembelian_controller.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Hands out the provider's own database by reference, so rows a test inserts here are the ones the
// page loads, and rows the page saves can be read back.
Database &localDbPembelianPage()
{
    return DatabaseProvider::instance().database();
}

// Returns the new row's id for tests that query or update the product later. The selling price is
// set to twice the cost merely to fill the column; no test here checks it. Insert products before
// opening the page, so that its list is loaded with them.
qint64 addProduct(const QString &nama, double stock, double modal, const QString &barcode = {}, int serial = 0)
{
    return localDbPembelianPage().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
            { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), stock }, { QStringLiteral("barcode"), barcode },
            { QStringLiteral("use_serial_number"), serial } });
}

// Gives null when the screen on top after the push is not a PembelianPage, so callers verify the
// result before using it. The settle has to come before currentScreen() is read.
PembelianPage *openPagePembelianPage(MenuSession &s)
{
    s.app.push(ScreenCatalog::create(QStringLiteral("PembelianPage")));
    ShellSession::settle();
    return qobject_cast<PembelianPage *>(s.app.currentScreen());
}

// Clears the field by keyboard first, because dialog fields may already hold a value, such as the
// line being edited. With an empty text the field is simply left blank, which the scanner test
// relies on.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    zt::ui::type(edit, text);
}

// The click goes to the viewport because an item view takes its mouse events there and
// visualRect() is in viewport coordinates. The row must exist and be scrolled into view, otherwise
// the rectangle's centre hits no item.
void clickRow(QListView *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    ShellSession::settle();
}

// Opens the product dialog of the list's first product and fills it.
QDialog *fillProduct(PembelianPage *page, const QString &qty, const QString &harga, const QString &diskon = {})
{
    // Row 0 is taken as the list stands now, so a test with several products has to narrow the
    // search first. The dialog is left open and nothing is added until the caller clicks
    // pembelianTambah. Null means that no dialog opened.
    clickRow(zt::ui::need<QListView>(page, "pembelianProduk"), 0);
    auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog"));
    if (!dialog)
        return nullptr;
    retype(zt::ui::need<QLineEdit>(dialog, "pembelianQty"), qty);
    retype(zt::ui::need<QLineEdit>(dialog, "pembelianHarga"), harga);
    // Without a discount argument the field is not touched and keeps whatever the dialog put
    // there.
    if (!diskon.isEmpty())
        retype(zt::ui::need<QLineEdit>(dialog, "pembelianDiskon"), diskon);
    return dialog;
}

// No toast gives a null QString, which compares equal to QString(), so tests can also use this to
// check that nothing was announced. The toast is looked up on the host of the given widget: pass
// the dialog for its messages and the page for those of the page.
QString toastOnPembelianPage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

} // namespace

// The slots share no members: each test builds its own MenuSession as a local, which is gone again
// when the test returns, even when a failed check returns early.
class TstPembelianPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each data row, also when a check failed halfway and
    // left a dialog open. Dialogs are closed before the base class does its own cleanup.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void purchaseIsEnteredKeptAndSaved()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 hp = addProduct(QStringLiteral("HP Lipat"), 10, 1000, QStringLiteral("hp-01"));
        addProduct(QStringLiteral("Kabel Data"), 5, 15000);
        localDbPembelianPage().insert(QStringLiteral("pemasok"),
            { { QStringLiteral("nama"), QStringLiteral("CV. Sumber Air") },
                { QStringLiteral("no_hp"), QStringLiteral("0812") },
                { QStringLiteral("created_at"), IsoDate::now() } });
        // Kept so that going back and saving can be checked to return to this very screen object,
        // not just to one of the same kind.
        QWidget *menu = s.app.currentScreen();
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        auto *list = zt::ui::need<QListView>(page, "pembelianProduk");
        QCOMPARE(list->model()->rowCount(), 2);

        // The supplier is the suggestion picked, not the text typed.
        auto *supplier = zt::ui::need<QLineEdit>(page, "pembelianSupplier");
        zt::ui::type(supplier, QStringLiteral("sumber"));
        ShellSession::settle();
        auto *saran = zt::ui::need<QListView>(page, "pembelianSaranPemasok");
        QVERIFY(saran->isVisible());
        QCOMPARE(saran->model()->rowCount(), 1);
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_supplier_suggestions"));
        clickRow(saran, 0);
        QCOMPARE(supplier->text(), QStringLiteral("CV. Sumber Air"));
        QVERIFY(!saran->isVisible());
        // The clear button is checked after the pick, when the field holds a chosen supplier.
        QVERIFY(zt::ui::need<QToolButton>(page, "pembelianSupplierClear")->isVisible());

        // "HP-0" does not occur in the name "HP Lipat"; it matches the start of the barcode
        // "hp-01". This covers a partial barcode search that ignores case, and it leaves the
        // wanted product in row 0 for fillProduct().
        zt::ui::type(page, "pembelianCari", QStringLiteral("HP-0"));
        ShellSession::settle();
        QCOMPARE(list->model()->rowCount(), 1);
        QDialog *dialog = fillProduct(page, QStringLiteral("10"), QStringLiteral("2000"), QStringLiteral("1500"));
        QVERIFY(dialog);
        // addProduct() sets no unit, and the dialog then shows PCS.
        QCOMPARE(zt::ui::need<QLabel>(dialog, "pembelianQtyUnit")->text(), QStringLiteral("PCS"));
        // The blanks at both ends are deliberate: the stored note is expected without them.
        QTest::keyClicks(zt::ui::need<QPlainTextEdit>(dialog, "pembelianCatatanItem"), QStringLiteral(" dus penyok "));
        zt::saveScreenshot(dialog, QStringLiteral("purchase_product_dialog"));
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")));
        auto *cartOpen = zt::ui::need<QPushButton>(page, "pembelianCartOpen");
        QVERIFY(cartOpen->isVisible());
        // 10 x 2.000 = 20.000, less 1.500 gives 18.500. The discount comes off the line once;
        // taken per unit it would leave 5.000.
        QCOMPARE(cartOpen->text(), QStringLiteral("1 Item   Rp 18.500"));
        // This note belongs to the whole purchase and ends up in pembelian, while the one typed in
        // the dialog goes to pembelian_detail.
        zt::ui::type(page, "pembelianCatatan", QStringLiteral("FK-77"));

        // The cart outlives the screen.
        zt::ui::click(page, "pembelianBack");
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), menu);
        // The page is a new one, so its widgets are looked up again from here on; list, supplier
        // and cartOpen belong to the page that was left.
        page = openPagePembelianPage(s);
        QVERIFY(page);
        QCOMPARE(zt::ui::need<QPushButton>(page, "pembelianCartOpen")->text(), QStringLiteral("1 Item   Rp 18.500"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "pembelianSupplier")->text(), QStringLiteral("CV. Sumber Air"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "pembelianCatatan")->text(), QStringLiteral("FK-77"));
        // The search is kept too, and shown with what it lets through.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "pembelianCari")->text(), QStringLiteral("HP-0"));
        QCOMPARE(zt::ui::need<QListView>(page, "pembelianProduk")->model()->rowCount(), 1);
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_cart_bar"));

        zt::ui::click(page, "pembelianCartOpen");
        ShellSession::settle();
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianKeranjang"));
        QVERIFY(sheet);
        QCOMPARE(zt::ui::need<QLabel>(sheet, "pembelianLineSubtotal_0")->text(), QStringLiteral("Rp 18.500"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "pembelianKeranjangTotal")->text(), QStringLiteral("Rp 18.500"));
        zt::saveScreenshot(sheet, QStringLiteral("purchase_cart_sheet"));
        sheet->close();
        ShellSession::settle();

        zt::ui::click(page, "pembelianSimpan");
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), menu);
        SnackBar *snack = SnackBar::current(&s.app);
        QVERIFY(snack);
        // The number carries the supplier's name in lower case without blanks or punctuation, "CV.
        // Sumber Air" becoming cvsumberair, and then a five-digit counter that starts at 1.
        QCOMPARE(snack->text(), QStringLiteral("Pembelian PB/cvsumberair/00001 berhasil disimpan"));
        // The result is dereferenced unchecked, which needs the row to exist; hp was inserted at
        // the start of this test.
        const Row p = *localDbPembelianPage().queryOne(
            QStringLiteral("SELECT current_stock, harga_modal FROM produk WHERE id = ?"), { hp });
        QCOMPARE(p.value(QStringLiteral("current_stock")).toDouble(), 20.0);
        // 18.500 paid for 10 at 2.000 less 1.500 off, onto 10 at 1.000.
        QCOMPARE(p.value(QStringLiteral("harga_modal")).toDouble(), 1425.0);
        // No WHERE is needed here, as this test saves a single purchase with a single line.
        QCOMPARE(localDbPembelianPage().scalar(QStringLiteral("SELECT catatan FROM pembelian_detail")).toString(),
            QStringLiteral("dus penyok"));
        QCOMPARE(localDbPembelianPage().scalar(QStringLiteral("SELECT catatan FROM pembelian")).toString(),
            QStringLiteral("FK-77"));
        // Saving has to empty the cart, since it would otherwise be offered again as the next
        // purchase when the page reopens.
        QVERIFY(AppRegistry::current()->get<PembelianController>().keranjang().isEmpty());

        // Opened again, the list shows the stock the purchase brought in.
        page = openPagePembelianPage(s);
        QVERIFY(page);
        const RowTable &shown = AppRegistry::current()->get<PembelianController>().semuaProduk();
        // Starts at -1 so that a product absent from the list fails the comparison instead of
        // passing as some stock. The row is found by id, so the order of the list does not matter.
        double shownStock = -1;
        for (qsizetype r = 0; r < shown.rowCount(); ++r) {
            if (shown.value(r, QStringLiteral("id")).toLongLong() == hp)
                shownStock = shown.value(r, QStringLiteral("current_stock")).toDouble();
        }
        QCOMPARE(shownStock, 20.0);
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_after_save"));
    }

    // A product sold by the KG is bought by the KG: the dialog says so and
    // the purchase line is stored with it.
    void productSoldByTheKgIsBoughtByTheKg()
    {
        MenuSession s(QStringLiteral("admin"));
        Database &db = localDbPembelianPage();
        // The unit table may already hold KG. Its id is reused then, and a row is inserted only
        // when the query finds none.
        const QVariant seeded = db.scalar(QStringLiteral("SELECT id FROM satuan_produk WHERE nama = 'KG'"));
        const qint64 kg = seeded.isNull()
            ? db.insert(QStringLiteral("satuan_produk"), { { QStringLiteral("nama"), QStringLiteral("KG") } })
            : seeded.toLongLong();
        const qint64 beras = addProduct(QStringLiteral("Beras"), 10, 12000);
        // addProduct() takes no unit, so it is set afterwards, but still before the page opens and
        // loads the product.
        db.exec(QStringLiteral("UPDATE produk SET satuan_id = ? WHERE id = ?"), { kg, beras });
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        QDialog *dialog = fillProduct(page, QStringLiteral("2,5"), QStringLiteral("11000"));
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLabel>(dialog, "pembelianQtyUnit")->text(), QStringLiteral("KG"));
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        // No supplier was picked in this test; the purchase is stored all the same, as the queries
        // below show.
        zt::ui::click(page, "pembelianSimpan");
        ShellSession::settle();
        QCOMPARE(db.scalar(QStringLiteral("SELECT satuan FROM pembelian_detail")).toString(), QStringLiteral("KG"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT qty FROM pembelian_detail")).toDouble(), 2.5);
    }

    void cartLinesAreEditedAndRemovedFromTheSheet()
    {
        MenuSession s(QStringLiteral("admin"));
        addProduct(QStringLiteral("Minyak"), 3, 14000);
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        // "1.501" is one thousand five hundred and one. The line starts at 2 x 1.501 - 100 =
        // 2.902.
        QDialog *dialog = fillProduct(page, QStringLiteral("2"), QStringLiteral("1.501"), QStringLiteral("100"));
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        zt::ui::click(page, "pembelianCartOpen");
        ShellSession::settle();
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianKeranjang"));
        QVERIFY(sheet);
        // The number at the end of the sheet's object names is the line's position in the cart,
        // counted from 0.
        zt::ui::click(sheet, "pembelianEdit_0");
        ShellSession::settle();
        // The edit dialog starts at the line's values, grouped as typed.
        auto *edit = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog"));
        QVERIFY(edit);
        QCOMPARE(zt::ui::need<QPushButton>(edit, "pembelianTambah")->text(), QStringLiteral("Simpan Perubahan"));
        QCOMPARE(zt::ui::need<QLineEdit>(edit, "pembelianQty")->text(), QStringLiteral("2"));
        QCOMPARE(zt::ui::need<QLineEdit>(edit, "pembelianHarga")->text(), QStringLiteral("1.501"));
        QCOMPARE(zt::ui::need<QLineEdit>(edit, "pembelianDiskon")->text(), QStringLiteral("100"));
        retype(zt::ui::need<QLineEdit>(edit, "pembelianQty"), QStringLiteral("4"));
        zt::ui::click(edit, "pembelianTambah");
        ShellSession::settle();
        // A reference to the controller's own cart, not a copy, so the same variable shows the
        // removal further down. Still one line after the edit means that the line was replaced,
        // not added a second time.
        const auto &cart = AppRegistry::current()->get<PembelianController>().keranjang();
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.first().value(QStringLiteral("qty")).toDouble(), 4.0);
        QCOMPARE(cart.first().value(QStringLiteral("harga_modal")).toDouble(), 1501.0);
        // The open sheet follows the cart.
        QCOMPARE(zt::ui::need<QLabel>(sheet, "pembelianKeranjangTotal")->text(), QStringLiteral("Rp 5.904"));
        zt::ui::click(sheet, "pembelianHapus_0");
        ShellSession::settle();
        QVERIFY(cart.isEmpty());
        // The bar belongs to the page under the sheet, so the removal has to reach the page as
        // well.
        QVERIFY(!zt::ui::need<QFrame>(page, "pembelianCartBar")->isVisible());
    }

    // The quantity is read by the quantity rule (a fraction with either
    // decimal sign), the cost as every rupiah field is; each refusal is shown
    // under its own field.
    void productDialogChecksTheNumbers_data()
    {
        // For refused rows the two stored values are fillers that are not compared. hargaError
        // then says where the refusal shows: a "qty:" prefix means under the quantity, other text
        // means under the cost, and empty means a toast.
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("harga");
        QTest::addColumn<bool>("added");
        QTest::addColumn<double>("storedQty");
        QTest::addColumn<double>("storedHarga");
        QTest::addColumn<QString>("hargaError");
        // Empty on purpose: it marks a row that is refused by toast, with no message under a
        // field.
        const QString toast;
        QTest::newRow("decimal comma") << QStringLiteral("2,5") << QStringLiteral("1000") << true << 2.5 << 1000.0
                                       << QString();
        QTest::newRow("a quarter") << QStringLiteral("0,25") << QStringLiteral("1000") << true << 0.25 << 1000.0
                                   << QString();
        QTest::newRow("rice by the kilo")
            << QStringLiteral("12,5") << QStringLiteral("1000") << true << 12.5 << 1000.0 << QString();
        QTest::newRow("quantity in words") << QStringLiteral("dua") << QStringLiteral("1000") << false << 0.0 << 0.0
                                           << QStringLiteral("qty:Masukkan jumlah, misalnya 1 atau 1,5");
        QTest::newRow("negative quantity") << QStringLiteral("-2") << QStringLiteral("1000") << false << 0.0 << 0.0
                                           << QStringLiteral("qty:Jumlah tidak boleh negatif");
        QTest::newRow("zero quantity") << QStringLiteral("0") << QStringLiteral("1000") << false << 0.0 << 0.0 << toast;
        QTest::newRow("negative cost") << QStringLiteral("1") << QStringLiteral("-5") << false << 0.0 << 0.0
                                       << QStringLiteral("Nominal tidak boleh negatif");
        // The point in "15.5" is not followed by three digits, so it cannot group thousands and
        // the cost is refused instead of being read as 155.
        QTest::newRow("cost with a decimal point") << QStringLiteral("1") << QStringLiteral("15.5") << false << 0.0
                                                   << 0.0 << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        // A point only groups thousands in a quantity: "2.5" is refused.
        QTest::newRow("decimal point")
            << QStringLiteral("2.5") << QStringLiteral("1000") << false << 0.0 << 0.0
            << QStringLiteral(
                   "qty:Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)");
        QTest::newRow("grouped cost") << QStringLiteral("1") << QStringLiteral("15.000") << true << 1.0 << 15000.0
                                      << QString();
        QTest::newRow("cost with Rp") << QStringLiteral("1") << QStringLiteral("Rp 15.000") << true << 1.0 << 15000.0
                                      << QString();
        QTest::newRow("plain cost") << QStringLiteral("1") << QStringLiteral("15000") << true << 1.0 << 15000.0
                                    << QString();
        // A cost of zero is accepted, unlike a quantity of zero.
        QTest::newRow("free goods") << QStringLiteral("3") << QStringLiteral("0") << true << 3.0 << 0.0 << QString();
        // A thousand cups as a shop writes it, never one.
        QTest::newRow("a thousand") << QStringLiteral("1.000") << QStringLiteral("300") << true << 1000.0 << 300.0
                                    << QString();
        // Both signs in one number: the point groups and the comma starts the fraction, so
        // "1.250,5" is 1250.5.
        QTest::newRow("grouped with a fraction")
            << QStringLiteral("1.250,5") << QStringLiteral("300") << true << 1250.5 << 300.0 << QString();
    }
    // Runs once per data row. An accepted row is compared with the cart; a refused one goes
    // through the quantity message, the cost message and the toast in turn, and leaves at the
    // first that applies.
    void productDialogChecksTheNumbers()
    {
        QFETCH(QString, qty);
        QFETCH(QString, harga);
        QFETCH(bool, added);
        QFETCH(double, storedQty);
        QFETCH(double, storedHarga);
        QFETCH(QString, hargaError);
        MenuSession s(QStringLiteral("admin"));
        addProduct(QStringLiteral("Gula"), 0, 12000);
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        QDialog *dialog = fillProduct(page, qty, harga);
        QVERIFY(dialog);
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        const auto &cart = AppRegistry::current()->get<PembelianController>().keranjang();
        QCOMPARE(!cart.isEmpty(), added);
        // The dialog must close exactly when the line is added. On a refusal it stays open, which
        // is why the dialog pointer can still be used below.
        QCOMPARE(zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")) != nullptr, !added);
        if (added) {
            QCOMPARE(cart.first().value(QStringLiteral("qty")).toDouble(), storedQty);
            QCOMPARE(cart.first().value(QStringLiteral("harga_modal")).toDouble(), storedHarga);
            return;
        }
        // "qty:" names a refusal under the quantity field.
        const bool onQty = hargaError.startsWith(QLatin1String("qty:"));
        auto *qtyError = zt::ui::need<QLabel>(dialog, "pembelianQtyError");
        // isVisibleTo() asks whether the label itself is hidden inside the dialog, whatever the
        // state of the dialog's own window.
        QCOMPARE(qtyError->isVisibleTo(dialog), onQty);
        if (onQty) {
            // mid(4) drops the four characters of "qty:" and leaves the message as the label shows
            // it.
            QCOMPARE(qtyError->text(), hargaError.mid(4));
            QCOMPARE(toastOnPembelianPage(dialog), QString());
            return;
        }
        auto *error = zt::ui::need<QLabel>(dialog, "pembelianHargaError");
        // With an empty hargaError the label must stay hidden, and the refusal is expected as a
        // toast instead.
        QCOMPARE(error->isVisibleTo(dialog), !hargaError.isEmpty());
        if (hargaError.isEmpty()) {
            QCOMPARE(toastOnPembelianPage(dialog), QStringLiteral("Qty harus > 0 dan Harga tidak boleh mines"));
        } else {
            QCOMPARE(error->text(), hargaError);
            zt::saveScreenshot(dialog, QStringLiteral("purchase_cost_refused"));
        }
    }

    // With a scanner: a code and Enter open its product, the field is clear
    // for the next code, Enter in the dialog adds the line, and the next
    // scan goes into the search again; an unknown code says so.
    void scannerOpensTheProduct()
    {
        MenuSession s(QStringLiteral("admin"));
        addProduct(QStringLiteral("Gula"), 0, 12000, QStringLiteral("8991000000021"));
        addProduct(QStringLiteral("Kopi"), 0, 9000, QStringLiteral("8991000000038"));
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        auto *search = zt::ui::need<QLineEdit>(page, "pembelianCari");
        // The scanner is played as a keyboard: it types the code into the focused field and ends
        // with Return.
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("8991000000021"));
        QTest::keyClick(search, Qt::Key_Return);
        ShellSession::settle();
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog"));
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLabel>(dialog, "pembelianInputTitle")->text(), QStringLiteral("Gula"));
        QCOMPARE(search->text(), QString());
        auto *qty = zt::ui::need<QLineEdit>(dialog, "pembelianQty");
        // Enter on an emptied quantity says what is missing.
        retype(qty, QString());
        QTest::keyClick(qty, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(toastOnPembelianPage(dialog), QStringLiteral("Qty harus > 0 dan Harga tidak boleh mines"));
        QVERIFY(zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")));
        retype(qty, QStringLiteral("3"));
        // No cost is typed in this test, so the cost the dialog starts with has to be acceptable
        // for Enter to add the line.
        QTest::keyClick(qty, Qt::Key_Return);
        ShellSession::settle();
        const auto &cart = AppRegistry::current()->get<PembelianController>().keranjang();
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.first().value(QStringLiteral("qty")).toDouble(), 3.0);
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")));
        // focusWidget() of the window names the widget that holds or would get the focus, so the
        // check does not depend on the test window being the active one.
        QCOMPARE(page->window()->focusWidget(), search);

        QTest::keyClicks(search, QStringLiteral("8990000000000"));
        QTest::keyClick(search, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(toastOnPembelianPage(page), QStringLiteral("Barcode tidak ditemukan"));
        // The search is cleared after an unknown code too; otherwise the next scan would be
        // appended to it.
        QCOMPARE(search->text(), QString());
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")));
    }

    void serialNumbersAreAskedPerWholeUnit()
    {
        MenuSession s(QStringLiteral("admin"));
        // Set before the page opens, together with the product's serial flag passed as the last
        // argument of addProduct().
        QSettings().setValue(QStringLiteral("toko_fitur_imei"), true);
        addProduct(QStringLiteral("HP Serial"), 0, 900000, QString(), 1);
        PembelianPage *page = openPagePembelianPage(s);
        QVERIFY(page);
        // 2,7 holds two whole units, so two serial fields are expected, numbered 0 and 1, and no
        // field 2.
        QDialog *dialog = fillProduct(page, QStringLiteral("2,7"), QStringLiteral("900000"));
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        auto *imei = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianImeiDialog"));
        QVERIFY(imei);
        QVERIFY(imei->findChild<QLineEdit *>(QStringLiteral("pembelianImei_1")));
        // findChild() is used here because it gives null for a missing field, which is the
        // expected result.
        QVERIFY(!imei->findChild<QLineEdit *>(QStringLiteral("pembelianImei_2")));
        zt::ui::type(imei, "pembelianImei_0", QStringLiteral("SN-1"));
        // The second field is still empty, so the save is refused and the dialog stays open with
        // the first serial in place.
        zt::ui::click(imei, "pembelianImeiSimpan");
        ShellSession::settle();
        QCOMPARE(toastOnPembelianPage(imei), QStringLiteral("Semua kolom IMEI harus diisi!"));
        // The blanks around the serial must not make it count as a different one: " SN-1 " is
        // still a duplicate of "SN-1".
        zt::ui::type(imei, "pembelianImei_1", QStringLiteral(" SN-1 "));
        zt::ui::click(imei, "pembelianImeiSimpan");
        ShellSession::settle();
        QCOMPARE(toastOnPembelianPage(imei), QStringLiteral("Tidak boleh ada IMEI duplikat!"));
        retype(zt::ui::need<QLineEdit>(imei, "pembelianImei_1"), QStringLiteral("SN-2"));
        zt::saveScreenshot(imei, QStringLiteral("purchase_serials"));
        zt::ui::click(imei, "pembelianImeiSimpan");
        ShellSession::settle();
        // Saving the serials finishes the product dialog as well; there is no second click on
        // pembelianTambah.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianImeiDialog")));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog")));
        const auto &cart = AppRegistry::current()->get<PembelianController>().keranjang();
        QCOMPARE(cart.size(), 1);
        // The whole units only decide how many serials are asked for; the cart keeps the full 2.7.
        // The serials are stored in the order of their fields.
        QCOMPARE(cart.first().value(QStringLiteral("qty")).toDouble(), 2.7);
        QCOMPARE(cart.first().value(QStringLiteral("imeis")).toStringList(),
            (QStringList { QStringLiteral("SN-1"), QStringLiteral("SN-2") }));

        // Less than one whole unit asks for none and adds nothing.
        dialog = fillProduct(page, QStringLiteral("0.5"), QStringLiteral("900000"));
        zt::ui::click(dialog, "pembelianTambah");
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pembelianImeiDialog")));
        QCOMPARE(cart.first().value(QStringLiteral("qty")).toDouble(), 2.7);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it;
// without that its meta-object code would be missing at link time.
ZORVO_TEST(TstPembelianPage)
#include "tst_pembelian_page.moc"
