/*
 * Drives the product list screen as a user would and checks the rows shown, the dialogs and the
 * database rows behind them. Tests build a Session, seed products through the fixture, push
 * ProdukMasterTab and then click or type on the ProdukPage inside it, letting events settle before
 * checking results that arrive later. The chosen sort lives in QSettings under "produk_sort_by",
 * so a test that needs a given starting sort writes it before the screen is pushed. Expected lists
 * follow from the order in which products are added, their prices and their sale lines, so a
 * change to the seed data shifts many expectations at once.
 */
#include "products_fixture.h"
#include "repositories/base/base_produk_repository.h"
#include "screens/products/produk_form_page.h"
#include "screens/products/produk_item_delegate.h"
#include "screens/products/produk_master_tab.h"
#include "screens/products/produk_page.h"
#include "screens/products/scanner_page.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QToolButton>

using namespace zt_products;

namespace {

// Reads names from the model in display order rather than from painted cards, so rows scrolled out
// of view are included and no repaint is needed first.
QStringList shownNames(ProdukPage *page)
{
    QStringList out;
    for (int i = 0; i < page->model()->rowCount(); ++i)
        out << page->model()->index(i).data(ProdukListModel::NamaRole).toString();
    return out;
}

// Five products: two categories, one archived, one rental, sales for two.
struct Shop {
    // Row ids, 0 until seedShop fills them. Note that susu is the id of "Air Mineral", while "Kopi
    // Susu" is held in kopi.
    qint64 minuman = 0, snack = 0;
    qint64 teh = 0, kopi = 0, susu = 0, keripik = 0, lama = 0, tenda = 0;
};

// The order of insertion is part of the data: "newest" lists the later product first, so the
// active goods read Keripik, Air Mineral, Kopi Susu, Teh Botol. Adding or moving a product here
// changes the rows of listChoices.
Shop seedShop()
{
    Shop s;
    s.minuman = addKategori(QStringLiteral("Minuman"));
    s.snack = addKategori(QStringLiteral("Snack"));
    s.teh = addProduk({ { QStringLiteral("nama"), QStringLiteral("Teh Botol") },
        { QStringLiteral("barcode"), QStringLiteral("8991001") }, { QStringLiteral("harga_jual"), 5000 },
        { QStringLiteral("kategori_id"), s.minuman } });
    s.kopi = addProduk({ { QStringLiteral("nama"), QStringLiteral("Kopi Susu") },
        { QStringLiteral("barcode"), QStringLiteral("8992002") }, { QStringLiteral("harga_jual"), 12000 },
        { QStringLiteral("kategori_id"), s.minuman } });
    // The null barcode makes this the product that a barcode search must pass over and a name
    // search must still find.
    s.susu = addProduk(
        { { QStringLiteral("nama"), QStringLiteral("Air Mineral") }, { QStringLiteral("barcode"), QVariant() },
            { QStringLiteral("harga_jual"), 3000 }, { QStringLiteral("kategori_id"), s.minuman } });
    s.keripik = addProduk({ { QStringLiteral("nama"), QStringLiteral("Keripik") },
        { QStringLiteral("barcode"), QStringLiteral("KRP-77") }, { QStringLiteral("harga_jual"), 8000 },
        { QStringLiteral("kategori_id"), s.snack } });
    // Inactive from the start, so it appears only in the archived list, and there only under Snack
    // or with no category chosen.
    s.lama = addProduk({ { QStringLiteral("nama"), QStringLiteral("Biskuit Lama") }, { QStringLiteral("is_active"), 0 },
        { QStringLiteral("harga_jual"), 4000 }, { QStringLiteral("kategori_id"), s.snack } });
    // The rental flag keeps this one out of the goods list. At 50000 it would otherwise lead the
    // "price_desc" order ahead of Kopi Susu at 12000.
    s.tenda = addProduk({ { QStringLiteral("nama"), QStringLiteral("Tenda Dome") }, { QStringLiteral("is_sewa"), 1 },
        { QStringLiteral("harga_jual"), 50000 } });
    // These quantities give the "most_sold" order: Keripik 5, Teh Botol 2 from a pending sale, and
    // 0 for Air Mineral and Kopi Susu, which then stand in name order. The same two lines also
    // make deleteArchiveRestore offer archiving instead of deletion for both products.
    addSale(s.keripik, QStringLiteral("Keripik"), 5, QStringLiteral("2026-12-01T10:00:00.000"));
    addSale(
        s.teh, QStringLiteral("Teh Botol"), 2, QStringLiteral("2026-12-01T10:00:00.000"), QStringLiteral("pending"));
    return s;
}

// Action icons are areas painted by the delegate, not widgets, so there is no button to look up.
// The cell comes from visualRect in viewport coordinates, the delegate gives the icon's place
// inside it, and the click goes to the viewport at that centre. The row must therefore be scrolled
// into view and the action must be one the delegate currently offers.
void clickAction(ProdukPage *page, int row, ProdukItemDelegate::Action action)
{
    QListView *list = page->listView();
    const QRect cell = list->visualRect(page->model()->index(row));
    const QRect icon = page->delegate()->actionRect(cell, action);
    // A failed check returns from this helper only, so the click is skipped but the calling test
    // runs on to its next line.
    QVERIFY2(icon.isValid(), "action icon not shown");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, icon.center());
    ShellSession::settle();
}

} // namespace

