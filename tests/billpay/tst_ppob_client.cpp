/*
 * Makes real HTTP calls from PpobApiService to a stub server and checks both ends: the request the
 * stub recorded and the result map the callback received. Tables of Op closures let one test body
 * run many API calls, each given a client, a context object and a Completion that stores the
 * outcome. A test that needs a token saves it and scripts the stub's answer before the call, then
 * waits for the Completion before it reads anything. The token and the service address live
 * outside the client object, so tests change them through static functions and QSettings, and
 * several tests need both to be absent when they start.
 */
#include "billpay_fixture.h"
#include "database/secret_store.h"
#include "test_case.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

using billpay::Delivery;
using billpay::PpobApiService;

using Op = std::function<void(PpobApiService &, QObject *, Completion &)>;
// Test tables store column values by meta type, so this std::function alias has to be declared at
// global scope before addColumn<Op> and QFETCH can carry it.
Q_DECLARE_METATYPE(Op)

namespace {

// Adapts a call whose callback takes only the result. The order calls build their Op by hand
// instead, because they pass deliverySink() to learn also how far the request got.
Op plainOp(std::function<void(PpobApiService &, QObject *, PpobApiService::Callback)> f)
{
    // f is captured by copy, since the table row outlives the lambda it was built from. The sink
    // is taken when the Op runs, so it belongs to the Completion of the current row, which must
    // stay alive until the answer arrives.
    return [f](PpobApiService &api, QObject *ctx, Completion &c) { f(api, ctx, c.sink()); };
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Renaming one of
// such a pair without the other leaves its QFETCH calls with no data.
class TstPpobClient : public zt::TestCase {
    Q_OBJECT

private slots:
    void wireForm_data();
    void wireForm();
    void missingToken_data();
    void missingToken();
    void unusableBody_data();
    void unusableBody();
    void transportFailure_data();
    void transportFailure();
    void lateAnswerIgnored();
    void writeLeavesOnce_data();
    void writeLeavesOnce();
    void tokenLivesInSecretStore();
    void plainTokenPreferenceMoved();
    void origin_data();
    void origin();
    void productionTimeouts();
};

// Each row pins one request exactly. Query and body are later compared as whole text, so the order
// of parameters, the order of JSON keys and the form of numbers all count, not just the values.
void TstPpobClient::wireForm_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    // Says whether the bearer headers are expected. A token is stored for every row, so a false
    // here proves that the call leaves it out even when there is one.
    QTest::addColumn<bool>("token");

    // The é must travel as plain UTF-8 bytes inside the JSON, not as an escape sequence, because
    // the body is compared byte for byte.
    QTest::newRow("login") << plainOp([](auto &a, auto *c, auto d) {
        a.login(QStringLiteral("toko1"), QStringLiteral("rahasia é"), c, d);
    }) << "POST"
                           << "auth.php"
                           << "action=login" << QByteArray(R"({"username":"toko1","password":"rahasia é"})") << false;
    QTest::newRow("register")
        << plainOp([](auto &a, auto *c, auto d) {
               // The name is a null QString and still has to appear in the body as an empty text,
               // neither left out nor written as null.
               a.registerAgent(QString(), QStringLiteral("u"), QStringLiteral("e@x.id"), QStringLiteral("0812"),
                   QStringLiteral("p"), QStringLiteral("Jl. Mawar 1"), c, d);
           })
        << "POST"
        << "auth.php"
        << "action=register"
        << QByteArray(
               R"({"name":"","username":"u","email":"e@x.id","phone":"0812","password":"p","location":"Jl. Mawar 1"})")
        << false;
    QTest::newRow("verifyOtp") << plainOp([](auto &a, auto *c, auto d) {
        a.verifyOtp(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("12345"), c, d);
    }) << "POST"
                               << "auth.php"
                               << "action=verify_otp" << QByteArray(R"({"username":"u","password":"p","otp":"12345"})")
                               << false;
    QTest::newRow("verifyToken") << plainOp([](auto &a, auto *c, auto d) { a.verifyToken(c, d); }) << "GET"
                                 << "auth.php"
                                 << "action=verify_token" << QByteArray() << true;
    QTest::newRow("getProfile") << plainOp([](auto &a, auto *c, auto d) { a.getProfile(c, d); }) << "GET"
                                << "profile.php"
                                << "action=get_profile" << QByteArray() << true;
    QTest::newRow("katalog") << plainOp([](auto &a, auto *c, auto d) { a.getKatalogLangsung(c, d); }) << "GET"
                             << "katalog.php"
                             << "action=katalog_langsung" << QByteArray() << false;
    // Both ids are text and stay quoted: "77" here, while the order rows send vo_id as a bare
    // number.
    QTest::newRow("cekIdPln") << plainOp([](auto &a, auto *c, auto d) {
        a.cekIdPln(QStringLiteral("77"), QStringLiteral("5612"), c, d);
    }) << "POST"
                              << "transaksi.php"
                              << "action=cek_id_pln" << QByteArray(R"({"vo_id":"77","id_plgn":"5612"})") << true;
    // The price is cut, not rounded: 15000.9 goes out as 15000. An absent nominal drops its key
    // altogether, while the null customer id is still sent as an empty text.
    QTest::newRow("beli fraction dropped, no nominal")
        << Op([](PpobApiService &a, QObject *c, Completion &x) {
               a.beliProduk(12, QStringLiteral("0812"), QString(), std::nullopt, 15000.9, c, x.deliverySink());
           })
        << "POST"
        << "transaksi.php"
        << "action=order" << QByteArray(R"({"vo_id":12,"no_hp":"0812","id_plgn":"","custom_harga":15000})") << true;
    // The nominal is passed before the price but written after it, as the last key. 25000.0 must
    // appear as 25000, without a decimal part.
    QTest::newRow("beli free amount last")
        << Op([](PpobApiService &a, QObject *c, Completion &x) {
               a.beliProduk(13, QStringLiteral("0812"), QStringLiteral("x"), 25000.0, 26000, c, x.deliverySink());
           })
        << "POST"
        << "transaksi.php"
        << "action=order"
        << QByteArray(R"({"vo_id":13,"no_hp":"0812","id_plgn":"x","custom_harga":26000,"nominal":25000})") << true;
    // 9876543210 does not fit in 32 bits (the unsigned limit is 4294967295), so this row fails if
    // the id is narrowed anywhere on its way into the query.
    QTest::newRow("detail") << plainOp([](auto &a, auto *c, auto d) { a.getDetailTransaksi(9876543210LL, c, d); })
                            << "GET"
                            << "transaksi.php"
                            << "action=detail&tr_id=9876543210" << QByteArray() << true;
    QTest::newRow("riwayat") << plainOp([](auto &a, auto *c, auto d) { a.getRiwayatTransaksi(3, 20, c, d); }) << "GET"
                             << "transaksi.php"
                             << "action=riwayat&page=3&limit=20" << QByteArray() << true;
    QTest::newRow("methods") << plainOp([](auto &a, auto *c, auto d) { a.getDepositMethods(c, d); }) << "GET"
                             << "deposit.php"
                             << "action=get_methods" << QByteArray() << true;
    QTest::newRow("createDeposit") << plainOp([](auto &a, auto *c, auto d) {
        a.createDeposit(100000, QStringLiteral("BCA"), c, d);
    }) << "POST"
                                   << "deposit.php"
                                   << "action=create" << QByteArray(R"({"amount":100000,"payment_key":"BCA"})") << true;
    // The caller gives only the page; the limit of 20 is added by the client.
    QTest::newRow("depositHistory") << plainOp([](auto &a, auto *c, auto d) { a.getDepositHistory(2, c, d); }) << "GET"
                                    << "deposit.php"
                                    << "action=riwayat&page=2&limit=20" << QByteArray() << true;
    QTest::newRow("cancelDeposit") << plainOp([](auto &a, auto *c, auto d) { a.cancelDeposit(41, c, d); }) << "POST"
                                   << "deposit.php"
                                   << "action=cancel" << QByteArray(R"({"de_id":41})") << true;
}

// Runs one row's call against the stub, then checks the callback's result first and the recorded
// request second.
void TstPpobClient::wireForm()
{
    QFETCH(Op, op);
    QFETCH(QString, method);
    QFETCH(QString, script);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(bool, token);

    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok-ABC"));
    // The key "extra" is there to show that fields beyond status, message and data reach the
    // callback too.
    const QByteArray answer = R"({"status":true,"message":"ok","data":{"x":1},"extra":"kept"})";
    // The stub's script key holds only the action, not the whole query:
    // "action=riwayat&page=3&limit=20" is scripted as "transaksi.php?riwayat". The answer carries
    // status 500 on purpose, so a client that judged by the HTTP code would fail every row.
    f.stub.script(script + QStringLiteral("?") + QUrlQuery(query).queryItemValue(QStringLiteral("action")),
        { 500, "application/json", answer, 0 });
    Completion c;
    QObject ctx;
    op(f.api, &ctx, c);
    QCOMPARE(c.calls, 0); // never completes inside the call
    QVERIFY(c.wait());
    QCOMPARE(c.calls, 1);
    // Any status code: a JSON object is handed over whole.
    QCOMPARE(c.result, QJsonDocument::fromJson(answer).object().toVariantMap());

    const auto reqs = f.stub.requests();
    QCOMPARE(reqs.size(), 1);
    // Refers into reqs, which is a local copy, so it stays valid until the end of the test.
    const auto &r = reqs.first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, QStringLiteral("/ZorvoOffline_API/") + script);
    QCOMPARE(r.query.query(), query);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization"), token ? QByteArray("Bearer tok-ABC") : QByteArray());
    QCOMPARE(r.header("X-Authorization"), token ? QByteArray("Bearer tok-ABC") : QByteArray());
    // Comparing with an empty value cannot tell a missing header from one sent without text, so
    // presence is checked separately.
    QCOMPARE(r.hasHeader("Authorization"), token);
    // A GET here has no body and so must not announce a content type.
    if (method == QLatin1String("POST"))
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    else
        QVERIFY(!r.hasHeader("Content-Type"));
}

