/*
 * Runs one digital cart line at a time through PpobOrderStep against a scripted HTTP stub and a
 * fresh SQLite database, and checks that the line causes at most one order request.
 * OrderTill::save plays the caller: it runs the step, spins the event loop until the result
 * arrives, copies the serial into the line and then stores the sale. The ppob_order row, found by
 * the line's key, is what carries an accepted order over to a second save. FakeUi does the waiting
 * with a real PpobStatusPoller, so scripted detail answers decide how a wait ends. The last test
 * drives the poller alone, without the step.
 */
#include "billpay/ppob_order_step.h"
#include "billpay/ppob_status_poller.h"
#include "billpay_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using billpay::PpobOrderResult;
using billpay::PpobOrderStep;
using billpay::PpobStatusPoller;

namespace {

// The till's dialogs: the waiting dialog polls for real (fast) and answers
// "Simpan Pending" once a series ends without a final status.
struct FakeUi : billpay::PpobTillUi {
    // Not owned. OrderTill's constructor must set it before the first save, because waitForResult
    // hands it to the poller.
    billpay::PpobApiService *api = nullptr;
    bool shown = true;
    int waits = 0;
    qint64 waitedTrId = 0;
    QString waitedCustomer;
    QStringList errors, failures;
    // Owned here because the poller has to outlive waitForResult, which returns while polling is
    // still going on. A second wait replaces it, which destroys the previous poller along with its
    // connections.
    std::unique_ptr<PpobStatusPoller> poller;

    bool screenShown() const override { return shown; }
    void waitForResult(const QString &customer, const QString &, qint64 trId, const QString &,
        std::function<void(const QVariantMap &)> done) override
    {
        // Counted so that a test can tell a pending result reached by waiting from one given
        // without opening the dialog.
        ++waits;
        waitedTrId = trId;
        waitedCustomer = customer;
        poller = std::make_unique<PpobStatusPoller>(api, trId);
        // Five milliseconds lets a full series of kAttempts polls finish well inside the 8 seconds
        // that OrderTill::save allows.
        poller->setIntervalMs(5);
        // Each ending of the poller becomes the map a dialog would hand back: "sukses" with sn,
        // "gagal" with message, or "pending" with nothing more. The lambdas hold their own copy of
        // done, since the parameter is gone by the time a signal fires.
        QObject::connect(poller.get(), &PpobStatusPoller::succeeded, [done](const QString &sn) {
            done({ { QStringLiteral("outcome"), QStringLiteral("sukses") }, { QStringLiteral("sn"), sn } });
        });
        QObject::connect(poller.get(), &PpobStatusPoller::failed, [done](const QString &reason) {
            done({ { QStringLiteral("outcome"), QStringLiteral("gagal") }, { QStringLiteral("message"), reason } });
        });
        QObject::connect(poller.get(), &PpobStatusPoller::queued, [done] {
            done({ { QStringLiteral("outcome"), QStringLiteral("pending") } });
        });
        poller->start();
    }
    void showFailure(
        const QString &, const QString &, const QString &, const QString &reason, std::function<void()> closed) override
    {
        // The reason is kept apart from errors, so a test can tell a failure reported after
        // waiting from an order refused at once. Closing happens immediately, as no cashier is
        // there to do it.
        failures << reason;
        closed();
    }
    void toastError(const QString &text) override { errors << text; }
};

// Stands in for the sale's store: one write that may be made to fail.
struct FakeSaleStore {
    bool failNext = false;
    QList<QVariantMap> stored;
    void store(const QVariantMap &line)
    {
        // Reading and clearing the flag in one step makes exactly one write fail, so the retry
        // that follows can succeed without the test resetting anything.
        if (std::exchange(failNext, false))
            throw std::runtime_error("disk penuh");
        stored << line;
    }
};

// Member order matters: step is built from f.api and from a lambda that reads db through this, so
// both are declared first and outlive it. For the same reason an OrderTill must stay where it was
// built; a copied or moved one would leave step pointing at the old object.
struct OrderTill {
    BillpayFixture f;
    zt::EngineHandle db = zt::freshSqliteDatabase();
    FakeUi ui;
    FakeSaleStore sales;
    PpobOrderStep step { &f.api, billpay::PpobOrderStore([this]() -> Database & { return *db; }) };

