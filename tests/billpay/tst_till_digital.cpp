#include "../checkout/checkout_fixture.h"
#include "billpay/ppob_order_step.h"
#include "billpay_fixture.h"
#include "checkout/digital_order_runner.h"
#include "screens/billpay/ppob_till_dialogs.h"
#include "screens/billpay/till_digital_items.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QTest>

using till::Till;
namespace ui = zt::ui;

namespace {

const QString kOrderTillDigital = QStringLiteral("transaksi.php?order");

// The till's dialogs: none is ever waited on in these scenarios; the screen
// can be marked gone.
struct QuietUi : billpay::PpobTillUi {
    bool shown = true;
    QStringList errors, pendings, failures;
    bool screenShown() const override { return shown; }
    void waitForResult(const QString &, const QString &, qint64, const QString &,
        std::function<void(const QVariantMap &)> done) override
    {
        done({ { QStringLiteral("outcome"), QStringLiteral("pending") } });
    }
    void showFailure(
        const QString &, const QString &, const QString &, const QString &reason, std::function<void()> closed) override
    {
        failures << reason;
        closed();
    }
    void toastError(const QString &text) override { errors << text; }
    void toastPending(const QString &text) override { pendings << text; }
};

// A till on a fresh file whose controller orders through the loopback
// stand-in, with the order record in the same database as the sale.
struct DigitalTill {
    BillpayFixture f;
    Till t { zt::freshSqliteDatabase(), QStringLiteral("sqlite") };
    QuietUi ui;
    PpobDigitalOrderRunner runner;

    DigitalTill()
        : runner(
            &f.api, [this]() -> Database & { return *t.db; }, &ui)
    {
        billpay::PpobApiService::saveToken(QStringLiteral("tok"));
        till::setPref(QStringLiteral("printer_address"), QStringLiteral("00:11:22:33:44:55"));
        t.start();
        t.c->setDigitalOrderRunner(&runner);
    }

    // The line the digital-item dialog hands back.
    void addPulsa(const QString &lineKey = QStringLiteral("L1"))
    {
        const Row line { { QStringLiteral("id"), -55 }, { QStringLiteral("is_digital"), 1 },
            { QStringLiteral("vo_id"), QStringLiteral("55") }, { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") },
            { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
            { QStringLiteral("nomor_tujuan"), QStringLiteral("081211112222") },
            { QStringLiteral("nama_pelanggan_pln"), QString() }, { QStringLiteral("harga"), 11500.0 },
            { QStringLiteral("harga_jual"), 11500.0 }, { QStringLiteral("sn_token"), QString() },
            { QStringLiteral("ppob_line_key"), lineKey } };
        QVERIFY(t.c->tambahProdukDigital(line));
    }
    // Saves and waits for the order and the store to finish.
    void save(bool cetak = true)
    {
        t.c->simpanTransaksi(cetak);
        QVERIFY(QTest::qWaitFor([this] { return !t.c->isSaving(); }, 8000));
    }
    int orders() const { return int(f.stub.requestsFor(QStringLiteral("order")).size()); }
    QString storedSerial() const
    {
        return t.db->scalar(QStringLiteral("SELECT sn_token FROM penjualan_detail WHERE id_produk = -55")).toString();
    }
};

} // namespace

class TstTillDigital : public zt::TestCase {
    Q_OBJECT

private slots:
    void saveOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("bayar");
        QTest::addColumn<bool>("screenShown");
        QTest::addColumn<int>("orders");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("printed");

        const QByteArray serial = R"({"status":true,"data":{"tr_id":"901","sn":" 1234-5678 "}})";
        QTest::newRow("instant serial") << serial << "20000" << true << 1 << true << "1234-5678" << 1;
        QTest::newRow("order refused: nothing stored")
            << QByteArray(R"({"status":false,"message":"Saldo tidak cukup"})") << "20000" << true << 1 << false
            << QString() << 0;
        // A sale the till refuses anyway never reaches the service.
        QTest::newRow("guest short: refused before ordering")
            << serial << "100" << true << 0 << false << QString() << 0;
        QTest::newRow("accepted, screen gone: pending, not printed")
            << QByteArray(R"({"status":true,"data":{"tr_id":77}})") << "20000" << false << 1 << true
            << billpay::PpobOrderStep::kPendingMark << 0;
    }
    void saveOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, bayar);
        QFETCH(bool, screenShown);
        QFETCH(int, orders);
        QFETCH(bool, stored);
        QFETCH(QString, serial);
        QFETCH(int, printed);

        DigitalTill d;
        d.ui.shown = screenShown;
        d.f.stub.scriptJson(kOrderTillDigital, answer);
        d.addPulsa();
        d.t.c->setBayarText(bayar);
        const QByteArray before = d.t.digest();
        d.save();