// The two wordings are not interchangeable: verifyToken and getProfile say "Tidak ada token", the
// transaction and deposit rows say "Token tidak ada", and the test compares the full text.
void TstPpobClient::missingToken_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("message");
    QTest::newRow("verifyToken") << plainOp([](auto &a, auto *c, auto d) { a.verifyToken(c, d); }) << "Tidak ada token";
    QTest::newRow("getProfile") << plainOp([](auto &a, auto *c, auto d) { a.getProfile(c, d); }) << "Tidak ada token";
    QTest::newRow("riwayat") << plainOp([](auto &a, auto *c, auto d) { a.getRiwayatTransaksi(1, 5, c, d); })
                             << "Token tidak ada";
    QTest::newRow("beli") << Op([](PpobApiService &a, QObject *c, Completion &x) {
        a.beliProduk(1, QStringLiteral("08"), QString(), std::nullopt, 1000, c, x.deliverySink());
    }) << "Token tidak ada";
    QTest::newRow("cancelDeposit") << plainOp([](auto &a, auto *c, auto d) { a.cancelDeposit(1, c, d); })
                                   << "Token tidak ada";
}

// Saves no token, so it depends on the secret store being empty at the start. The callback must
// still fire, with an error map, although no request is made.
void TstPpobClient::missingToken()
{
    QFETCH(Op, op);
    QFETCH(QString, message);
    BillpayFixture f;
    Completion c;
    QObject ctx;
    op(f.api, &ctx, c);
    QVERIFY(c.wait());
    QCOMPARE(c.result, PpobApiService::errorMap(message));
    QCOMPARE(c.delivery, Delivery::NotSent);
    // Gives a request sent by mistake time to reach the stub; checking at once could find the list
    // empty too early.
    QTest::qWait(50);
    QVERIFY(f.stub.requests().isEmpty());

    // The catalogue needs no token and still asks.
    f.stub.scriptJson(QStringLiteral("katalog.php?katalog_langsung"), R"({"status":true,"data":{"voucher":[]}})");
    Completion k;
    f.api.getKatalogLangsung(&ctx, k.sink());
    QVERIFY(k.wait());
    QVERIFY(PpobApiService::isSuccess(k.result));
    // The count covers the whole test, so the catalogue request is the only one that went out.
    QCOMPARE(f.stub.requests().size(), 1);
}