    OrderTill()
    {
        ui.api = &f.api;
        // Without a token the step refuses the order before sending anything. The token is set
        // through a static call and not per till, so each OrderTill sets it again, whatever an
        // earlier test removed.
        billpay::PpobApiService::saveToken(QStringLiteral("tok"));
    }

    // The save as the controller runs it: order first, then store the sale.
    std::optional<PpobOrderResult> save(QVariantMap &line, const QString &phone = QStringLiteral("00000"))
    {
        // Stays empty until the callback runs, which may be during run() or later from the event
        // loop. A wait that runs out returns nullopt, which the callers' QVERIFY(r) turns into a
        // failed test.
        std::optional<PpobOrderResult> out;
        step.run(line, phone, &ui, [&out](PpobOrderResult r) { out = r; });
        if (!QTest::qWaitFor([&out] { return out.has_value(); }, 8000))
            return std::nullopt;
        // True for pending results as well as finished ones, so a pending sale is stored too, with
        // the pending mark as its serial. A refused one leaves both the line and the store
        // untouched.
        if (out->proceed()) {
            line.insert(QStringLiteral("sn_token"), out->snToken);
            try {
                sales.store(line);
            } catch (const std::exception &) {
                // Emptying the serial makes the retry harder on purpose: the step can no longer
                // take the answer from the line and has to find the order by its ppob_line_key.
                line.insert(QStringLiteral("sn_token"), QString()); // the cashier retries
            }
        }
        return out;
    }
    QString rowStatus(const QString &key)
    {
        // The tests meet four values here: "terkirim" (sent, outcome unknown), "pending", "sukses"
        // and "gagal".
        return db->scalar(QStringLiteral("SELECT status FROM ppob_order WHERE line_key = ?"), { key }).toString();
    }
};

QVariantMap pulsaLine(const QString &key = QStringLiteral("L1"))
{
    // Several values are untidy so that the request body shows how they are cleaned. " 0812-111 "
    // goes out as "0812-111", the text "55" as the number 55, and the price 11500.7 as 11500, cut
    // off and not rounded to 11501.
    return { { QStringLiteral("ppob_line_key"), key }, { QStringLiteral("is_digital"), 1 },
        { QStringLiteral("vo_id"), QStringLiteral("55") },
        { QStringLiteral("nomor_tujuan"), QStringLiteral(" 0812-111 ") },
        { QStringLiteral("nama_pelanggan_pln"), QString() }, { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
        { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") }, { QStringLiteral("harga"), 11500.7 },
        { QStringLiteral("sn_token"), QString() } };
}

const QString kOrder = QStringLiteral("transaksi.php?order");
const QString kDetail = QStringLiteral("transaksi.php?detail");

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of its _data
// partner. Every test builds its own fixture, so no orders, rows or scripted answers pass from one
// to the next.
class TstPpobOrderStep : public zt::TestCase {
    Q_OBJECT

private slots:
    void instantSerial();
    void acceptedWithoutFollowUp();
    void pendingThroughAllPolls();
    void failureReasonFromOpsi();
    void refusedStoresNothing();
    void failedStoreRetryOrdersOnce_data();
    void failedStoreRetryOrdersOnce();
    void lostAnswerIsPending_data();
    void lostAnswerIsPending();
    void reloadedLineNeverOrdered();
    void requestValues_data();
    void requestValues();
    void freeAmountAbovePriceRefused();
    void pollerNeverOverlapsAndStops();
};

void TstPpobOrderStep::instantSerial()
{
    OrderTill t;
    // The answer holds both an order id and a serial. The serial wins: it is trimmed and used at
    // once, and the id does not lead to a wait.
    t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":"901","sn":" 1234-5678 "}})");
    QVariantMap line = pulsaLine();
    const auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Done);
    QCOMPARE(r->snToken, QStringLiteral("1234-5678"));
    QVERIFY(!r->withdrawPrint());
    QCOMPARE(t.ui.waits, 0);
    QCOMPARE(t.sales.stored.size(), 1);
    QCOMPARE(t.rowStatus(QStringLiteral("L1")), QStringLiteral("sukses"));
}

void TstPpobOrderStep::acceptedWithoutFollowUp()
{
    OrderTill t;
    // Neither a serial nor an order id: nothing to wait for.
    t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{}})");
    QVariantMap line = pulsaLine();
    auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->snToken, QStringLiteral("-"));
    QCOMPARE(t.ui.waits, 0);

    // With an order id but the screen gone: pending, never "done".
    OrderTill gone;
    gone.ui.shown = false;
    // A serial of "-" counts as no serial, otherwise this order would be reported as done. The id
    // is a bare number here and text in other tests; both forms are accepted.
    gone.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":77,"sn":"-"}})");
    QVariantMap line2 = pulsaLine();
    r = gone.save(line2);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Pending);
    QCOMPARE(r->snToken, QStringLiteral("PENDING (Cek Riwayat PPOB)"));
    QVERIFY(r->withdrawPrint());
    QCOMPARE(gone.ui.waits, 0);
    QVERIFY(gone.ui.errors.isEmpty());
}

