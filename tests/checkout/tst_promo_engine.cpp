/*
 * Checks how promotion rules and a cart become reward offers. Small builders make a complete rule,
 * a plain cart line and a reward line; each table row changes one condition and states the reward
 * units earned and the units still owed. The evaluation tests pass these rows to the engine's
 * static functions and read the returned offers, so no database or window is involved. The
 * remaining tests cover the order of offers, the price of a reward and values of the wrong kind,
 * which must raise DbError instead of being taken as zero.
 */
#include "test_case.h"
#include "test_registry.h"

#include "checkout/promo_beli_tebus_engine.h"
#include "database/db_error.h"

#include <QTest>

namespace {

// Starts from a rule that works: 3 units of product 12, or 100000 net, earn 1 free unit of product
// 40 per multiple. A test passes only what differs in `over`. Changing a default here shifts the
// expected numbers of nearly every row below.
Row rule(qint64 id, const QString &mode, const QVariantMap &over = {})
{
    Row r { { QStringLiteral("id"), id }, { QStringLiteral("nama"), QStringLiteral("Promo") },
        { QStringLiteral("trigger_mode"), mode }, { QStringLiteral("id_produk_trigger"), 12 },
        { QStringLiteral("trigger_qty"), 3.0 }, { QStringLiteral("trigger_net"), 100000.0 },
        { QStringLiteral("id_produk_reward"), 40 }, { QStringLiteral("reward_type"), QStringLiteral("GRATIS") },
        { QStringLiteral("harga_tebus"), 0.0 }, { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") },
        { QStringLiteral("qty_reward_per_hak"), 1.0 }, { QStringLiteral("is_active"), 1 } };
    // Overrides go in after the defaults, so the same key is replaced. An override holding an
    // empty QVariant leaves the key present with a null value, which is how the null cases are
    // built.
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

Row line(qint64 id, double jumlah, double subtotal)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("jumlah"), jumlah },
        { QStringLiteral("subtotal"), subtotal } };
}

// A reward line is always product 40 with a net value of 0. The flag is a QVariant and not a bool
// so that a test can store integer 1 and check that only a real boolean marks a reward.
Row reward(qint64 ruleId, double jumlah, const QVariant &flag = true)
{
    return { { QStringLiteral("id"), 40 }, { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("subtotal"), 0.0 },
        { QStringLiteral("is_promo_reward"), flag }, { QStringLiteral("promo_rule_id"), ruleId } };
}

} // namespace