// Three bodies that are not a JSON object, each answered with status 200, so the failure has to
// come from reading the body.
void TstPpobClient::unusableBody_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<bool>("withDetail");
    QTest::newRow("html page") << QByteArray("text/html") << QByteArray("<html><body>502</body></html>")
                               << "Gagal membuat deposit: " << true;
    // This is valid JSON, and the object inside the list even says status true. Only an object at
    // the top level counts as an answer, so it must still end as a failure.
    QTest::newRow("json list") << QByteArray("application/json") << QByteArray(R"([{"status":true}])")
                               << "Gagal membuat deposit: " << true;
    QTest::newRow("empty") << QByteArray("application/json") << QByteArray() << "Gagal membuat deposit: " << true;
}

// Only the start of the message is fixed. The detail after it depends on what was wrong with the
// body, so the test asks for its presence, not its wording.
void TstPpobClient::unusableBody()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, messageStart);
    QFETCH(bool, withDetail);
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.script(QStringLiteral("deposit.php?create"), { 200, contentType, body, 0, false });
    Completion c;
    QObject ctx;
    f.api.createDeposit(100000, QStringLiteral("BCA"), &ctx, c.sink());
    QVERIFY(c.wait());
    // Exactly two entries: nothing from the unusable body may slip into the error map.
    QCOMPARE(c.result.size(), 2);
    QCOMPARE(c.result.value(QStringLiteral("status")), QVariant(false));
    QVERIFY2(c.message().startsWith(messageStart), qPrintable(c.message()));
    QCOMPARE(c.message().size() > messageStart.size(), withDetail);
}

