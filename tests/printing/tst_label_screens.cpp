/*
 * Drives the label printing screens as a user would, from the menu to the product list, the print
 * dialog and the settings page. Most product pages get a loader that returns a fixed table, so no
 * database is needed; one test uses the real repository. Loading may finish after the page is
 * shown, so tests wait for isLoading to clear before they read the list or open a dialog. The
 * design chosen in the settings is what links the screens: the dialog builds its preview from the
 * stored value, and tests compare that preview with LabelWidgetBuilder's own result.
 */
#include "loopback_printer.h"
#include "print_fixture.h"
#include "screenshot_ui.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "database/row_table.h"
#include "print/label_produk_model.h"
#include "print/label_widget_builder.h"
#include "print/printer_connection_manager.h"
#include "repositories/base/base_produk_repository.h"
#include "screens/printing/label_pages.h"
#include "services/app_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Tests address these rows by position, so the order matters: row 1 is opened for the unsaved
// design check and row 2 for a label without a barcode. New rows belong at the end, and the search
// and card expectations have to follow.
RowTable products()
{
    RowTable t({ u"nama"_s, u"barcode"_s, u"harga_jual"_s });
    t.appendRow({ u"Kopi Bubuk Kapal"_s, u"8991001"_s, 15000.0 });
    t.appendRow({ u"Teh Celup"_s, u"8992002"_s, 7500.0 });
    t.appendRow({ u"Gula Aren"_s, QVariant(), 12000.0 });
    // The capitals test case-insensitive search, and the integer price checks that formatting does
    // not depend on the value being a double.
    t.appendRow({ u"KOPI susu"_s, u"123"_s, 9000 });
    return t;
}

// Takes ownership of the page and returns null if its window does not appear in time. It cannot
// use QVERIFY itself, because that macro returns without a value, so callers check the pointer.
template<class W> std::unique_ptr<W> shown(W *page)
{
    std::unique_ptr<W> w(page);
    w->resize(480, 760);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return {};
    zt::ui::settle();
    return w;
}

// Reads through the model's rows and role, so the result reflects the current filter and order.
QStringList shownNames(const LabelProdukModel *m)
{
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r)
        names << m->index(r).data(LabelProdukModel::NamaRole).toString();
    return names;
}

// Row is a position in the list as filtered at that moment. The click goes to the viewport because
// an item view receives its mouse events there, and visualRect uses the viewport's coordinates.
// The result is null if no dialog opened; the dialog is a child of the page, so callers must not
// delete it.
LabelPrintDialog *openDialog(CetakLabelProdukPage *page, int row)
{
    auto *list = zt::ui::need<QListView>(page, "labelProdukList");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    zt::ui::settle();
    return page->findChild<LabelPrintDialog *>(u"labelPrintDialog"_s);
}

} // namespace