// Each test owns its Session as a local, created before anything is seeded because the fixture's
// rows and the screens belong to it. Screens and dialogs are found by object name, so renaming a
// widget breaks the tests that look it up.
class TstProdukList : public zt::TestCase {
    Q_OBJECT

private slots:
    // A failed QVERIFY leaves a test half way, possibly with a dialog still open. Dialogs are
    // closed here before the base class does its own clean-up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Status, sort, category and search on one small shop.
    void listChoices_data()
    {
        // The values streamed into each row below must come in this column order and with these
        // types, since they are matched by position.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("kategori"); // "", "minuman", "snack"
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        const auto L = [](std::initializer_list<const char *> l) {
            QStringList out;
            for (const char *s : l)
                out << QString::fromUtf8(s);
            return out;
        };
        QTest::newRow("newest") << "newest" << false << ""
                                << "" << L({ "Keripik", "Air Mineral", "Kopi Susu", "Teh Botol" });
        // A stored value that is no known sort must not reach the query as text; the list falls
        // back to the newest order. The last check of listChoices also expects the odd value to be
        // left in the settings unchanged.
        QTest::newRow("unknown stored sort is newest")
            << "harga; DROP TABLE produk" << false << ""
            << "" << L({ "Keripik", "Air Mineral", "Kopi Susu", "Teh Botol" });
        QTest::newRow("a-z") << "name_asc" << false << ""
                             << "" << L({ "Air Mineral", "Keripik", "Kopi Susu", "Teh Botol" });
        QTest::newRow("z-a") << "name_desc" << false << ""
                             << "" << L({ "Teh Botol", "Kopi Susu", "Keripik", "Air Mineral" });
        // By price: 3000, 5000, 8000, 12000. The next row is the exact reverse, as no two active
        // goods share a price.
        QTest::newRow("cheapest") << "price_asc" << false << ""
                                  << "" << L({ "Air Mineral", "Teh Botol", "Keripik", "Kopi Susu" });
        QTest::newRow("dearest") << "price_desc" << false << ""
                                 << "" << L({ "Kopi Susu", "Keripik", "Teh Botol", "Air Mineral" });
        // Every sale counts whatever its status; unsold ones last by name.
        QTest::newRow("most sold") << "most_sold" << false << ""
                                   << "" << L({ "Keripik", "Teh Botol", "Air Mineral", "Kopi Susu" });
        QTest::newRow("category") << "name_asc" << false << "minuman"
                                  << "" << L({ "Air Mineral", "Kopi Susu", "Teh Botol" });
        QTest::newRow("search name any case") << "name_asc" << false << ""
                                              << "KOPI" << L({ "Kopi Susu" });
        // "899" is the start of 8991001 and 8992002. KRP-77 does not contain it, and Air Mineral
        // has no barcode to match.
        QTest::newRow("search barcode part") << "name_asc" << false << ""
                                             << "899" << L({ "Kopi Susu", "Teh Botol" });
        // The trailing blank is kept, and "Kopi Susu" has nothing after its last letter, so no row
        // matches. If the text were trimmed, Kopi Susu would be shown.
        QTest::newRow("search not trimmed") << "name_asc" << false << ""
                                            << "susu " << QStringList();
        QTest::newRow("no barcode found by name only") << "name_asc" << false << ""
                                                       << "air" << L({ "Air Mineral" });
        QTest::newRow("archived") << "newest" << true << ""
                                  << "" << L({ "Biskuit Lama" });
        // The only archived product belongs to Snack, so status and category have to apply
        // together for this list to be empty.
        QTest::newRow("archived in category") << "newest" << true << "minuman"
                                              << "" << QStringList();
    }
    void listChoices()
    {
        QFETCH(QString, sort);
        QFETCH(bool, archived);
        QFETCH(QString, kategori);
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        Session s;
        const Shop shop = seedShop();
        // Written before the screen is pushed, because the list is expected to open in this order
        // without a chip being clicked.
        QSettings().setValue(QStringLiteral("produk_sort_by"), sort);
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        QVERIFY(tab);
        ProdukPage *page = tab->produkFisik();
        QVERIFY(page);
        // Status, category and search are applied one after another on the same page, so the final
        // list shows that a later choice keeps the earlier ones.
        if (archived)
            zt::ui::click(page, "produkStatusArsip");
        if (!kategori.isEmpty()) {
            zt::ui::click(page, "produkFilter");
            auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("produkFilterSheet"));
            QVERIFY(sheet);
            // No sort chip is marked for a value outside the table.
            for (const auto &[value, text] : ProdukPage::sortChips())
                QCOMPARE(
                    zt::ui::need<QPushButton>(sheet, QStringLiteral("sortChip_") + value)->isChecked(), value == sort);
            // The chips carry the database id in their object name, so the word from the data row
            // is turned into the id seeded for this run. Any non-empty word other than "minuman"
            // means Snack.
            const qint64 id = kategori == QLatin1String("minuman") ? shop.minuman : shop.snack;
            zt::ui::click(zt::ui::need<QPushButton>(sheet, QStringLiteral("kategoriChip_") + QString::number(id)));
            ShellSession::settle();
            QVERIFY(
                zt::ui::need<QPushButton>(sheet, QStringLiteral("kategoriChip_") + QString::number(id))->isChecked());
            // Choosing one category must also unmark the chip for all categories, otherwise the
            // sheet would show two choices at once.
            QVERIFY(!zt::ui::need<QPushButton>(sheet, "kategoriChip_semua")->isChecked());
            zt::ui::click(sheet, "produkFilterClose");
            ShellSession::settle();
        }
        if (!search.isEmpty())
            zt::ui::type(page, "produkSearch", search);
        QCOMPARE(shownNames(page), names);
        // The empty notice is checked in both directions: visible when no name is expected, hidden
        // as soon as there is one.
        QCOMPARE(zt::ui::need<QLabel>(page, "produkEmpty")->isVisible(), names.isEmpty());
        // Choosing a category is never stored; the sort is.
        QCOMPARE(QSettings().value(QStringLiteral("produk_sort_by")).toString(), sort);
    }

    // The sort is one setting for both lists. It is chosen on the goods list first, and only then
    // is the rental list created, which must pick it up from the settings.
    void sortChipIsStoredAndSharedWithRentals()
    {
        Session s;
        seedShop();
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        ProdukPage *page = tab->produkFisik();
        zt::ui::click(page, "produkFilter");
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("produkFilterSheet"));
        zt::ui::click(sheet, "sortChip_price_desc");
        ShellSession::settle();
        QCOMPARE(QSettings().value(QStringLiteral("produk_sort_by")).toString(), QStringLiteral("price_desc"));
        // Checked while the sheet is still open: a chip takes effect at once, not when the sheet
        // closes. Kopi Susu leads with 12000.
        QCOMPARE(shownNames(page).first(), QStringLiteral("Kopi Susu"));
        zt::saveScreenshot(sheet, QStringLiteral("produk_filter_sheet"));
        zt::ui::click(sheet, "produkFilterClose");
        ShellSession::settle();
        zt::saveScreenshot(&s.app, QStringLiteral("produk_list"));

        // A rental list starts with the same sort; rentals were off, so
        // switching them on shows it.
        tab->tabBar()->setCurrentIndex(1);
        ShellSession::settle();
        // While rentals are off the tab has no rental page at all, so produkSewa() is null and
        // must not be used before the switch-on button has been clicked.
        QVERIFY(!tab->produkSewa());
        zt::saveScreenshot(&s.app, QStringLiteral("produk_sewa_off"));
        zt::ui::click(tab, "produkSewaAktifkan");
        ShellSession::settle();
        QVERIFY(QSettings().value(QStringLiteral("toko_fitur_sewa")).toBool());
        QVERIFY(tab->produkSewa());
        QCOMPARE(tab->produkSewa()->sortBy(), QStringLiteral("price_desc"));
        QCOMPARE(shownNames(tab->produkSewa()), QStringList { QStringLiteral("Tenda Dome") });
        zt::saveScreenshot(&s.app, QStringLiteral("produk_sewa_list"));
    }

    // The add button depends on the selected tab: on tab 1 it opens the form with isSewa set, even
    // though this test never clicks the switch-on button. Nothing is seeded, as the form does not
    // need an existing product.
    void addOnRentalTabSwitchesRentalsOnAndOpensRentalEditor()
    {
        Session s;
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        tab->tabBar()->setCurrentIndex(1);
        ShellSession::settle();
        zt::ui::click(tab, "produkAdd");
        ShellSession::settle();
        // The form becomes the current screen rather than a dialog. The cast gives null if any
        // other screen was opened, which the next check catches.
        auto *form = qobject_cast<ProdukFormPage *>(s.app.currentScreen());
        QVERIFY(form);
        QVERIFY(form->params().isSewa);
        QCOMPARE(zt::ui::need<QLabel>(form, "produkFormTitle")->text(), QStringLiteral("Tambah Unit Sewa Baru"));
    }

    // A product with a sale line is archived, never deleted; one without is
    // deleted; the archived one comes back by restore.
    void deleteArchiveRestore()
    {
        Session s;
        const Shop shop = seedShop();
        QSettings().setValue(QStringLiteral("produk_sort_by"), QStringLiteral("name_asc"));
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        ProdukPage *page = tab->produkFisik();
        // Rows are looked up by name before each delete because the list shrinks in between. In
        // name order Keripik starts at row 1 and Teh Botol at row 3; once Keripik is archived, Teh
        // Botol is at row 2.
        const int keripik = int(shownNames(page).indexOf(QStringLiteral("Keripik")));
        clickAction(page, keripik, ProdukItemDelegate::Action::Delete);
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("produkConfirmDialog"));
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLabel>(dialog, "produkConfirmTitle")->text(), QStringLiteral("Arsipkan Produk?"));
        QCOMPARE(zt::ui::need<QLabel>(dialog, "produkConfirmBody")->text(),
            QStringLiteral("Produk \"Keripik\" sudah pernah dijual/dibeli."));
        zt::saveScreenshot(dialog, QStringLiteral("produk_archive_dialog"));
        zt::ui::click(dialog, "produkConfirmOk");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil diarsipkan"));
        // Archiving keeps the database row and only clears is_active, so the sale line still has
        // its product.
        QCOMPARE(produkRow(shop.keripik).value(QStringLiteral("is_active")).toInt(), 0);
        QVERIFY(!shownNames(page).contains(QStringLiteral("Keripik")));

        // Pending sales count too: Teh Botol has a held bill's line.
        clickAction(
            page, int(shownNames(page).indexOf(QStringLiteral("Teh Botol"))), ProdukItemDelegate::Action::Delete);
        // Fetched again for each action, since the earlier dialog was closed and its pointer must
        // not be reused.
        dialog = zt::ui::topLevel<QDialog>(QStringLiteral("produkConfirmDialog"));
        QCOMPARE(zt::ui::need<QLabel>(dialog, "produkConfirmTitle")->text(), QStringLiteral("Arsipkan Produk?"));
        zt::ui::click(dialog, "produkConfirmBatal");
        ShellSession::settle();
        // Cancelling must leave the product active; only the confirm button changes the row.
        QCOMPARE(produkRow(shop.teh).value(QStringLiteral("is_active")).toInt(), 1);

        clickAction(
            page, int(shownNames(page).indexOf(QStringLiteral("Kopi Susu"))), ProdukItemDelegate::Action::Delete);
        dialog = zt::ui::topLevel<QDialog>(QStringLiteral("produkConfirmDialog"));
        QCOMPARE(zt::ui::need<QLabel>(dialog, "produkConfirmTitle")->text(), QStringLiteral("Hapus Produk Permanen?"));
        zt::ui::click(dialog, "produkConfirmOk");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil dihapus"));
        // An empty row means the record is gone, in contrast to the archived Keripik, whose row
        // can still be read. Kopi Susu qualifies because no sale line refers to it.
        QVERIFY(produkRow(shop.kopi).isEmpty());

        zt::ui::click(page, "produkStatusArsip");
        // Still in name order, so Biskuit Lama is row 0 and the Keripik archived above is row 1,
        // the row restored below.
        QCOMPARE(shownNames(page), (QStringList { QStringLiteral("Biskuit Lama"), QStringLiteral("Keripik") }));
        // The archived list offers restore only.
        QVERIFY(!page->delegate()->actionRect(QRect(0, 0, 600, 100), ProdukItemDelegate::Action::Edit).isValid());
        QVERIFY(!page->delegate()->actionRect(QRect(0, 0, 600, 100), ProdukItemDelegate::Action::Delete).isValid());
        clickAction(page, 1, ProdukItemDelegate::Action::Restore);
        dialog = zt::ui::topLevel<QDialog>(QStringLiteral("produkConfirmDialog"));
        QCOMPARE(zt::ui::need<QLabel>(dialog, "produkConfirmLines")->text(),
            QStringLiteral("• Penjualan\n• Pembelian (jika stok ON)\n• Daftar produk aktif"));
        zt::ui::click(dialog, "produkConfirmOk");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil di-restore"));
        QCOMPARE(produkRow(shop.keripik).value(QStringLiteral("is_active")).toInt(), 1);
        QCOMPARE(shownNames(page), QStringList { QStringLiteral("Biskuit Lama") });
    }

    // Each row pairs a role and its extra grants with the controls that should be offered. Admin
    // has an empty grant list and still gets everything, so its rights do not come from the
    // grants.
    void grantsHideActions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("import");
        QTest::newRow("cashier without grants") << QStringLiteral("zorvo") << QStringList() << false << false << false;
        QTest::newRow("cashier with update")
            << QStringLiteral("zorvo") << QStringList { QStringLiteral("produk.update") } << true << false << false;
        QTest::newRow("cashier with delete")
            << QStringLiteral("zorvo") << QStringList { QStringLiteral("produk.delete") } << false << true << false;
        QTest::newRow("admin") << QStringLiteral("admin") << QStringList() << true << true << true;
    }
    void grantsHideActions()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, grants);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        QFETCH(bool, import);
        Session s(role);
        // The products screen itself opens with the products menu's right.
        grantToCashier(grants + QStringList { QStringLiteral("menu.view_produk") });
        seedShop();
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        QVERIFY(tab);
        ProdukPage *page = tab->produkFisik();
        // A made-up card area is enough here: the delegate returns an invalid rectangle for an
        // action that is not allowed, so no real row has to be visible.
        const QRect card(0, 0, 600, 100);
        QCOMPARE(page->delegate()->actionRect(card, ProdukItemDelegate::Action::Edit).isValid(), edit);
        QCOMPARE(page->delegate()->actionRect(card, ProdukItemDelegate::Action::Delete).isValid(), remove);
        QCOMPARE(zt::ui::need<QToolButton>(tab, "produkImport")->isVisible(), import);
        zt::ui::click(page, "produkStatusArsip");
        // Restore follows the delete right, not the update right: a cashier with only
        // "produk.update" can edit but gets no restore icon.
        QCOMPARE(page->delegate()->actionRect(card, ProdukItemDelegate::Action::Restore).isValid(), remove);
    }

    // The list's import button opens the import dialog itself, not a
    // placeholder of another area.
    void importButtonOpensTheImportDialog()
    {
        Session s(QStringLiteral("admin"));
        seedShop();
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        zt::ui::click(tab, "produkImport");
        ShellSession::settle();
        QDialog *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("importProdukDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Import Produk"));
        dialog->reject();
    }

    // The scanner can close with or without a code, and the search box must tell the two apart: no
    // code leaves "teh" in place, while a code replaces it and filters the list.
    void scanFillsSearchOnlyWithAText()
    {
        Session s;
        seedShop();
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        ProdukPage *page = tab->produkFisik();
        zt::ui::type(page, "produkSearch", QStringLiteral("teh"));
        // Back without a code: the search stays.
        zt::ui::click(page, "produkScan");
        ShellSession::settle();
        auto *scanner = qobject_cast<ScannerPage *>(s.app.currentScreen());
        QVERIFY(scanner);
        zt::ui::click(scanner, "scannerBack");
        ShellSession::settle();
        QCOMPARE(zt::ui::need<QLineEdit>(page, "produkSearch")->text(), QStringLiteral("teh"));
        zt::ui::click(page, "produkScan");
        ShellSession::settle();
        // The current screen is asked for again because this is a second scanner page; the first
        // one was left through its back button.
        scanner = qobject_cast<ScannerPage *>(s.app.currentScreen());
        zt::ui::type(scanner, "scannerInput", QStringLiteral("KRP-77"));
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
        ShellSession::settle();
        // The box holds exactly the code, so it replaced "teh" instead of being added after it.
        // The list then finds Keripik through its barcode.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "produkSearch")->text(), QStringLiteral("KRP-77"));
        QCOMPARE(shownNames(page), QStringList { QStringLiteral("Keripik") });
    }

    // A new sort re-orders the loaded rows without reading them again, in
    // exactly the order a fresh load gives: bytes, not letters (upper case
    // first), nulls first, equal keys newest first. The sales count needs its
    // own read.
    void sortChangeMatchesAFreshLoad_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("search");
        // Each sort runs twice, over all rows and over rows already narrowed by a search, since
        // re-ordering has to work on a filtered list as well.
        for (const char *sort : { "name_asc", "name_desc", "price_asc", "price_desc", "most_sold", "newest" }) {
            QTest::newRow(sort) << QString::fromLatin1(sort) << QString();
            QTest::newRow(QByteArray(QByteArray(sort) + " searched").constData())
                << QString::fromLatin1(sort) << QStringLiteral("o");
        }
    }
    void sortChangeMatchesAFreshLoad()
    {
        QFETCH(QString, sort);
        QFETCH(QString, search);
        Session s;
        // Chosen to separate the ordering rules: "kopi" and "Kopi" differ only in case, the two
        // "Kopi" differ only in price, two prices are null, three are 5000, and two names start
        // outside ASCII. By bytes the names run Kopi, Kopi, Obeng, Zebra Roti, apel, kopi, Éclair,
        // Ёжик Cokelat.
        const QList<std::pair<QString, QVariant>> products { { QStringLiteral("kopi"), 5000 },
            { QStringLiteral("Kopi"), 5000 }, { QStringLiteral("Kopi"), QVariant() },
            { QStringLiteral("Éclair"), 7000 }, { QStringLiteral("Zebra Roti"), 1000 },
            { QStringLiteral("apel"), 5000 }, { QStringLiteral("Ёжик Cokelat"), QVariant() },
            { QStringLiteral("Obeng"), 12000 } };
        QList<qint64> ids;
        for (const auto &[name, price] : products)
            ids << addProduk({ { QStringLiteral("nama"), name }, { QStringLiteral("harga_jual"), price } });
        // Two products sold alike (the name breaks the tie), one sold less.
        addSale(ids.last(), QStringLiteral("Obeng"), 3, QStringLiteral("2026-12-01T10:00:00.000"));
        // Obeng and kopi both reach 3. By bytes "O" comes before "k", so Obeng is first; Zebra
        // Roti, index 4 in the list above, follows with 1.
        addSale(ids.first(), QStringLiteral("kopi"), 3, QStringLiteral("2026-12-01T11:00:00.000"));
        addSale(ids.at(4), QStringLiteral("Zebra Roti"), 1, QStringLiteral("2026-12-01T12:00:00.000"));
        // Start from the other end of the table than the one asked for.
        QSettings().setValue(QStringLiteral("produk_sort_by"),
            sort == QLatin1String("newest") ? QStringLiteral("name_desc") : QStringLiteral("newest"));
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        ProdukPage *page = tab->produkFisik();
        if (!search.isEmpty())
            zt::ui::type(page, "produkSearch", search);
        zt::ui::click(page, "produkFilter");
        auto *sheet = zt::ui::topLevel<QDialog>(QStringLiteral("produkFilterSheet"));
        QVERIFY(sheet);
        // Counted only after the screen has loaded, the search has been typed and the sheet is
        // open, so the difference covers the chip click alone.
        const qint64 before = Session::db().statementCount();
        zt::ui::click(zt::ui::need<QPushButton>(sheet, QStringLiteral("sortChip_") + sort));
        ShellSession::settle();
        const qint64 statements = Session::db().statementCount() - before;
        zt::ui::click(sheet, "produkFilterClose");
        ShellSession::settle();
        // Only the quantities sold are read, never the products again.
        QCOMPARE(statements, sort == QLatin1String("most_sold") ? 1 : 0);

        // The reference order is read straight from the repository with the same sort, for goods
        // only. The search is not part of this query; it is applied to the returned names in the
        // loop below.
        ProdukQuery q;
        q.sortBy = sort;
        q.isSewa = 0;
        QStringList expected;
        for (const Row &r : Session::registry().get<BaseProdukRepository>().queryProducts(q).toRows()) {
            const QString name = r.value(QStringLiteral("nama")).toString();
            // The search text is already lower case, so lowering the name is enough to ignore
            // case. An empty search is contained in every name and keeps all rows.
            if (name.toLower().contains(search))
                expected << name;
        }
        // Guards against comparing two short lists that happen to agree. With "o" six of the eight
        // names remain; only Éclair and apel lack the letter.
        QCOMPARE(expected.size(), search.isEmpty() ? products.size() : 6);
        QCOMPARE(shownNames(page), expected);
        if (sort == QLatin1String("name_asc"))
            QCOMPARE(expected.first(), QStringLiteral("Kopi")); // bytes: upper case before lower
        if (sort == QLatin1String("most_sold") && search.isEmpty())
            QCOMPARE(expected.mid(0, 3),
                QStringList({ QStringLiteral("Obeng"), QStringLiteral("kopi"), QStringLiteral("Zebra Roti") }));
        // The list and the database agree on ties too: the newest of the two
        // priced "Kopi" comes first.
        if (sort == QLatin1String("price_asc") && search.isEmpty())
            QCOMPARE(expected.mid(0, 2), QStringList({ QStringLiteral("Ёжик Cokelat"), QStringLiteral("Kopi") }));
    }

    // Category names come from one look-up, not a query per card; photos
    // are read once per path and a missing file draws the placeholder.
    void cardsReadNoRowByRow()
    {
        Session s;
        const qint64 k = addKategori(QStringLiteral("Grosir"));
        // All 300 share one category and one photo path that does not exist, so a look-up per card
        // would show clearly in the counts below.
        for (int i = 0; i < 300; ++i)
            addProduk(
                { { QStringLiteral("nama"), QStringLiteral("Barang %1").arg(i) }, { QStringLiteral("kategori_id"), k },
                    { QStringLiteral("foto_path"), QStringLiteral("/tidak/ada/foto.png") } });
        auto *tab = s.push<ProdukMasterTab>(QStringLiteral("ProdukMasterTab"));
        ProdukPage *page = tab->produkFisik();
        QCOMPARE(page->model()->rowCount(), 300);
        const qint64 before = Session::db().statementCount();
        QListView *list = page->listView();
        // Jumps to rows 0, 60, 120, 180 and 240 so that different cards are drawn. repaint()
        // paints at once, whereas update() would only queue it and the count could be read too
        // early.
        for (int i = 0; i < 5; ++i) {
            list->scrollTo(page->model()->index(i * 60));
            list->viewport()->repaint();
        }
        QCOMPARE(Session::db().statementCount(), before);
        QCOMPARE(page->model()->index(0).data(ProdukListModel::KategoriNamaRole).toString(), QStringLiteral("Grosir"));
        // One path gives one cache entry, even though the file is missing and many cards asked for
        // it. The failed load is remembered too, so it is not tried again for each card.
        QCOMPARE(page->delegate()->photoCacheSize(), 1);
    }
};

// The .moc include has to stay below: the Q_OBJECT class is defined in this .cpp, so its generated
// code must be compiled here too.
ZORVO_TEST(TstProdukList)
#include "tst_produk_list.moc"