void TstPpobOrderStep::pendingThroughAllPolls()
{
    OrderTill t;
    t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":"314"}})");
    t.f.stub.scriptJson(kDetail, R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})");
    QVariantMap line = pulsaLine();
    const auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(t.ui.waitedTrId, 314);
    // The exact count shows that a "pending" answer neither ends the series early nor stretches
    // it. The id makes a round trip: text "314" in the order's answer, a number for the dialog,
    // text again in each detail query.
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("detail")).size(), PpobStatusPoller::kAttempts);
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("detail")).last().query.queryItemValue(QStringLiteral("tr_id")),
        QStringLiteral("314"));
    QCOMPARE(r->kind, PpobOrderResult::Kind::Pending);
    QCOMPARE(t.sales.stored.value(0).value(QStringLiteral("sn_token")), QStringLiteral("PENDING (Cek Riwayat PPOB)"));
    QCOMPARE(t.rowStatus(QStringLiteral("L1")), QStringLiteral("pending"));
}

void TstPpobOrderStep::failureReasonFromOpsi()
{
    OrderTill t;
    t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":5}})");
    // A detail answer with status false only says that this check failed, not the order, so
    // polling must go on to the next answer.
    t.f.stub.scriptJson(kDetail, R"({"status":false,"message":"sibuk"})");
    // "Failed " must be recognised despite its capital and trailing space. As alasan_gagal is
    // empty, the reason comes from tr_opsi, which is JSON held inside a string and needs a second
    // parse; its gg value is then trimmed.
    t.f.stub.scriptJson(kDetail,
        R"({"status":true,"data":{"transaksi":{"tr_status":"Failed ","alasan_gagal":"","tr_opsi":"{\"gg\":\" Nomor tidak aktif \"}"}}})");
    QVariantMap line = pulsaLine();
    const auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Refused);
    QCOMPARE(t.ui.failures, QStringList { QStringLiteral("Nomor tidak aktif") });
    QVERIFY(t.sales.stored.isEmpty());
    QCOMPARE(t.rowStatus(QStringLiteral("L1")), QStringLiteral("gagal"));
}

void TstPpobOrderStep::refusedStoresNothing()
{
    OrderTill t;
    // With no message in the answer, the toast falls back to "Kesalahan tidak diketahui".
    t.f.stub.scriptJson(kOrder, R"({"status":false})");
    QVariantMap line = pulsaLine();
    auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Refused);
    QCOMPARE(t.ui.errors, QStringList { QStringLiteral("Transaksi PPOB Gagal: Kesalahan tidak diketahui") });
    QVERIFY(t.sales.stored.isEmpty());

    // Signed out: refused with the client's message, nothing sent.
    billpay::PpobApiService::removeToken();
    // A new key keeps the row left by L1 out of the picture, so the refusal can only come from the
    // missing token. The order count below stays at 1, from the first save.
    QVariantMap other = pulsaLine(QStringLiteral("L2"));
    r = t.save(other);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Refused);
    QCOMPARE(t.ui.errors.last(), QStringLiteral("Transaksi PPOB Gagal: Token tidak ada"));
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("order")).size(), 1);
}

