/*
 * Drives the consignment receipt page through its widgets, as a user would, and then checks the
 * application's database. Each test starts a MenuSession, inserts suppliers and products directly,
 * opens the page, and works it with clicks, typed text and cell edits. The supplier is chosen in a
 * separate search dialog, which decides the rows of the product table; saving reports through a
 * toast. Two tests push the page onto the application's screens, while the last holds it alone to
 * see what a form does when it stays open after a save. Events are settled after each action that
 * opens, closes or saves something, before the result is looked up.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "screens/stock/konsinyasi_terima_page.h"
#include "stock/konsinyasi_stok_model.h"
#include "widgets/awesome_toast.h"

#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>

#include <memory>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The same database that the page works on, so rows inserted here are visible to it. The tests
// start their MenuSession before they call this.
Database &localDb()
{
    return DatabaseProvider::instance().database();
}

// The phone is made from "08" and the first three letters of the name, which differ among the
// suppliers used here. Two names with the same beginning would get the same phone. Returns the id
// of the new row, which links products to the supplier.
qint64 addPemasok(const QString &nama)
{
    return localDb().insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), QString(QStringLiteral("08") + nama.left(3)) },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

// Stock starts at 0, so after a receipt current_stock equals the received quantity. The flag
// is_konsinyasi and the supplier id together make the product appear on the page.
qint64 addTitipan(const QString &nama, qint64 pemasok, double modal)
{
    return localDb().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
            { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), 0.0 }, { QStringLiteral("is_konsinyasi"), 1 },
            { QStringLiteral("id_pemasok"), pemasok } });
}

// Gives an empty text when no toast is showing, so that a missing message fails as a readable
// comparison and not as a null pointer.
QString toastOnKonsinyasiTerimaPage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

} // namespace

class TstKonsinyasiTerimaPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // A test that stops halfway can leave the search dialog open. Dialogs are closed first, so
    // that the next test does not find an old one by its name.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void supplierIsPickedAndTheReceiptSaved()
    {
        MenuSession s(QStringLiteral("admin"));
        addPemasok(QStringLiteral("Agen Kosong"));
        const qint64 sari = addPemasok(QStringLiteral("Bu Sari"));
        const qint64 lapis = addTitipan(QStringLiteral("Kue Lapis"), sari, 1000);
        // The page has to be open after the suppliers and products exist, because it reads them
        // for its first display.
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiTerimaPage")));
        ShellSession::settle();
        // The cast gives null when another screen is on top, and the check on the next line stops
        // the test before the pointer is used.
        auto *page = qobject_cast<KonsinyasiTerimaPage *>(s.app.currentScreen());
        QVERIFY(page);
        // The first supplier by name has no consignment products.
        QCOMPARE(zt::ui::need<QPushButton>(page, "konsinyasiPemasok")->text(), QStringLiteral("Agen Kosong"));
        QVERIFY(zt::ui::need<QWidget>(page, "konsinyasiKosong")->isVisible());
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        QCOMPARE(toastOnKonsinyasiTerimaPage(page), QStringLiteral("Pilih minimal 1 produk untuk diterima!"));
        zt::saveScreenshot(&s.app, QStringLiteral("consignment_receipt_empty"));
        // The refusal is taken away so that a later lookup cannot find it in place of the message
        // of the real save.
        AwesomeHelper::currentToast(AwesomeHelper::toastHost(page))->retire();
        ShellSession::settle();

        zt::ui::click(page, "konsinyasiPemasok");
        ShellSession::settle();
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog"));
        QVERIFY(dialog);
        // Typed in capitals although the name is "Bu Sari": the search must ignore case, and leave
        // one of the two suppliers.
        zt::ui::type(dialog, "pemasokSearchField", QStringLiteral("SARI"));
        auto *list = zt::ui::need<QListView>(dialog, "pemasokSearchList");
        QCOMPARE(list->model()->rowCount(), 1);
        // The click goes to the viewport, because visualRect gives its position in viewport
        // coordinates and the list itself does not take mouse presses on rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog")));
        QCOMPARE(zt::ui::need<QPushButton>(page, "konsinyasiPemasok")->text(), QStringLiteral("Bu Sari"));

        auto *table = zt::ui::need<QTableView>(page, "konsinyasiProduk");
        QVERIFY(table->isVisible());
        // Row 0 is Kue Lapis, the supplier's one consignment product. The comma is the decimal
        // sign, so this means two and a half.
        zt::ui::editCell(table, 0, KonsinyasiStokModel::Qty, QStringLiteral("2,5"));
        QCOMPARE(table->model()->index(0, KonsinyasiStokModel::Qty).data().toString(), QStringLiteral("2,5"));
        zt::ui::editCell(table, 0, KonsinyasiStokModel::HargaSetor, QStringLiteral("1.200"));
        // The typed "1.200" comes back with "Rp" in front, because the display role is read here
        // and not the edit role.
        QCOMPARE(
            table->model()->index(0, KonsinyasiStokModel::HargaSetor).data().toString(), QStringLiteral("Rp 1.200"));
        zt::ui::type(page, "konsinyasiCatatan", QStringLiteral("titip minggu ini"));
        zt::saveScreenshot(&s.app, QStringLiteral("consignment_receipt"));
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        // The page leaves the screen after a save and may already be deleted, so its pointer is
        // just compared and no longer used. The toast is looked up from the application window for
        // the same reason.
        QVERIFY(s.app.currentScreen() != page);
        QCOMPARE(
            toastOnKonsinyasiTerimaPage(&s.app), QStringLiteral("Penerimaan barang konsinyasi berhasil disimpan!"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT no_faktur FROM pembelian")).toString(),
            QStringLiteral("KN/busari/00001"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT qty FROM pembelian_detail")).toDouble(), 2.5);
        // Stock began at 0, so the 2,5 received is the whole of it.
        QCOMPARE(
            localDb().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { lapis }).toDouble(),
            2.5);
    }

    // The supplier is found at the keyboard: Enter takes the one left, with
    // several it steps into the list, where Enter takes the chosen row.
    void supplierIsPickedWithEnter()
    {
        MenuSession s(QStringLiteral("admin"));
        addPemasok(QStringLiteral("Agen Kosong"));
        const qint64 sari = addPemasok(QStringLiteral("Bu Sari"));
        addTitipan(QStringLiteral("Kue Lapis"), sari, 1000);
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiTerimaPage")));
        ShellSession::settle();
        auto *page = qobject_cast<KonsinyasiTerimaPage *>(s.app.currentScreen());
        QVERIFY(page);
        // Kept for the whole test, since the page stays open and its button shows which supplier
        // is chosen.
        auto *pemasok = zt::ui::need<QPushButton>(page, "konsinyasiPemasok");

        zt::ui::click(page, "konsinyasiPemasok");
        ShellSession::settle();
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog"));
        QVERIFY(dialog);
        zt::ui::type(dialog, "pemasokSearchField", QStringLiteral("sari"));
        // The filter has left one supplier, so Enter in the search field takes it without a visit
        // to the list.
        QTest::keyClick(zt::ui::need<QLineEdit>(dialog, "pemasokSearchField"), Qt::Key_Return);
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog")));
        QCOMPARE(pemasok->text(), QStringLiteral("Bu Sari"));

        zt::ui::click(page, "konsinyasiPemasok");
        ShellSession::settle();
        // The dialog is looked up again because the first one was closed; the old pointer must not
        // be used.
        dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog"));
        QVERIFY(dialog);
        auto *field = zt::ui::need<QLineEdit>(dialog, "pemasokSearchField");
        // The letter "a" occurs in both "Agen Kosong" and "Bu Sari", so two rows stay and Enter
        // has no single answer.
        zt::ui::type(dialog, "pemasokSearchField", QStringLiteral("a"));
        QTest::keyClick(field, Qt::Key_Return);
        ShellSession::settle();
        auto *list = zt::ui::need<QListView>(dialog, "pemasokSearchList");
        QVERIFY2(zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog")), "two suppliers: nothing taken yet");
        QCOMPARE(pemasok->text(), QStringLiteral("Bu Sari"));
        // Focus has to be in the list, or the next Enter would go back to the search field for a
        // real user.
        QVERIFY(list->hasFocus());
        // No arrow key is pressed first, so stepping into the list must already have chosen a row.
        // That row is the first by name, "Agen Kosong".
        QTest::keyClick(list, Qt::Key_Return);
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("pemasokSearchDialog")));
        QCOMPARE(pemasok->text(), QStringLiteral("Agen Kosong"));
    }

    // Where the form stays on screen after a save (the desktop workspace
    // holds it, no page to leave), it is emptied and its stock read again:
    // a second press stores nothing twice.
    void secondPressStoresNothingTwice()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 sari = addPemasok(QStringLiteral("Bu Sari"));
        const qint64 lapis = addTitipan(QStringLiteral("Kue Lapis"), sari, 1000);
        // The page has no parent here, so the test owns it. It is declared after the session and
        // is therefore destroyed before it, while the session is still there.
        std::unique_ptr<QWidget> held(ScreenCatalog::create(QStringLiteral("KonsinyasiTerimaPage")));
        auto *page = qobject_cast<KonsinyasiTerimaPage *>(held.get());
        QVERIFY(page);
        // No application window shows the page for us, so it gets a size and is shown by hand; the
        // table needs this before cells can be edited.
        page->resize(1000, 700);
        page->show();
        ShellSession::settle();
        auto *table = zt::ui::need<QTableView>(page, "konsinyasiProduk");
        zt::ui::editCell(table, 0, KonsinyasiStokModel::Qty, QStringLiteral("5"));
        zt::ui::editCell(table, 0, KonsinyasiStokModel::HargaSetor, QStringLiteral("1.200"));
        zt::ui::type(page, "konsinyasiCatatan", QStringLiteral("titip"));
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        QCOMPARE(toastOnKonsinyasiTerimaPage(page), QStringLiteral("Penerimaan barang konsinyasi berhasil disimpan!"));
        // The row shows the stock read again and no typed price any more.
        QVERIFY2(table->model()
                     ->index(0, KonsinyasiStokModel::Produk)
                     .data()
                     .toString()
                     .endsWith(QStringLiteral("Stok saat ini: 5.0")),
            qPrintable(table->model()->index(0, KonsinyasiStokModel::Produk).data().toString()));
        // The typed 1.200 is gone along with the quantity. A quantity left in the row would let
        // the second press save the same goods again.
        QCOMPARE(table->model()->index(0, KonsinyasiStokModel::HargaSetor).data().toString(), QString());
        QCOMPARE(zt::ui::need<QLineEdit>(page, "konsinyasiCatatan")->text(), QString());
        // Without this the success message could still be read after the second press, and the
        // check would say nothing about that press.
        AwesomeHelper::currentToast(AwesomeHelper::toastHost(page))->retire();
        zt::ui::click(page, "konsinyasiSimpan");
        ShellSession::settle();
        QCOMPARE(toastOnKonsinyasiTerimaPage(page), QStringLiteral("Pilih minimal 1 produk untuk diterima!"));
        // One header and a stock of 5, not 10, show that the second press wrote nothing.
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM pembelian")).toInt(), 1);
        QCOMPARE(
            localDb().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { lapis }).toDouble(),
            5.0);
    }
};

ZORVO_TEST(TstKonsinyasiTerimaPage)
#include "tst_konsinyasi_terima_page.moc"