void TstPpobClient::transportFailure_data()
{
    // The enum travels as an int, which needs no meta type declaration, and is cast back in the
    // test.
    QTest::addColumn<int>("mode");
    QTest::newRow("never answers (time-out)") << int(PpobStub::RawMode::NeverAnswer);
    QTest::newRow("closes at once") << int(PpobStub::RawMode::CloseAtOnce);
    QTest::newRow("garbage") << int(PpobStub::RawMode::Garbage);
}

void TstPpobClient::transportFailure()
{
    QFETCH(int, mode);
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.setRawMode(PpobStub::RawMode(mode));
    // The raw modes answer on an origin of their own, so the address is switched after the fixture
    // is built. The client already exists by then and has to pick up the new address when it makes
    // the call.
    BillpayFixture::useOrigin(f.stub.rawOrigin());
    QObject ctx;

    Completion detail;
    f.api.getDetailTransaksi(5, &ctx, detail.sink());
    QVERIFY(detail.wait());
    // The whole map is compared, so this message carries no technical detail, unlike the one for a
    // deposit.
    QCOMPARE(detail.result, PpobApiService::errorMap(QStringLiteral("Gagal mengecek status transaksi")));

    Completion order;
    f.api.beliProduk(1, QStringLiteral("08"), QString(), std::nullopt, 1000, &ctx, order.deliverySink());
    QVERIFY(order.wait());
    QCOMPARE(order.message(), QStringLiteral("Gagal koneksi ke server saat transaksi"));
    // The order left this machine: its fate is unknown, not "refused".
    QVERIFY(order.delivery != Delivery::NotSent);
    // One connection for each of the two calls at least, which shows that both got as far as the
    // server and did not fail locally.
    QVERIFY(f.stub.rawConnections() >= 2);
}

// The answer is held back for 900 ms, longer than the fixture's time-out for this call, so the
// client gives up first and the answer comes when nobody waits for it.
void TstPpobClient::lateAnswerIgnored()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.scriptJson(QStringLiteral("transaksi.php?detail"), R"({"status":true,"data":{}})", 900);
    Completion c;
    QObject ctx;
    QElapsedTimer clock;
    clock.start();
    f.api.getDetailTransaksi(5, &ctx, c.sink());
    QVERIFY(c.wait());
    // Ending before 850 ms proves that the time-out ended the call, not the answer due at 900 ms.
    QVERIFY(clock.elapsed() < 850);
    QCOMPARE(c.message(), QStringLiteral("Gagal mengecek status transaksi"));
    // Waits past the moment the late answer is due. A second callback would raise calls to 2 or
    // replace the message.
    QTest::qWait(900);
    QCOMPARE(c.calls, 1);
    QCOMPARE(c.message(), QStringLiteral("Gagal mengecek status transaksi"));
}