void TstPpobOrderStep::failedStoreRetryOrdersOnce_data()
{
    QTest::addColumn<QByteArray>("orderAnswer");
    // The number of pending answers scripted ahead of the final success. detailCalls is the total
    // over both saves: in the last row the first save uses up kAttempts polls and the retry needs
    // one more.
    QTest::addColumn<int>("pendingPolls");
    QTest::addColumn<int>("detailCalls");
    QTest::newRow("serial at once") << QByteArray(R"({"status":true,"data":{"tr_id":8,"sn":"SN-1"}})") << 0 << 0;
    QTest::newRow("serial after polling") << QByteArray(R"({"status":true,"data":{"tr_id":8}})") << 0 << 1;
    // Saved as pending, the store failed: the retry follows the accepted
    // order instead of placing another.
    QTest::newRow("queued, then retried") << QByteArray(R"({"status":true,"data":{"tr_id":8}})")
                                          << PpobStatusPoller::kAttempts << PpobStatusPoller::kAttempts + 1;
}

void TstPpobOrderStep::failedStoreRetryOrdersOnce()
{
    QFETCH(QByteArray, orderAnswer);
    QFETCH(int, pendingPolls);
    QFETCH(int, detailCalls);
    OrderTill t;
    t.f.stub.scriptJson(kOrder, orderAnswer);
    for (int i = 0; i < pendingPolls; ++i)
        t.f.stub.scriptJson(kDetail, R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})");
    // Scripted for every row, though "serial at once" never asks for it; its expected count of 0
    // detail calls proves that.
    t.f.stub.scriptJson(kDetail, R"({"status":true,"data":{"transaksi":{"tr_status":"sukses","sn":"SN-1"}}})");
    t.sales.failNext = true;
    QVariantMap line = pulsaLine();
    QVERIFY(t.save(line));
    QVERIFY(t.sales.stored.isEmpty());
    QVERIFY(line.value(QStringLiteral("sn_token")).toString().isEmpty());

    // Same line, same key, serial emptied. The step must return SN-1 from what it recorded or by
    // asking about the accepted order, while the order count stays at 1.
    const auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->snToken, QStringLiteral("SN-1"));
    QCOMPARE(t.sales.stored.size(), 1);
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("order")).size(), 1);
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("detail")).size(), detailCalls);
}

void TstPpobOrderStep::lostAnswerIsPending_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("answer after the time-out") << "late";
    // The service took the order, then the connection closed before its
    // answer: the HTTP layer must not send it again.
    QTest::newRow("connection cut after the request") << "cut";
    // A gateway's page says nothing of whether the order was carried out.
    QTest::newRow("gateway error page") << "html";
}

void TstPpobOrderStep::lostAnswerIsPending()
{
    QFETCH(QString, how);
    OrderTill t;
    if (how == QLatin1String("late"))
        t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":1,"sn":"LATE"}})", 900); // beyond the time-out
    else if (how == QLatin1String("cut"))
        t.f.stub.scriptDrop(kOrder);
    else
        t.f.stub.script(kOrder, { 502, "text/html", "<html><body>Bad Gateway</body></html>", 0, false });
    QVariantMap line = pulsaLine();
    auto r = t.save(line);
    QVERIFY(r);
    // Reporting a refusal here would invite the cashier to order again although the service may
    // have carried the first one out. Pending keeps the sale and sends the cashier to the history.
    QCOMPARE(r->kind, PpobOrderResult::Kind::Pending);
    QCOMPARE(r->snToken, QStringLiteral("PENDING (Cek Riwayat PPOB)"));
    QVERIFY(t.ui.errors.isEmpty());
    // Recorded as sent, its outcome unknown (the line as ordered kept with it).
    QCOMPARE(t.rowStatus(QStringLiteral("L1")), QStringLiteral("terkirim"));
    QVERIFY(!t.db->scalar(QStringLiteral("SELECT baris FROM ppob_order WHERE line_key = 'L1'")).toString().isEmpty());

    // Never re-sent, neither by the client nor by a second save.
    QTest::qWait(1000);
    // The first save left the pending mark in the line. Clearing it forces the step to rely on its
    // "terkirim" record, since a line that already has a serial is not ordered anyway.
    line.insert(QStringLiteral("sn_token"), QString());
    r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Pending);
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("order")).size(), 1);
}