class TstPromoEngine : public zt::TestCase {
    Q_OBJECT

private slots:
    // `entitled` is the whole right earned by the cart and `pending` is that right less the reward
    // units already in it. An offer exists only while something is pending, so 0 in `entitled`
    // also stands for a right that has been used up.
    void entitlesAndOwes_data()
    {
        QTest::addColumn<Row>("rule");
        QTest::addColumn<Rows>("cart");
        QTest::addColumn<int>("entitled"); // 0: no offer
        QTest::addColumn<int>("pending");
        const QString q = QStringLiteral("MIN_QTY"), n = QStringLiteral("MIN_NET");
        const QString k = QStringLiteral("hak_mode");
        QTest::newRow("2.9 units of 3: nothing") << rule(1, q) << Rows { line(12, 2.9, 29000) } << 0 << 0;
        QTest::newRow("exactly 3 units") << rule(1, q) << Rows { line(12, 3, 30000) } << 1 << 1;
        // Quantities of the trigger product are added across lines before dividing: 4 + 3 = 7, and
        // 7 / 3 gives 2 whole multiples.
        QTest::newRow("two lines count together, KELIPATAN 7/3")
            << rule(1, q) << Rows { line(12, 4, 1), line(12, 3, 1) } << 2 << 2;
        QTest::newRow("SEKALI with 10 multiples")
            << rule(1, q, { { k, QStringLiteral("SEKALI") } }) << Rows { line(12, 30, 1) } << 1 << 1;
        QTest::newRow("null hak_mode is SEKALI")
            << rule(1, q, { { k, QVariant() } }) << Rows { line(12, 30, 1) } << 1 << 1;
        // Seven units earn 2 and 2 are in the cart, so nothing is owed and no offer is returned at
        // all.
        QTest::newRow("reward already given") << rule(1, q) << Rows { line(12, 7, 1), reward(1, 2) } << 0 << 0;
        QTest::newRow("more entitled later: 9 units, 2 given")
            << rule(1, q) << Rows { line(12, 9, 1), reward(1, 2) } << 3 << 1;
        QTest::newRow("reward of another rule does not count")
            << rule(1, q) << Rows { line(12, 3, 1), reward(2, 1) } << 1 << 1;
        // Given units are rounded to whole ones before they are subtracted. Six units earn 2: 1.5
        // rounds to 2 and leaves nothing, while 1.4 in the next row rounds to 1 and leaves 1.
        QTest::newRow("reward 1.5 counts as 2") << rule(1, q) << Rows { line(12, 6, 1), reward(1, 1.5) } << 0 << 0;
        QTest::newRow("reward 1.4 counts as 1") << rule(1, q) << Rows { line(12, 6, 1), reward(1, 1.4) } << 2 << 1;
        // Here the trigger and the reward are the same product. With an integer flag the 3 units
        // count as bought and not as given, hence 1 earned and 1 owed; with a true flag, in the
        // next row, they count as neither.
        QTest::newRow("integer 1 flag is an ordinary line")
            << rule(1, q, { { QStringLiteral("id_produk_trigger"), 40 } }) << Rows { reward(1, 3, 1) } << 1 << 1;
        QTest::newRow("reward units never trigger")
            << rule(1, q, { { QStringLiteral("id_produk_trigger"), 40 } }) << Rows { reward(1, 3) } << 0 << 0;
        QTest::newRow("trigger_qty 0") << rule(1, q, { { QStringLiteral("trigger_qty"), 0.0 } })
                                       << Rows { line(12, 9, 1) } << 0 << 0;
        QTest::newRow("trigger_qty null")
            << rule(1, q, { { QStringLiteral("trigger_qty"), QVariant() } }) << Rows { line(12, 9, 1) } << 0 << 0;
        QTest::newRow("no trigger product")
            << rule(1, q, { { QStringLiteral("id_produk_trigger"), QVariant() } }) << Rows { line(12, 9, 1) } << 0 << 0;
        QTest::newRow("unknown mode") << rule(1, QStringLiteral("MIN_X")) << Rows { line(12, 9, 1) } << 0 << 0;
        QTest::newRow("MIN_NET exactly reached") << rule(1, n) << Rows { line(5, 1, 100000) } << 1 << 1;
        QTest::newRow("MIN_NET short") << rule(1, n) << Rows { line(5, 1, 99999) } << 0 << 0;
        // 250000 holds two multiples of 100000, yet a net-value rule earns one right whatever its
        // hak_mode.
        QTest::newRow("MIN_NET KELIPATAN never more than one") << rule(1, n) << Rows { line(5, 1, 250000) } << 1 << 1;
        // The second reward line carries 20000. Counted in, the cart would reach 110000 and pass
        // the threshold of 100000; left out, it stays at 90000 and earns nothing.
        QTest::newRow("MIN_NET leaves reward lines out") << rule(
            1, n) << Rows { line(5, 1, 90000), reward(9, 1), [] {
                               Row r = reward(9, 1);
                               r.insert(QStringLiteral("subtotal"), 20000.0);
                               return r;
                           }() } << 0 << 0;
        QTest::newRow("MIN_NET trigger_net negative")
            << rule(1, n, { { QStringLiteral("trigger_net"), -5.0 } }) << Rows { line(5, 1, 250000) } << 0 << 0;
        QTest::newRow("per 0 counts as 1")
            << rule(1, q, { { QStringLiteral("qty_reward_per_hak"), 0.0 } }) << Rows { line(12, 3, 1) } << 1 << 1;
        QTest::newRow("per 1500 clamps to 999")
            << rule(1, q, { { QStringLiteral("qty_reward_per_hak"), 1500.0 }, { k, QStringLiteral("SEKALI") } })
            << Rows { line(12, 3, 1) } << 999 << 999;
        // SEKALI gives one right, so the result is the rounded units per right: 2.5 becomes 3.
        QTest::newRow("per 2.5 SEKALI rounds to 3")
            << rule(1, q, { { QStringLiteral("qty_reward_per_hak"), 2.5 }, { k, QStringLiteral("SEKALI") } })
            << Rows { line(12, 3, 1) } << 3 << 3;
        QTest::newRow("inactive rule") << rule(1, q, { { QStringLiteral("is_active"), 0 } }) << Rows { line(12, 3, 1) }
                                       << 0 << 0;
        QTest::newRow("is_active null") << rule(1, q, { { QStringLiteral("is_active"), QVariant() } })
                                        << Rows { line(12, 3, 1) } << 0 << 0;
    }
    void entitlesAndOwes()
    {
        QFETCH(Row, rule);
        QFETCH(Rows, cart);
        QFETCH(int, entitled);
        QFETCH(int, pending);
        const auto offers = PromoBeliTebusEngine::evaluatePendingOffers({ rule }, cart);
        // The early return matters: first() on an empty list is not allowed, so the checks below
        // need exactly one offer.
        if (entitled == 0) {
            QVERIFY(offers.isEmpty());
            return;
        }
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offers.first().entitledQty, entitled);
        QCOMPARE(offers.first().pendingQty, pending);
        QCOMPARE(offers.first().rewardProductId(), qint64(40));
    }

    // Both rules are met, by 3 units and by a net value of 150000. The offers come back as 7 then
    // 3, which shows that the list order decides and not the rule ids.
    void offersFollowTheRuleOrder()
    {
        const Rows cart { line(12, 3, 150000) };
        const auto offers = PromoBeliTebusEngine::evaluatePendingOffers(
            { rule(7, QStringLiteral("MIN_NET")), rule(3, QStringLiteral("MIN_QTY")) }, cart);
        QCOMPARE(offers.size(), 2);
        QCOMPARE(offers[0].rule.value(QStringLiteral("id")).toLongLong(), qint64(7));
        QCOMPARE(offers[1].rule.value(QStringLiteral("id")).toLongLong(), qint64(3));
    }

    // Only GRATIS forces the price to 0. Other types take harga_tebus, a type the table does not
    // otherwise use included, and a null price reads as 0.
    void rewardPrice_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("harga");
        QTest::addColumn<double>("price");
        QTest::newRow("GRATIS ignores harga_tebus") << QStringLiteral("GRATIS") << QVariant(5000.0) << 0.0;
        QTest::newRow("TEBUS_MURAH") << QStringLiteral("TEBUS_MURAH") << QVariant(5000.0) << 5000.0;
        QTest::newRow("TEBUS_MURAH null") << QStringLiteral("TEBUS_MURAH") << QVariant() << 0.0;
        QTest::newRow("other type priced by harga_tebus") << QStringLiteral("DISKON") << QVariant(750.0) << 750.0;
    }
    void rewardPrice()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, harga);
        QFETCH(double, price);
        QCOMPARE(PromoBeliTebusEngine::rewardPrice(rule(1, QStringLiteral("MIN_QTY"),
                     { { QStringLiteral("reward_type"), type }, { QStringLiteral("harga_tebus"), harga } })),
            price);
    }

    void wrongKindsAreErrors()
    {
        // The first line alone would earn an offer; the second, with a text id, makes the whole
        // evaluation throw instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(DbError,
            PromoBeliTebusEngine::evaluatePendingOffers({ rule(1, QStringLiteral("MIN_QTY")) },
                { line(12, 3, 1), Row { { QStringLiteral("id"), QStringLiteral("x") } } }));
        QVERIFY_THROWS_EXCEPTION(DbError,
            PromoBeliTebusEngine::evaluatePendingOffers(
                { rule(1, QStringLiteral("MIN_QTY"), { { QStringLiteral("id"), QStringLiteral("satu") } }) },
                { line(12, 3, 1) }));
        // The offer itself can be built without a reward product. The error comes only when
        // rewardProductId() is asked for it.
        PromoEligibleOffer o {
            rule(1, QStringLiteral("MIN_QTY"), { { QStringLiteral("id_produk_reward"), QVariant() } }), 1, 1
        };
        QVERIFY_THROWS_EXCEPTION(DbError, o.rewardProductId());
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included after it.
ZORVO_TEST(TstPromoEngine)
#include "tst_promo_engine.moc"
