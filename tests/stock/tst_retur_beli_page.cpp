#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "screens/products/scanner_page.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/retur_beli_page.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &localDb()
{
    return DatabaseProvider::instance().database();
}

// Types into a cell as a user does: F2, the text, Enter.
void editCell(QTableView *table, int row, int column, const QString &text)
{
    table->setCurrentIndex(table->model()->index(row, column));
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    ShellSession::settle();
}

QString snack(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

} // namespace

class TstReturBeliPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void productsArePickedEditedCheckedAndStored()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 kopi = localDb().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 10.0 }, { QStringLiteral("harga_modal"), 5000.0 } });
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(QStringLiteral("ReturBeliPage")));
        ShellSession::settle();
        auto *page = qobject_cast<ReturBeliPage *>(s.app.currentScreen());
        QVERIFY(page);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        QCOMPARE(snack(page), QStringLiteral("Pilih barang terlebih dahulu"));
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_return_empty"));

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
        localDb().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Gula Pasir") },
                { QStringLiteral("barcode"), QStringLiteral("899123") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 5.0 } });
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliTambah"));
        sheet = zt::ui::topLevel<QDialog>(QStringLiteral("returBeliCariSheet"));
        QVERIFY(sheet);
        zt::ui::tap(zt::ui::need<QPushButton>(sheet, "returBeliScan"));
        ShellSession::settle();
        QVERIFY(!sheet->isVisible());
        auto *scanner = qobject_cast<ScannerPage *>(s.app.currentScreen());
        QVERIFY(scanner);
        zt::ui::type(scanner, "scannerInput", QStringLiteral("899123"));
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(sheet->isVisible());
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "returBeliCari")->text(), QStringLiteral("899123"));
        hasil = zt::ui::need<QListWidget>(sheet, "returBeliHasil");
        QCOMPARE(hasil->count(), 1);
        QVERIFY(hasil->item(0)->text().startsWith(QStringLiteral("Gula Pasir")));
        zt::saveScreenshot(sheet, QStringLiteral("purchase_return_scanned"));
        sheet->close();
        ShellSession::settle();

        auto *cart = zt::ui::need<QTableView>(page, "returBeliCart");
        QCOMPARE(cart->model()->rowCount(), 1);
        editCell(cart, 0, 1, QStringLiteral("11"));
        QCOMPARE(zt::ui::need<QLabel>(page, "returBeliTotal")->text(), QStringLiteral("Rp 55.000"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        QCOMPARE(snack(page), QStringLiteral("Stok Kopi Bubuk tidak cukup (tersedia 10)."));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi")));

        editCell(cart, 0, 1, QStringLiteral("2"));
        editCell(cart, 0, 2, QStringLiteral("4500"));
        QCOMPARE(zt::ui::need<QLabel>(page, "returBeliTotal")->text(), QStringLiteral("Rp 9.000"));
        zt::saveScreenshot(&s.app, QStringLiteral("purchase_return_cart"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "returBeliProses"));
        auto *confirm = zt::ui::topLevel<QDialog>(QStringLiteral("returKonfirmasi"));
        QVERIFY(confirm);
        zt::saveScreenshot(confirm, QStringLiteral("purchase_return_confirm"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "returKonfirmasiProses"));
        auto *done = zt::ui::topLevel<ShellDialog>(QStringLiteral("returBerhasil"));
        QVERIFY(done);
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(),
            8.0);
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT total_nominal FROM retur WHERE jenis = 'BELI'")).toDouble(),
            9000.0);
        zt::ui::tap(zt::ui::need<QPushButton>(done, "returBerhasilOk"));
        QCOMPARE(s.app.currentScreen(), before);
    }
};

ZORVO_TEST(TstReturBeliPage)
#include "tst_retur_beli_page.moc"
