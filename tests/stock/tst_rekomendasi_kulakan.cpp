/*
 * Exercises a restock plan from loading to hand-over: products, suppliers and alert settings go
 * in, and filtered lists, order quantities, a selection and texts to send or print come out. The
 * plan cases build rows in memory with table() or shop(), call load() first because it sets the
 * starting selection and quantities, and then change tab, supplier filter, search or quantities on
 * that same plan. The text, number and link helpers are static and get their input directly. The
 * transfer case opens a database for each engine row and checks what ends up in a purchase
 * controller's cart.
 */
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"
#include "stock/pembelian_controller.h"
#include "stock/rekomendasi_kulakan.h"

#include <QSettings>
#include <QTest>
#include <QUrlQuery>

namespace {

// appendRow() takes values by position, so this order must match the rows built in table() and in
// productWithoutNumericIdFailsTheLoad(). Swapping two names here still compiles, but would feed
// one column's values into another, such as current_stock into batas_stok.
const QStringList kColumns { QStringLiteral("id"), QStringLiteral("nama"), QStringLiteral("barcode"),
    QStringLiteral("current_stock"), QStringLiteral("batas_stok"), QStringLiteral("use_stock"),
    QStringLiteral("harga_modal"), QStringLiteral("id_pemasok"), QStringLiteral("satuan_nama"),
    QStringLiteral("total_terjual") };

// One product row in short form; members left out fall back to the defaults. stock, batas and
// useStock are QVariant so that a case can pass null or text as well as a number. The member order
// matters, because the cases fill it by position.
struct P {
    qint64 id;
    QString nama;
    QVariant stock;
    QVariant batas = {};
    QVariant useStock = {};
    double modal = 1000;
    qint64 pemasok = 0;
    double terjual = 0;
    QString barcode = {};
};

// An empty barcode and a pemasok of 0 become null cells, so a product without a supplier reaches
// the plan as null and not as id 0. The unit is PCS for each row.
RowTable table(const QList<P> &products)
{
    RowTable t(kColumns);
    for (const P &p : products) {
        t.appendRow({ p.id, p.nama, p.barcode.isEmpty() ? QVariant() : QVariant(p.barcode), p.stock, p.batas,
            p.useStock, p.modal, p.pemasok ? QVariant(p.pemasok) : QVariant(), QStringLiteral("PCS"), p.terjual });
    }
    return t;
}

// The second supplier has no phone and the third has no id. shop() loads all three, so a supplier
// without an id must not make load() fail, whereas a product without a numeric id does.
Rows suppliers()
{
    return { { { QStringLiteral("id"), 1 }, { QStringLiteral("nama"), QStringLiteral("CV Maju") },
                 { QStringLiteral("no_hp"), QStringLiteral("0812-3456") } },
        { { QStringLiteral("id"), 2 }, { QStringLiteral("nama"), QStringLiteral("UD Jaya") } },
        { { QStringLiteral("nama"), QStringLiteral("Tanpa Id") } } };
}

RekomendasiKulakan::Settings settings(const QString &mode, double global)
{
    RekomendasiKulakan::Settings s;
    s.alertMode = mode;
    s.globalQty = global;
    return s;
}

// The rows are positions in plan.produk(), as filtered() returns them, not product ids. The order
// is kept, so a comparison also checks the sequence.
QStringList names(const RekomendasiKulakan &plan, const QList<int> &rows)
{
    QStringList out;
    for (int r : rows)
        out << plan.produk().value(r, QStringLiteral("nama")).toString();
    return out;
}

QStringList names(const Rows &items)
{
    QStringList out;
    for (const QVariantMap &i : items)
        out << i.value(QStringLiteral("nama")).toString();
    return out;
}

// A shop of five: two low at supplier 1, one sold but well stocked at
// supplier 2, one untracked, one well stocked and never sold.
RekomendasiKulakan shop()
{
    RekomendasiKulakan plan;
    // With the global threshold 5 the target is 10, so Kopi is suggested 10 - 2 = 8 and Gula 10 -
    // 0 = 10, and these two start selected. Jasa also has stock 0, but use_stock 0 keeps it from
    // counting as low. Sabun has a null use_stock, which counts as tracked, and no supplier.
    plan.load(table({ { 1, QStringLiteral("Kopi Bubuk"), 2.0, {}, 1, 5000, 1, 30, QStringLiteral("KB-01") },
                  { 2, QStringLiteral("Gula Pasir"), 0.0, {}, 1, 12000, 1 },
                  { 3, QStringLiteral("Teh Celup"), 40.0, {}, 1, 3000, 2, 12 },
                  { 4, QStringLiteral("Jasa Servis"), 0.0, {}, 0, 0, 2 },
                  { 5, QStringLiteral("Sabun"), 50.0, {}, {}, 2500, 0 } }),
        suppliers(), settings(QStringLiteral("global"), 5));
    return plan;
}

} // namespace

