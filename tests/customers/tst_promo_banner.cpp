/*
 * Checks promotional banners from the price arithmetic up to the dialogs a shopkeeper clicks
 * through. The first tests feed hand-built product maps to the pure helpers for savings, file
 * names and caption text, then one renders a banner and reads the written image back. The last
 * test drives the product list instead: context menu, template picker, preview, then save and
 * share against a fake platform that records what was asked of it. Templates are looked up by id
 * and products are built with or without a normal price, because that missing price decides
 * whether discount wording appears.
 */
#include "../catalog/catalog_support.h"
#include "../export/export_fakes.h"
#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "services/maker_services.h"
#include "test_case.h"
#include "test_registry.h"

#include "customers/promo_banner.h"
#include "screens/customers/promo_banner_widget.h"
#include "screens/products/produk_master_tab.h"
#include "screens/products/produk_page.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QSettings>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// An unknown id gives a default-constructed template, not an error, so a mistyped id shows up
// later as wrong caption or banner text.
PromoTemplate templateOf(const QString &id)
{
    for (const PromoTemplate &t : PromoTemplate::getTemplates()) {
        if (t.id == id)
            return t;
    }
    return {};
}

// An invalid QVariant leaves its key out of the map altogether, which is how a list row without a
// normal price is imitated. A price of 0.0 is still valid and would be inserted.
QVariantMap produk(const QVariant &harga, const QVariant &hargaJual, const QString &nama = QStringLiteral("Kopi"))
{
    QVariantMap p { { QStringLiteral("nama"), nama } };
    if (harga.isValid())
        p.insert(QStringLiteral("harga"), harga);
    if (hargaJual.isValid())
        p.insert(QStringLiteral("harga_jual"), hargaJual);
    return p;
}