        QCOMPARE(d.orders(), orders);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(stored ? 1 : 0));
        QCOMPARE(d.t.printer.jobs.size(), printed);
        if (stored) {
            QCOMPARE(d.storedSerial(), serial);
            QVERIFY(d.t.c->keranjang().isEmpty());
        } else {
            QCOMPARE(d.t.digest(), before);
            QCOMPARE(d.t.c->keranjang().size(), 1);
            QVERIFY(d.t.c->keranjang().first().value(QStringLiteral("sn_token")).toString().isEmpty());
        }
    }

    // The store fails after the service accepted the order: the retry keeps
    // the serial and stores the sale without a second order.
    void failedStoreRetryOrdersOnce()
    {
        DigitalTill d;
        d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901","sn":"SN-1"}})");
        d.addPulsa();
        d.t.c->setBayarText(QStringLiteral("20000"));
        d.t.db->exec(QStringLiteral("CREATE TRIGGER tolak BEFORE INSERT ON penjualan "
                                    "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        d.save();
        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(0));
        QCOMPARE(d.t.c->keranjang().size(), 1);
        QCOMPARE(d.t.c->keranjang().first().value(QStringLiteral("sn_token")).toString(), QStringLiteral("SN-1"));

        d.t.db->exec(QStringLiteral("DROP TRIGGER tolak"));
        QVERIFY(d.t.c->simpanTransaksi(false)); // nothing to order: stored at once
        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(1));
        QCOMPARE(d.storedSerial(), QStringLiteral("SN-1"));
    }

    // A reloaded digital sale carries its serial and is stored again without
    // an order; with no runner at all it still stores.
    void reloadOrdersNothing()
    {
        DigitalTill d;
        d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901","sn":"SN-1"}})");
        d.addPulsa();
        d.t.c->setBayarText(QStringLiteral("20000"));
        qint64 id = 0;
        QObject::connect(
            d.t.c.get(), &PenjualanController::saved, [&id](qint64 saved, const QString &) { id = saved; });
        d.save(false);
        QVERIFY(id > 0);
        QCOMPARE(d.orders(), 1);

        d.t.c->setDigitalOrderRunner(nullptr);
        QVERIFY(d.t.c->reloadTransaksi(id));
        QCOMPARE(d.t.c->keranjang().first().value(QStringLiteral("sn_token")).toString(), QStringLiteral("SN-1"));
        d.t.c->setBayarText(QStringLiteral("20000"));
        QVERIFY(d.t.c->simpanTransaksi(false));
        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.t.count(QStringLiteral("penjualan"), QStringLiteral("status = 'completed'")), qint64(1));
    }

    // Unordered digital lines can be neither parked nor saved without the
    // order step; nothing is written and the cart stays.
    void unorderedLineRefused()
    {
        DigitalTill d;
        d.addPulsa();
        d.t.c->setNama(QStringLiteral("Budi"));
        const QByteArray before = d.t.digest();
        QVERIFY(!d.t.c->simpanOpenBill());
        QVERIFY(d.t.noticeTexts().join(u'|').contains(QStringLiteral("tidak bisa disimpan sebagai bill")));

        d.t.c->setDigitalOrderRunner(nullptr);
        d.t.c->setBayarText(QStringLiteral("20000"));
        QVERIFY(!d.t.c->simpanTransaksi(false));
        QVERIFY(!d.t.c->isSaving());
        QCOMPARE(d.orders(), 0);
        QCOMPARE(d.t.digest(), before);
        QCOMPARE(d.t.c->keranjang().size(), 1);
    }

    // The sales screen's glue: the catalogue is read on attach, the dialog's
    // line lands in the cart once, and the save orders through the till's
    // own dialogs over the screen.
    void screenGlue()
    {
        DigitalTill d;
        d.f.stub.scriptJson(QStringLiteral("katalog.php?katalog_langsung"),
            R"({"status":true,"data":{"voucher":[{"vo_id":"55","op_produk":"pulsa","vo_harga":"10250"}]}})");
        d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901","sn":"SN-9"}})");
        QWidget screen;
        screen.resize(900, 700);
        screen.show();
        TillDigitalItems glue(d.t.c.get(), &screen, [&d]() -> Database & { return *d.t.db; });
        QVERIFY(QTest::qWaitFor([&d] { return d.t.c->ppobVoucher().size() == 1; }, 5000));

        const Row product { { QStringLiteral("id"), -55 }, { QStringLiteral("is_digital"), 1 },
            { QStringLiteral("vo_id"), QStringLiteral("55") }, { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") },
            { QStringLiteral("op_produk"), QStringLiteral("pulsa") }, { QStringLiteral("harga_jual"), 10250.0 },
            { QStringLiteral("harga_modal"), 10250.0 } };
        glue.openProductDialog(product);
        auto *dialog = screen.findChild<PpobProductDialog *>(QStringLiteral("ppobProductDialog"));
        QVERIFY(dialog);
        ui::type(dialog, "ppobTarget", QStringLiteral("081211112222"));
        ui::click(dialog, "ppobProductConfirm");
        QCOMPARE(d.t.c->keranjang().size(), 1);
        const Row line = d.t.c->keranjang().first();
        QCOMPARE(line.value(QStringLiteral("jumlah")).toDouble(), 1.0);
        QCOMPARE(line.value(QStringLiteral("subtotal")).toDouble(), 10250.0);
        QVERIFY(!line.value(QStringLiteral("ppob_line_key")).toString().isEmpty());

        d.t.c->setBayarText(QStringLiteral("20000"));
        d.save(false);
        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.storedSerial(), QStringLiteral("SN-9"));
    }
};

ZORVO_TEST(TstTillDigital)
#include "tst_till_digital.moc"