// The service takes the request and the connection closes before its answer:
// the HTTP layer must not send the same write again by itself.
void TstPpobClient::writeLeavesOnce_data()
{
    // Names the action whose requests are counted at the stub; the order column picks which of the
    // two calls is made.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("order");
    QTest::newRow("order") << "order"
                           << "Gagal koneksi ke server saat transaksi" << true;
    QTest::newRow("deposit") << "create"
                             << "Gagal membuat deposit: " << false;
}

void TstPpobClient::writeLeavesOnce()
{
    QFETCH(QString, action);
    QFETCH(QString, failure);
    QFETCH(bool, order);
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.scriptDrop(QStringLiteral("transaksi.php?order"));
    f.stub.scriptDrop(QStringLiteral("deposit.php?create"));
    Completion c;
    QObject ctx;
    if (order)
        f.api.beliProduk(12, QStringLiteral("0812"), QString(), std::nullopt, 25100, &ctx, c.deliverySink());
    else
        f.api.createDeposit(100000, QStringLiteral("BCA"), &ctx, c.sink());
    QVERIFY(c.wait());
    QVERIFY2(c.message().startsWith(failure), qPrintable(c.message()));
    // Only the order call reports its delivery. NoAnswer means the request went out and its
    // outcome is unknown, which a caller must keep apart from NotSent, where nothing was ordered.
    if (order)
        QCOMPARE(c.delivery, Delivery::NoAnswer);
    // Leaves time for an automatic resend to show up before the requests are counted.
    QTest::qWait(300);
    QCOMPARE(f.stub.requestsFor(action).size(), 1);
    QCOMPARE(c.calls, 1);
    // The next request on the same client still goes out whole.
    f.stub.clearScript(QStringLiteral("transaksi.php?order"));
    f.stub.scriptJson(QStringLiteral("transaksi.php?order"), R"({"status":true,"data":{"tr_id":5}})");
    Completion next;
    f.api.beliProduk(12, QStringLiteral("0812"), QString(), std::nullopt, 25100, &ctx, next.deliverySink());
    QVERIFY(next.wait());
    QVERIFY2(next.delivery == Delivery::Answered, qPrintable(next.message()));
    // After the order row the stub holds two order requests, the dropped one and this one; after
    // the deposit row it holds one. Taking the last is right for both.
    QCOMPARE(f.stub.requestsFor(QStringLiteral("order")).last().body,
        QByteArray(R"({"vo_id":12,"no_hp":"0812","id_plgn":"","custom_harga":25100})"));
}

void TstPpobClient::tokenLivesInSecretStore()
{
    // Needs an empty store, so it comes before any save.
    QVERIFY(!PpobApiService::getToken());
    PpobApiService::saveToken(QStringLiteral("abc"));
    // The second save replaces the first, so the reads below must give "def".
    PpobApiService::saveToken(QStringLiteral("def"));
    QCOMPARE(PpobApiService::getToken(), std::optional<QString>(QStringLiteral("def")));
    QCOMPARE(SecretStore::instance().read(QStringLiteral("ppob_token")), std::optional<QString>(QStringLiteral("def")));
    QVERIFY(!QSettings().contains(QStringLiteral("ppob_token")));
    PpobApiService::removeToken();
    QVERIFY(!PpobApiService::getToken());

    // A stored empty text is a token and is sent as "Bearer " alone.
    BillpayFixture f;
    // getToken has to keep "no token" (no value) apart from "empty token" (a value without text).
    // With no value, getProfile would stop before sending, as in missingToken.
    PpobApiService::saveToken(QString());
    Completion c;
    QObject ctx;
    f.api.getProfile(&ctx, c.sink());
    QVERIFY(c.wait());
    QCOMPARE(f.stub.requests().size(), 1);
    // The space after "Bearer" is missing here because whitespace at the end of a header is not
    // part of its value.
    QCOMPARE(f.stub.requests().first().header("Authorization"), QByteArray("Bearer"));
}

