/*
 * Checks that a till set up as a client refuses a sale that moves a customer's savings, while
 * plain cash passes there and a master takes savings. Each data row sets the device role, builds
 * its own till on SQLite, rings up one 10,000 cup and tries to save it. The outcome is read from
 * the return value, the stored rows, the notice and the cart.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/text_key.h"
#include "settings/device_settings_service.h"

#include <QTest>

using namespace till;

// A LAN client's own file: a push carries its sales and debt payments, never
// its savings movements, so the till refuses to move savings there.
class TstTillLanClient : public zt::TestCase {
    Q_OBJECT

private slots:
    void savingsAtAClientTillAreRefused_data()
    {
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("how"); // "spent", "change" or "cash"
        QTest::addColumn<bool>("refused");
        QTest::newRow("client: savings spent") << true << key("spent") << true;
        QTest::newRow("client: change kept as savings") << true << key("change") << true;
        QTest::newRow("client: plain cash") << true << key("cash") << false;
        QTest::newRow("master: savings spent") << false << key("spent") << false;
    }
    void savingsAtAClientTillAreRefused()
    {
        QFETCH(bool, client);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        DeviceSettingsService::instance().setDeviceRole(client ? DeviceRole::client : DeviceRole::master);
        const QString engine = key("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 10000);
        // The 50,000 of savings covers the 5,000 spent below, so a refusal cannot come from a
        // short balance.
        t.addCustomer(key("Dewi"), key("0812555"), 50000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setNoHp(key("0812555"));
        if (how == QLatin1String("spent")) {
            t.c->setPakaiTabungan(true);
            t.c->setNominalTabunganText(key("5.000"));
            t.c->setBayarText(key("5.000"));
        } else if (how == QLatin1String("change")) {
            t.c->setKembalianKeTabungan(true);
            // 15,000 for a 10,000 cup leaves 5,000 of change to keep, so savings move although
            // none are spent.
            t.c->setBayarText(key("15.000"));
        } else {
            t.c->setBayarText(key("10.000"));
        }
        const bool saved = t.c->simpanTransaksi(false);
        QCOMPARE(saved, !refused);
        QCOMPARE(t.count(key("penjualan")), refused ? 0 : 1);
        if (refused) {
            // The whole sentence is compared, so a change of the till's wording has to be made
            // here too.
            QCOMPARE(t.noticeTexts().constLast(),
                key("Pembayaran dengan tabungan pelanggan tidak dapat dicatat di perangkat Client Multi Zorvo karena "
                    "tidak ikut terkirim ke Master. Catat di perangkat Master."));
            QCOMPARE(t.count(key("tabungan_mutasi")), 0);
            QCOMPARE(t.c->keranjang().size(), 1); // the cart stays for another payment
        }
    }
};

ZORVO_TEST(TstTillLanClient)
#include "tst_till_lan_client.moc"
