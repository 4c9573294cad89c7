/*
 * Checks how the till loads and how it behaves before a sale is saved: reading preferences,
 * surviving a failed loading step, connecting the printer, searching, and deciding what a tap on a
 * product does. Each test seeds preferences and products, calls start() and then looks at the
 * controller's getters or at the notices, dialogs and popups recorded by the fixture. Whether the
 * till holds products matters beyond the search: it decides if a later start repeats the full
 * loading or merely refreshes. Vouchers are handed over after start() and share the search results
 * with products.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace till;

namespace {

// These tests run on one engine. The same name goes to the macro that opens the database and to
// the Till, and the two must agree.
const QString kSqliteCheckoutStartup = QStringLiteral("sqlite");

// Keeps the order of the rows, so comparing the result checks the sorting as well as the matches.
// A row without nama gives an empty string instead of being dropped.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out.append(r.value(QStringLiteral("nama")).toString());
    return out;
}

// Gives a nested brace list a definite type, so that the list passed to setPpobVoucher is built
// from Row values.
Row voucher(const QVariantMap &v)
{
    return v;
}

} // namespace

class TstCheckoutStartup : public zt::TestCase {
    Q_OBJECT

private slots:
    // field is a short key for the getter that the test reads back, not a preference name. An
    // invalid QVariant in stored means the preference is not written at all, which is how the
    // absent rows differ from those holding unusable text.
    void preferencesAreReadTolerantly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("tax absent") << QStringLiteral("toko_pajak") << QVariant() << QStringLiteral("pajak")
                                    << QVariant(0.0);
        QTest::newRow("tax text 11") << QStringLiteral("toko_pajak") << QVariant(QStringLiteral("11"))
                                     << QStringLiteral("pajak") << QVariant(11.0);
        QTest::newRow("tax not a number") << QStringLiteral("toko_pajak") << QVariant(QStringLiteral("sebelas"))
                                          << QStringLiteral("pajak") << QVariant(0.0);
        // Read as the store screen reads it: "12,5" is 12,5 %, not 0.
        QTest::newRow("tax with a decimal comma") << QStringLiteral("toko_pajak") << QVariant(QStringLiteral("12,5"))
                                                  << QStringLiteral("pajak") << QVariant(12.5);
        QTest::newRow("tax stored as a number")
            << QStringLiteral("toko_pajak") << QVariant(10) << QStringLiteral("pajak") << QVariant(10.0);
        QTest::newRow("shift flag as text")
            << QStringLiteral("toko_fitur_zorvo_sesi") << QVariant(QStringLiteral("true")) << QStringLiteral("shift")
            << QVariant(true);
        QTest::newRow("shift flag as 1") << QStringLiteral("toko_fitur_zorvo_sesi") << QVariant(1)
                                         << QStringLiteral("shift") << QVariant(true);
        // Text that is not a recognised yes must leave the feature off. Were any non-empty text
        // taken as true, a damaged setting would block sales until a shift is opened.
        QTest::newRow("shift flag garbage")
            << QStringLiteral("toko_fitur_zorvo_sesi") << QVariant(QStringLiteral("ya?")) << QStringLiteral("shift")
            << QVariant(false);
        QTest::newRow("level as text") << QStringLiteral("toko_level_harga") << QVariant(QStringLiteral("2"))
                                       << QStringLiteral("level") << QVariant(2);
        // Unusable text falls back to level 1, not to the 0 that a plain failed number conversion
        // would give.
        QTest::newRow("level garbage") << QStringLiteral("toko_level_harga") << QVariant(QStringLiteral("dua"))
                                       << QStringLiteral("level") << QVariant(1);
        // A decimal point has to work here just as the decimal comma does for the tax.
        QTest::newRow("service value as text")
            << QStringLiteral("toko_service_charge_value") << QVariant(QStringLiteral("7.5"))
            << QStringLiteral("service") << QVariant(7.5);
        QTest::newRow("search mode absent") << QStringLiteral("mode_pencarian_penjualan") << QVariant()
                                            << QStringLiteral("search") << QVariant(QStringLiteral("nama"));
    }
    void preferencesAreReadTolerantly()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        t.addProduct(QStringLiteral("Kopi"), 1);
        // Must run before start(), which is when the till reads its preferences.
        if (stored.isValid())
            setPref(key, stored);
        t.start();
        QVERIFY(!t.c->isLoading());
        // Keys not named in this chain end in the last else and read the search mode, so a new
        // field needs its own branch above it.
        QVariant actual;
        if (field == QLatin1String("pajak"))
            actual = t.c->pajakPersen();
        else if (field == QLatin1String("shift"))
            actual = t.c->fiturShift();
        else if (field == QLatin1String("level"))
            actual = t.c->levelHargaDefault();
        else if (field == QLatin1String("service"))
            actual = t.c->serviceChargeValue();
        else
            actual = t.c->modePencarian();
        QCOMPARE(actual, expected);
        // An unusable preference falls back quietly: it must not be reported as a failed loading
        // step.
        QVERIFY(t.c->gagalDimuat().isEmpty());
        QCOMPARE(t.c->jumlahProduk(), 1); // the rest still loaded
    }

    void aFailedStepIsNamedOnceAndTheRestLoads()
    {
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        // The product is needed for the last part of the test. A till without products would run
        // the full start-up again on the second start() and could report the missing table once
        // more.
        t.addProduct(QStringLiteral("Kopi"), 1);
        // Dropping the table makes one loading step fail for real. The product, the cash types and
        // the default cash type must still arrive, and isLoading must return to false.
        t.db->exec(QStringLiteral("DROP TABLE kategori_produk"));
        t.start();
        QVERIFY(!t.c->isLoading());
        QCOMPARE(t.c->gagalDimuat(), QStringList { QStringLiteral("kategori") });
        QCOMPARE(t.c->jumlahProduk(), 1);
        QCOMPARE(t.c->jenisKas(), QStringLiteral("Kas"));
        QCOMPARE(t.c->daftarJenisKas().size(), 2);
        // Exactly one notice is allowed, so the failure has to be collected and reported at the
        // end of loading rather than by several steps.
        QCOMPARE(t.notices.size(), 1);
        QCOMPARE(t.notices.first().first, PenjualanController::Notice::Warning);
        QVERIFY(t.notices.first().second.startsWith(QStringLiteral("Sebagian data kasir gagal dimuat: kategori")));

        // A loaded till only refreshes on the next start.
        t.notices.clear();
        t.start();
        QVERIFY(t.notices.isEmpty());
    }

    void printerConnectsOnlyWhenSetUp()
    {
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        // No product is added here, deliberately: that keeps the till in the state where
        // initIfNeeded() repeats the full start-up. With a product it would only refresh, and the
        // printer connection would not be tried as expected below.
        t.start();
        QCOMPARE(t.printer.connects, 0);
        setPref(QStringLiteral("printer_address"), QStringLiteral("192.168.1.9"));
        t.c->initIfNeeded(); // no products: the full start-up runs again
        QCOMPARE(t.printer.connects, 1);
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Printer Terhubung Otomatis"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Vouchers come before products. The products are expected as Gula Aren, Kopi Bali
        // although they were added the other way round, so insertion order is not enough.
        QTest::newRow("name, one letter, vouchers first")
            << QStringLiteral("nama") << QStringLiteral("a")
            << QStringList { QStringLiteral("Axis 10.000"), QStringLiteral("Gula Aren"), QStringLiteral("Kopi Bali") };
        // The nominal already begins with the operator, so the name stays "PLN 20.000" and does
        // not become "PLN PLN 20.000".
        QTest::newRow("name, operator not repeated")
            << QStringLiteral("nama") << QStringLiteral("pln") << QStringList { QStringLiteral("PLN 20.000") };
        // Both vouchers match on the nominal and keep the order in which they were handed over;
        // sorting by name would put Axis first.
        QTest::newRow("name, nominal matches")
            << QStringLiteral("nama") << QStringLiteral("10.0")
            << QStringList { QStringLiteral("Tsel 10.000"), QStringLiteral("Axis 10.000") };
        QTest::newRow("name, letter case ignored")
            << QStringLiteral("nama") << QStringLiteral("KOPI") << QStringList { QStringLiteral("Kopi Bali") };
        // Blank text counts as no search and finds nothing, rather than matching names that
        // contain a space.
        QTest::newRow("name, spaces only") << QStringLiteral("nama") << QStringLiteral("   ") << QStringList();
        // 18995 holds 899 in the middle, so matching the start of the barcode alone would lose
        // Gula Aren.
        QTest::newRow("barcode contains, no vouchers")
            << QStringLiteral("barcode") << QStringLiteral("899")
            << QStringList { QStringLiteral("Gula Aren"), QStringLiteral("Kopi Bali") };
        QTest::newRow("barcode, no match") << QStringLiteral("barcode") << QStringLiteral("777") << QStringList();
    }
    void search()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        setPref(QStringLiteral("mode_pencarian_penjualan"), mode);
        t.addProduct(
            QStringLiteral("Kopi Bali"), 1, 1000, true, { { QStringLiteral("barcode"), QStringLiteral("8991") } });
        t.addProduct(
            QStringLiteral("Gula Aren"), 1, 1000, true, { { QStringLiteral("barcode"), QStringLiteral("18995") } });
        t.addProduct(QStringLiteral("Teh"), 1, 1000, true, { { QStringLiteral("barcode"), QStringLiteral("555") } });
        t.start();
        // The vouchers mix forms on purpose: vo_id as a number, as text and absent, and a price
        // that is not a number or is missing. None of this may keep a voucher out of the results.
        t.c->setPpobVoucher(
            { voucher({ { QStringLiteral("vo_id"), 123 }, { QStringLiteral("op_nama"), QStringLiteral("PLN") },
                  { QStringLiteral("vo_nominal"), QStringLiteral("PLN 20.000") },
                  { QStringLiteral("vo_harga"), QStringLiteral("21500") } }),
                voucher({ { QStringLiteral("vo_id"), QStringLiteral("77") },
                    { QStringLiteral("op_nama"), QStringLiteral("Tsel") },
                    { QStringLiteral("vo_nominal"), QStringLiteral("10.000") },
                    { QStringLiteral("vo_harga"), QStringLiteral("x") } }),
                voucher({ { QStringLiteral("vo_nominal"), QStringLiteral("10.000") },
                    { QStringLiteral("op_nama"), QStringLiteral("Axis") } }) });
        // The results are read straight after the text is set, without running an event loop, so
        // the search has to finish within the call. A delayed search would need a wait here.
        t.c->setSearchText(text);
        QCOMPARE(names(t.c->hasilPencarian()), found);
    }

    void voucherRows()
    {
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        t.start();
        t.c->setPpobVoucher(
            { { { QStringLiteral("vo_id"), 123 }, { QStringLiteral("vo_nominal"), QStringLiteral("5.000") },
                  { QStringLiteral("vo_harga"), QStringLiteral("6500") } },
                { { QStringLiteral("vo_nominal"), QStringLiteral("5.000 Axis") },
                    { QStringLiteral("vo_harga"), QStringLiteral("murah") },
                    { QStringLiteral("op_nama"), QStringLiteral("Axis") } } });
        t.c->setSearchText(QStringLiteral("5.000"));
        const Rows rows = t.c->hasilPencarian();
        QCOMPARE(rows.size(), 2);
        // A voucher's id is its vo_id negated, 123 becoming -123, which keeps it apart from the
        // positive ids of stored products. Without a vo_id the row gets -999999, and cek_vo_id is
        // the text 0.
        QCOMPARE(rows[0].value(QStringLiteral("id")).toLongLong(), qint64(-123));
        QCOMPARE(rows[0].value(QStringLiteral("nama")).toString(), QStringLiteral("5.000"));
        QCOMPARE(rows[0].value(QStringLiteral("harga_jual")).toDouble(), 6500.0);
        QCOMPARE(rows[0].value(QStringLiteral("use_stock")).toInt(), 0);
        QCOMPARE(rows[1].value(QStringLiteral("id")).toLongLong(), qint64(-999999));
        // The operator is put in front although the nominal ends with it. Compare "PLN 20.000" in
        // the search test, where it stands at the beginning and is not added again.
        QCOMPARE(rows[1].value(QStringLiteral("nama")).toString(), QStringLiteral("Axis 5.000 Axis"));
        // A price that cannot be read gives 0 and the row stays in the list.
        QCOMPARE(rows[1].value(QStringLiteral("harga_jual")).toDouble(), 0.0);
        QCOMPARE(rows[1].value(QStringLiteral("cek_vo_id")).toString(), QStringLiteral("0"));
    }

    // For a mixing refusal, outcome is the dialog title plus one more word, digital or physical,
    // naming what the cart already holds. The test splits the two apart again.
    void tapRules_data()
    {
        QTest::addColumn<QString>("cart"); // "", "digital", "physical", "both"
        QTest::addColumn<QString>("tap"); // "digital", "plain", "serial", "rental"
        QTest::addColumn<bool>("imeiFeature");
        QTest::addColumn<QString>("outcome"); // dialog title, "ppob", "popup" or "added"
        const QString mix = QStringLiteral("⚠️ Dilarang Mencampur");
        QTest::newRow("empty cart, digital")
            << QString() << QStringLiteral("digital") << false << QStringLiteral("ppob");
        QTest::newRow("digital then digital") << QStringLiteral("digital") << QStringLiteral("digital") << false
                                              << QStringLiteral("⚠️ Batas Maksimal");
        // The explicit QString matters where string concatenation yields a builder expression: the
        // column was declared as QString, and the value streamed in must have that type.
        QTest::newRow("digital then physical") << QStringLiteral("digital") << QStringLiteral("plain") << false
                                               << QString(mix + QStringLiteral(" digital"));
        QTest::newRow("physical then digital") << QStringLiteral("physical") << QStringLiteral("digital") << false
                                               << QString(mix + QStringLiteral(" physical"));
        // With both kinds in the cart, a digital tap is answered with the mixing dialog and not
        // with the limit of one digital product, so the mixing rule has to be checked first.
        QTest::newRow("both, digital tap") << QStringLiteral("both") << QStringLiteral("digital") << false
                                           << QString(mix + QStringLiteral(" physical"));
        QTest::newRow("both, physical tap")
            << QStringLiteral("both") << QStringLiteral("plain") << false << QString(mix + QStringLiteral(" digital"));
        QTest::newRow("plain product") << QString() << QStringLiteral("plain") << false << QStringLiteral("added");
        QTest::newRow("serial product, feature off")
            << QString() << QStringLiteral("serial") << false << QStringLiteral("added");
        QTest::newRow("serial product, feature on")
            << QString() << QStringLiteral("serial") << true << QStringLiteral("popup");
        QTest::newRow("rental product") << QString() << QStringLiteral("rental") << false << QStringLiteral("popup");
    }
    void tapRules()
    {
        QFETCH(QString, cart);
        QFETCH(QString, tap);
        QFETCH(bool, imeiFeature);
        QFETCH(QString, outcome);
        auto db = ZT_OPEN_ENGINE(kSqliteCheckoutStartup);
        Till t(std::move(db), kSqliteCheckoutStartup);
        setPref(QStringLiteral("toko_fitur_imei"), imeiFeature);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        const qint64 plain = t.addProduct(QStringLiteral("Kopi"), 10, 10000);
        const qint64 serial
            = t.addProduct(QStringLiteral("HP"), 10, 10000, true, { { QStringLiteral("use_serial_number"), 1 } });
        const qint64 rental
            = t.addProduct(QStringLiteral("Sepeda"), 10, 10000, true, { { QStringLiteral("is_sewa"), 1 } });
        t.start();
        // Built by hand in the shape of a voucher row: a negative id, marked digital and without
        // stock.
        const Row digital { { QStringLiteral("id"), -5 }, { QStringLiteral("is_digital"), 1 },
            { QStringLiteral("nama"), QStringLiteral("Pulsa") }, { QStringLiteral("harga_jual"), 10000.0 },
            { QStringLiteral("use_stock"), 0 } };
        // The cart is filled through tambahAtauEditProduk, which accepts digital and physical
        // lines together. The rules under test belong to handleProductTap, and this direct way is
        // what makes the "both" cart possible.
        if (cart == QLatin1String("digital") || cart == QLatin1String("both"))
            QVERIFY(t.c->tambahAtauEditProduk(digital));
        if (cart == QLatin1String("physical") || cart == QLatin1String("both"))
            QVERIFY(t.c->tambahAtauEditProduk(t.product(plain)));
        const int before = t.c->keranjang().size();
        // The tile's row is the cache's; the stored price has changed since.
        t.db->exec(QStringLiteral("UPDATE produk SET harga_jual = 12000 WHERE id = ?"), { plain });
        // For a digital tap this ends up as the rental id, but it is not used then: tapped stays
        // the digital row, and the branches that read id belong to other taps.
        const qint64 id = tap == QLatin1String("plain") ? plain : tap == QLatin1String("serial") ? serial : rental;
        Row tapped = digital;
        if (tap != QLatin1String("digital"))
            tapped = t.c->produkById(id).value();
        t.c->handleProductTap(tapped);
        if (outcome == QLatin1String("ppob")) {
            QCOMPARE(t.ppobDialogs.size(), 1);
        } else if (outcome == QLatin1String("popup")) {
            QCOMPARE(t.popups.size(), 1);
            QCOMPARE(t.popups.first().value(QStringLiteral("id")).toLongLong(), id);
        } else if (outcome == QLatin1String("added")) {
            QCOMPARE(t.c->keranjang().size(), before + 1);
            QCOMPARE(t.noticeTexts().last(), QStringLiteral("Masuk keranjang"));
            // The tile still carries the cached 10000, so 12000 in the cart proves that the tap
            // read the product again. Other products are left out because only the plain one had
            // its price changed.
            if (id == plain)
                QCOMPARE(t.c->keranjang().last().value(QStringLiteral("harga")).toDouble(), 12000.0);
        } else {
            QCOMPARE(t.dialogs.size(), 1);
            // Fields 0 to 2 are the sign and the two title words, so "⚠️ Dilarang Mencampur
            // digital" is cut to "⚠️ Dilarang Mencampur". The remaining word then selects which
            // text the dialog must contain.
            const QString title = outcome.section(u' ', 0, 2);
            QCOMPARE(t.dialogs.first().first, outcome.startsWith(QStringLiteral("⚠️ Batas")) ? outcome : title);
            if (outcome.endsWith(QStringLiteral(" digital")))
                QVERIFY(t.dialogs.first().second.contains(QStringLiteral("berisi Produk Digital")));
            if (outcome.endsWith(QStringLiteral(" physical")))
                QVERIFY(t.dialogs.first().second.contains(QStringLiteral("berisi barang fisik")));
            // A refused tap must leave the cart at its earlier size, whether that was one line or
            // two.
            QCOMPARE(t.c->keranjang().size(), before);
        }
    }
};

ZORVO_TEST(TstCheckoutStartup)
#include "tst_checkout_startup.moc"