class TstLabelScreens : public PrintTestCase {
    Q_OBJECT

private slots:
    void menuOpensItsPages()
    {
        auto menu = shown(new LabelMenuPage);
        QVERIFY(menu);
        zt::saveScreenshot(menu.get(), u"label-menu"_s);
        zt::ui::tap(zt::ui::need(menu.get(), "labelMenuSettings"));
        // The opened page is looked up among the top-level windows, not among the menu's children.
        // It is closed again before the next entry is tapped.
        auto *settings = zt::ui::topLevel<LabelSettingsPage>(u"LabelSettingsPage"_s);
        QVERIFY(settings);
        settings->close();
        zt::ui::tap(zt::ui::need(menu.get(), "labelMenuProduk"));
        auto *produk = zt::ui::topLevel<CetakLabelProdukPage>(u"CetakLabelProdukPage"_s);
        QVERIFY(produk);
        produk->close();
        zt::ui::settle();
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // The comparison is between ordered lists, so this row also checks that the page keeps the
        // order of the table.
        QTest::newRow("empty shows all") << QString()
                                         << QStringList { u"Kopi Bubuk Kapal"_s, u"Teh Celup"_s, u"Gula Aren"_s,
                                                u"KOPI susu"_s };
        QTest::newRow("any case, inside the name") << u"kOp"_s << QStringList { u"Kopi Bubuk Kapal"_s, u"KOPI susu"_s };
        // "99" occurs in 8991001 and 8992002 but not in 123, and the product with a null barcode
        // must simply not match.
        QTest::newRow("part of a barcode") << u"99"_s << QStringList { u"Kopi Bubuk Kapal"_s, u"Teh Celup"_s };
        QTest::newRow("nothing") << u"zzz"_s << QStringList {};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto page = shown(new CetakLabelProdukPage(nullptr, [] { return products(); }));
        QVERIFY(page);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
        zt::ui::type(zt::ui::need<QLineEdit>(page.get(), "labelProdukSearch"), text);
        QCOMPARE(shownNames(page->model()), names);
        // The empty notice is visible exactly when no name is expected, so it must also go away
        // when there are results.
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "labelProdukEmpty")->isVisible(), names.isEmpty());
        // The test runs once per data row; saving in just one of them keeps the filtered lists
        // from being stored under the same name.
        if (text.isEmpty())
            zt::saveScreenshot(page.get(), u"label-produk-page"_s);
    }

    // Prices are shown without decimals and with a dot between thousands, so 15000.0 becomes "Rp
    // 15.000". A null barcode leaves the text after its label blank but keeps the line.
    void cardTexts()
    {
        LabelProdukModel m;
        m.setTable(products());
        QCOMPARE(m.index(0).data(LabelProdukModel::SubtitleRole).toString(), u"Barcode: 8991001\nHarga: Rp 15.000"_s);
        QCOMPARE(m.index(2).data(LabelProdukModel::SubtitleRole).toString(), u"Barcode: \nHarga: Rp 12.000"_s);
        QCOMPARE(m.index(3).data(LabelProdukModel::SubtitleRole).toString(), u"Barcode: 123\nHarga: Rp 9.000"_s);
    }

    void loadingErrorLeavesAnEmptyPage()
    {
        // The return type is written out because a lambda that only throws would be deduced as
        // void and would not fit a loader that returns a table. The page has to catch the
        // exception and still end its loading state, or the wait below fails.
        auto page = shown(new CetakLabelProdukPage(nullptr, []() -> RowTable { throw std::runtime_error("db"); }));
        QVERIFY(page);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
        QVERIFY(zt::ui::need<QLabel>(page.get(), "labelProdukEmpty")->isVisible());
    }

    // The real repository: active products, rentals included, newest first.
    void loadsActiveProductsFromTheStore()
    {
        // Declared before the page, so the page is destroyed first and the registry stays open for
        // as long as the page exists.
        AppRegistry registry(u"sqlite"_s);
        registry.openEngine();
        auto &repo = registry.get<BaseProdukRepository>();
        repo.insertProduk({ { u"nama"_s, u"Beras"_s }, { u"harga_jual"_s, 12000.0 }, { u"is_active"_s, 1 } });
        repo.insertProduk({ { u"nama"_s, u"Gula"_s }, { u"harga_jual"_s, 14000.0 }, { u"is_active"_s, 0 } });
        repo.insertProduk(
            { { u"nama"_s, u"Tenda"_s }, { u"harga_jual"_s, 80000.0 }, { u"is_active"_s, 1 }, { u"is_sewa"_s, 1 } });
        auto page = shown(new CetakLabelProdukPage);
        QVERIFY(page);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
        // Tenda was inserted last and comes first; Gula is missing because its is_active is 0.
        QCOMPARE(shownNames(page->model()), (QStringList { u"Tenda"_s, u"Beras"_s }));
    }

    // The dialog previews the stored design; minus stops at 1; "Cetak" queues one job.
    void printDialog()
    {
        // The label printer setting points at this local listener, so it must be running before
        // its port can be saved. It also outlives the page, which is declared later.
        LoopbackPrinter printer;
        zt_print::saveTcpPrinter(PrinterRole::Label, printer.port());
        zt_print::setPref(u"label_template"_s, u"template2"_s);
        auto page = shown(new CetakLabelProdukPage(nullptr, [] { return products(); }));
        QVERIFY(page);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
        LabelPrintDialog *dialog = openDialog(page.get(), 0);
        QVERIFY(dialog);
        // Row 0 supplies the barcode, name and price. The template2 preference was stored before
        // the page was created.
        QCOMPARE(dialog->preview(), LabelWidgetBuilder::buildTemplate2(u"8991001"_s, u"Kopi Bubuk Kapal"_s, {}, 15000));
        zt::ui::tap(zt::ui::need(dialog, "labelQtyMinus"));
        QCOMPARE(dialog->quantity(), 1);
        zt::ui::tap(zt::ui::need(dialog, "labelQtyPlus"));
        zt::ui::tap(zt::ui::need(dialog, "labelQtyPlus"));
        // The count was still 1 after the minus tap, so two plus taps give 3.
        QCOMPARE(zt::ui::need<QLabel>(dialog, "labelQty")->text(), u"3"_s);
        zt::saveScreenshot(dialog, u"label-print-dialog"_s);
        zt::ui::tap(zt::ui::need(dialog, "labelCetak"));
        // The dialog is gone once this holds, so the old pointer must not be used again; it is
        // assigned anew below. Sending goes on after the dialog closes, which is why the queue is
        // polled too.
        QTRY_VERIFY(!page->findChild<LabelPrintDialog *>());
        QVERIFY(printer.waitFor(100));
        // Waits for the job to leave the queue, so that the toast is checked after the work is
        // done and no job runs on into the next step.
        QTRY_COMPARE(PrinterConnectionManager::instance().pendingJobs(), 0);
        QVERIFY(feedback.toasts.contains(u"Berhasil mengirim perintah cetak"_s));

        // Without a barcode the preview has no code.
        dialog = openDialog(page.get(), 2);
        QVERIFY(dialog);
        // The null barcode reaches the builder as an empty QString, while name and price are
        // passed as usual.
        QCOMPARE(dialog->preview(), LabelWidgetBuilder::buildTemplate2(QString(), u"Gula Aren"_s, {}, 12000));
        zt::ui::tap(zt::ui::need(dialog, "labelBatal"));
        QTRY_VERIFY(!page->findChild<LabelPrintDialog *>());
    }

    void settingsAreStoredOnSave()
    {
        // Stores a design other than the template1 that the dialog uses when none was saved, so
        // the last check can tell a kept value from a fallback.
        zt_print::setPref(u"label_template"_s, u"template2"_s);
        auto page = shown(new LabelSettingsPage);
        QVERIFY(page);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "labelFeedValue")->text(), u"3 Baris"_s);
        zt::saveScreenshot(page.get(), u"label-settings-page"_s);
        // One tap more than the starting value of 3: the count goes 2, 1, 0 and then stays at 0.
        // The plus tap that follows makes it 1, the number expected in the settings.
        for (int i = 0; i < 4; ++i)
            zt::ui::tap(zt::ui::need(page.get(), "labelFeedMinus"));
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "labelFeedValue")->text(), u"0 Baris"_s);
        zt::ui::tap(zt::ui::need(page.get(), "labelFeedPlus"));
        zt::ui::tap(zt::ui::need(page.get(), "labelGarisPutus"));
        // Turning the code off hides the design but keeps it.
        zt::ui::tap(zt::ui::need(page.get(), "labelCetakBarcode"));
        // The design box is hidden, not cleared, so saving still writes template2 along with the
        // switched-off barcode.
        QVERIFY(!zt::ui::need<QComboBox>(page.get(), "labelTemplate")->isVisible());
        // Nothing is stored before "Simpan Pengaturan".
        QVERIFY(!QSettings().contains(u"label_panjang_feed"_s));
        zt::ui::tap(zt::ui::need(page.get(), "labelSimpan"));
        const QSettings s;
        QCOMPARE(s.value(u"label_panjang_feed"_s).toInt(), 1);
        QCOMPARE(s.value(u"label_garis_putus"_s).toBool(), false);
        QCOMPARE(s.value(u"label_cetak_barcode"_s).toBool(), false);
        QCOMPARE(s.value(u"label_template"_s).toString(), u"template2"_s);
    }

    void unsavedDesignDoesNotReachTheDialog()
    {
        auto settings = shown(new LabelSettingsPage);
        QVERIFY(settings);
        auto *box = zt::ui::need<QComboBox>(settings.get(), "labelTemplate");
        box->setFocus();
        // The Down key moves a closed combo box to its next entry without opening the popup, so no
        // second window has to be handled.
        QTest::keyClick(box, Qt::Key_Down);
        zt::ui::settle();
        // Makes sure the choice really changed; otherwise the dialog would show template1 whether
        // or not unsaved edits leak.
        QCOMPARE(box->currentData().toString(), u"template2"_s);
        // Destroys the settings page without tapping save, and before the product page exists, so
        // a write made while it closes would show up in the preview too.
        settings.reset();
        auto page = shown(new CetakLabelProdukPage(nullptr, [] { return products(); }));
        QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
        LabelPrintDialog *dialog = openDialog(page.get(), 1);
        QVERIFY(dialog);
        QCOMPARE(dialog->preview(), LabelWidgetBuilder::buildTemplate1(u"8992002"_s, u"Teh Celup"_s, {}, 7500));
        dialog->reject();
    }
};

ZORVO_TEST(TstLabelScreens)

#include "tst_label_screens.moc"
