/*
 * Drives the product editor as a user would and checks what ends up in the database. The tests put
 * a ProdukFormPage on the app shell of a fresh Session, fill widgets found by object name, press
 * save, then read the toast and the produk row. A refused save is judged by its toast plus an
 * unset saved flag or an absent row, since the toast alone would not show that nothing was stored.
 * Pages work asynchronously, so ShellSession::settle() has to run after a push or a save before
 * results are read. The photo test also swaps in a plugin registry, which cleanup() takes out
 * again.
 */
#include "platform/platform_plugins.h"
#include "products_fixture.h"
#include "repositories/base/base_pemasok_repository.h"
#include "screens/products/produk_form_page.h"
#include "screens/products/scanner_page.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

using namespace zt_products;

namespace {

// Answers the photo picker with a fixed file.
class PickOne : public FileSelectorPlugin {
public:
    // An empty path makes the picker answer as cancelled, so a test has to set it before the photo
    // button is clicked.
    QString path;
    void chooseFiles(const Request &, PluginCallback done) override
    {
        // The callback runs before chooseFiles returns, once per request, so a test needs no wait
        // for a real dialog.
        done(path.isEmpty() ? PluginReply::cancelled() : PluginReply::done({ path }));
    }
};

// Pushes a new editor and settles, so the caller gets a page that has finished opening. A test
// that must watch the opening itself can't use this, because signals sent before the return are
// missed.
ProdukFormPage *openEditor(Session &s, ProdukFormPage::Params p)
{
    auto *page = new ProdukFormPage(std::move(p));
    s.app.push(page);
    ShellSession::settle();
    return page;
}

// Grants both rights, so that a refusal seen in a test comes from the input and not from
// permissions. Tests add their own modes and presets to the returned copy.
ProdukFormPage::Params allowed()
{
    ProdukFormPage::Params p;
    p.canCreate = true;
    p.canEdit = true;
    return p;
}

// Clears first because typing adds to what the field already holds. The text then goes in through
// typing rather than QLineEdit::setText, so the page's reaction to user edits runs too: 1250000
// typed as a price reads back as 1.250.000. An empty text just leaves the field cleared.
void setText(QWidget *root, const char *name, const QString &text)
{
    auto *e = zt::ui::need<QLineEdit>(root, name);
    e->clear();
    zt::ui::type(e, text);
}

// A click on the switch's box, where a user clicks it.
void flip(QWidget *root, const char *name)
{
    auto *box = zt::ui::need<QCheckBox>(root, name);
    // Without a position mouseClick aims at the centre of the widget, which on a wide, stretched
    // checkbox can lie beside the box and its label and toggle nothing. Eight pixels from the left
    // at half height lands on the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Selects by the stored id, not by the label. A failed QVERIFY2 returns from this helper only, so
// the calling test goes on after the failure is recorded; the early return keeps the index -1 of
// an unknown id from clearing the box.
void pick(QComboBox *box, qint64 id)
{
    const int at = box->findData(id);
    QVERIFY2(at >= 0, qPrintable(QStringLiteral("no entry %1 in %2").arg(id).arg(box->objectName())));
    box->setCurrentIndex(at);
}

} // namespace

// Each test builds its own Session and seeds the rows it needs, so the tests don't lean on each
// other's data or order.
class TstProdukEditor : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each test, also after a failed one. The plugin registry of the photo test is a
    // local of that test and is gone by now, so the installed pointer must be reset before another
    // test uses it. The base cleanup is called by hand because this slot takes its place.
    void cleanup()
    {
        ShellSession::closeDialogs();
        PlatformPlugins::install(nullptr);
        zt::TestCase::cleanup();
    }