void TstPpobOrderStep::reloadedLineNeverOrdered()
{
    OrderTill t;
    QVariantMap line = pulsaLine(QStringLiteral("reloaded"));
    // A serial already in the line is returned as it stands, without a request.
    line.insert(QStringLiteral("sn_token"), QStringLiteral("SN-OLD"));
    auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->snToken, QStringLiteral("SN-OLD"));
    // A line without its order key is refused rather than risk a second order.
    QVariantMap bare = pulsaLine(QString());
    r = t.save(bare);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Refused);
    // Gives a request sent by mistake time to reach the stub; checking at once could pass too
    // early.
    QTest::qWait(50);
    QVERIFY(t.f.stub.requests().isEmpty());
}

void TstPpobOrderStep::requestValues_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("phone");
    // Compared byte for byte, so the order of the keys and the number or text form of each value
    // count too.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("waitedCustomer");

    // A meter number is reduced to its digits, "12-34 56" to "123456", and goes out as id_plgn.
    // The phone "00000" means none was given, so no_hp then repeats the meter number; a real phone
    // is sent as typed, space included.
    const QVariantMap pln { { QStringLiteral("op_produk"), QStringLiteral("TOKEN_PLN") },
        { QStringLiteral("nomor_tujuan"), QStringLiteral("12-34 56") },
        { QStringLiteral("nama_pelanggan_pln"), QStringLiteral("BUDI") } };
    QTest::newRow("meter, phone given")
        << pln << "0812 345" << QByteArray(R"({"vo_id":55,"no_hp":"0812 345","id_plgn":"123456","custom_harga":11500})")
        << "BUDI";
    QTest::newRow("meter, no phone") << pln << "00000"
                                     << QByteArray(
                                            R"({"vo_id":55,"no_hp":"123456","id_plgn":"123456","custom_harga":11500})")
                                     << "BUDI";
    // op_produk is still "pulsa" here, so the product name alone has to mark the line as a meter
    // token.
    QTest::newRow("meter by name") << QVariantMap { { QStringLiteral("nama"), QStringLiteral("Token PLN 20rb") },
        { QStringLiteral("nomor_tujuan"), QStringLiteral("5-6") } }
                                   << "00000"
                                   << QByteArray(R"({"vo_id":55,"no_hp":"56","id_plgn":"56","custom_harga":11500})")
                                   << "";
    // The phone passed to the step, "0899", is ignored: for phone credit no_hp is the line's own
    // target number.
    QTest::newRow("phone credit keeps dashes")
        << QVariantMap {} << "0899"
        << QByteArray(R"({"vo_id":55,"no_hp":"0812-111","id_plgn":"","custom_harga":11500})") << "";
    // A free amount goes out only where the price paid covers it.
    QTest::newRow("free amount")
        << QVariantMap { { QStringLiteral("op_produk"), QStringLiteral("uang_digital_bebas_nominal") },
               { QStringLiteral("nama_pelanggan_pln"), QStringLiteral("10000") } }
        << "00000"
        << QByteArray(R"({"vo_id":55,"no_hp":"0812-111","id_plgn":"10000","custom_harga":11500,"nominal":10000})")
        << "";
    // nominal_bebas is not read as the amount. With nama_pelanggan_pln empty the body has no
    // nominal at all, and the 50000 is not held against the price either.
    QTest::newRow("free amount without amount")
        << QVariantMap { { QStringLiteral("op_produk"), QStringLiteral("ewallet bebas") },
               { QStringLiteral("nominal_bebas"), QStringLiteral("50000") } }
        << "00000" << QByteArray(R"({"vo_id":55,"no_hp":"0812-111","id_plgn":"","custom_harga":11500})") << "";
}