// QtTest runs each private slot as a test and, where a slot named with the suffix _data exists,
// repeats the test for each row it adds. The names given to QFETCH must match those columns, and
// so must the types streamed into a row.
class TstRekomendasiKulakan : public zt::TestCase {
    Q_OBJECT

private slots:
    void suggestedQuantity_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("order");
        // The target is twice the threshold but at least 10, less the stock: threshold 5 and stock
        // 0 give 10 - 0 = 10.
        QTest::newRow("empty stock") << 5.0 << 0.0 << 10.0;
        // Here 10 - 9 leaves 1, and such a small remainder is replaced by 10. In the rows of this
        // file remainders of 4 or less become 10, while 5 and 6 stand as they are.
        QTest::newRow("small need rounds up to 10") << 5.0 << 9.0 << 10.0;
        // Twice 3 is only 6, so the target is lifted to 10 and 10 - 4 = 6 is ordered.
        QTest::newRow("target raised to 10") << 3.0 << 4.0 << 6.0;
        // 2 x 20 - 12.5 = 27.5, which goes up to the next whole unit, 28.
        QTest::newRow("fraction ceiled") << 20.0 << 12.5 << 28.0;
        // Without a threshold the target is a fixed 15 and not the minimum of 10.
        QTest::newRow("no threshold targets 15") << 0.0 << 0.0 << 15.0;
        // If -3 were used as it stands, the order would be 13; the stock is raised to 0 first,
        // which gives 10.
        QTest::newRow("negative stock counts as 0") << 5.0 << -3.0 << 10.0;
        // 10 - 100 is negative, yet the result is 10, so a product picked by hand from a well
        // stocked shelf still starts with a usable quantity.
        QTest::newRow("overstocked") << 5.0 << 100.0 << 10.0;
    }
    void suggestedQuantity()
    {
        QFETCH(double, threshold);
        QFETCH(double, stock);
        QFETCH(double, order);
        QCOMPARE(RekomendasiKulakan::suggestedQty(stock, threshold), order);
    }

    void lowStockFollowsModeAndTracking_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QVariant>("batas");
        QTest::addColumn<QVariant>("useStock");
        QTest::addColumn<bool>("low");
        QTest::addColumn<double>("order");
        const QVariant none;
        // Low means at or below the threshold: 5 with threshold 5 is low, and 6 in the next row is
        // not. The order is 10 - 5 = 5 here, while the remainder 4 of the next row becomes 10.
        QTest::newRow("global at threshold") << "global" << QVariant(5.0) << none << QVariant(1) << true << 5.0;
        QTest::newRow("global above") << "global" << QVariant(6.0) << none << QVariant(1) << false << 10.0;
        // The product's own limit 8 would make a stock of 7 low; in global mode the 5 decides, so
        // it is not.
        QTest::newRow("global ignores own")
            << "global" << QVariant(7.0) << QVariant(8.0) << QVariant(1) << false << 10.0;
        QTest::newRow("untracked never low") << "global" << QVariant(0.0) << none << QVariant(0) << false << 10.0;
        // A null use_stock counts as tracked; only the explicit 0 of the row before switches the
        // alert off.
        QTest::newRow("no use_stock tracks") << "global" << QVariant(1.0) << none << none << true << 9.0;
        QTest::newRow("text values") << "global" << QVariant(QStringLiteral("4")) << none
                                     << QVariant(QStringLiteral("1")) << true << 6.0;
        // The own limit also drives the quantity: 2 x 8 - 8 = 8.
        QTest::newRow("per product own") << "per_produk" << QVariant(8.0) << QVariant(8.0) << QVariant(1) << true
                                         << 8.0;
        // An own limit of 0 counts as not set, like null in the next row, and the global 5 takes
        // over. So 6 is not low, where 5 would be.
        QTest::newRow("per product zero uses global")
            << "per_produk" << QVariant(6.0) << QVariant(0.0) << QVariant(1) << false << 10.0;
        QTest::newRow("per product missing uses global")
            << "per_produk" << QVariant(5.0) << none << QVariant(1) << true << 5.0;
        // Just the exact text "global" selects the global threshold. "Global" falls through to the
        // per-product rule, so limit 8 applies: 7 is low and 2 x 8 - 7 = 9 is ordered.
        QTest::newRow("mode is case-sensitive")
            << "Global" << QVariant(7.0) << QVariant(8.0) << QVariant(1) << true << 9.0;
    }
    void lowStockFollowsModeAndTracking()
    {
        QFETCH(QString, mode);
        QFETCH(QVariant, stock);
        QFETCH(QVariant, batas);
        QFETCH(QVariant, useStock);
        QFETCH(bool, low);
        QFETCH(double, order);
        RekomendasiKulakan plan;
        plan.load(table({ { 7, QStringLiteral("X"), stock, batas, useStock } }), {}, settings(mode, 5));
        // isLowStock() takes a row position, whereas isSelected() and orderQty() take the product
        // id, here 7. Right after load() the selection equals the low products, so one flag serves
        // both checks.
        QCOMPARE(plan.isLowStock(0), low);
        QCOMPARE(plan.isSelected(7), low);
        QCOMPARE(plan.orderQty(7), order);
    }

    void settingsComeFromThePreferences()
    {
        // These checks see the defaults, so they have to run before the setValue() calls below.
        QCOMPARE(RekomendasiKulakan::readSettings().alertMode, QStringLiteral("global"));
        QCOMPARE(RekomendasiKulakan::readSettings().globalQty, 5.0);
        QCOMPARE(RekomendasiKulakan::readSettings().namaToko, QStringLiteral("Toko Kami"));
        QSettings s;
        s.setValue(QStringLiteral("stok_alert_mode"), QStringLiteral("per_produk"));
        // The stored threshold is text with a decimal point and is read as 7.5. Quantities typed
        // by the user follow another rule, where the comma marks the fraction; see
        // quantityEdits_data().
        s.setValue(QStringLiteral("stok_alert_global_qty"), QStringLiteral("7.5"));
        s.setValue(QStringLiteral("toko_nama"), QStringLiteral("Warung Bu Sri"));
        const auto read = RekomendasiKulakan::readSettings();
        QCOMPARE(read.alertMode, QStringLiteral("per_produk"));
        QCOMPARE(read.globalQty, 7.5);
        QCOMPARE(read.namaToko, QStringLiteral("Warung Bu Sri"));
    }

    void tabsSupplierAndSearchFilter()
    {
        RekomendasiKulakan plan = shop();
        // A freshly loaded plan starts on the list of low products, without any call to
        // setActiveTab().
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Kopi Bubuk", "Gula Pasir" }));
        plan.setActiveTab(QStringLiteral("terlaris"));
        // This tab keeps products that were sold or are low: Gula has no sales but is low, Teh is
        // well stocked but sold 12. The order stays that of loading, as Gula with 0 sold comes
        // before Teh.
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Kopi Bubuk", "Gula Pasir", "Teh Celup" }));
        plan.setActiveTab(QStringLiteral("semua"));
        QCOMPARE(plan.filtered().size(), 5);
        // The search also looks in the barcode and ignores case, so "kb-0" finds KB-01.
        plan.setSearchQuery(QStringLiteral("kb-0"));
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Kopi Bubuk" }));
        plan.setSearchQuery(QStringLiteral("GULA"));
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Gula Pasir" }));
        plan.setSearchQuery(QStringLiteral(" gula")); // not trimmed
        QVERIFY(plan.filtered().isEmpty());
        plan.setSearchQuery({});
        plan.setPemasokFilter(2);
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Teh Celup", "Jasa Servis" }));
        // 0 is a filter value of its own that matches a null supplier. Switching the filter off
        // takes std::nullopt instead.
        plan.setPemasokFilter(0); // no supplier
        QCOMPARE(names(plan, plan.filtered()), ct::texts({ "Sabun" }));
    }

    void selectionSurvivesTabAndSearchButNotSupplier()
    {
        RekomendasiKulakan plan = shop();
        QCOMPARE(names(plan.selectedItems()), ct::texts({ "Kopi Bubuk", "Gula Pasir" }));
        // Kopi: 5 - 2 = 8 short of 10; Gula: 10; at 5000 and 12000.
        QCOMPARE(plan.totalEstimasiModal(), 8 * 5000.0 + 10 * 12000.0);
        // Teh is selected by hand. The tab and search set next would hide it, yet selectedItems()
        // must still return it.
        plan.setSelected(3, true);
        plan.setActiveTab(QStringLiteral("kritis"));
        plan.setSearchQuery(QStringLiteral("kopi"));
        QCOMPARE(names(plan.selectedItems()), ct::texts({ "Kopi Bubuk", "Gula Pasir", "Teh Celup" }));
        QCOMPARE(plan.selectedItems().constFirst().value(QStringLiteral("order_qty")).toDouble(), 8.0);
        // The supplier filter narrows what selectedItems() returns but does not deselect: Teh
        // belongs to supplier 2, drops out here and is back once the filter is cleared.
        plan.setPemasokFilter(1);
        QCOMPARE(names(plan.selectedItems()), ct::texts({ "Kopi Bubuk", "Gula Pasir" }));
        plan.setPemasokFilter(std::nullopt);
        QCOMPARE(plan.selectedItems().size(), 3);
    }

    void selectAllTogglesOnlyTheList()
    {
        RekomendasiKulakan plan = shop();
        plan.setActiveTab(QStringLiteral("semua"));
        plan.setSearchQuery(QStringLiteral("a")); // Gula Pasir, Jasa Servis, Sabun
        const QList<int> rows = plan.filtered();
        // Gula is already selected and the other two are not, so the first toggle completes the
        // selection instead of clearing it.
        QVERIFY(!plan.allSelected(rows));
        plan.toggleSelectAll(rows);
        QVERIFY(plan.allSelected(rows));
        QVERIFY(!plan.isSelected(3));
        // With the whole list selected the toggle clears it, including Gula, which load() had
        // selected. Kopi is not in the list and stays.
        plan.toggleSelectAll(rows);
        QCOMPARE(names(plan.selectedItems()), ct::texts({ "Kopi Bubuk" })); // outside the list
        // An empty list never counts as fully selected, and toggling it changes nothing.
        QVERIFY(!plan.allSelected({}));
        plan.toggleSelectAll({});
        QCOMPARE(plan.selectedItems().size(), 1);
    }

    void quantityEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::newRow("number") << "12" << 12.0;
        QTest::newRow("trimmed fraction") << " 2,5 " << 2.5;
        // A point only groups thousands: "2.5" is no quantity and changes nothing.
        QTest::newRow("fraction by a point keeps") << " 2.5 " << 10.0;
        QTest::newRow("comma fraction") << "2,5" << 2.5;
        // Zero and negative numbers are valid input and are raised to 1; text that is no number
        // leaves the suggestion of 10 in place.
        QTest::newRow("zero") << "0" << 1.0;
        QTest::newRow("negative") << "-4" << 1.0;
        QTest::newRow("not a number keeps") << "abc" << 10.0;
        QTest::newRow("empty keeps") << "" << 10.0;
    }
    void quantityEdits()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        RekomendasiKulakan plan = shop();
        QVERIFY(!plan.isSelected(5));
        plan.applyQtyText(5, text); // Sabun: suggestion 10
        QCOMPARE(plan.orderQty(5), stored);
        // The product becomes selected for every row of data, even when the text was rejected and
        // the quantity kept.
        QVERIFY(plan.isSelected(5));
    }

    void plusAndMinus()
    {
        RekomendasiKulakan plan = shop();
        plan.applyQtyText(5, QStringLiteral("1"));
        plan.setSelected(5, false);
        // At 1 minus does nothing, and it does not select the product either.
        plan.minus(5);
        QCOMPARE(plan.orderQty(5), 1.0);
        QVERIFY(!plan.isSelected(5));
        plan.applyQtyText(5, QStringLiteral("1,5"));
        // Above 1 a full unit is taken off, so 1.5 becomes 0.5; the lower limit of 1 for typed
        // text does not apply to this result.
        plan.minus(5);
        QCOMPARE(plan.orderQty(5), 0.5);
        plan.setSelected(5, false);
        plan.plus(5);
        QCOMPARE(plan.orderQty(5), 1.5);
        QVERIFY(plan.isSelected(5));
    }

    void reloadRestoresSuggestions()
    {
        RekomendasiKulakan plan = shop();
        plan.applyQtyText(1, QStringLiteral("99"));
        plan.setSelected(2, false);
        plan.setSelected(5, true);
        // Loading the same data again drops edits and manual choices: 99 returns to the suggestion
        // 8, Gula is selected again and Sabun is not.
        plan.load(plan.produk(), plan.pemasok(), plan.settings());
        QCOMPARE(plan.orderQty(1), 8.0);
        QCOMPARE(names(plan.selectedItems()), ct::texts({ "Kopi Bubuk", "Gula Pasir" }));
    }

    void productWithoutNumericIdFailsTheLoad()
    {
        RekomendasiKulakan plan;
        RowTable t(kColumns);
        t.appendRow({ 1, QStringLiteral("A"), {}, 0.0, {}, 1, 1000, {}, {}, 0 });
        // The first row is valid, so the exception shows that one bad id rejects the whole load
        // and the row is not just skipped.
        t.appendRow({ QStringLiteral("x"), QStringLiteral("B"), {}, 0.0, {}, 1, 1000, {}, {}, 0 });
        QVERIFY_THROWS_EXCEPTION(std::exception, plan.load(t, {}, settings(QStringLiteral("global"), 5)));
    }

    void purchaseOrderTextIsExact()
    {
        // The items cover the fallbacks: a missing name prints as "-", a missing quantity as 1,
        // and the unit comes from satuan_nama, then satuan, then PCS. The quantity 2.5 is printed
        // as 3.
        const Rows items { { { QStringLiteral("nama"), QStringLiteral("Kopi Bubuk") },
                               { QStringLiteral("order_qty"), 2.5 },
                               { QStringLiteral("satuan_nama"), QStringLiteral("Pak") } },
            { { QStringLiteral("satuan"), QStringLiteral("Dus") } },
            { { QStringLiteral("nama"), QStringLiteral("Gula") }, { QStringLiteral("order_qty"), 10.0 } } };
        const QString expected = QStringLiteral("Halo *CV Maju*,\n"
                                                "Berikut daftar pesanan barang (PO) dari *Warung Sri* (05 Mar 2026):\n"
                                                "\n"
                                                "1. *Kopi Bubuk* \u2014 3 Pak\n"
                                                "2. *-* \u2014 1 Dus\n"
                                                "3. *Gula* \u2014 10 PCS\n"
                                                "\n"
                                                "Mohon informasi ketersediaan barang dan total tagihannya. Terima "
                                                "kasih \U0001F64F\n");
        QCOMPARE(RekomendasiKulakan::poText(
                     items, QStringLiteral("CV Maju"), QStringLiteral("Warung Sri"), QDate(2026, 3, 5)),
            expected);
        // An empty supplier name is replaced by a general form of address, and December shows the
        // Indonesian short month "Des".
        QVERIFY(RekomendasiKulakan::poText(items, {}, QStringLiteral("W"), QDate(2026, 12, 1))
                    .startsWith(QStringLiteral("Halo *Bapak/Ibu Supplier*,\nBerikut daftar pesanan barang (PO) dari "
                                               "*W* (01 Des 2026):\n")));
    }

    void whatsAppNumber_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("number");
        QTest::newRow("leading zero, blanks, dashes") << "0812 3456-789"
                                                      << "628123456789";
        QTest::newRow("plus 62 kept") << "+62 812-3456"
                                      << "628123456";
        // Without a leading 0 no country code is added, so the digits stay as they are.
        QTest::newRow("starts with 8") << "8123"
                                       << "8123";
        // One zero is replaced by 62 and the second remains: 00812 becomes 62 + 0812.
        QTest::newRow("only the first zero") << "00812"
                                             << "620812";
        QTest::newRow("empty") << ""
                               << "";
    }
    void whatsAppNumber()
    {
        QFETCH(QString, phone);
        QFETCH(QString, number);
        QCOMPARE(RekomendasiKulakan::waNumber(phone), number);
    }

    void whatsAppLinkCarriesTheEncodedText()
    {
        const QUrl url = RekomendasiKulakan::waLink(QStringLiteral("62812"), QStringLiteral("Halo *A* & 1\n"));
        // The ampersand has to be encoded, or it would end the text parameter and cut the message
        // short. The next check decodes the query again to show that nothing is lost.
        QCOMPARE(url.toEncoded(), QByteArray("https://wa.me/62812?text=Halo%20%2AA%2A%20%26%201%0A"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
            QStringLiteral("Halo *A* & 1\n"));
        // With no number the link is still built, with an empty path before the text.
        QCOMPARE(RekomendasiKulakan::waLink({}, QStringLiteral("x")).toEncoded(), QByteArray("https://wa.me/?text=x"));
    }

    void pdfRowsRoundButKeepTheCost()
    {
        const Rows items { { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("order_qty"), 2.5 },
            { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("current_stock"), 1.4 },
            { QStringLiteral("satuan_nama"), QStringLiteral("Pak") } } };
        // Quantities are rounded for display, 1.4 to 1 and 2.5 to 3, but the cost uses the exact
        // value: 2.5 x 1000 = 2500, not 3000.
        QCOMPARE(RekomendasiKulakan::pdfRows(items),
            (QList<QStringList> { ct::texts({ "1", "Kopi", "1 Pak", "3 Pak", "Rp 1.000", "Rp 2.500" }) }));
        QCOMPARE(RekomendasiKulakan::pdfRingkasan(items, QString()),
            ct::texts({ "Total Macam Barang : 1 Item", "Estimasi Total Modal : Rp 2.500", "Disiapkan oleh : " }));
        const QDateTime at(QDate(2026, 1, 9), QTime(7, 5));
        QCOMPARE(RekomendasiKulakan::pdfPeriod(at, {}), QStringLiteral("Tanggal: 09 Jan 2026 07:05"));
        QCOMPARE(RekomendasiKulakan::pdfPeriod(at, QStringLiteral("CV Maju")),
            QStringLiteral("Tanggal: 09 Jan 2026 07:05 \u2022 Pemasok: CV Maju"));
    }

    void transferReplacesTheCart_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void transferReplacesTheCart()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repos = stock_test::reposFor(engine, *db);
        const qint64 old = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Lama") } });
        const qint64 maju = stock_test::addPemasok(*db, QStringLiteral("CV Maju"), QStringLiteral("0812"));
        PembelianController c(repos.pembelian);
        c.initIfNeeded();
        const Row lama { { QStringLiteral("id"), old }, { QStringLiteral("nama"), QStringLiteral("Lama") } };
        c.tambahProdukKeKeranjang(lama, 500, 4);
        // This id differs from that of CV Maju, so the supplier checks below can tell a kept
        // supplier from a replaced one.
        const Row earlier { { QStringLiteral("id"), maju + 100 }, { QStringLiteral("nama"), QStringLiteral("PT X") } };
        c.setSupplier(earlier);

        const Rows items { { { QStringLiteral("id"), 41 }, { QStringLiteral("nama"), QStringLiteral("Kopi") },
                               { QStringLiteral("barcode"), QStringLiteral("KB") },
                               { QStringLiteral("order_qty"), 2.5 }, { QStringLiteral("harga_modal"), 1000.0 },
                               { QStringLiteral("satuan"), QStringLiteral("Pak") } },
            { { QStringLiteral("id"), 42 }, { QStringLiteral("nama"), QStringLiteral("Gula") } } };
        // The old line must go and both items come in. Unlike the printed texts, the cart keeps
        // 2.5 unrounded; Gula, with neither quantity nor price, arrives as 1 at 0, so the total is
        // 2500.
        RekomendasiKulakan::transfer(c, items, std::nullopt);
        QCOMPARE(c.keranjang().size(), 2);
        const QVariantMap first = c.keranjang().constFirst();
        QCOMPARE(first.value(QStringLiteral("qty")).toDouble(), 2.5);
        QCOMPARE(first.value(QStringLiteral("subtotal")).toDouble(), 2500.0);
        QCOMPARE(first.value(QStringLiteral("satuan")).toString(), QStringLiteral("Pak"));
        QCOMPARE(first.value(QStringLiteral("diskon")).toDouble(), 0.0);
        QCOMPARE(c.keranjang().at(1).value(QStringLiteral("qty")).toDouble(), 1.0);
        QCOMPARE(c.keranjang().at(1).value(QStringLiteral("harga_modal")).toDouble(), 0.0);
        QCOMPARE(c.total(), 2500.0);
        QCOMPARE(c.supplierText(), QStringLiteral("PT X")); // no filter: supplier unchanged

        const Row pemasok { { QStringLiteral("id"), maju }, { QStringLiteral("nama"), QStringLiteral("CV Maju") } };
        // Passing a supplier row replaces the one set before, and the second transfer again
        // replaces the cart instead of adding to it.
        RekomendasiKulakan::transfer(c, items.mid(1), pemasok);
        QCOMPARE(c.keranjang().size(), 1);
        QCOMPARE(c.supplierText(), QStringLiteral("CV Maju"));
        QCOMPARE(c.pemasokTerpilih()->value(QStringLiteral("id")).toLongLong(), maju);
        // The repo is set through a static call and would outlive this test, while db and repos
        // end with this function, so it is reset to null here.
        FakturHelper::setRepo(nullptr);
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp file must have its
// meta-object code in the same translation unit.
ZORVO_TEST(TstRekomendasiKulakan)
#include "tst_rekomendasi_kulakan.moc"
