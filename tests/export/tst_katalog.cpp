/*
 * Checks the price catalogue at two levels: its text and poster functions on hand-made product
 * maps, and the whole page on a fresh SQLite database. The page tests add products through the
 * repository, then call open(), which builds the page and waits for its load, and only then
 * select, search, change the design or export. What was chosen on the page is read back with
 * posterSpec(). Printing, sharing and saving end in fakes, whose recorded calls, names and paths
 * are compared, and saved PNG files are looked at on disk.
 */
#include "engines.h"
#include "export_fakes.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "screens/products/katalog_format.h"
#include "screens/products/katalog_harga_page.h"
#include "screens/products/katalog_poster.h"
#include "screens/products/katalog_preview_sheet.h"
#include "screens/screen_areas.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/save_success_dialog.h"

#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

using namespace zt_export;

namespace {

// Builds a product row from key and value pairs. Keys left out are absent from the map, not null
// or zero, and the tests use that to reach the defaults. A repeated key keeps its last value.
QVariantMap product(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Gives an empty string when no toast is up, so a missing toast fails the text comparison and no
// null pointer is followed.
QString toastText(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

} // namespace

class TstKatalogFormat : public zt::TestCase {
    Q_OBJECT

private slots:
    void wholesaleLines_data()
    {
        QTest::addColumn<QVariantMap>("product");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("lines");
        // Shared by the first two rows, so that the difference in their expected lines comes from
        // the mode alone. It has quantity tiers and a unit but no level prices.
        const QVariantMap tiers = product({ { "minimal_qty1", 12 }, { "harga_qty1", 9500.0 }, { "minimal_qty2", 50 },
            { "harga_qty2", 9000.0 }, { "satuan_nama", QStringLiteral("PCS") } });
        QTest::newRow("qty: both tiers") << tiers << QStringLiteral("qty")
                                         << QStringList { QStringLiteral("Min 12 PCS: Rp 9.500"),
                                                QStringLiteral("Min 50 PCS: Rp 9.000") };
        // Without harga_jual2 and harga_jual3 this mode falls back to the first quantity tier. The
        // second tier, 50 for 9.000, is left out here although "qty" lists it.
        QTest::newRow("pelanggan: first tier only when no levels")
            << tiers << QStringLiteral("pelanggan") << QStringList { QStringLiteral("Min 12 PCS: Rp 9.500") };
        // Level prices win over the tier: the map also has a minimum of 12, yet no "Min 12" line
        // is expected.
        QTest::newRow("pelanggan: levels")
            << product({ { "harga_jual2", 9500 }, { "harga_jual3", 9000.0 }, { "minimal_qty1", 12 },
                   { "harga_qty1", 9000.0 } })
            << QStringLiteral("pelanggan")
            << QStringList { QStringLiteral("Grosir / L2: Rp 9.500"), QStringLiteral("Partai / L3: Rp 9.000") };
        // The fallback in the other direction: "qty" without tiers shows the level 2 price, under
        // the shorter label "Grosir".
        QTest::newRow("qty: no tiers, level 2") << product({ { "harga_jual2", 8000 } }) << QStringLiteral("qty")
                                                << QStringList { QStringLiteral("Grosir: Rp 8.000") };
        // The quantity 2.9 is cut to 2, not rounded to 3, and a price held as text is still read
        // as a number. With no unit in the map the line says "pcs".
        QTest::newRow("unit default pcs, quantity truncated")
            << product({ { "minimal_qty1", 2.9 }, { "harga_qty1", QStringLiteral("700") } }) << QStringLiteral("qty")
            << QStringList { QStringLiteral("Min 2 pcs: Rp 700") };
        // A retail price alone gives an empty list, with no placeholder line.
        QTest::newRow("nothing") << product({ { "harga_jual", 5000 } }) << QStringLiteral("qty") << QStringList {};
    }
    void wholesaleLines()
    {
        QFETCH(QVariantMap, product);
        QFETCH(QString, mode);
        QFETCH(QStringList, lines);
        // Comparing whole lists also pins the order and the number of lines, so an extra or
        // swapped tier fails.
        QCOMPARE(KatalogFormat::wholesaleLines(product, mode), lines);
    }

    void rupiahAndStock()
    {
        QCOMPARE(KatalogFormat::formatRupiah(15000), QStringLiteral("Rp 15.000"));
        // Numeric text is formatted like a number. Text that is no number and an empty value both
        // come out as "Rp 0" in the next two checks, not as an error.
        QCOMPARE(KatalogFormat::formatRupiah(QStringLiteral("2500")), QStringLiteral("Rp 2.500"));
        QCOMPARE(KatalogFormat::formatRupiah(QStringLiteral("abc")), QStringLiteral("Rp 0"));
        QCOMPARE(KatalogFormat::formatRupiah(QVariant()), QStringLiteral("Rp 0"));
        // Half a unit is already "out of stock": less than one whole unit counts as nothing to
        // sell.
        auto s = KatalogFormat::stockStatus(product({ { "use_stock", 1 }, { "current_stock", 0.5 } }));
        QCOMPARE(s.badge, QStringLiteral("Stok Habis"));
        QCOMPARE(s.pdfCell, QStringLiteral("Habis"));
        // 5.7 is shown as 5 in both texts. The PDF cell adds the unit, taken here from the key
        // "satuan", while the badge leaves it out.
        s = KatalogFormat::stockStatus(
            product({ { "use_stock", 1 }, { "current_stock", 5.7 }, { "satuan", QStringLiteral("KG") } }));
        QCOMPARE(s.badge, QStringLiteral("Stok: 5"));
        QCOMPARE(s.pdfCell, QStringLiteral("Ready (5 KG)"));
        // Without use_stock the stock is not tracked, so the product is shown as available and no
        // quantity is given.
        s = KatalogFormat::stockStatus(product({}));
        QCOMPARE(s.badge, QStringLiteral("Ready Stok"));
        QCOMPARE(s.pdfCell, QStringLiteral("Tersedia"));
    }

    void captionAndSlug()
    {
        // The title is trimmed before it goes between the asterisks. With no phone number the
        // ordering line is dropped entirely, so no empty "WA:" remains.
        QCOMPARE(KatalogFormat::shareCaption(QStringLiteral("  Promo Akhir Tahun "), QStringLiteral("Toko Kami"), {}),
            QStringLiteral("📌 *Promo Akhir Tahun - Toko Kami*\nBerikut daftar harga produk terbaru dari toko kami.\n"
                           "Terima kasih! 🙏"));
        // An empty title is replaced by the default one, and the phone number adds its line just
        // before the thanks.
        QCOMPARE(KatalogFormat::shareCaption(QString(), QStringLiteral("A"), QStringLiteral("0812")),
            QStringLiteral("📌 *Katalog Daftar Harga - A*\nBerikut daftar harga produk terbaru dari toko kami.\n"
                           "Pemesanan via WA: 0812\nTerima kasih! 🙏"));
        QCOMPARE(KatalogFormat::slug(QStringLiteral("Toko Kami")), QStringLiteral("toko_kami"));
        // Each character that is not kept becomes one underscore, and runs are not merged: the two
        // dots and the slash give three, the space and the hyphen one each. The result can
        // therefore be used inside a file name.
        QCOMPARE(KatalogFormat::slug(QStringLiteral("../Warung Bu-Sri")), QStringLiteral("___warung_bu_sri"));
    }

    void pdfColumnsFollowOptions()
    {
        // The second product is an empty map, to show what the table prints when every field is
        // missing.
        const QList<QVariantMap> ps { product({ { "nama", QStringLiteral("Gula") }, { "harga_jual", 15000 } }),
            product({}) };
        auto t = KatalogFormat::pdfTable(ps, QStringLiteral("qty"), true, true, true);
        QCOMPARE(t.headers,
            (QStringList { QStringLiteral("No"), QStringLiteral("Nama Produk"), QStringLiteral("Harga Eceran"),
                QStringLiteral("Harga Grosir / Bertingkat"), QStringLiteral("Status Stok") }));
        // Cells with nothing to show get text all the same: the unit falls back to PCS, the
        // missing wholesale prices become "-", and untracked stock reads "Tersedia". Numbering
        // starts at 1.
        QCOMPARE(t.rows.at(0),
            (QStringList { QStringLiteral("1"), QStringLiteral("Gula (PCS)"), QStringLiteral("Rp 15.000"),
                QStringLiteral("-"), QStringLiteral("Tersedia") }));
        QCOMPARE(t.rows.at(1).value(1), QStringLiteral("- (PCS)"));
        // With all three options off, only the number and the name remain. The rows have to shrink
        // with the headers, or the cells would sit under the wrong columns.
        t = KatalogFormat::pdfTable(ps, QStringLiteral("qty"), false, false, false);
        QCOMPARE(t.headers, (QStringList { QStringLiteral("No"), QStringLiteral("Nama Produk") }));
        QCOMPARE(t.rows.at(0).size(), 2);
    }

    // A poster of many products is cut into pages of bounded height; the PNG
    // is 1176 pixels wide (ratio 2.8).
    void posterPagesAndSize()
    {
        PosterSpec spec;
        QList<QVariantMap> many;
        // The names carry their index, so the order can be checked after the cut. The level 2
        // price gives each product a wholesale line that takes up height as well.
        for (int i = 0; i < 300; ++i)
            many << product(
                { { "nama", QStringLiteral("Produk %1").arg(i) }, { "harga_jual", 1000 + i }, { "harga_jual2", 900 } });
        const auto pages = KatalogPoster::pages(spec, many);
        QVERIFY(pages.size() > 1);
        int total = 0;
        // Two rules for the cut: no page is taller than the limit, and the page sizes add up to
        // the 300 products put in, so the count neither shrinks nor grows at a page break.
        for (const auto &page : pages) {
            QVERIFY(KatalogPoster::height(spec, page) <= KatalogPoster::maxPageHeight);
            total += int(page.size());
        }
        QCOMPARE(total, 300);
        QCOMPARE(pages.first().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Produk 0"));
        // Decoded from the bytes, so this measures the real PNG and not the layout. At ratio 2.8
        // the 1176 pixels come from a layout 420 wide.
        const QImage img = QImage::fromData(KatalogPoster::png(spec, pages.first()), "PNG");
        QCOMPARE(img.width(), 1176);
        QCOMPARE(KatalogPoster::pages(spec, many.mid(0, 3)).size(), 1);
        QCOMPARE(KatalogPoster::posterTitle(QStringLiteral("  sembako ")), QStringLiteral("SEMBAKO"));
        // A title of blanks is treated like no title and gets the default heading.
        QCOMPARE(KatalogPoster::posterTitle(QStringLiteral("  ")), QStringLiteral("KATALOG DAFTAR HARGA"));

        // A poster with every option on, kept to be looked at.
        spec.stock = true;
        spec.theme = 2;
        spec.storeName = QStringLiteral("Toko Sumber Rejeki");
        spec.phone = QStringLiteral("0812-3456-7890");
        spec.address = QStringLiteral("Jl. Pasar Baru No. 12, Bandung");
        // One product for each stock case: 14 on hand, tracked but at zero, and not tracked. The
        // first also has all three price levels and a long name.
        const QList<QVariantMap> mixed { product({ { "nama", QStringLiteral("Beras Pandan Wangi 5 kg Super") },
                                             { "harga_jual", 72000 }, { "harga_jual2", 70000 },
                                             { "harga_jual3", 68500 }, { "satuan_nama", QStringLiteral("Karung") },
                                             { "use_stock", 1 }, { "current_stock", 14 } }),
            product({ { "nama", QStringLiteral("Minyak Goreng 1 L") }, { "harga_jual", 18000 }, { "use_stock", 1 },
                { "current_stock", 0 } }),
            product({ { "nama", QStringLiteral("Gula Pasir") }, { "harga_jual", 16000 } }) };
        // The poster is written only when this variable names a folder. A file that cannot be
        // opened is passed over without failing the test, as the picture is for viewing and
        // nothing is compared with it.
        const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QFile f(dir + QStringLiteral("/katalog_poster.png"));
            if (f.open(QIODevice::WriteOnly))
                f.write(KatalogPoster::png(spec, mixed));
        }
    }
};

class TstKatalogPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        m_db = zt::freshSqliteDatabase();
        Database *db = m_db.get();
        // The source captures the plain pointer, not the handle, so it is valid only as long as
        // m_db holds this database.
        m_source = [db]() -> Database & { return *db; };
        m_produk = std::make_unique<SqliteProdukRepository>(m_source);
        m_kategori = std::make_unique<SqliteKategoriRepository>(m_source);
        m_platform = std::make_unique<FakePlatform>();
    }
    // The page goes first because it was given plain pointers to both repositories. They go before
    // the database, since their source returns a reference to it.
    void cleanup()
    {
        m_page.reset();
        m_platform.reset();
        m_kategori.reset();
        m_produk.reset();
        m_db.reset();
        zt::TestCase::cleanup();
    }

