/*
 * Drives the cart of the sales screen on a SQLite database and checks prices, line merging,
 * discounts, stock limits, totals, customer lookup, scanning and promo offers. Apart from the
 * rounding test, which calls CheckoutMoney directly, each test opens a database, moves it into a
 * Till, writes preferences, products and customers, and calls start() before it touches the cart.
 * Results are then read back from the cart lines, the totals and the last notice shown to the
 * cashier. The expected figures are worked out by hand from the seeded prices, so changing a seed
 * means recalculating the rows that use it.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"

#include <QTest>

using namespace till;

namespace {

// Goes to both ZT_OPEN_ENGINE and the Till constructor, so the two agree on the engine within a
// test.
const QString kSqlite = QStringLiteral("sqlite");

// Price columns shared by the tier tests, on top of a base price of 10000: 9000 from 3 pieces,
// 8000 from 6, and 7000 for customer level 2. Level 3 has price 0, which stands for "no price set"
// and must lead back to the base price.
QVariantMap tiers()
{
    return { { QStringLiteral("minimal_qty1"), 3 }, { QStringLiteral("harga_qty1"), 9000.0 },
        { QStringLiteral("minimal_qty2"), 6 }, { QStringLiteral("harga_qty2"), 8000.0 },
        { QStringLiteral("harga_jual2"), 7000.0 }, { QStringLiteral("harga_jual3"), 0.0 } };
}

// Reads one numeric field of a cart line. The index must exist. A missing or non-numeric field
// gives 0, so a misspelt name looks like a real zero; keep that in mind where 0 is the expected
// value.
double lineValue(const Till &t, int index, const char *name)
{
    return t.c->keranjang().at(index).value(QString::fromLatin1(name)).toDouble();
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of the slot with the same
// name plus "_data". Helpers therefore belong outside this section, and column names and types
// must match the QFETCH lines.
class TstCheckoutCart : public zt::TestCase {
    Q_OBJECT

private slots:
    void unitPrice_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("customerLevel"); // 0: stored level 0 (shop default applies)
        QTest::addColumn<int>("shopLevel");
        QTest::addColumn<QVariantMap>("override");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        const QString q = QStringLiteral("qty"), p = QStringLiteral("pelanggan");
        // Tier limits are inclusive and are compared with fractional quantities: 2 stays at 10000,
        // 3 and 5.5 get 9000, and 6 gets 8000.
        QTest::newRow("qty: 2 below tier 1") << q << 1 << 1 << QVariantMap() << 2.0 << 10000.0;
        QTest::newRow("qty: 3 reaches tier 1") << q << 1 << 1 << QVariantMap() << 3.0 << 9000.0;
        QTest::newRow("qty: 5.5 tier 1") << q << 1 << 1 << QVariantMap() << 5.5 << 9000.0;
        QTest::newRow("qty: 6 tier 2") << q << 1 << 1 << QVariantMap() << 6.0 << 8000.0;
        // A quantity of 6 reaches both tiers. With the second one priced 0, the search goes on to
        // the first (6 >= 3) and gives 9000 instead of a free product or the base price.
        QTest::newRow("qty: tier 2 price 0 falls to tier 1")
            << q << 1 << 1 << QVariantMap { { QStringLiteral("harga_qty2"), 0.0 } } << 6.0 << 9000.0;
        // Level 2 would pay 7000 in the other mode; in this mode it has no influence, and one
        // piece is below both tiers.
        QTest::newRow("qty: level ignored") << q << 2 << 1 << QVariantMap() << 1.0 << 10000.0;
        QTest::newRow("pelanggan: level 2") << p << 2 << 1 << QVariantMap() << 1.0 << 7000.0;
        // The fallback goes straight to the base price of 10000, not to the 7000 of the level
        // below.
        QTest::newRow("pelanggan: level 3 price 0") << p << 3 << 1 << QVariantMap() << 1.0 << 10000.0;
        QTest::newRow("pelanggan: level 2 price 0")
            << p << 2 << 1 << QVariantMap { { QStringLiteral("harga_jual2"), 0.0 } } << 1.0 << 10000.0;
        // Stored level 0 means the customer has no level of their own, so the shop's level 2 is
        // used and gives 7000.
        QTest::newRow("pelanggan: level 0 takes the shop default") << p << 0 << 2 << QVariantMap() << 1.0 << 7000.0;
        QTest::newRow("pelanggan: tiers ignored") << p << 1 << 1 << QVariantMap() << 6.0 << 10000.0;
        // With an unknown mode neither rule applies, though this row would qualify for both: 7000
        // by level 2 and 8000 by 6 pieces.
        QTest::newRow("other mode: base price") << QStringLiteral("x") << 2 << 1 << QVariantMap() << 6.0 << 10000.0;
    }
    // Asks for the price directly, without putting a line in the cart, so the result depends on
    // the preferences, the product columns and the customer found by phone.
    void unitPrice()
    {
        QFETCH(QString, mode);
        QFETCH(int, customerLevel);
        QFETCH(int, shopLevel);
        QFETCH(QVariantMap, override);
        QFETCH(double, qty);
        QFETCH(double, price);
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        setPref(QStringLiteral("harga_tingkat_mode"), mode);
        setPref(QStringLiteral("toko_level_harga"), QString::number(shopLevel)); // stored as text: still read
        QVariantMap extra = tiers();
        // insert() replaces the value of a key that is already there, so a row can zero one tier
        // and keep the rest of the map.
        for (auto it = override.cbegin(); it != override.cend(); ++it)
            extra.insert(it.key(), it.value());
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 100, 10000, true, extra);
        t.addCustomer(QStringLiteral("Budi"), QStringLiteral("08123"), 0, customerLevel);
        t.start();
        // The customer's level reaches the price through this lookup; without it the customerLevel
        // column would change nothing.
        t.c->setNoHp(QStringLiteral("08123"));
        QCOMPARE(t.c->tentukanHargaProduk(t.product(id), qty), price);
    }

    // Adding a product that is already in the cart merges into its line, and the new total
    // quantity decides the price for all pieces in it, also those added earlier at another price.
    void mergeRepricesAtTheNewQuantity()
    {
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        setPref(QStringLiteral("harga_tingkat_mode"), QStringLiteral("qty"));
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 100, 10000, true, tiers());
        // Has no tier columns, so in this mode its price stays at 10000 and the discount sums
        // below are not mixed with a price change.
        const qint64 plain = t.addProduct(QStringLiteral("Teh"), 100, 10000);
        t.start();
        PenjualanController::TambahArgs five;
        five.jumlah = 5;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id), five));
        QCOMPARE(lineValue(t, 0, "harga"), 9000.0);
        // Default arguments add one piece: 5 + 1 = 6 reaches the second tier, so the whole line
        // becomes 6 * 8000 = 48000.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id)));
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(lineValue(t, 0, "jumlah"), 6.0);
        QCOMPARE(lineValue(t, 0, "harga"), 8000.0);
        QCOMPARE(lineValue(t, 0, "subtotal"), 48000.0);

        // A merge keeps the line's own discount; the new one does not apply.
        PenjualanController::TambahArgs withDiscount;
        withDiscount.diskon = 5000;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(plain), withDiscount));
        PenjualanController::TambahArgs otherDiscount;
        otherDiscount.diskon = 2000;
        // A new price sent along with a merge is ignored as well. The line stays at 2 * 10000 -
        // 5000 = 15000, which would not come out if the price of 1 or the discount of 2000 had
        // been taken.
        otherDiscount.hargaBaru = 1;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(plain), otherDiscount));
        QCOMPARE(lineValue(t, 1, "jumlah"), 2.0);
        QCOMPARE(lineValue(t, 1, "subtotal"), 15000.0);
        // 48000 + 15000. No tax, service charge or invoice discount is set here, so the total
        // equals the sum of the lines.
        QCOMPARE(t.c->subtotalBelanja(), 63000.0);
        QCOMPARE(t.c->total(), 63000.0);
    }

    // The gross is 2 * 10000 = 20000 in these rows. A discount of 25000 is cut to the gross and
    // leaves 0, not -5000; a negative one counts as none, so it cannot raise the price to 23000.
    void lineDiscountIsBoundedByTheGross_data()
    {
        QTest::addColumn<double>("diskon");
        QTest::addColumn<double>("subtotal");
        QTest::newRow("inside") << 2500.0 << 17500.0;
        QTest::newRow("above the gross") << 25000.0 << 0.0;
        QTest::newRow("negative") << -3000.0 << 20000.0;
    }
    void lineDiscountIsBoundedByTheGross()
    {
        QFETCH(double, diskon);
        QFETCH(double, subtotal);
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 100, 10000);
        t.start();
        PenjualanController::TambahArgs a;
        a.jumlah = 2;
        a.diskon = diskon;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id), a));
        QCOMPARE(lineValue(t, 0, "subtotal"), subtotal);
        // Checks the stored discount too: a right subtotal could still hide a negative discount on
        // the line.
        QVERIFY(lineValue(t, 0, "diskon") >= 0);
    }

    // Free stock is what the shop has minus what the other cart lines of the same product hold,
    // reward lines included. A line being edited must not count against itself, or a quantity
    // could not be raised up to the real limit.
    void stockCountsRewardLinesAndSkipsTheEditedLine()
    {
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 5, 10000);
        // Stock is 0 but not tracked (the false), which is why 1000 pieces are accepted at the
        // end.
        const qint64 free = t.addProduct(QStringLiteral("Jasa"), 0, 10000, false);
        t.start();
        PenjualanController::TambahArgs three;
        three.jumlah = 3;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id), three));
        // The offer is built by hand, so no promo rule has to exist. Its reward is the same
        // product as the one bought, which makes the bought line and the reward line draw on the
        // same 5 pieces.
        PromoEligibleOffer offer {
            { { QStringLiteral("id"), 1 }, { QStringLiteral("reward_type"), QStringLiteral("GRATIS") } }, 1, 1
        };
        QVERIFY(t.c->terimaPromo(offer, t.product(id)));
        QCOMPARE(t.c->keranjang().size(), 2);
        QVERIFY(PenjualanController::isPromoRewardItem(t.c->keranjang().at(1)));

        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        // 3 bought and 1 reward leave 5 - 4 = 1, so asking for 2 more is refused, the notice names
        // the 1 left, and the line keeps its 3.
        QVERIFY(!t.c->tambahAtauEditProduk(t.product(id), two));
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Stok tidak cukup! Tersedia: 1"));
        QCOMPARE(lineValue(t, 0, "jumlah"), 3.0);

        PenjualanController::TambahArgs edit;
        edit.jumlah = 4;
        // With an index set, the quantity replaces the line's own instead of being added to it. 4
        // fits because 5 - 1 reward = 4; 5 would need 6 pieces together with the reward and is
        // refused.
        edit.existingIndex = 0;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id), edit));
        QCOMPARE(lineValue(t, 0, "jumlah"), 4.0);
        edit.jumlah = 5;
        QVERIFY(!t.c->tambahAtauEditProduk(t.product(id), edit));

        // The reward line is not edited by hand.
        PenjualanController::TambahArgs editReward;
        // Index 1 is the reward line. The notice is compared as well, so that a refusal for lack
        // of stock does not pass for this rule.
        editReward.existingIndex = 1;
        QVERIFY(!t.c->tambahAtauEditProduk(t.product(id), editReward));
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Baris hadiah promo tidak dapat diedit manual"));

        PenjualanController::TambahArgs many;
        many.jumlah = 1000;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(free), many));
    }

    // The rows follow the order of the sum: lines minus invoice discount, not below 0, plus
    // service gives the tax base (dasarPajak), and tax on that base gives the total.
    void totals_data()
    {
        QTest::addColumn<double>("lines");
        QTest::addColumn<QString>("diskon");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("serviceMode");
        QTest::addColumn<double>("serviceValue");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<double>("biayaLayanan");
        QTest::addColumn<double>("dasarPajak");
        QTest::addColumn<double>("total");
        const QString pc = QStringLiteral("percent"), nominal = QStringLiteral("nominal");
        // 10 % service on 100000 gives a base of 110000. The tax is taken on the service as well:
        // 11 % of 110000 is 12100, so the total is 122100.
        QTest::newRow("service 10 %, tax 11")
            << 100000.0 << QString() << true << pc << 10.0 << QStringLiteral("11") << 10000.0 << 110000.0 << 122100.0;
        // Dots group thousands, so "10.000" is 10000 and leaves 90000.
        QTest::newRow("discount with dots") << 100000.0 << QStringLiteral("10.000") << false << pc << 0.0
                                            << QStringLiteral("0") << 0.0 << 90000.0 << 90000.0;
        // "," is the rupiah's decimal sign and its fraction is dropped: Rp 10.
        QTest::newRow("discount with commas") << 100000.0 << QStringLiteral("10,000") << false << pc << 0.0
                                              << QStringLiteral("0") << 0.0 << 99990.0 << 99990.0;
        // Text that is no number counts as a discount of 0 and does not block the sale.
        QTest::newRow("discount in letters") << 100000.0 << QStringLiteral("sepuluh") << false << pc << 0.0
                                             << QStringLiteral("0") << 0.0 << 100000.0 << 100000.0;
        // 60000 off 50000 stops at 0, yet the fixed service of 2000 is still charged and taxed: 0
        // + 2000 = 2000, plus 10 % = 2200.
        QTest::newRow("discount above the lines, fixed service and tax")
            << 50000.0 << QStringLiteral("60.000") << true << nominal << 2000.0 << QStringLiteral("10") << 2000.0
            << 2000.0 << 2200.0;
        QTest::newRow("tax not a number")
            << 10040.0 << QString() << false << pc << 0.0 << QStringLiteral("abc") << 0.0 << 10040.0 << 10040.0;
        // 11 % of 10040 is 1104.4, which becomes 1104 and gives 11144. In the next row 11 % of
        // 10050 is 1105.5, which becomes 1106 and gives 11156.
        QTest::newRow("11 % of 10 040 rounds down")
            << 10040.0 << QString() << false << pc << 0.0 << QStringLiteral("11") << 0.0 << 10040.0 << 11144.0;
        QTest::newRow("half a rupiah rounds up")
            << 10050.0 << QString() << false << pc << 0.0 << QStringLiteral("11") << 0.0 << 10050.0 << 11156.0;
        QTest::newRow("service off ignores its value")
            << 10000.0 << QString() << false << nominal << 5000.0 << QStringLiteral("0") << 0.0 << 10000.0 << 10000.0;
    }
    // Puts the whole amount of a row into one line of one piece, so the figures below come from
    // the invoice rules and not from adding up lines.
    void totals()
    {
        QFETCH(double, lines);
        QFETCH(QString, diskon);
        QFETCH(bool, service);
        QFETCH(QString, serviceMode);
        QFETCH(double, serviceValue);
        QFETCH(QString, tax);
        QFETCH(double, biayaLayanan);
        QFETCH(double, dasarPajak);
        QFETCH(double, total);
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        setPref(QStringLiteral("toko_pajak"), tax);
        setPref(QStringLiteral("toko_service_charge_active"), service);
        setPref(QStringLiteral("toko_service_charge_mode"), serviceMode);
        setPref(QStringLiteral("toko_service_charge_value"), serviceValue);
        // Untracked stock, so that a stock of 0 does not refuse the line.
        const qint64 id = t.addProduct(QStringLiteral("Kopi"), 0, lines, false);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id)));
        t.c->setDiskonFakturText(diskon);
        // The sum of the lines ignores the invoice discount: it stays 50000 in the row that takes
        // 60.000 off.
        QCOMPARE(t.c->subtotalBelanja(), lines);
        QCOMPARE(t.c->biayaLayanan(), biayaLayanan);
        QCOMPARE(t.c->dasarPajak(), dasarPajak);
        QCOMPARE(t.c->total(), total);
        // Paying goes through the text field as at the till: the amount is written as text and
        // read back by the setter. For 122100 it is 127100, and the 5000 too much must come back
        // as change.
        t.c->setBayarText(CheckoutMoney::tulisField(total + 5000));
        QCOMPARE(t.c->kembalian(), 5000.0);
    }

    void roundingIsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("x.5") << 11156.5 << 11157.0;
        QTest::newRow("x.49") << 11156.49 << 11156.0;
        // Tells rounding away from zero from the common floor(x + 0.5), which would turn -2.5 into
        // -2.
        QTest::newRow("-x.5") << -2.5 << -3.0;
        QTest::newRow("computed 1.005 * 1000 * 11.1") << 1115.5 << 1116.0;
        // NaN passes through ordinary arithmetic and compares false with everything, so it has to
        // become 0 here or it would spread into the totals.
        QTest::newRow("nan") << std::nan("") << 0.0;
    }
    void roundingIsHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(CheckoutMoney::bulat(value), rounded);
    }

    // Typing a phone number looks up the customer. The steps go from a registered number to an
    // incomplete one and then to an unregistered number with a debt, to show that nothing of the
    // previous customer stays behind.
    void customerByPhone()
    {
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        const qint64 budi = t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), 25000, 3);
        // Old debt belongs to the phone, also of someone not on file.
        Row debt { { QStringLiteral("no_faktur"), QStringLiteral("X/1") },
            { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00") }, { QStringLiteral("total"), 30000.0 },
            { QStringLiteral("bayar"), 10000.0 }, { QStringLiteral("is_hutang"), 1 },
            { QStringLiteral("no_hp"), QStringLiteral("089999") }, { QStringLiteral("nama"), QStringLiteral("Ani") },
            { QStringLiteral("status"), QStringLiteral("completed") } };
        // Written straight to the table with no customer behind it. The open debt is total minus
        // paid: 30000 - 10000 = 20000.
        t.db->insert(QStringLiteral("penjualan"), debt);
        t.start();

        t.c->setNoHp(QStringLiteral("081234"));
        QVERIFY(t.c->isKonsumenTerdaftar());
        QCOMPARE(t.c->nama(), QStringLiteral("Budi"));
        QCOMPARE(t.c->levelHarga(), 3);
        QCOMPARE(t.c->idKonsumen(), std::optional<qint64>(budi));
        QCOMPARE(t.c->saldoTabungan(), 25000.0);

        // "0812" is the beginning of Budi's number, as it stands while the cashier is still typing
        // or deleting. It must not match, and level, points, id and debt fall back to those of an
        // unknown buyer.
        t.c->setNoHp(QStringLiteral("0812"));
        QVERIFY(!t.c->isKonsumenTerdaftar());
        QCOMPARE(t.c->levelHarga(), 1);
        QCOMPARE(t.c->saldoPoin(), 0.0);
        QVERIFY(!t.c->idKonsumen());
        QCOMPARE(t.c->hutangLama(), 0.0);

        // The debt row carries the name "Ani", but an unregistered number does not fill the name
        // in, so the field ends up empty.
        t.c->setNama(QStringLiteral("   "));
        t.c->setNoHp(QStringLiteral("089999"));
        QVERIFY(!t.c->isKonsumenTerdaftar());
        QCOMPARE(t.c->hutangLama(), 20000.0);
        QCOMPARE(t.c->nama(), QString()); // blanks cleared
    }

    // A line break at the end marks a finished scan. Without it the text is a search that lists
    // partial matches; with it the barcode must match in full and the product goes into the cart
    // at once.
    void barcodeScanAddsExactMatchesOnly()
    {
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        setPref(QStringLiteral("mode_pencarian_penjualan"), QStringLiteral("barcode"));
        t.addProduct(QStringLiteral("Kopi"), 10, 5000, true, { { QStringLiteral("barcode"), QStringLiteral("8991") } });
        t.addProduct(QStringLiteral("Arsip"), 10, 5000, true,
            { { QStringLiteral("barcode"), QStringLiteral("8992") }, { QStringLiteral("is_active"), 0 } });
        t.start();
        t.c->setSearchText(QStringLiteral("899"));
        QCOMPARE(t.c->hasilPencarian().size(), 1); // the archived product is not in the cache
        // The field is cleared after a hit, so the next scan does not get appended to this code.
        t.c->setSearchText(QStringLiteral("8991\r"));
        QCOMPARE(t.c->searchText(), QString());
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Kopi +1"));
        // The same "899" that found a product as a search is refused as a scan, because it is just
        // part of a barcode.
        t.c->setSearchText(QStringLiteral("899\n"));
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Barcode tidak ditemukan"));
        t.c->setSearchText(QStringLiteral("8992\n"));
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Barcode tidak ditemukan"));
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(lineValue(t, 0, "jumlah"), 1.0);
    }

    // Declining hides an offer for as long as the number of rewards the cart earns stays the same.
    // Once that number changes the offer is made again, and a new cart forgets what was declined.
    void declinedOfferReturnsOnlyWhenTheEntitlementChanges()
    {
        auto db = ZT_OPEN_ENGINE(kSqlite);
        Till t(std::move(db), kSqlite);
        Database *raw = t.db.get();
        // The repository asks for the database through the callback. It refers to the one the Till
        // holds and is declared after it, so it is destroyed first.
        SqlitePromoBeliTebusRepository rules([raw]() -> Database & { return *raw; });
        PromoBeliTebusHelper::setRepo(&rules);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 100, 10000);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 100, 3000);
        // Each full 2 Kopi earn one Teh for 1000 instead of 3000: 2 pieces give 1, 4 pieces give
        // 2. The rule's name speaks of a free tea, but reward_type and harga_tebus make it a
        // reduced price.
        rules.insertRule({ { QStringLiteral("nama"), QStringLiteral("Beli 2 gratis teh") },
            { QStringLiteral("trigger_mode"), QStringLiteral("MIN_QTY") },
            { QStringLiteral("id_produk_trigger"), kopi }, { QStringLiteral("trigger_qty"), 2.0 },
            { QStringLiteral("id_produk_reward"), teh },
            { QStringLiteral("reward_type"), QStringLiteral("TEBUS_MURAH") }, { QStringLiteral("harga_tebus"), 1000.0 },
            { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
        t.start();
        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), two));
        QCOMPARE(t.c->promoOffers().size(), 1);
        t.c->tolakPromo(t.c->promoOffers().first());
        QVERIFY(t.c->promoOffers().isEmpty());
        QVERIFY(t.c->tambahAtauEditProduk(t.product(teh)));
        QVERIFY(t.c->promoOffers().isEmpty()); // same entitlement: stays declined
        // Merges to 4 Kopi, which raises the earned rewards from 1 to 2. The offer returns for the
        // full 2, as none has been taken yet.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), two));
        QCOMPARE(t.c->promoOffers().size(), 1);
        QCOMPARE(t.c->promoOffers().first().pendingQty, 2);
        QVERIFY(t.c->terimaPromo(t.c->promoOffers().first(), t.product(teh)));
        QVERIFY(t.c->promoOffers().isEmpty());
        // Two rewards at 1000 each on a line of their own, apart from the Teh bought at full
        // price. The line also keeps the normal price of 3000.
        QCOMPARE(t.c->keranjang().last().value(QStringLiteral("subtotal")).toDouble(), 2000.0);
        QCOMPARE(t.c->keranjang().last().value(QStringLiteral("promo_harga_normal")).toDouble(), 3000.0);

        // Declining again, then parking the bill: the next cart starts clean.
        t.c->hapusItem(t.c->keranjang().size() - 1);
        // With the reward line removed the right is open again, so there is an offer to decline.
        t.c->tolakPromo(t.c->promoOffers().first());
        QVERIFY(!t.c->promoDitolak().isEmpty());
        t.c->setNama(QStringLiteral("Ani"));
        QVERIFY(t.c->simpanOpenBill());
        // The list itself is checked, as the coming offer alone would prove little: the declined
        // one stood for 2 rewards, while the next cart of 2 Kopi earns 1.
        QVERIFY(t.c->promoDitolak().isEmpty());
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), two));
        QCOMPARE(t.c->promoOffers().size(), 1);
        PromoBeliTebusHelper::setRepo(nullptr);
    }
};

// The class sits in a .cpp file, so the moc output for its Q_OBJECT has to be included after it,
// as the next line does.
ZORVO_TEST(TstCheckoutCart)
#include "tst_checkout_cart.moc"