    // The two rows differ in the right that is missing and in the message: adding needs canCreate,
    // editing needs canEdit.
    void refusedWithoutGrant_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << false << QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah produk.");
        QTest::newRow("edit") << true << QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengedit produk.");
    }
    void refusedWithoutGrant()
    {
        QFETCH(bool, editing);
        QFETCH(QString, message);
        Session s;
        QWidget *before = s.app.currentScreen();
        // Gives exactly the wrong right. In the add row editing is false, so canCreate is false
        // and canEdit true; the edit row is the reverse. A page that looked at the other flag
        // would open and fail the test.
        ProdukFormPage::Params p;
        p.canCreate = editing;
        p.canEdit = !editing;
        if (editing)
            p.produkEdit = produkRow(addProduk({}));
        // Starts as true so that the final check proves finished(false) arrived; with false it
        // would pass even if the signal never came.
        bool saved = true;
        int results = 0;
        // openEditor is not used here: the refusal is reported while the page opens, so the
        // connection has to exist before the push.
        auto *page = new ProdukFormPage(p);
        connect(page, &ProdukFormPage::finished, page, [&](bool ok) {
            saved = ok;
            ++results;
        });
        s.app.push(page);
        ShellSession::settle();
        // A refused page must not stay on top; the screen from before the push is current again,
        // and finished came just once.
        QCOMPARE(s.app.currentScreen(), before);
        QCOMPARE(s.toast(), message);
        QCOMPARE(results, 1);
        QVERIFY(!saved);
    }

    // One page goes through five presses of save, four refused and the last accepted. Inputs
    // survive a refusal, so each round corrects only the field that was complained about.
    void newProductIsStoredFromItsInputs()
    {
        Session s;
        // The tier mode is set both here and in the params, so the result doesn't hang on which of
        // the two is read.
        QSettings().setValue(QStringLiteral("harga_tingkat_mode"), QStringLiteral("qty"));
        const qint64 minuman = addKategori(QStringLiteral("Minuman"));
        ProdukFormPage::Params p = allowed();
        p.hargaTingkatMode = QStringLiteral("qty");
        // With a limit per product, produkBatasStok takes part in the form. The consignment test
        // leaves these two fields alone and finds that input hidden.
        p.stokAlertEnabled = true;
        p.stokAlertMode = QStringLiteral("per_produk");
        ProdukFormPage *page = openEditor(s, p);
        // Stays false through the refusals, as the lambda only writes it when finished is emitted.
        bool saved = false;
        connect(page, &ProdukFormPage::finished, this, [&](bool ok) { saved = ok; });
        QVERIFY(!page->isLoading());
        QCOMPARE(zt::ui::need<QLabel>(page, "produkFormTitle")->text(), QStringLiteral("Tambah Produk Baru"));

        // Missing price: refused, nothing stored.
        setText(page, "produkNama", QStringLiteral("Kopi Bubuk"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Nama dan Harga wajib diisi"));

        setText(page, "produkHargaJual", QStringLiteral("1250000"));
        // The field groups thousands while digits are typed, and the stored price further down is
        // still the plain 1250000.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "produkHargaJual")->text(), QStringLiteral("1.250.000"));
        pick(zt::ui::need<QComboBox>(page, "produkKategori"), minuman);
        // The tier and stock sections start folded, so they are opened before their inputs are
        // typed into.
        zt::ui::click(page, "produkTierToggle");
        setText(page, "produkMinQty1", QStringLiteral("2,5"));
        setText(page, "produkHargaQty1", QStringLiteral("9000"));
        zt::ui::click(page, "produkStokToggle");
        ShellSession::settle();
        // Stock tracking is switched on before the cost and the limit are entered, since both
        // belong to a stocked product.
        flip(page, "produkUseStock");
        setText(page, "produkHargaModal", QStringLiteral("15000"));
        setText(page, "produkBatasStok", QStringLiteral("2,5"));
        if (AwesomeToast *old = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page)))
            old->hide(); // the refusal above is no part of this picture
        zt::saveScreenshot(&s.app, QStringLiteral("produk_form_new"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        // A fraction is no minimum quantity.
        QCOMPARE(s.toast(), QStringLiteral("Min Qty 1 harus bilangan bulat (tanpa koma/desimal)."));
        QVERIFY(!saved);

        // So is "2.5": a minimum counts whole pieces.
        setText(page, "produkMinQty1", QStringLiteral("2.5"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Min Qty 1 harus bilangan bulat (tanpa koma/desimal)."));
        QVERIFY(!saved);

        // A stock limit the quantity rule refuses is said, not stored as 0.
        // The minimum is a count as a shop writes it: "2.500" is 2500 pieces.
        setText(page, "produkMinQty1", QStringLiteral("2.500"));
        setText(page, "produkBatasStok", QStringLiteral("1e3"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Batas Minimal Stok: Masukkan jumlah, misalnya 1 atau 1,5"));
        QVERIFY(!saved);

        // Only the limit is corrected; the tier price of 9000 typed at the start is still in the
        // form and is stored below.
        setText(page, "produkBatasStok", QStringLiteral("2,5"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QVERIFY(saved);
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil ditambah"));
        const Row row
            = Session::db()
                  .queryOne(QStringLiteral("SELECT * FROM produk WHERE nama = ?"), { QStringLiteral("Kopi Bubuk") })
                  .value();
        QCOMPARE(row.value(QStringLiteral("barcode")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("harga_jual")).toDouble(), 1250000.0);
        QCOMPARE(row.value(QStringLiteral("kategori_id")).toLongLong(), minuman);
        // The point in "2.500" grouped thousands, so 2500 is stored and not 2.5. The comma in the
        // limit "2,5" marks a fraction, which is why batas_stok comes out as 2.5.
        QCOMPARE(row.value(QStringLiteral("minimal_qty1")).toLongLong(), 2500);
        QCOMPARE(row.value(QStringLiteral("harga_qty1")).toDouble(), 9000.0);
        QCOMPARE(row.value(QStringLiteral("use_stock")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("harga_modal")).toDouble(), 15000.0);
        QCOMPARE(row.value(QStringLiteral("batas_stok")).toDouble(), 2.5);
        // No opening quantity was entered, so a new stocked product begins at zero.
        QCOMPARE(row.value(QStringLiteral("current_stock")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("is_active")).toInt(), 1);
    }

    // Editing keeps the stored cost, the stock and the hidden tier values.
    void editKeepsWhatItDoesNotShow()
    {
        Session s;
        // The odd cost of 7321 can't be confused with a default or with the 1 that is forced into
        // the input later. The tier values are stored although this test never opens the tier
        // section.
        const qint64 id
            = addProduk({ { QStringLiteral("nama"), QStringLiteral("Gula") }, { QStringLiteral("harga_modal"), 7321.0 },
                { QStringLiteral("current_stock"), 12.0 }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("minimal_qty1"), 10 }, { QStringLiteral("harga_qty1"), 9000 } });
        ProdukFormPage::Params p = allowed();
        p.produkEdit = produkRow(id);
        ProdukFormPage *page = openEditor(s, p);
        QCOMPARE(zt::ui::need<QLabel>(page, "produkFormTitle")->text(), QStringLiteral("Edit Produk"));
        auto *modal = zt::ui::need<QLineEdit>(page, "produkHargaModal");
        QVERIFY(modal->isReadOnly());
        QCOMPARE(zt::ui::need<QLabel>(page, "produkStokSaatIni")->text(), QStringLiteral("Stok Saat Ini: 12.0 PCS"));
        zt::saveScreenshot(&s.app, QStringLiteral("produk_form_edit"));
        // Read-only blocks typing but not a setText from code, so the input now says 1 while the
        // row holds 7321. If the save took the cost from the widget, the check on harga_modal
        // would find 1.
        modal->setText(QStringLiteral("1"));
        setText(page, "produkNama", QStringLiteral("Gula Pasir"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil diupdate"));
        const Row row = produkRow(id);
        QCOMPARE(row.value(QStringLiteral("nama")).toString(), QStringLiteral("Gula Pasir"));
        QCOMPARE(row.value(QStringLiteral("harga_modal")).toDouble(), 7321.0);
        // The save must leave the stock at 12, as writing it back from the form could undo
        // movements booked in the meantime.
        QCOMPARE(row.value(QStringLiteral("current_stock")).toDouble(), 12.0);
        QCOMPARE(row.value(QStringLiteral("minimal_qty1")).toLongLong(), 10);
        QCOMPARE(row.value(QStringLiteral("harga_qty1")).toDouble(), 9000.0);
    }

    // With isSewa the same page becomes a rental form with its own title, a duration unit, a late
    // fee and a unit count in place of the tiers.
    void rentalUnit()
    {
        Session s;
        ProdukFormPage::Params p = allowed();
        p.isSewa = true;
        ProdukFormPage *page = openEditor(s, p);
        QCOMPARE(zt::ui::need<QLabel>(page, "produkFormTitle")->text(), QStringLiteral("Tambah Unit Sewa Baru"));
        // No tier card is to be found in a rental form, which fits ProdukForm::toRow writing the
        // tier fields as zero for rentals.
        QVERIFY(!zt::ui::find<QWidget>(page, "produkCardTier"));
        setText(page, "produkNama", QStringLiteral("Tenda"));
        setText(page, "produkHargaJual", QStringLiteral("50000"));
        auto *durasi = zt::ui::need<QComboBox>(page, "produkDurasi");
        durasi->setCurrentIndex(durasi->findData(QStringLiteral("Minggu")));
        setText(page, "produkDenda", QStringLiteral("10000"));
        // An emptied unit count means one unit, not none: current_stock is checked as 1.0 below.
        setText(page, "produkJumlahUnit", QString());
        zt::saveScreenshot(&s.app, QStringLiteral("produk_form_sewa"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Unit sewa berhasil ditambah"));
        const Row row
            = Session::db()
                  .queryOne(QStringLiteral("SELECT * FROM produk WHERE nama = ?"), { QStringLiteral("Tenda") })
                  .value();
        QCOMPARE(row.value(QStringLiteral("is_sewa")).toInt(), 1);
        // Nobody touched the stock switch here; being a rental is enough to turn stock tracking
        // on.
        QCOMPARE(row.value(QStringLiteral("use_stock")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("satuan_durasi_sewa")).toString(), QStringLiteral("Minggu"));
        QCOMPARE(row.value(QStringLiteral("denda_per_satuan")).toDouble(), 10000.0);
        QCOMPARE(row.value(QStringLiteral("current_stock")).toDouble(), 1.0);
        QCOMPARE(row.value(QStringLiteral("batas_stok")).toDouble(), 0.0);
    }

    // A consignment product without a supplier is refused, and the row must be absent as well as
    // the toast present.
    void consignmentNeedsASupplier()
    {
        Session s;
        ProdukFormPage::Params p = allowed();
        ProdukFormPage *page = openEditor(s, p);
        setText(page, "produkNama", QStringLiteral("Titipan"));
        setText(page, "produkHargaJual", QStringLiteral("1000"));
        zt::ui::click(page, "produkStokToggle");
        ShellSession::settle();
        flip(page, "produkKonsinyasi");
        // Only the consignment switch was clicked; it brings stock tracking on with it.
        QVERIFY(zt::ui::need<QCheckBox>(page, "produkUseStock")->isChecked());
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Pemasok wajib dipilih jika produk adalah produk Konsinyasi."));
        QVERIFY(!Session::db().queryOne(QStringLiteral("SELECT id FROM produk WHERE nama = 'Titipan'")));
    }

    // Consignment receiving opens the editor by class name with its presets.
    void openedFromConsignmentReceiving()
    {
        Session s;
        auto &pemasok = Session::registry().get<BasePemasokRepository>();
        // Two suppliers exist and the second is preset, so a page that simply showed the first
        // entry would fail the check on currentData.
        pemasok.insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Agen A") } });
        const qint64 agenB = pemasok.insertPemasok({ { QStringLiteral("nama"), QStringLiteral("Agen B") } });
        // Creation by name passes no params, so setParams has to come before the push; the page
        // reads its presets while opening.
        auto *page = qobject_cast<ProdukFormPage *>(ScreenCatalog::create(QStringLiteral("ProdukFormPage")));
        QVERIFY(page);
        ProdukFormPage::Params p = allowed();
        // The new product test uses "qty" and this one "kuantitas". Both lead to quantity tiers:
        // produkMinQty1 is offered, and produkHarga2 stays hidden here.
        p.hargaTingkatMode = QStringLiteral("kuantitas");
        p.isKonsinyasi = true;
        p.idPemasok = agenB;
        page->setParams(p);
        s.app.push(page);
        ShellSession::settle();
        QVERIFY(zt::ui::need<QCheckBox>(page, "produkKonsinyasi")->isChecked());
        QVERIFY(zt::ui::need<QCheckBox>(page, "produkUseStock")->isChecked());
        QCOMPARE(zt::ui::need<QComboBox>(page, "produkPemasok")->currentData().toLongLong(), agenB);
        // isHidden tells that the widget itself was hidden. A test for not visible would also pass
        // for an input that merely sits in a folded section.
        QVERIFY(zt::ui::need<QLineEdit>(page, "produkBatasStok")->isHidden());
        QVERIFY(zt::ui::need<QWidget>(page, "produkSerial")->isHidden());
        zt::ui::click(page, "produkTierToggle");
        QVERIFY(zt::ui::need<QLineEdit>(page, "produkMinQty1")->isVisible());
        QVERIFY(zt::ui::need<QLineEdit>(page, "produkHarga2")->isHidden());
        setText(page, "produkNama", QStringLiteral("Titipan B"));
        setText(page, "produkHargaJual", QStringLiteral("2000"));
        // The supplier box was never touched, so the id stored below can only come from the
        // preset.
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        const Row row
            = Session::db()
                  .queryOne(QStringLiteral("SELECT * FROM produk WHERE nama = ?"), { QStringLiteral("Titipan B") })
                  .value();
        QCOMPARE(row.value(QStringLiteral("is_konsinyasi")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("id_pemasok")).toLongLong(), agenB);
    }

    // The pickers offer every row, past the first page of 30 or 100, and
    // show a stored selection that is no longer offered.
    void pickersReachEveryRow()
    {
        Session s;
        qint64 last = 0;
        // Forty categories go past a first page of 30. The zero-padded number makes name order
        // equal creation order, so the last id is also last when sorted by name.
        for (int i = 0; i < 40; ++i)
            last = addKategori(QStringLiteral("Kategori %1").arg(i, 2, 10, QLatin1Char('0')));
        // The 0 takes this category out of the normal offer. The product below still points at it,
        // so the editor has to add it to the list to show it.
        const qint64 off = addKategori(QStringLiteral("Lama Tutup"), 0);
        auto &pemasok = Session::registry().get<BasePemasokRepository>();
        qint64 lastPemasok = 0;
        // The same for suppliers, with 105 rows against a page of 100 and three digits to keep the
        // order.
        for (int i = 0; i < 105; ++i)
            lastPemasok = pemasok.insertPemasok(
                { { QStringLiteral("nama"), QStringLiteral("Pemasok %1").arg(i, 3, 10, QLatin1Char('0')) } });
        const qint64 id = addProduk({ { QStringLiteral("kategori_id"), off }, { QStringLiteral("is_konsinyasi"), 1 },
            { QStringLiteral("id_pemasok"), lastPemasok }, { QStringLiteral("use_stock"), 1 } });
        ProdukFormPage::Params p = allowed();
        p.produkEdit = produkRow(id);
        ProdukFormPage *page = openEditor(s, p);
        auto *kategori = zt::ui::need<QComboBox>(page, "produkKategori");
        QVERIFY(kategori->findData(last) >= 0);
        QCOMPARE(kategori->currentText(), QStringLiteral("Lama Tutup"));
        auto *supplier = zt::ui::need<QComboBox>(page, "produkPemasok");
        // The exact count also shows that the selected supplier isn't listed twice and that no
        // blank entry is added.
        QCOMPARE(supplier->count(), 105);
        QCOMPARE(supplier->currentData().toLongLong(), lastPemasok);
        // Changes the category only. The save must take over the new id and leave the supplier,
        // the 105th row, as it was.
        pick(kategori, last);
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(produkRow(id).value(QStringLiteral("kategori_id")).toLongLong(), last);
        QCOMPARE(produkRow(id).value(QStringLiteral("id_pemasok")).toLongLong(), lastPemasok);
    }

    void duplicateBarcodeIsRefused()
    {
        Session s;
        addProduk({ { QStringLiteral("nama"), QStringLiteral("Asli") },
            { QStringLiteral("barcode"), QStringLiteral("8991") } });
        // This product has a code of its own and is used in the second half, where the match found
        // is the edited row itself.
        const qint64 self = addProduk({ { QStringLiteral("nama"), QStringLiteral("Sendiri") },
            { QStringLiteral("barcode"), QStringLiteral("7770") } });
        ProdukFormPage *page = openEditor(s, allowed());
        setText(page, "produkNama", QStringLiteral("Tiruan"));
        setText(page, "produkHargaJual", QStringLiteral("1000"));
        setText(page, "produkBarcode", QStringLiteral("8991"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Barcode sudah dipakai produk \"Asli\". Gunakan barcode lain."));
        QVERIFY(!Session::db().queryOne(QStringLiteral("SELECT id FROM produk WHERE nama = 'Tiruan'")));
        // Anything still open from the refused save is closed before a second editor is pushed in
        // the same session.
        ShellSession::closeDialogs();

        // A product keeps its own code when it is saved again.
        ProdukFormPage::Params p = allowed();
        p.produkEdit = produkRow(self);
        page = openEditor(s, p);
        // Saved without a change: 7770 is already in the table, but on the row being edited, so it
        // must not count as a duplicate.
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Produk berhasil diupdate"));
    }

    void scannedCodeFillsBarcodeAndPhotoIsCopied()
    {
        Session s;
        // Only a pointer to this registry is installed, so it has to live until the last click
        // that may ask for the picker.
        PluginRegistry plugins;
        auto picker = std::make_unique<PickOne>();
        // The registry takes ownership of the picker, so the raw pointer is fetched before the
        // move; the path is set through it afterwards.
        PickOne *pickOne = picker.get();
        plugins.add(std::move(picker));
        PlatformPlugins::install(&plugins);
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // QImage::save doesn't create folders, and the documents folder may not exist yet on a
        // test machine.
        QDir().mkpath(docs);
        pickOne->path = QDir(docs).filePath(QStringLiteral("asal.png"));
        QImage img(80, 60, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(pickOne->path));

        ProdukFormPage *page = openEditor(s, allowed());
        zt::ui::click(page, "produkBarcodeScan");
        ShellSession::settle();
        auto *scanner = qobject_cast<ScannerPage *>(s.app.currentScreen());
        QVERIFY(scanner);
        zt::ui::type(scanner, "scannerInput", QStringLiteral("4006381333931"));
        // Return confirms the code: the scanner closes, the same editor instance is current again
        // and its barcode field is filled.
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), page);
        QCOMPARE(zt::ui::need<QLineEdit>(page, "produkBarcode")->text(), QStringLiteral("4006381333931"));

        zt::ui::click(page, "produkFoto");
        ShellSession::settle();
        setText(page, "produkNama", QStringLiteral("Berfoto"));
        setText(page, "produkHargaJual", QStringLiteral("1000"));
        zt::ui::click(page, "produkSimpan");
        ShellSession::settle();
        const Row row
            = Session::db()
                  .queryOne(QStringLiteral("SELECT * FROM produk WHERE nama = ?"), { QStringLiteral("Berfoto") })
                  .value();
        const QString foto = row.value(QStringLiteral("foto_path")).toString();
        // The row must point at the copy in produk_images and not at the picked file, so the
        // product keeps its photo if the original is moved or deleted.
        QVERIFY2(QFileInfo(foto).dir().absolutePath() == QDir(docs).absoluteFilePath(QStringLiteral("produk_images")),
            qPrintable(foto));
        // The middle of the name is a number the test can't know, so only the fixed prefix and the
        // kept extension are checked.
        QVERIFY(QFileInfo(foto).fileName().startsWith(QStringLiteral("produk_")));
        QVERIFY(foto.endsWith(QStringLiteral(".png")));
        QVERIFY(QFile::exists(foto));
        QCOMPARE(row.value(QStringLiteral("barcode")).toString(), QStringLiteral("4006381333931"));
    }
};

ZORVO_TEST(TstProdukEditor)
#include "tst_produk_editor.moc"