    void registeredUnderItsClassName()
    {
        // The registration has to run before the lookup. The catalogue finds the page by this
        // text, so renaming the class means keeping the two in step.
        registerScreenAreas();
        QVERIFY(ScreenCatalog::isRegistered(QStringLiteral("KatalogHargaPage")));
    }

    // A failed load shows its reason and leaves an empty, usable screen.
    void loadFailure()
    {
        // Built without repositories and with no database opened for it, so the load is bound to
        // fail. The loading state must end all the same, or the wait below would time out.
        m_page = std::make_unique<KatalogHargaPage>();
        m_page->resize(900, 720);
        m_page->show();
        QVERIFY(zt::ui::waitUntil([&] { return !m_page->isLoading(); }));
        QCOMPARE(toastText(m_page.get()), QStringLiteral("Gagal memuat data katalog: Database belum dibuka"));
        QVERIFY(zt::ui::need<QLabel>(m_page.get(), "katalogEmpty")->isVisible());
    }

    void emptyCatalogue()
    {
        open();
        QVERIFY(zt::ui::need<QLabel>(m_page.get(), "katalogEmpty")->isVisible());
        QCOMPARE(
            zt::ui::need<QLabel>(m_page.get(), "katalogSelectedCount")->text(), QStringLiteral("0 Produk Dipilih"));
        QCOMPARE(zt::ui::need<QPushButton>(m_page.get(), "katalogSelectFiltered")->text(),
            QStringLiteral("Pilih Semua (0)"));
        // The preview and the PDF button refuse an empty selection with different texts, so each
        // toast also shows which button answered. The printer must not have been called by then.
        zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), "katalogPreviewButton"));
        QCOMPARE(toastText(m_page.get()), QStringLiteral("Pilih minimal 1 produk untuk dimasukkan ke katalog."));
        zt::ui::click(zt::ui::need<QWidget>(m_page.get(), "katalogPdfButton"));
        QCOMPARE(toastText(m_page.get()), QStringLiteral("Pilih minimal 1 produk terlebih dahulu."));
        QCOMPARE(m_platform->printing->calls, 0);
    }

    void selectionSearchAndCategories()
    {
        const qint64 minuman = m_kategori->insertKategori({ { QStringLiteral("nama"), QStringLiteral("Minuman") } });
        // Fourteen products, the first three in the new category and the rest in category 1. Names
        // are padded to two digits, as in "Produk 01", while barcodes are not: BC1 to BC14.
        for (int i = 1; i <= 14; ++i)
            addProduct(QStringLiteral("Produk %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("BC%1").arg(i),
                i <= 3 ? minuman : 1);
        // The fifteenth product and the fourth in the new category. It is the only one with "ABC"
        // in its name, which the search below relies on.
        addProduct(QStringLiteral("Teh ABC Botol"), QStringLiteral("X-1"), minuman);
        open();
        // Ten of the fifteen products are already selected when the page has loaded.
        QCOMPARE(m_page->selectedIds().size(), 10);
        auto *search = zt::ui::need<QLineEdit>(m_page.get(), "katalogSearchField");
        auto *clear = zt::ui::need<QWidget>(m_page.get(), "katalogSearchClear");
        // Blanks alone do not count as a search: all 15 rows stay and the clear button remains
        // hidden.
        zt::ui::type(search, QStringLiteral("   "));
        QVERIFY(!clear->isVisible());
        QCOMPARE(m_page->filteredRows().size(), 15);
        // Emptied first, so that the next text does not follow the three blanks already typed.
        search->clear();
        zt::ui::type(search, QStringLiteral("  ABC "));
        QCOMPARE(m_page->filteredRows().size(), 1);
        QVERIFY(clear->isVisible());
        zt::ui::click(clear);
        QCOMPARE(search->text(), QString());
        QCOMPARE(m_page->filteredRows().size(), 15);

        zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), "katalogClearSelection"));
        QVERIFY(m_page->selectedIds().isEmpty());
        const QList<int> beforeRows = m_page->filteredRows();
        // BC14 belongs to category 1, so the filter applied next hides it while it is selected.
        // That sets up the check that hidden selections survive.
        m_page->toggle(m_produkId.value(QStringLiteral("BC14")));
        zt::ui::click(
            zt::ui::need<QPushButton>(m_page.get(), qPrintable(QStringLiteral("katalogCategory_%1").arg(minuman))));
        // Three numbered products and the tea make four.
        QCOMPARE(m_page->filteredRows().size(), 4);
        auto *filtered = zt::ui::need<QPushButton>(m_page.get(), "katalogSelectFiltered");
        QCOMPARE(filtered->text(), QStringLiteral("Pilih Kategori Ini"));
        // Adds the four visible rows to the selection and does not replace it, so together with
        // BC14 the count becomes 5.
        zt::ui::click(filtered);
        zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), "katalogCategoryAll"));
        QCOMPARE(m_page->selectedIds().size(), 5); // the hidden BC14 stays
        QVERIFY(m_page->selectedIds().contains(m_produkId.value(QStringLiteral("BC14"))));
        QCOMPARE(
            zt::ui::need<QLabel>(m_page.get(), "katalogSelectedCount")->text(), QStringLiteral("5 Produk Dipilih"));
        // Leaves exactly ten selected, not the five from before plus ten more.
        zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), "katalogSelectTop10"));
        QCOMPARE(m_page->selectedIds().size(), 10);
        zt::saveScreenshot(m_page.get(), QStringLiteral("katalog_page"));
    }

    // Profile keys: `toko_logo` before the older `toko_logo_path`, `toko_hp`
    // before `toko_telp`, "Toko Kami" for an empty name.
    void storeProfile()
    {
        QTemporaryDir dir;
        const QString newer = dir.filePath(QStringLiteral("baru.png"));
        QSettings s;
        // All keys are written before open(), so they are in place when the page is built. A name
        // made of blanks has to count as empty.
        s.setValue(QStringLiteral("toko_nama"), QStringLiteral("   "));
        // toko_hp is not written in this test, so the number comes from toko_telp, trimmed of its
        // blanks.
        s.setValue(QStringLiteral("toko_telp"), QStringLiteral(" 0811 "));
        s.setValue(QStringLiteral("toko_logo_path"), dir.filePath(QStringLiteral("lama.png")));
        // Both logo keys are set, so the result shows which one wins. Neither file exists; only
        // the path is compared.
        s.setValue(QStringLiteral("toko_logo"), newer);
        open();
        const PosterSpec spec = m_page->posterSpec();
        QCOMPARE(spec.storeName, QStringLiteral("Toko Kami"));
        QCOMPARE(spec.phone, QStringLiteral("0811"));
        QCOMPARE(spec.logoPath, newer);
    }

    void pdfPriceTable()
    {
        QSettings().setValue(QStringLiteral("toko_hp"), QStringLiteral("0812"));
        addProduct(QStringLiteral("Gula Pasir"), QStringLiteral("G1"), 1, 15000);
        open();
        m_page->exportPdf();
        // Polls until the printer has been called, so the test does not depend on the PDF being
        // ready when exportPdf() returns.
        QTRY_COMPARE(m_platform->printing->calls, 1);
        QCOMPARE(m_platform->printing->jobName,
            QStringLiteral("Katalog_Harga_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                + QStringLiteral(".pdf"));
        QVERIFY(m_platform->printing->pdf.startsWith("%PDF-"));
        // The two "-" arguments make pdftotext read the PDF from standard input and write the text
        // to standard output, so no temporary file is needed.
        const QString text = QString::fromUtf8(runTool(
            QStringLiteral("pdftotext"), { QStringLiteral("-"), QStringLiteral("-") }, m_platform->printing->pdf));
        // With no output from the tool the text checks are skipped, and only the job name and the
        // "%PDF-" start have been verified.
        if (!text.isEmpty()) {
            QVERIFY2(text.contains(QStringLiteral("KATALOG DAFTAR HARGA")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Periode: Toko Kami • WA: 0812 • Dicetak: ")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Gula Pasir (PCS)")));
            QVERIFY(text.contains(QStringLiteral("Rp 15.000")));
        }
    }

    // The design panel edits the title, the options and the theme that the
    // poster and the PDF use.
    void designPanel()
    {
        addProduct(QStringLiteral("Gula Pasir"), QStringLiteral("G1"), 1, 15000);
        open();
        auto *summary = zt::ui::need<QPushButton>(m_page.get(), "katalogDesignSummary");
        QVERIFY(summary->isVisible());
        // Only the beginning is compared, as the summary may go on after the theme's name.
        QVERIFY(summary->text().startsWith(QStringLiteral("Judul: \"KATALOG DAFTAR HARGA\" • Tema: Biru Resmi")));
        zt::ui::click(summary);
        auto *title = zt::ui::need<QLineEdit>(m_page.get(), "katalogTitleField");
        QVERIFY(title->isVisible());
        // The default title is removed and blanks are typed in its place. The spec keeps what was
        // typed, and posterTitle() turns it back into the default heading.
        title->clear();
        zt::ui::type(title, QStringLiteral("  "));
        // The three options start switched on, so one click each turns them off. Stock is not
        // clicked and is off from the start.
        for (const char *option : { "katalogOptionRetail", "katalogOptionWholesale", "katalogOptionPhotos" })
            zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), option));
        zt::ui::click(zt::ui::need<QPushButton>(m_page.get(), "katalogTheme3"));
        // Lets the fade end first, so that the screenshot shows the open form and not a mixture of
        // both.
        waitPanelSettled();
        zt::saveScreenshot(m_page.get(), QStringLiteral("katalog_design_panel"));
        const PosterSpec spec = m_page->posterSpec();
        QVERIFY(!spec.retail && !spec.wholesale && !spec.photos && !spec.stock);
        QCOMPARE(spec.theme, 3);
        // The themes exclude each other: choosing number 3 must also release number 0.
        QVERIFY(zt::ui::need<QPushButton>(m_page.get(), "katalogTheme3")->isChecked());
        QVERIFY(!zt::ui::need<QPushButton>(m_page.get(), "katalogTheme0")->isChecked());
        QCOMPARE(KatalogPoster::posterTitle(spec.title), QStringLiteral("KATALOG DAFTAR HARGA"));
        zt::ui::click(zt::ui::need<QWidget>(m_page.get(), "katalogPanelToggle"));
        QVERIFY(summary->isVisible());
        QVERIFY(summary->text().contains(QStringLiteral("Tema: Elegan Gelap")));

        m_page->exportPdf();
        const QString text = QString::fromUtf8(runTool(
            QStringLiteral("pdftotext"), { QStringLiteral("-"), QStringLiteral("-") }, m_platform->printing->pdf));
        // With retail and wholesale prices off, the heading for the name stays while the retail
        // column and the price of 15.000 must be gone from the PDF.
        if (!text.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("KATALOG DAFTAR HARGA")));
            QVERIFY(text.contains(QStringLiteral("Nama Produk")));
            QVERIFY(!text.contains(QStringLiteral("Harga Eceran")));
            QVERIFY(!text.contains(QStringLiteral("Rp 15.000")));
        }
    }

    // Opening and closing the design panel cross-fades the two forms and
    // settles with the new form fully shown and nothing laid over it, also
    // when the panel is switched back while a fade runs.
    void designPanelCrossFade()
    {
        open();
        auto *fade = zt::ui::need<QVariantAnimation>(m_page.get(), "katalogPanelFade");
        QCOMPARE(fade->duration(), 220);
        auto *summary = zt::ui::need<QPushButton>(m_page.get(), "katalogDesignSummary");
        auto *title = zt::ui::need<QLineEdit>(m_page.get(), "katalogTitleField");
        // The form that holds the title field is the widget that gets the opacity effect, so it is
        // reached through the field's parent.
        QWidget *openForm = title->parentWidget();

        zt::ui::click(summary);
        // Looked at directly after the click: the animation already runs, a label lies over the
        // form as the fading-out part, and the new form is not yet fully opaque.
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QVERIFY(m_page->findChild<QLabel *>(QStringLiteral("katalogPanelFadeOut")));
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(openForm->graphicsEffect());
        QVERIFY(effect);
        QVERIFY(effect->opacity() < 1.0);
        waitPanelSettled();
        QVERIFY(title->isVisible());
        // The effect must be removed and not just left at full opacity, because Qt keeps drawing a
        // widget through its effect for as long as one is set.
        QVERIFY(!openForm->graphicsEffect());
        QVERIFY(!m_page->findChild<QLabel *>(QStringLiteral("katalogPanelFadeOut")));

        // Closed again mid-fade: one overlay at a time, and the summary row wins.
        auto *toggle = zt::ui::need<QWidget>(m_page.get(), "katalogPanelToggle");
        // From the open panel, three quick clicks mean close, open, close, so it ends closed. Each
        // switch comes while the last fade may still run, and the overlays must not pile up.
        zt::ui::click(toggle);
        zt::ui::click(toggle);
        zt::ui::click(toggle);
        QCOMPARE(m_page->findChildren<QLabel *>(QStringLiteral("katalogPanelFadeOut")).size(), 1);
        waitPanelSettled();
        QVERIFY(summary->isVisible());
        QVERIFY(!title->isVisible());
        // Both forms are checked, as each of them was the one fading in at some point during the
        // three switches.
        QVERIFY(!summary->graphicsEffect());
        QVERIFY(!openForm->graphicsEffect());
        QVERIFY(!m_page->findChild<QLabel *>(QStringLiteral("katalogPanelFadeOut")));
    }

    void previewSaveAndShare()
    {
        addProduct(QStringLiteral("Kopi Bubuk"), QStringLiteral("K1"), 1, 12000);
        addProduct(QStringLiteral("Teh Celup"), QStringLiteral("T1"), 1, 8000);
        open();
        KatalogPreviewSheet *sheet = m_page->showPreviewSheet();
        QVERIFY(sheet);
        QVERIFY(zt::ui::waitVisible(sheet));
        // Nothing is selected by hand here: both products are already in the selection after the
        // load, which is why the sheet counts 2.
        QCOMPARE(zt::ui::need<QLabel>(sheet, "katalogPreviewCount")->text(),
            QStringLiteral("2 produk ditampilkan • Siap kirim ke WA / Status WA"));
        zt::saveScreenshot(sheet, QStringLiteral("katalog_preview"));

        // Share: the file in the temporary folder with the caption.
        zt::ui::click(zt::ui::need<QPushButton>(sheet, "katalogShareButton"));
        // The pages are made off the window's thread first.
        QVERIFY(zt::ui::waitUntil([&] { return m_platform->share->calls == 1; }, 30000));
        QCOMPARE(m_platform->share->paths.size(), 1);
        // The store name is not set in this test, so the default "Toko Kami" goes into the file
        // name in its slug form, toko_kami.
        QVERIFY(
            QFileInfo(m_platform->share->paths.first()).fileName().startsWith(QStringLiteral("Katalog_toko_kami_")));
        QVERIFY(QFile::exists(m_platform->share->paths.first()));
        QVERIFY(m_platform->share->text.startsWith(QStringLiteral("📌 *KATALOG DAFTAR HARGA - Toko Kami*")));
        // Sharing must hand the sheet back, open and no longer busy, because the save steps below
        // go on with the same sheet.
        QVERIFY(!sheet->isBusy());
        QVERIFY(sheet->isVisible());

        // Cancel keeps the sheet open.
        m_platform->saver->cancel = true;
        zt::ui::click(zt::ui::need<QPushButton>(sheet, "katalogSavePngButton"));
        // The toast is looked up from the sheet this time, not from the page behind it.
        QCOMPARE(toastText(sheet), QStringLiteral("Penyimpanan file dibatalkan."));
        QVERIFY(sheet->isVisible());
        QCOMPARE(m_platform->saver->requests.last().title, QStringLiteral("Simpan Katalog Harga (.PNG)"));

        // Saved: the sheet closes and the success dialog names the file.
        QTemporaryDir dir;
        // The fake keeps its cancel answer until it is changed, so it has to be reset before the
        // second attempt.
        m_platform->saver->cancel = false;
        m_platform->saver->answerPath = dir.filePath(QStringLiteral("k.png"));
        // The sheet may be deleted as it closes; the guarded pointer lets the wait accept either a
        // deleted or a hidden sheet.
        QPointer<KatalogPreviewSheet> alive(sheet);
        zt::ui::click(zt::ui::need<QPushButton>(sheet, "katalogSavePngButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !alive || !alive->isVisible(); }));
        // Reads the saved file back from disk. The width matches the one posterPagesAndSize()
        // expects, so the PNG is stored at full size and not as a preview.
        QCOMPARE(QImage(dir.filePath(QStringLiteral("k.png"))).width(), 1176);
        auto *success = zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog"));
        QVERIFY(success);
        QCOMPARE(success->path(), dir.filePath(QStringLiteral("k.png")));
    }

    // Very many products: the PNG is cut into pages, written off the
    // window's thread with its progress, and the success dialog names every
    // file (the count and the folder), not the first alone; "Batal" keeps
    // none of them.
    void manyProductsMakeSeveralFiles_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("saved") << false;
        QTest::newRow("Batal") << true;
    }
    void manyProductsMakeSeveralFiles()
    {
        QFETCH(bool, stop);
        for (int i = 1; i <= 120; ++i)
            addProduct(QStringLiteral("Barang %1").arg(i), QStringLiteral("M%1").arg(i), 1, 1000 + i);
        open();
        // The load selects only some of the rows, so all 120 are chosen here to be sure of more
        // than one page.
        m_page->selectCurrentFiltered();
        KatalogPreviewSheet *sheet = m_page->showPreviewSheet();
        QVERIFY(sheet);
        // The number of pages is measured and not fixed, so the file count, the last file's name
        // and the texts below follow the layout if it changes.
        const int pages = int(sheet->capturePoster().size());
        QVERIFY(pages > 1);
        QTemporaryDir dir;
        m_platform->saver->answerPath = dir.filePath(QStringLiteral("poster.png"));
        QPointer<KatalogPreviewSheet> alive(sheet);
        sheet->savePng();
        auto *progress = zt::ui::topLevel<ExportProgressDialog>(QStringLiteral("exportProgressDialog"));
        // The progress dialog has to be there as soon as savePng() returns; it would be missing if
        // the files were all written inside that call.
        QVERIFY2(progress, "the pages are not made on the window's thread");
        QCOMPARE(progress->windowTitle(), QStringLiteral("Menyimpan Katalog"));
        QVERIFY(sheet->isBusy());
        if (stop) {
            QPointer<ExportProgressDialog> open(progress);
            zt::ui::click(zt::ui::need<QPushButton>(progress, "exportCancel"));
            // Waits for the progress dialog to be deleted, not just hidden, before the folder is
            // examined for files.
            QVERIFY(zt::ui::waitUntil([&] { return !open; }, 30000));
            // A cancelled save leaves nothing behind, not even pages finished before the click,
            // and the sheet stays open and ready for another attempt.
            QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
            QVERIFY(!zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")));
            QVERIFY(alive && alive->isVisible() && !alive->isBusy());
            return;
        }
        SaveSuccessDialog *success = nullptr;
        // The lambda stores the dialog it finds, so success is set once the wait ends. It is null
        // until the files are written and the dialog opens.
        QVERIFY(zt::ui::waitUntil(
            [&] { return (success = zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog"))); },
            60000));
        // One file for each page and nothing else in the folder. The first keeps the chosen name
        // and the last carries the page count: with 3 pages, poster.png and poster_3.png.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), pages);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("poster.png"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("poster_%1.png").arg(pages))));
        // The label may shorten what it shows, so the full text is compared and not the visible
        // one.
        QCOMPARE(zt::ui::need<ElidedLabel>(success, "saveSuccessFileName")->fullText(),
            QStringLiteral("%1 file gambar: poster.png s.d. poster_%1.png").arg(pages));
        // With several files the path line names their folder, where a single file is reported by
        // its own path.
        QCOMPARE(zt::ui::need<QLabel>(success, "saveSuccessPath")->text(), QDir::toNativeSeparators(dir.path()));
        QCOMPARE(toastText(m_page.get()), QStringLiteral("Katalog dibuat dalam %1 file gambar.").arg(pages));
        zt::saveScreenshot(success, QStringLiteral("katalog_saved_pages"));
    }

private:
    // Stores a product and remembers its new id under the barcode, so that tests can select it by
    // barcode. Barcodes should differ within a test, as a repeated one would overwrite the
    // remembered id.
    void addProduct(const QString &nama, const QString &barcode, qint64 kategori, double harga = 1000)
    {
        m_produkId.insert(barcode,
            m_produk->insertProduk({ { QStringLiteral("nama"), nama }, { QStringLiteral("barcode"), barcode },
                { QStringLiteral("kategori_id"), kategori }, { QStringLiteral("harga_jual"), harga },
                { QStringLiteral("satuan_id"), 1 } }));
    }
    // Waits for the end of the fade only if it is still running. A stopped animation sends no
    // further finished signal, so waiting for one would use up the two seconds and fail.
    void waitPanelSettled()
    {
        auto *fade = zt::ui::need<QVariantAnimation>(m_page.get(), "katalogPanelFade");
        if (fade->state() == QAbstractAnimation::Running) {
            QSignalSpy finished(fade, &QAbstractAnimation::finished);
            QVERIFY(finished.wait(2000));
        }
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
    }

    // Products and settings have to be in place before this call, because the page loads them as
    // it opens. It has no parent widget, so m_page is its only owner, and it receives plain
    // pointers to the repositories.
    void open()
    {
        m_page = std::make_unique<KatalogHargaPage>(nullptr, m_produk.get(), m_kategori.get());
        m_page->resize(900, 720);
        m_page->show();
        QVERIFY(zt::ui::waitUntil([&] { return !m_page->isLoading(); }));
    }

    // Declared before the repositories and the page that use it. Members are destroyed in reverse
    // order, so the database would also outlive them without cleanup().
    zt::EngineHandle m_db;
    DatabaseSource m_source;
    std::unique_ptr<SqliteProdukRepository> m_produk;
    std::unique_ptr<SqliteKategoriRepository> m_kategori;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<KatalogHargaPage> m_page;
    // Product ids by barcode, filled by addProduct().
    QHash<QString, qint64> m_produkId;
};

// Both classes are registered on their own, and the single .moc include that follows serves the
// two Q_OBJECT classes in this source.
ZORVO_TEST(TstKatalogFormat)
ZORVO_TEST(TstKatalogPage)
#include "tst_katalog.moc"