void TstPpobOrderStep::requestValues()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QString, phone);
    QFETCH(QByteArray, body);
    QFETCH(QString, waitedCustomer);
    OrderTill t;
    // An id without a serial forces a wait, which is the only way waitedCustomer gets filled.
    t.f.stub.scriptJson(kOrder, R"({"status":true,"data":{"tr_id":3}})");
    // "success" is accepted just like "sukses", and with sn empty the serial is taken from the
    // JSON text in tr_opsi, giving "99".
    t.f.stub.scriptJson(
        kDetail, R"({"status":true,"data":{"transaksi":{"tr_status":"success","sn":"","tr_opsi":"{\"sn\":\"99\"}"}}})");
    QVariantMap line = pulsaLine();
    // Only the keys a row names are overwritten; the rest keep pulsaLine's values.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        line.insert(it.key(), it.value());
    const auto r = t.save(line, phone);
    QVERIFY(r);
    QCOMPARE(t.f.stub.requestsFor(QStringLiteral("order")).value(0).body, body);
    QCOMPARE(t.ui.waitedCustomer, waitedCustomer);
    QCOMPARE(r->snToken, QStringLiteral("99"));
}

// 50.000 sent for a sale of 11.500: refused before anything goes out.
void TstPpobOrderStep::freeAmountAbovePriceRefused()
{
    OrderTill t;
    QVariantMap line = pulsaLine();
    line.insert(QStringLiteral("op_produk"), QStringLiteral("uang_digital_bebas_nominal"));
    // The step reads the amount from this field, and 50000 is more than the 11500 the customer
    // pays.
    line.insert(QStringLiteral("nama_pelanggan_pln"), QStringLiteral("50000"));
    const auto r = t.save(line);
    QVERIFY(r);
    QCOMPARE(r->kind, PpobOrderResult::Kind::Refused);
    QCOMPARE(t.ui.errors,
        QStringList { QStringLiteral("Transaksi PPOB Gagal: Harga jual lebih kecil dari nominal yang akan dikirim.") });
    QTest::qWait(50);
    QVERIFY(t.f.stub.requests().isEmpty());
    QVERIFY(t.sales.stored.isEmpty());
}

void TstPpobOrderStep::pollerNeverOverlapsAndStops()
{
    BillpayFixture f;
    billpay::PpobApiService::saveToken(QStringLiteral("t"));
    // Each answer takes longer than the interval.
    f.stub.scriptJson(kDetail, R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})", 60);
    auto poller = std::make_unique<PpobStatusPoller>(&f.api, 7);
    poller->setIntervalMs(10);
    int ticks = 0;
    QObject::connect(poller.get(), &PpobStatusPoller::progress, [&ticks](int) { ++ticks; });
    poller->start();
    QTest::qWait(400);
    // Each check waits for the one before: at most one in flight.
    QVERIFY(poller->checksSent() - f.stub.requests().size() <= 1);
    // One round takes about 70 ms, the 60 ms answer plus the 10 ms interval. In whole numbers 400
    // / 70 + 1 is 6, while a poller that ignored pending answers could send around 40.
    QVERIFY2(poller->checksSent() <= 400 / 70 + 1, qPrintable(QString::number(poller->checksSent())));
    // Guards against a poller that keeps within the limits above merely by doing nothing.
    QVERIFY(ticks >= 2);
    poller.reset(); // the dialog is gone
    const int sent = f.stub.requests().size();
    QTest::qWait(200);
    // One more is allowed, because a check sent just before the reset may not have reached the
    // stub yet. After this wait the count has to stand still.
    QVERIFY(f.stub.requests().size() <= sent + 1);
    const int after = f.stub.requests().size();
    QTest::qWait(200);
    QCOMPARE(f.stub.requests().size(), after);
}

// The moc include that follows is needed because a Q_OBJECT class is declared in a .cpp; without
// it the class's meta-object code is missing and the test does not link.
ZORVO_TEST(TstPpobOrderStep)
#include "tst_ppob_order_step.moc"