// Does nothing unless the environment variable names a directory. The copy is scaled down to fit
// 1080 by 1080 for viewing; the size and pixel checks use the full image.
void keepPng(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.scaled(1080, 1080, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TstPromoBanner : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row. A failed check returns from the
    // test early, so dialogs it had open are closed here and not left for the next one.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void savingFollowsBothPrices_data()
    {
        QTest::addColumn<QVariant>("harga");
        QTest::addColumn<QVariant>("hargaJual");
        QTest::addColumn<bool>("discounted");
        QTest::addColumn<int>("percent");
        // The saving is measured against the normal price: (20000 - 15000) / 20000 = 25%.
        QTest::newRow("quarter off") << QVariant(20000.0) << QVariant(15000.0) << true << 25;
        // 10000 / 30000 is 33.3%, so 33; the next row has 2000 / 3000 = 66.7%, so 67. Together
        // they pin rounding to nearest, since cutting off would give 66 in the second.
        QTest::newRow("a third rounds down") << QVariant(30000.0) << QVariant(20000.0) << true << 33;
        QTest::newRow("two thirds rounds up") << QVariant(3000.0) << QVariant(1000.0) << true << 67;
        // Without a normal price there is nothing to compare with, so the result is no discount
        // and 0 percent.
        QTest::newRow("list row without harga") << QVariant() << QVariant(15000.0) << false << 0;
        QTest::newRow("same price") << QVariant(5000.0) << QVariant(5000.0) << false << 0;
    }
    void savingFollowsBothPrices()
    {
        QFETCH(QVariant, harga);
        QFETCH(QVariant, hargaJual);
        QFETCH(bool, discounted);
        QFETCH(int, percent);
        const PromoPrices p = PromoPrices::of(produk(harga, hargaJual));
        QCOMPARE(p.discounted, discounted);
        QCOMPARE(p.savingPercent, percent);
    }

    void fileNamesKeepOnlySafeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("spaces") << QStringLiteral("Kopi Susu Gula Aren")
                                << QStringLiteral("promo_Kopi_Susu_Gula_Aren_42");
        // Dots and slashes are dropped, not replaced, so the path collapses to "etcpasswd"; spaces
        // are what turn into underscores.
        QTest::newRow("path parts") << QStringLiteral("../../etc/passwd") << QStringLiteral("promo_etcpasswd_42");
        QTest::newRow("accents and signs")
            << QStringLiteral("Es Teh 100% Manis (L)") << QStringLiteral("promo_Es_Teh_100_Manis_L_42");
        // The limit of 60 characters applies to the name part alone; "promo_" and "_42" come on
        // top of it.
        QTest::newRow("capped") << QString(200, u'a')
                                << QStringLiteral("promo_") + QString(60, u'a') + QStringLiteral("_42");
        // An empty name part keeps both underscores, hence the double one in "promo__42".
        QTest::newRow("nothing left") << QStringLiteral("???") << QStringLiteral("promo__42");
    }
    void fileNamesKeepOnlySafeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(PromoBanner::fileStem(name, 42), stem);
    }

    void captionCarriesThePriceLines()
    {
        // split() keeps empty pieces, so an index is the line's position in the caption. The
        // closing break adds one empty last piece, which makes 15 lines count as 16. This part
        // must run before the download address is stored below, or the caption would gain a line.
        const QStringList discounted
            = PromoBanner::caption(produk(20000.0, 15000.0), templateOf(QStringLiteral("flash_sale")),
                QStringLiteral("Toko Ani"), QStringLiteral("0812"), QStringLiteral("Jl. Mawar 1"))
                  .split(u'\n');
        // Fifteen lines and the closing break: without a download page in this
        // build the "Download:" line is left out rather than made up.
        QCOMPARE(discounted.size(), 16);
        QCOMPARE(discounted[14], QStringLiteral("Kelola toko lebih mudah dengan Velsaro"));
        QVERIFY(!discounted.join(u'\n').contains(QStringLiteral("Download")));
        QCOMPARE(discounted[0], QStringLiteral("🔥 FLASH SALE 🔥"));
        QCOMPARE(discounted[3], QStringLiteral("💰 Harga Normal: Rp 20.000"));
        QCOMPARE(discounted[4], QStringLiteral("✨ Harga Promo: Rp 15.000"));
        QCOMPARE(discounted[5], QStringLiteral("🎉 HEMAT 25%!"));
        QCOMPARE(discounted[8], QStringLiteral("WhatsApp: 0812"));
        QCOMPARE(discounted[9], QStringLiteral("📍 Toko Ani - Jl. Mawar 1"));
        QCOMPARE(discounted[11], QStringLiteral("⏰ Promo Terbatas! Buruan sebelum kehabisan!"));

        const QStringList plain = PromoBanner::caption(produk(QVariant(), 15000.0),
            templateOf(QStringLiteral("new_arrival")), std::nullopt, std::nullopt, std::nullopt)
                                      .split(u'\n');
        // Missing prices, contacts and addresses leave blank lines, so the lines after them keep
        // their index. The plain price label is also different: "Harga :" in place of "Harga
        // Promo:".
        QCOMPARE(plain[3], QString());
        QCOMPARE(plain[4], QStringLiteral("✨ Harga : Rp 15.000"));
        QCOMPARE(plain[5], QString());
        QCOMPARE(plain[8], QString());
        // With no shop name the caption falls back to "Toko Kami", and with no address the " - "
        // separator goes too.
        QCOMPARE(plain[9], QStringLiteral("📍 Toko Kami"));
        QCOMPARE(plain[11], QStringLiteral("⏰ Stok Terbatas!"));

        // A shop given the address gets the sixteenth line.
        QSettings().setValue(
            MakerServices::preferenceKey(MakerServices::Contact::Download), QStringLiteral("https://contoh.id/unduh"));
        const QStringList withLink = PromoBanner::caption(produk(QVariant(), 15000.0),
            templateOf(QStringLiteral("regular_promo")), std::nullopt, std::nullopt, std::nullopt)
                                         .split(u'\n');
        // Sixteen lines plus the empty piece after the closing break.
        QCOMPARE(withLink.size(), 17);
        QCOMPARE(withLink[15], QStringLiteral("Download: https://contoh.id/unduh"));
        QCOMPARE(withLink[16], QString());
    }

    void bannerIsASquareOfThreeThousandPixels()
    {
        const PromoBannerWidget banner(produk(20000.0, 15000.0, QStringLiteral("Kopi Susu Gula Aren")),
            templateOf(QStringLiteral("best_seller")), QStringLiteral("Toko Ani"), QStringLiteral("0812 3456"));
        // On a string list, contains() matches a whole entry, so the text must be exactly this
        // one.
        QVERIFY(banner.texts().contains(QStringLiteral("💥 HEMAT 25% 💥")));
        QVERIFY(banner.texts().contains(QStringLiteral("Rp 20.000")));
        const QImage image = banner.render();
        QCOMPARE(image.size(), QSize(3240, 3240));
        keepPng(image, QStringLiteral("banner_best_seller"));
        // The store band of the best seller is black.
        QCOMPARE(image.pixelColor(30, 3240 - 300).rgb(), QColor(Qt::black).rgb());

        const QString path = PromoBannerGenerator::generateBanner(banner, QStringLiteral("Kopi Susu Gula Aren"));
        // Only the start of the name is compared, as the generator picks the suffix itself.
        // Loading the file again shows that it was written as a readable image of full size.
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("promo_Kopi_Susu_Gula_Aren_")));
        QCOMPARE(QImage(path).size(), QSize(3240, 3240));
        QFile::remove(path);

        const PromoBannerWidget plain(produk(QVariant(), 15000.0), templateOf(QStringLiteral("flash_sale")),
            std::nullopt, QStringLiteral("0812"));
        // The texts are joined first so that "HEMAT" is found inside any entry, not just as an
        // entire one.
        QVERIFY(!plain.texts().join(u'|').contains(QStringLiteral("HEMAT")));
        keepPng(plain.render(), QStringLiteral("banner_flash_sale"));
    }

    void productListMakesABannerAndACancelledSaveSaysNothing()
    {
        // Declared before the session, so it is destroyed after it and outlives the screens that
        // use it.
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("admin"));
        // Stored without a normal price, so the shared caption at the end must carry the plain
        // price line.
        ct::addProduk(localDb(),
            { { QStringLiteral("nama"), QStringLiteral("Kopi Susu") }, { QStringLiteral("harga_jual"), 15000.0 } });
        auto *tab = pushScreen<ProdukMasterTab>(s, QStringLiteral("ProdukMasterTab"));
        QVERIFY(tab);
        ProdukPage *page = tab->produkFisik();
        QVERIFY(page);
        ShellSession::settle();
        QListView *list = page->listView();
        // Waits for the rows to arrive while events keep running; the click position below is
        // taken from the first row.
        QTRY_VERIFY(list->model()->rowCount() > 0);
        const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
        // The event goes straight to the viewport, so it needs the point in viewport coordinates
        // and the same point on the screen.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
        ShellSession::settle();
        auto *picker = zt::ui::topLevel<QDialog>(QStringLiteral("promoTemplatePicker"));
        QVERIFY(picker);
        zt::saveScreenshot(picker, QStringLiteral("banner_template_picker"));
        zt::ui::click(picker, "promoTemplate_flash_sale");
        ShellSession::settle();
        auto *preview = zt::ui::topLevel<QDialog>(QStringLiteral("promoPreviewDialog"));
        QVERIFY(preview);
        zt::saveScreenshot(preview, QStringLiteral("banner_preview"));

        platform.saver->cancel = true;
        zt::ui::click(preview, "promoPreviewSimpan");
        ShellSession::settle();
        QCOMPARE(platform.saver->requests.size(), 1);
        // The recorded request proves that the save was really asked for, while the success toast
        // must stay away after a cancel.
        QVERIFY(toastOn(preview) != QStringLiteral("Banner berhasil disimpan!"));

        platform.saver->cancel = false;
        // The same preview is still open and saves again, this time to a known path whose image
        // can be read back.
        platform.saver->answerPath = QDir::temp().filePath(QStringLiteral("banner_saved.png"));
        zt::ui::click(preview, "promoPreviewSimpan");
        ShellSession::settle();
        QCOMPARE(toastOn(preview), QStringLiteral("Banner berhasil disimpan!"));
        QCOMPARE(QImage(platform.saver->answerPath).size(), QSize(3240, 3240));
        QFile::remove(platform.saver->answerPath);

        zt::ui::click(preview, "promoPreviewBagikan");
        ShellSession::settle();
        QCOMPARE(platform.share->calls, 1);
        QVERIFY(platform.share->text.contains(QStringLiteral("✨ Harga : Rp 15.000")));
        // Sharing closes the preview, unlike saving, which left it open for the next click.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("promoPreviewDialog")));
    }
};

ZORVO_TEST(TstPromoBanner)
#include "tst_promo_banner.moc"