// A token left in QSettings is moved by the first read: getToken returns it, puts it in the secret
// store and removes the plain entry. The checks after it therefore depend on that call having run.
void TstPpobClient::plainTokenPreferenceMoved()
{
    QSettings().setValue(QStringLiteral("ppob_token"), QStringLiteral("lama-123"));
    QCOMPARE(PpobApiService::getToken(), std::optional<QString>(QStringLiteral("lama-123")));
    QVERIFY(!QSettings().contains(QStringLiteral("ppob_token")));
    QCOMPARE(
        SecretStore::instance().read(QStringLiteral("ppob_token")), std::optional<QString>(QStringLiteral("lama-123")));
}

// An accepted address is a bare origin, scheme and host with an optional port. https may name
// another machine, http only this one.
void TstPpobClient::origin_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("not set up in this build") << "" << false;
    QTest::newRow("https host") << "https://ppob.example.co.id" << true;
    QTest::newRow("https with port") << "https://ppob.example.co.id:8443" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http localhost") << "http://localhost:8080" << true;
    QTest::newRow("http other host") << "http://ppob.example.co.id" << false;
    // An address on the local network is still another machine, so it gets no exception from the
    // https rule.
    QTest::newRow("http private address") << "http://192.168.1.5" << false;
    // The client appends its own path to the origin (wireForm sees /ZorvoOffline_API/ before the
    // script), so the setting may not bring one.
    QTest::newRow("with path") << "https://ppob.example.co.id/api" << false;
    QTest::newRow("with query") << "https://ppob.example.co.id/?a=1" << false;
    QTest::newRow("with user") << "https://u:p@ppob.example.co.id" << false;
    QTest::newRow("other scheme") << "ftp://ppob.example.co.id" << false;
}

void TstPpobClient::origin()
{
    QFETCH(QString, configured);
    QFETCH(bool, accepted);
    // The build carries no address of its own.
    QVERIFY(!PpobApiService::isSetUp());
    QVERIFY(!PpobApiService::origin().isValid());
    QSettings().setValue(QStringLiteral("ppob_base_url"), configured);
    // Being set up only means that some text is configured. The ftp row is set up and yet has no
    // valid origin, and the two cases lead to different messages below.
    QCOMPARE(PpobApiService::isSetUp(), !configured.isEmpty());
    QCOMPARE(PpobApiService::origin().isValid(), accepted);
    // Accepted rows stop here without a call, since it would go to the configured host. Pages sit
    // at the root, "/tos", not under the API path.
    if (accepted) {
        QCOMPARE(PpobApiService::pageUrl(QStringLiteral("tos")).path(), QStringLiteral("/tos"));
        return;
    }
    // Nothing is sent to an address that is not accepted.
    PpobStub stub;
    // Built without the fixture, which would point the address at its own stub and overwrite the
    // row's value.
    PpobApiService api;
    Completion c;
    QObject ctx;
    api.login(QStringLiteral("u"), QStringLiteral("p"), &ctx, c.sink());
    QVERIFY(c.wait());
    QCOMPARE(c.result.value(QStringLiteral("status")), QVariant(false));
    // With no address the user gets a complete sentence on whom to ask; a rejected address gives
    // the usual connection error with a detail after it.
    if (configured.isEmpty())
        QCOMPARE(c.message(),
            QStringLiteral("Layanan PPOB (pulsa, token listrik, dan tagihan) belum diatur di versi program ini. "
                           "Hubungi penyedia program Anda untuk alamat layanannya."));
    else
        QVERIFY(c.message().startsWith(QStringLiteral("Gagal koneksi ke server: ")));
    QVERIFY(stub.requests().isEmpty());
}

// Pins the real limits in milliseconds, because the other tests run with the fixture's shorter
// ones and would not notice a change here.
void TstPpobClient::productionTimeouts()
{
    const billpay::Timeouts t = billpay::Timeouts::production();
    QCOMPARE(t.katalogMs, 15000);
    QCOMPARE(t.cekIdMs, 15000);
    QCOMPARE(t.orderMs, 20000);
    QCOMPARE(t.detailMs, 8000);
    // A client built without arguments must take the production limits by itself.
    PpobApiService api;
    QCOMPARE(api.timeouts().orderMs, 20000);
}

// Registers the class with the test runner. The moc include has to follow the class, since a
// Q_OBJECT class defined in a .cpp gets its meta-object code only that way.
ZORVO_TEST(TstPpobClient)
#include "tst_ppob_client.moc"
