/*
 * Drives the restock page through the real menu, widgets and dialogs, and checks what the user
 * sees against the plan behind it. Each test first creates a menu session, then inserts suppliers
 * or products into the local database, and only then opens the page, which lists the data it loads
 * at that point. From there taps and typed text change the plan, and the results are read from the
 * table, the labels, the toasts, the purchase cart or the clipboard. Screenshots are saved along
 * the way.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "screens/stock/pembelian_page.h"
#include "screens/stock/rekomendasi_kulakan_page.h"
#include "services/app_registry.h"
#include "stock/pembelian_controller.h"
#include "widgets/awesome_toast.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &localDb()
{
    return DatabaseProvider::instance().database();
}

// Returns the new row's id, which the tests pass on as a product's supplier and compare with the
// page's filter.
qint64 addPemasok(const QString &nama, const QString &hp)
{
    return localDb().insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

// The product is tracked and has no batas_stok, so the global threshold applies, seen as "Min: 5"
// in the list. A pemasok of 0 leaves the supplier column out of the insert.
qint64 addRestockProduct(const QString &nama, double stock, double modal, qint64 pemasok = 0)
{
    Row row { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
        { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
        { QStringLiteral("current_stock"), stock } };
    if (pemasok)
        row.insert(QStringLiteral("id_pemasok"), pemasok);
    return localDb().insert(QStringLiteral("produk"), row);
}

// Returns null if the tap led to another screen, so callers check the pointer first. The page can
// still be loading when it appears; without the wait the table might be read before its rows are
// there.
RekomendasiKulakanPage *openFromMenu(MenuSession &s)
{
    s.tap(QStringLiteral("stok"));
    ShellSession::settle();
    zt::ui::tap(zt::ui::need<QPushButton>(s.app.currentScreen(), "stokMenu_rekomendasi_kulakan"));
    auto *page = qobject_cast<RekomendasiKulakanPage *>(s.app.currentScreen());
    if (page)
        zt::ui::waitUntil([page] { return !page->isLoading(); });
    return page;
}

QString text(QWidget *root, const char *name)
{
    return zt::ui::need<QLabel>(root, name)->text();
}

// Gives an empty string when no toast is showing, so a comparison fails with a readable message
// instead of following a null pointer.
QString toastOn(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Looks the name up in column 0 of what the table shows now. The position changes with tab, search
// and supplier filter, so it should be fetched anew after each of them.
int rowOf(QTableView *table, const QString &nama)
{
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        if (table->model()->index(r, 0).data().toString() == nama)
            return r;
    }
    return -1;
}

// The click goes to the viewport because visualRect() gives viewport coordinates and the viewport
// is the widget that receives a table's mouse events. The picked row is the one the edit, plus and
// minus buttons act on.
void pickRow(QTableView *table, const QString &nama)
{
    const int r = rowOf(table, nama);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(r, 1)).center());
    ShellSession::settle();
}

} // namespace

class TstRekomendasiKulakanPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // QtTest calls this after every test function, also after a failed one, so a dialog left open
    // cannot disturb the next test. It takes the place of the base class slot and therefore has to
    // call it.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void listFiltersEditsAndTransfers()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 maju = addPemasok(QStringLiteral("CV Maju"), QStringLiteral("0812-3456"));
        addRestockProduct(QStringLiteral("Kopi Bubuk"), 2, 5000);
        addRestockProduct(QStringLiteral("Gula Pasir"), 0, 12000, maju);
        addRestockProduct(QStringLiteral("Sabun Mandi"), 50, 2500, maju);
        RekomendasiKulakanPage *page = openFromMenu(s);
        QVERIFY(page);
        auto *table = zt::ui::need<QTableView>(page, "kulakanTable");
        // Only Kopi and Gula are low; Sabun with 50 in stock is missing until the tab for all
        // products is opened.
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(text(page, "kulakanCount"), QStringLiteral("2 Macam Barang Dipilih"));
        QCOMPARE(text(page, "kulakanTotal"), QStringLiteral("Rp 160.000")); // 8 x 5.000 + 10 x 12.000
        QCOMPARE(table->model()->index(rowOf(table, QStringLiteral("Kopi Bubuk")), 1).data().toString(),
            QStringLiteral("Sisa: 2 PCS (Min: 5)"));
        zt::saveScreenshot(&s.app, QStringLiteral("restock_critical"));

        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanTab_semua"));
        QCOMPARE(table->model()->rowCount(), 3);
        zt::ui::type(page, "kulakanSearch", QStringLiteral("sab"));
        ShellSession::settle();
        QCOMPARE(table->model()->rowCount(), 1);

        // The quantity dialog: zero becomes 1 and selects the product.
        pickRow(table, QStringLiteral("Sabun Mandi"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanEditQty"));
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("kulakanQtyDialog"));
        QVERIFY(dialog);
        // The suggestion for Sabun is 10 although 50 are in stock, as the plan gives overstocked
        // products the same 10.
        QCOMPARE(zt::ui::need<QLineEdit>(dialog, "kulakanQtyField")->text(), QStringLiteral("10"));
        zt::saveScreenshot(dialog, QStringLiteral("restock_qty_dialog"));
        zt::ui::type(dialog, "kulakanQtyField", QStringLiteral("0"));
        zt::ui::tap(zt::ui::need<QPushButton>(dialog, "kulakanQtySimpan"));
        // idAt() takes a position in the plan's loaded products, not in the table. The search has
        // cut the table down to one row, yet Sabun is still at position 2 in the plan.
        QCOMPARE(page->plan().orderQty(page->plan().idAt(2)), 1.0);
        QCOMPARE(text(page, "kulakanCount"), QStringLiteral("3 Macam Barang Dipilih"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanPlus"));
        // Column 5 shows the order quantity. Plus raised it from 1 to 2 on the row that was picked
        // before the dialog opened.
        QCOMPARE(table->model()->index(0, 5).data().toString(), QStringLiteral("2 PCS"));

        // Search hides, the selection stays; a supplier filter narrows it.
        zt::ui::type(page, "kulakanSearch", QString());
        ShellSession::settle();
        // One step down in the combo box leaves the first entry and reaches CV Maju, the one
        // supplier added here.
        zt::ui::press(page, "kulakanPemasok", Qt::Key_Down);
        ShellSession::settle();
        QCOMPARE(page->plan().pemasokFilter(), std::optional<qint64>(maju));
        // Gula and Sabun belong to CV Maju. Kopi is still selected in the plan, but without a
        // supplier it is left out of both the list and the count.
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(text(page, "kulakanCount"), QStringLiteral("2 Macam Barang Dipilih"));
        QCOMPARE(table->model()->index(rowOf(table, QStringLiteral("Gula Pasir")), 2).data().toString(),
            QStringLiteral("\U0001F69A CV Maju"));
        zt::saveScreenshot(&s.app, QStringLiteral("restock_supplier_filter"));

        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanProses"));
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("kulakanProsesSheet"));
        QVERIFY(sheet);
        zt::saveScreenshot(sheet, QStringLiteral("restock_process_sheet"));

        // A purchase cart with an older line is replaced by the selection.
        PembelianController &c = AppRegistry::current()->get<PembelianController>();
        // This is the controller the application itself uses, so the page's transfer works on the
        // same cart that is filled here.
        c.initIfNeeded();
        c.tambahProdukKeKeranjang(
            { { QStringLiteral("id"), 999 }, { QStringLiteral("nama"), QStringLiteral("Lama") } }, 100, 1);
        zt::ui::tap(zt::ui::need<QPushButton>(sheet, "kulakanAksi_pembelian"));
        // Two lines and not three show that the older one was dropped. Kopi is not among them
        // because the supplier filter is still on, and Sabun brings the 2 set with the dialog and
        // plus.
        QCOMPARE(c.keranjang().size(), 2);
        QCOMPARE(c.keranjang().at(0).value(QStringLiteral("nama")).toString(), QStringLiteral("Gula Pasir"));
        QCOMPARE(c.keranjang().at(1).value(QStringLiteral("qty")).toDouble(), 2.0);
        QCOMPARE(c.supplierText(), QStringLiteral("CV Maju"));
        QVERIFY(qobject_cast<PembelianPage *>(s.app.currentScreen()));
        QCOMPARE(toastOn(s.app.currentScreen()), QStringLiteral("2 barang berhasil dimasukkan ke Faktur Pembelian!"));
    }

    void purchaseOrderGoesToTheClipboardWithoutWhatsApp()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 maju = addPemasok(QStringLiteral("CV Maju"), QStringLiteral("0812-3456"));
        addRestockProduct(QStringLiteral("Gula Pasir"), 0, 12000, maju);
        RekomendasiKulakanPage *page = openFromMenu(s);
        QVERIFY(page);
        // Choosing the supplier first is what fills the name and phone fields of the message
        // dialog checked below.
        zt::ui::press(page, "kulakanPemasok", Qt::Key_Down);
        ShellSession::settle();
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanProses"));
        zt::ui::tap(zt::ui::need<QPushButton>(
            zt::ui::topLevel<QDialog>(QStringLiteral("kulakanProsesSheet")), "kulakanAksi_wa"));
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("kulakanWaDialog"));
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLineEdit>(dialog, "kulakanWaNama")->text(), QStringLiteral("CV Maju"));
        // The field shows the phone as it was stored, with its leading 0 and dash, not in the
        // international form.
        QCOMPARE(zt::ui::need<QLineEdit>(dialog, "kulakanWaHp")->text(), QStringLiteral("0812-3456"));
        auto *preview = zt::ui::need<QPlainTextEdit>(dialog, "kulakanWaPreview");
        QVERIFY(preview->toPlainText().startsWith(QStringLiteral("Halo *CV Maju*,\n")));
        // Stock 0 gives an order of 10, and a product inserted without a unit is written with PCS.
        QVERIFY(preview->toPlainText().contains(QStringLiteral("1. *Gula Pasir* \u2014 10 PCS\n")));
        // Changing the name must rebuild the preview at once, without a further button.
        zt::ui::type(dialog, "kulakanWaNama", QStringLiteral("Pak Budi"));
        QVERIFY(preview->toPlainText().startsWith(QStringLiteral("Halo *Pak Budi*,\n")));
        zt::saveScreenshot(dialog, QStringLiteral("restock_wa_dialog"));
        // Copied before the tap, because the dialog closes with it and the preview may no longer
        // exist afterwards.
        const QString sent = preview->toPlainText();
        zt::ui::tap(zt::ui::need<QPushButton>(dialog, "kulakanWaBuka"));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("kulakanWaDialog")));
        // The clipboard has to hold the edited text, the one that greets Pak Budi, and the toast
        // tells the user why it was put there.
        QCOMPARE(QApplication::clipboard()->text(), sent);
        QCOMPARE(toastOn(page), QStringLiteral("WhatsApp tidak terdeteksi, pesan PO telah disalin ke Clipboard."));
    }

    void emptySelectionAndEmptyListSayWhy()
    {
        MenuSession s(QStringLiteral("admin"));
        // With 50 in stock the product is not low, so the first tab is empty and nothing is
        // selected.
        addRestockProduct(QStringLiteral("Sabun Mandi"), 50, 2500);
        RekomendasiKulakanPage *page = openFromMenu(s);
        QVERIFY(page);
        QVERIFY(zt::ui::need<QLabel>(page, "kulakanEmpty")->isVisible());
        QVERIFY(text(page, "kulakanEmpty").contains(QStringLiteral("Anda bisa beralih ke tab \"Semua Barang\"")));
        zt::saveScreenshot(&s.app, QStringLiteral("restock_empty"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanProses"));
        // Without a selection no sheet opens; the toast gives the reason instead.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("kulakanProsesSheet")));
        QCOMPARE(toastOn(page), QStringLiteral("Pilih minimal 1 produk untuk diproses kulakan."));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanTab_semua"));
        // On the tab for all products the hint to switch there would make no sense, so a search
        // without a match has its own text.
        zt::ui::type(page, "kulakanSearch", QStringLiteral("zzz"));
        ShellSession::settle();
        QVERIFY(text(page, "kulakanEmpty").endsWith(QStringLiteral("Produk tidak ditemukan.")));
    }

    // A fractional order quantity is shown as the quantity rule reads it,
    // in the list and in its dialog, so saving the dialog unchanged keeps it.
    void fractionalOrderQuantityShowsItsFraction_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // 0,25 lies below 1 but is kept: only zero and negative input are raised to 1.
        QTest::newRow("typed quarter") << false << QStringLiteral("0,25") << 0.25 << QStringLiteral("0,25");
        QTest::newRow("pasted quarter") << true << QStringLiteral("0,25") << 0.25 << QStringLiteral("0,25");
        // The trailing zero is dropped for display, so 2,50 comes back as 2,5.
        QTest::newRow("typed with a trailing zero") << false << QStringLiteral("2,50") << 2.5 << QStringLiteral("2,5");
        QTest::newRow("typed whole") << false << QStringLiteral("2") << 2.0 << QStringLiteral("2");
    }
    void fractionalOrderQuantityShowsItsFraction()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        MenuSession s(QStringLiteral("admin"));
        addRestockProduct(QStringLiteral("Beras"), 0, 12000);
        RekomendasiKulakanPage *page = openFromMenu(s);
        QVERIFY(page);
        auto *table = zt::ui::need<QTableView>(page, "kulakanTable");
        QCOMPARE(table->model()->rowCount(), 1);
        // Kept as an id, since orderQty() is asked again after each save.
        const qint64 id = page->plan().idAt(0);
        pickRow(table, QStringLiteral("Beras"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanEditQty"));
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("kulakanQtyDialog"));
        QVERIFY(dialog);
        auto *field = zt::ui::need<QLineEdit>(dialog, "kulakanQtyField");
        // Pasting is imitated by replacing the whole selected text in one step, while typing goes
        // through the input helper. Both ways must end in the same stored value.
        if (pasted) {
            field->selectAll();
            field->insert(typed);
        } else {
            zt::ui::type(field, typed);
        }
        zt::ui::tap(zt::ui::need<QPushButton>(dialog, "kulakanQtySimpan"));
        QCOMPARE(page->plan().orderQty(id), stored);
        QCOMPARE(table->model()->index(0, 5).data().toString(), shown + QStringLiteral(" PCS"));
        // The total uses the exact fraction: 0.25 x 12000 = 3000.
        QCOMPARE(text(page, "kulakanTotal"), Rupiah::format(stored * 12000));
        // The data tag becomes part of the file name with its spaces replaced, such as
        // typed_quarter, so the rows do not overwrite each other's picture.
        zt::saveScreenshot(&s.app,
            QStringLiteral("restock_fraction_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

        zt::ui::tap(zt::ui::need<QPushButton>(page, "kulakanEditQty"));
        // The first dialog was closed by saving, so the pointer has to be fetched again.
        dialog = zt::ui::topLevel<QDialog>(QStringLiteral("kulakanQtyDialog"));
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLineEdit>(dialog, "kulakanQtyField")->text(), shown);
        // Saving without a change reads the shown text back. If 0,25 were shown as 0, this step
        // would store 1 instead.
        zt::ui::tap(zt::ui::need<QPushButton>(dialog, "kulakanQtySimpan"));
        QCOMPARE(page->plan().orderQty(id), stored);
    }
};

// As the class is defined in a .cpp file, its generated meta-object code is included right after
// it.
ZORVO_TEST(TstRekomendasiKulakanPage)
#include "tst_rekomendasi_kulakan_page.moc"
