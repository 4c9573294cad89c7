#include "../checkout/checkout_fixture.h"
#include "billpay/ppob_order_step.h"
#include "billpay_fixture.h"
#include "checkout/digital_order_runner.h"
#include "sales_history/riwayat_model.h"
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

// The till's dialogs: the waiting dialog answers at once with outcome
// ("Simpan Pending" unless told otherwise); the screen can be marked gone.
struct QuietUi : billpay::PpobTillUi {
    bool shown = true;
    QVariantMap outcome { { QStringLiteral("outcome"), QStringLiteral("pending") } };
    QStringList errors, failures;
    bool screenShown() const override { return shown; }
    void waitForResult(const QString &, const QString &, qint64, const QString &,
        std::function<void(const QVariantMap &)> done) override
    {
        done(outcome);
    }
    void showFailure(
        const QString &, const QString &, const QString &, const QString &reason, std::function<void()> closed) override
    {
        failures << reason;
        closed();
    }
    void toastError(const QString &text) override { errors << text; }
};

const QString kRiwayatTillDigital = QStringLiteral("transaksi.php?riwayat");
const QString kDetailTillDigital = QStringLiteral("transaksi.php?detail");

// The service's latest orders as its history lists them: this till's pulsa
// order among another shop's.
QByteArray historyWith(const QString &status, const char *extra = "")
{
    return QStringLiteral(R"({"status":true,"data":{"transaksi":[)"
                          R"({"tr_id":"500","tr_no_hp":"081299990000","tr_custom_harga":"11500","tr_status":"sukses"},)"
                          R"({"tr_id":"901","tr_no_hp":"081211112222","tr_custom_harga":"11500","tr_status":"%1",)"
                          R"("tr_tanggal":"%2"%3}]}})")
        .arg(status, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QString::fromUtf8(extra))
        .toUtf8();
}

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
    // What the sales history shows for the newest sale.
    RiwayatModel::PpobState historyState() const
    {
        RiwayatModel model;
        model.setTable(t.transaksi->getRiwayatTable(QString()));
        return RiwayatModel::PpobState(model.index(0).data(RiwayatModel::PpobRole).toInt());
    }
    bool historySaysPaid() const
    {
        RiwayatModel model;
        model.setTable(t.transaksi->getRiwayatTable(QString()));
        return historyState() == RiwayatModel::PpobState::None
            && !model.index(0).data(RiwayatModel::HutangRole).toBool();
    }
    // The till opened again: it asks about the orders it does not know.
    void reopen()
    {
        t.dialogs.clear();
        t.c->periksaPesananPpob();
        QVERIFY(QTest::qWaitFor([this] { return !t.dialogs.isEmpty(); }, 8000));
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

    // The order's answer never comes (connection cut after the service took
    // it, the wait ran out, or "Simpan Pending"): sent once, stored as
    // pending and said so, shown as pending in the history, and settled by
    // asking the service when the till opens again.
    void unknownOutcomeStaysPending_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("laterAnswer"); // history (no order id) or detail (with one)
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("said");

        QTest::newRow("cut, later success") << "cut" << historyWith(QStringLiteral("Sukses"), R"(,"sn":"SN-77")")
                                            << "SN-77" << int(RiwayatModel::PpobState::None) << "sudah diperbarui";
        QTest::newRow("late, later failed")
            << "late" << historyWith(QStringLiteral("Gagal"), R"(,"alasan_gagal":"Nomor tidak aktif")")
            << "GAGAL: Nomor tidak aktif" << int(RiwayatModel::PpobState::Failed) << "kembalikan uang pelanggan";
        QTest::newRow("saved pending, later success")
            << "queued" << QByteArray(R"({"status":true,"data":{"transaksi":{"tr_status":"success","sn":"SN-9"}}})")
            << "SN-9" << int(RiwayatModel::PpobState::None) << "sudah diperbarui";
        QTest::newRow("saved pending, still pending")
            << "queued" << QByteArray(R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})")
            << billpay::PpobOrderStep::kPendingMark << int(RiwayatModel::PpobState::Pending) << "tercatat Pending";
    }
    void unknownOutcomeStaysPending()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, laterAnswer);
        QFETCH(QString, serial);
        QFETCH(int, state);
        QFETCH(QString, said);

        DigitalTill d;
        if (how == QLatin1String("cut"))
            d.f.stub.scriptDrop(kOrderTillDigital);
        else if (how == QLatin1String("late"))
            d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901","sn":"SN-1"}})", 700);
        else
            d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901"}})");
        d.addPulsa();
        d.t.c->setBayarText(QStringLiteral("20000"));
        const qsizetype noticesBefore = d.t.notices.size();
        d.save();

        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(1));
        QCOMPARE(d.storedSerial(), billpay::PpobOrderStep::kPendingMark);
        QCOMPARE(d.t.printer.jobs.size(), 0);
        QVERIFY(!d.t.notices.isEmpty());
        QCOMPARE(d.t.notices.last().first, PenjualanController::Notice::Warning);
        QCOMPARE(d.t.notices.last().second,
            QStringLiteral("Disimpan sebagai Pending. Cetak struk dari Riwayat PPOB setelah SN keluar."));
        for (const auto &n : d.t.notices.mid(noticesBefore))
            QVERIFY2(n.first != PenjualanController::Notice::Success, qPrintable(n.second));
        QCOMPARE(d.historyState(), RiwayatModel::PpobState::Pending);
        QVERIFY(!d.historySaysPaid());

        QTest::qWait(how == QLatin1String("late") ? 500 : 50); // the late answer comes and is ignored
        d.f.stub.scriptJson(how == QLatin1String("queued") ? kDetailTillDigital : kRiwayatTillDigital, laterAnswer);
        d.reopen();
        QCOMPARE(d.orders(), 1); // asked about, never ordered again
        QCOMPARE(d.storedSerial(), serial);
        QCOMPARE(int(d.historyState()), state);
        QVERIFY2(d.t.dialogs.last().second.contains(said), qPrintable(d.t.dialogs.last().second));
        QVERIFY(d.t.c->keranjang().isEmpty());
    }

    // The till stopped while the service was still working on the order:
    // its record says "sent". The next start finds it carried out, puts the
    // line back before the cashier with its serial, and saving stores it
    // without a second order.
    void restartWithOrderLeftSent()
    {
        DigitalTill d;
        d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"901","sn":"SN-77"}})");
        const Row line { { QStringLiteral("id"), -55 }, { QStringLiteral("is_digital"), 1 },
            { QStringLiteral("vo_id"), QStringLiteral("55") }, { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") },
            { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
            { QStringLiteral("nomor_tujuan"), QStringLiteral("081211112222") },
            { QStringLiteral("nama_pelanggan_pln"), QString() }, { QStringLiteral("harga"), 11500.0 },
            { QStringLiteral("harga_jual"), 11500.0 }, { QStringLiteral("sn_token"), QString() },
            { QStringLiteral("ppob_line_key"), QStringLiteral("K1") } };
        {
            // The till that stops: its order step is gone before the answer.
            auto *step = new billpay::PpobOrderStep(
                &d.f.api, billpay::PpobOrderStore([&d]() -> Database & { return *d.t.db; }));
            bool answered = false;
            step->run(line, QStringLiteral("00000"), &d.ui, [&answered](billpay::PpobOrderResult) { answered = true; });
            delete step;
            QVERIFY(QTest::qWaitFor([&d] { return d.orders() == 1; }, 5000));
            QTest::qWait(100);
            QVERIFY(!answered);
        }
        QCOMPARE(d.t.db->scalar(QStringLiteral("SELECT status FROM ppob_order WHERE line_key = 'K1'")).toString(),
            QStringLiteral("terkirim"));
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(0));

        d.f.stub.scriptJson(kRiwayatTillDigital, historyWith(QStringLiteral("sukses"), R"(,"sn":"SN-77")"));
        d.reopen();
        QVERIFY2(d.t.dialogs.last().second.contains(QStringLiteral("BERHASIL, SN SN-77")),
            qPrintable(d.t.dialogs.last().second));
        QCOMPARE(d.t.c->keranjang().size(), 1);
        QCOMPARE(d.t.c->keranjang().first().value(QStringLiteral("sn_token")).toString(), QStringLiteral("SN-77"));
        QCOMPARE(d.t.c->total(), 11500.0);

        d.t.c->setBayarText(QStringLiteral("11500"));
        d.save();
        QCOMPARE(d.orders(), 1);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(1));
        QCOMPARE(d.storedSerial(), QStringLiteral("SN-77"));
        QVERIFY(d.historySaysPaid());
        QVERIFY(d.t.db->scalar(QStringLiteral("SELECT id_penjualan FROM ppob_order WHERE line_key = 'K1'")).toLongLong()
            > 0);
        // Settled: the next opening has nothing to ask about.
        d.t.dialogs.clear();
        d.t.c->periksaPesananPpob();
        QTest::qWait(100);
        QVERIFY(d.t.dialogs.isEmpty());
        QCOMPARE(d.f.stub.requestsFor(QStringLiteral("riwayat")).size(), 1);
    }

    // After a provider failure the cart stays, and pressing again is a new
    // order, not a look at the failed one.
    void retryAfterFailureIsNewOrder_data()
    {
        QTest::addColumn<QByteArray>("firstAnswer");
        QTest::addColumn<bool>("failsWhileWaiting");
        QTest::newRow("refused at once") << QByteArray(R"({"status":false,"message":"Nomor tidak aktif"})") << false;
        QTest::newRow("failed while waiting") << QByteArray(R"({"status":true,"data":{"tr_id":"5"}})") << true;
    }
    void retryAfterFailureIsNewOrder()
    {
        QFETCH(QByteArray, firstAnswer);
        QFETCH(bool, failsWhileWaiting);
        DigitalTill d;
        d.f.stub.scriptJson(kOrderTillDigital, firstAnswer);
        d.f.stub.scriptJson(kOrderTillDigital, R"({"status":true,"data":{"tr_id":"6","sn":"SN-2"}})");
        if (failsWhileWaiting)
            d.ui.outcome = { { QStringLiteral("outcome"), QStringLiteral("gagal") },
                { QStringLiteral("message"), QStringLiteral("Nomor tidak aktif") } };
        d.addPulsa();
        d.t.c->setBayarText(QStringLiteral("20000"));
        d.save();
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(0));
        QCOMPARE(d.t.c->keranjang().size(), 1);

        d.ui.outcome = { { QStringLiteral("outcome"), QStringLiteral("pending") } };
        d.save();
        QCOMPARE(d.orders(), 2);
        QCOMPARE(d.t.count(QStringLiteral("penjualan")), qint64(1));
        QCOMPARE(d.storedSerial(), QStringLiteral("SN-2"));
        QCOMPARE(d.t.count(QStringLiteral("ppob_order")), qint64(2));
    }

    // A digital line is one order: the line editor cannot make it two.
    void digitalLineQuantityStaysOne()
    {
        DigitalTill d;
        d.addPulsa();
        const Row line = d.t.c->keranjang().first();
        PenjualanController::TambahArgs a;
        a.existingIndex = 0;
        a.jumlah = 2;
        QVERIFY(!d.t.c->tambahAtauEditProduk(Row { { QStringLiteral("id"), -55 } }, a));
        QCOMPARE(d.t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), 1.0);
        QCOMPARE(d.t.c->total(), 11500.0);
        QVERIFY(d.t.noticeTexts().join(u'|').contains(QStringLiteral("produk digital selalu 1")));
        // Added with two at once: refused as well.
        d.t.c->kosongkanKeranjang();
        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        QVERIFY(!d.t.c->tambahAtauEditProduk(line, two));
        QVERIFY(d.t.c->keranjang().isEmpty());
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
