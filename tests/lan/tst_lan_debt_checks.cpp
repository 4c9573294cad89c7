/*
 * Runs a till and a master against each other over the loopback address and checks what the master
 * does with debt payments a client pushes. A test first stores a credit sale through the ordinary
 * repository and pushes it with the real client service, which also leaves a device key behind; it
 * then sends payments, either through that client or as hand-built JSON bodies that can claim
 * things a real client would not. The verdict is read twice, from the JSON answer and from the
 * master's own tables and cash balances, so a payment reported one way and booked another is
 * caught. The current device code is shared state in the settings singleton, so it has to be set
 * before a sale is saved or pushed.
 */
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "lan_fixture.h"
#include "repositories/base/cash_account.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using lan_test::HttpAnswer;
using lan_test::Shops;

namespace {

// Today at one second past midnight: the day's figures hold the sale.
QString saleTimeToday()
{
    // The early hour also keeps the sale older than a payment stamped with the current time, which
    // matters because a payment dated before its sale is refused.
    return IsoDate::toText(QDateTime(QDate::currentDate(), QTime(0, 0, 1)));
}

// A credit sale stored on a till through `source` (the client's file, or the
// master's own), for the customer 0812.
qint64 creditSaleOn(const DatabaseSource &source, const QString &noFaktur, double total, double bayar,
    const QString &tanggal, const QString &status = QStringLiteral("completed"))
{
    // The repository asks for the device code through the callback, so the code in the settings at
    // the time of the call is the one it gets, even when the sale goes into the master's own file.
    SqliteTransaksiRepository sales(source, [] { return DeviceSettingsService::instance().getKup(); });
    SaleToSave sale;
    // The debt flag is derived from the two amounts: 15500 with 5000 paid gives 1, while 15500
    // with 15500 paid gives 0. Change is fixed at 0, so callers should not pass more than the
    // total.
    sale.header = { { QStringLiteral("no_faktur"), noFaktur }, { QStringLiteral("tanggal"), tanggal },
        { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("Bu Sari") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
        { QStringLiteral("is_hutang"), bayar < total ? 1 : 0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), status } };
    // One line of quantity 1 at the full price keeps the subtotal equal to the header's total,
    // whatever total the caller picks.
    sale.lines = { { { QStringLiteral("id_produk"), 102 }, { QStringLiteral("nama_produk"), QStringLiteral("Jasa") },
        { QStringLiteral("harga"), total }, { QStringLiteral("jumlah"), 1.0 },
        { QStringLiteral("subtotal"), total } } };
    // A held bill has its own way into the database; any other status is saved as a finished sale.
    // Both return the row id in the file written to, which is not the id the master will give its
    // copy.
    if (status == QLatin1String("pending"))
        return sales.simpanOpenBillLengkap(sale).id;
    return sales.simpanPenjualanLengkap(sale).id;
}

// Gives the key the client kept for one device code, or an empty text when there is none, so
// callers can test it with isEmpty(). Keys are filed per code, which lets a test hold those of
// C-01 and C-02 side by side.
QString deviceKeyOf(const QString &kup)
{
    return SecretStore::instance().read(QStringLiteral("lan_device_key/") + kup).value_or(QString());
}

// One debt payment as a client sends it.
QJsonObject debtPayment(qint64 id, const QJsonValue &tanggal, const QJsonValue &jumlah, const QJsonValue &kas,
    const QString &noFaktur, const QString &saleTanggal, double claimedBayar = 5000)
{
    // The payment names its sale by number, time and figures, not by row id. The total is 15500
    // for whatever sale is named, also for INV/002 of 20000, whose payment is still expected to be
    // applied. The claimed bayar is only what the client says; the tests vary it to show that the
    // master's own figure decides.
    return { { QStringLiteral("id"), double(id) }, { QStringLiteral("tanggal"), tanggal },
        { QStringLiteral("jumlah"), jumlah }, { QStringLiteral("jenis_kas"), kas },
        { QStringLiteral("sale"),
            QJsonObject { { QStringLiteral("no_faktur"), noFaktur }, { QStringLiteral("tanggal"), saleTanggal },
                { QStringLiteral("total"), 15500.0 }, { QStringLiteral("bayar"), claimedBayar } } } };
}

// Sends a hand-built push without sales, so that only the handling of payments and held bills is
// exercised. The code and key are free to disagree, which the real client service would not offer.
HttpAnswer pushPayments(
    Shops &shops, const QString &kup, const QString &key, const QJsonArray &payments, const QJsonArray &openBills = {})
{
    QJsonObject root { { QStringLiteral("client_kup"), kup }, { QStringLiteral("transactions"), QJsonArray() },
        { QStringLiteral("debt_payments"), payments } };
    // An empty key leaves the member out altogether, which is how a device that has no key yet
    // introduces itself.
    if (!key.isEmpty())
        root.insert(QStringLiteral("device_key"), key);
    // An empty list is left out too, so it says nothing about held bills. A caller that wants to
    // say none of its bills is held must name a number that does not exist, as the tests do with
    // NONE and INV/999.
    if (!openBills.isEmpty())
        root.insert(QStringLiteral("open_bills"), openBills);
    return lan_test::push(shops.port(), shops.pin(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// A push of payments under `kup` showing `key`, naming the codes it held before.
HttpAnswer pushPaymentsAfterChange(
    Shops &shops, const QString &kup, const QString &key, const QJsonArray &earlier, const QJsonArray &payments)
{
    // Here the key is always written, since the caller has already obtained one for the new code;
    // the earlier codes travel beside it with keys of their own.
    QJsonObject root { { QStringLiteral("client_kup"), kup }, { QStringLiteral("transactions"), QJsonArray() },
        { QStringLiteral("debt_payments"), payments }, { QStringLiteral("device_key"), key } };
    // Without earlier codes the member is absent, not an empty list.
    if (!earlier.isEmpty())
        root.insert(QStringLiteral("earlier_devices"), earlier);
    return lan_test::push(shops.port(), shops.pin(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// A body that is not JSON, or has no such member, yields an empty object and so empty lists
// further on. An empty refused list therefore proves little by itself; check the status or the
// applied list with it.
QJsonObject debtAnswer(const HttpAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("debt_payments")).toObject();
}

// Gives an empty text when nothing was refused, because reading past the end of a QJsonArray
// yields an undefined value. A comparison with an expected fragment then fails instead of
// crashing.
QString firstRefusal(const HttpAnswer &answer)
{
    return debtAnswer(answer)
        .value(QStringLiteral("refused"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("reason"))
        .toString();
}

// The number is the master's, with the device code in front: the client's INV/001 is looked up as
// C-01-INV/001.
double masterBayar(Shops &shops, const QString &number)
{
    return shops.master()
        .scalar(QStringLiteral("SELECT bayar FROM penjualan WHERE no_faktur = ?"), { number })
        .toDouble();
}

// The master's money per cash type, as the dashboard and the shift read it.
QHash<QString, double> cashOf(Shops &shops, const PeriodBounds &bounds)
{
    // A cash type without movements has no entry, so value() reads it as 0 and the size of the
    // hash tells how many types were touched.
    QHash<QString, double> out;
    const auto movements = CashAccount::movements(shops.master(), CashFilter::period(bounds));
    for (const auto &[type, net] : CashAccount::balances(movements))
        out.insert(type, net);
    return out;
}

// Wide enough to hold a payment dated 2020 or 2099. Money booked on a wrong day would be missing
// from today's figures but would show up here.
PeriodBounds allTime()
{
    return PeriodBounds::of(QStringLiteral("1900-01-01"), QStringLiteral("2999-12-31"));
}

} // namespace

// A client's debt payments are applied by the master's own rules and
// figures, only by the device that pushed the sale.
class TstLanDebtChecks : public zt::TestCase {
    Q_OBJECT

private:
    // The client C-01 has pushed its credit sale INV/001 of 15.500 paid
    // 5.000 today; the master holds the device's key from that push.
    struct Pushed {
        // Payments must repeat the sale's time, so the text used when saving is kept and not
        // computed again.
        QString saleTanggal;
        QString key;
    };
    // Brings both sides to the common starting point: 15500 sold, 5000 paid in Kas, 10500 still
    // owed on the master. The order matters: the code is set before the sale is saved, the sale is
    // saved before the push, and the key is read after it, because the push is what brings the
    // key.
    Pushed pushCreditSale(Shops &shops)
    {
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        Pushed p;
        p.saleTanggal = saleTimeToday();
        creditSaleOn(shops.clientSource(), QStringLiteral("INV/001"), 15500, 5000, p.saleTanggal);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // QVERIFY leaves by a plain return, which does not fit a method that returns a value, so a
        // failed push is only logged here. The test then fails on its own checks of the key or the
        // figures.
        if (client.pushTransactions() != 1)
            qWarning() << "the credit sale did not reach the master";
        p.key = deviceKeyOf(QStringLiteral("C-01"));
        return p;
    }

private slots:
    void aPaymentIsCheckedOnTheMastersFigures_data()
    {
        QTest::addColumn<QJsonValue>("tanggal"); // "now": the time of the push
        QTest::addColumn<QJsonValue>("jumlah");
        QTest::addColumn<QString>("kas");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<double>("claimedBayar");
        QTest::addColumn<QString>("refusal"); // empty: applied
        QTest::addColumn<double>("bayarAfter");
        QTest::addColumn<double>("kasAfter"); // today and of all time
        QTest::addColumn<double>("qrisAfter");
        // The data function fills the table before the first row runs, so the rows carry this word
        // and the test replaces it with the real time just before its push.
        const QJsonValue now(QStringLiteral("now"));
        const QString inv = QStringLiteral("INV/001");
        // 5000 was paid in Kas at the till and 10500 arrives in QRIS, which makes 15500: the debt
        // is closed and each cash type keeps its own share.
        QTest::newRow("the rest in QRIS") << now << QJsonValue(10500) << QStringLiteral("QRIS") << inv << 5000.0
                                          << QString() << 15500.0 << 5000.0 << 10500.0;
        // The empty text is sent as JSON null. The money is then booked in Kas, 5000 + 4000 =
        // 9000, and 6500 stays owed.
        QTest::newRow("part of it, no cash type named")
            << now << QJsonValue(4000) << QString() << inv << 5000.0 << QString() << 9000.0 << 9000.0 << 0.0;
        // In this and the other refused rows the figures after the push are those before it: 5000
        // paid, 5000 in Kas, nothing in QRIS.
        QTest::newRow("not a date") << QJsonValue(QStringLiteral("bukan tanggal")) << QJsonValue(5000)
                                    << QStringLiteral("Kas") << inv << 5000.0 << QStringLiteral("tanggal \"bukan")
                                    << 5000.0 << 5000.0 << 0.0;
        // An empty date is refused and not quietly taken as the current time.
        QTest::newRow("empty date") << QJsonValue(QString()) << QJsonValue(5000) << QStringLiteral("Kas") << inv
                                    << 5000.0 << QStringLiteral("tidak sah") << 5000.0 << 5000.0 << 0.0;
        QTest::newRow("dated 2099") << QJsonValue(QStringLiteral("2099-01-01T10:00:00.000")) << QJsonValue(5000)
                                    << QStringLiteral("Kas") << inv << 5000.0 << QStringLiteral("belum tiba") << 5000.0
                                    << 5000.0 << 0.0;
        QTest::newRow("dated before the sale")
            << QJsonValue(QStringLiteral("2020-01-01T10:00:00.000")) << QJsonValue(5000) << QStringLiteral("Kas") << inv
            << 5000.0 << QStringLiteral("sebelum transaksi") << 5000.0 << 5000.0 << 0.0;
        QTest::newRow("into Split") << now << QJsonValue(5000) << QStringLiteral("Split") << inv << 5000.0
                                    << QStringLiteral("jenis kas \"Split\"") << 5000.0 << 5000.0 << 0.0;
        // The refusal must name the type, and the test also counts the master's cash types to see
        // that none was created for it.
        QTest::newRow("into a cash type the master lacks")
            << now << QJsonValue(5000) << QStringLiteral("Bank Hantu") << inv << 5000.0
            << QStringLiteral("jenis kas \"Bank Hantu\" tidak ada di Master") << 5000.0 << 5000.0 << 0.0;
        // The client's drawer took it: what is owed is paid, the rest is kept
        // as the customer's savings (in the master's Kas all the same).
        QTest::newRow("more than is owed") << now << QJsonValue(20000) << QStringLiteral("Kas") << inv << 25000.0
                                           << QString() << 15500.0 << 25000.0 << 0.0;
        // The smallest excess: 10500 closes the debt and 1 goes to savings, so bayar stops at
        // 15500 while Kas counts the full 5000 + 10501 = 15501.
        QTest::newRow("one rupiah more than is owed") << now << QJsonValue(10501) << QStringLiteral("Kas") << inv
                                                      << 15501.0 << QString() << 15500.0 << 15501.0 << 0.0;
        // 1e15 is a whole number that a double holds exactly, yet the same refusal is expected, so
        // an accepted amount has an upper bound as well as having to be whole.
        QTest::newRow("1e15") << now << QJsonValue(1e15) << QStringLiteral("Kas") << inv << 1e15
                              << QStringLiteral("bukan rupiah bulat") << 5000.0 << 5000.0 << 0.0;
        // The claimed bayar agrees with the amount here, which must not help: a client cannot
        // vouch for its own figure.
        QTest::newRow("1e300 with a claimed bayar of 1e300")
            << now << QJsonValue(1e300) << QStringLiteral("Kas") << inv << 1e300 << QStringLiteral("bukan rupiah bulat")
            << 5000.0 << 5000.0 << 0.0;
        // Rounding would turn 0.4 into a payment of 0; the amount has to be refused as it stands.
        QTest::newRow("a fraction of a rupiah") << now << QJsonValue(0.4) << QStringLiteral("Kas") << inv << 5000.4
                                                << QStringLiteral("bukan rupiah bulat") << 5000.0 << 5000.0 << 0.0;
        // Larger than one rupiah and within the debt, so the half rupiah is the only ground for
        // refusal.
        QTest::newRow("whole and a half") << now << QJsonValue(4000.5) << QStringLiteral("Kas") << inv << 9000.5
                                          << QStringLiteral("bukan rupiah bulat") << 5000.0 << 5000.0 << 0.0;
        // Time and total match the real sale INV/001. The number alone is wrong, and the payment
        // must not slide over to the sale that looks alike.
        QTest::newRow("a sale the master never got, same time and total")
            << now << QJsonValue(5000) << QStringLiteral("Kas") << QStringLiteral("NOPE/9") << 5000.0
            << QStringLiteral("C-01-NOPE/9 tidak ada di Master") << 5000.0 << 5000.0 << 0.0;
    }

    void aPaymentIsCheckedOnTheMastersFigures()
    {
        QFETCH(QJsonValue, tanggal);
        QFETCH(QJsonValue, jumlah);
        QFETCH(QString, kas);
        QFETCH(QString, sale);
        QFETCH(double, claimedBayar);
        QFETCH(QString, refusal);
        QFETCH(double, bayarAfter);
        QFETCH(double, kasAfter);
        QFETCH(double, qrisAfter);
        Shops shops(home().path());
        const Pushed pushed = pushCreditSale(shops);
        QVERIFY(!pushed.key.isEmpty());
        if (tanggal == QJsonValue(QStringLiteral("now")))
            tanggal = IsoDate::now();
        // Counted before the push, so the last check compares with the master's own list whatever
        // its seed holds.
        const qint64 cashTypes = shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM jenis_kas"));

        // An empty cash type becomes JSON null, which is a different input from an empty text.
        const HttpAnswer answer = pushPayments(shops, QStringLiteral("C-01"), pushed.key,
            { debtPayment(7, tanggal, jumlah, kas.isEmpty() ? QJsonValue() : QJsonValue(kas), sale, pushed.saleTanggal,
                claimedBayar) });
        // A refused payment does not fail the push: the answer is 200 either way and the verdict
        // stands per payment, by the id the client gave.
        QCOMPARE(answer.status, 200);
        const QJsonObject debt = debtAnswer(answer);
        if (refusal.isEmpty()) {
            QCOMPARE(debt.value(QStringLiteral("applied")).toArray(), QJsonArray { 7 });
            QVERIFY(debt.value(QStringLiteral("refused")).toArray().isEmpty());
        } else {
            QVERIFY(debt.value(QStringLiteral("applied")).toArray().isEmpty());
            QCOMPARE(debt.value(QStringLiteral("refused")).toArray().at(0).toObject().value(QStringLiteral("id")),
                QJsonValue(7));
            QVERIFY2(firstRefusal(answer).contains(refusal), qPrintable(firstRefusal(answer)));
            // The sale's bayar could look right while a payment row was left behind, so the table
            // is checked too.
            QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);
        }
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), bayarAfter);
        // The debt flag has to follow the amount: 9000 of 15500 leaves it at 1, and reaching 15500
        // clears it.
        QCOMPARE(shops.count(shops.master(),
                     QStringLiteral("SELECT is_hutang FROM penjualan WHERE no_faktur = 'C-01-INV/001'")),
            bayarAfter >= 15500 ? 0 : 1);
        // Today and all time must agree for Kas. A gap between them would mean that money was
        // booked under another day.
        const QHash<QString, double> today = cashOf(shops, PeriodBounds::day(QDate::currentDate()));
        const QHash<QString, double> ever = cashOf(shops, allTime());
        QCOMPARE(today.value(QStringLiteral("Kas")), kasAfter);
        QCOMPARE(ever.value(QStringLiteral("Kas")), kasAfter);
        QCOMPARE(ever.value(QStringLiteral("QRIS")), qrisAfter);
        // Kas always has the 5000 of the sale, so one type is expected, and a second only when
        // QRIS received money.
        QCOMPARE(ever.size(), qrisAfter > 0 ? 2 : 1);
        // No cash type appears from a client's word.
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM jenis_kas")), cashTypes);
    }

    // Payments within one push see each other: the second pays only what
    // the first left owed, and what it brought beyond that, and all of the
    // third, is kept as the customer's savings.
    void paymentsOfOnePushShareTheDebt()
    {
        Shops shops(home().path());
        const Pushed pushed = pushCreditSale(shops);
        const QString now = IsoDate::now();
        const QString inv = QStringLiteral("INV/001");
        // All three claim that the sale ends up fully paid. Taken at that word they would clash,
        // so the master has to work from its own running debt of 10500.
        const HttpAnswer answer = pushPayments(shops, QStringLiteral("C-01"), pushed.key,
            { debtPayment(1, now, 6000, QStringLiteral("Kas"), inv, pushed.saleTanggal, 15500),
                debtPayment(2, now, 6000, QStringLiteral("Kas"), inv, pushed.saleTanggal, 15500),
                debtPayment(3, now, 4500, QStringLiteral("Kas"), inv, pushed.saleTanggal, 15500) });
        // The third payment finds no debt left and still counts as applied: the client's money was
        // accounted for, so it need not be sent again.
        QCOMPARE(debtAnswer(answer).value(QStringLiteral("applied")).toArray(), (QJsonArray { 1, 2, 3 }));
        const QJsonArray kept = debtAnswer(answer).value(QStringLiteral("kept")).toArray();
        // The first payment takes 6000 of 10500 and leaves 4500. The second pays those 4500 and
        // keeps 1500; the third keeps its whole 4500. The savings balance reported with the last
        // is 1500 + 4500 = 6000.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).toObject().value(QStringLiteral("nominal")).toDouble(), 1500.0);
        QCOMPARE(kept.at(1).toObject().value(QStringLiteral("nominal")).toDouble(), 4500.0);
        QCOMPARE(kept.at(1).toObject().value(QStringLiteral("tabungan")).toDouble(), 6000.0);
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), 15500.0);
        // Only what went to the debt counts as a debt payment: 6000 + 4500 = 10500, although 16500
        // was handed in.
        QCOMPARE(
            shops.master().scalar(QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang")).toDouble(), 10500.0);
        // The drawer counts what it received, savings included: 5000 + 6000 + 6000 + 4500 = 21500.
        QCOMPARE(cashOf(shops, allTime()).value(QStringLiteral("Kas")), 21500.0);
    }

    // The code in a body names no device: a device pays only on the sales it
    // pushed itself, under the code its key was given for.
    void aDevicePaysOnlyOnSalesItPushed()
    {
        Shops shops(home().path());
        const Pushed c01 = pushCreditSale(shops);
        const QString now = IsoDate::now();
        // C-02 pushes its own credit sale of 20.000 and takes its key.
        DeviceSettingsService::instance().setKup(QStringLiteral("C-02"));
        // Both devices share one client file here. INV/001 has been sent already, so the push
        // below is expected to carry this one sale only.
        creditSaleOn(shops.clientSource(), QStringLiteral("INV/002"), 20000, 0, c01.saleTanggal);
        SyncClientService c02(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(c02.pushTransactions(), 1);
        const QString c02Key = deviceKeyOf(QStringLiteral("C-02"));
        // The key belongs to the code, so two codes on the same machine must not end up with the
        // same one.
        QVERIFY(!c02Key.isEmpty() && c02Key != c01.key);
        QVERIFY(pushPayments(shops, QStringLiteral("C-02"), c02Key, {}).status == 200); // shown back: known now
        // The master's own credit sale of 30.000.
        Database &m = shops.master();
        // The source hands out a reference to the master's open database, so creditSaleOn writes
        // there directly and no push is involved.
        const DatabaseSource master = [&m]() -> Database & { return m; };
        creditSaleOn(master, QStringLiteral("M-01/5"), 30000, 0, c01.saleTanggal);
        // The device settings say C-02 while this sale is saved. The source code is set by hand so
        // that a device calling itself M-01 meets a sale that carries its code.
        m.exec(QStringLiteral("UPDATE penjualan SET kup_source = 'M-01' WHERE no_faktur = 'M-01/5'"));

        // Each attempt gets an id of its own, so the payment that finally goes through cannot be
        // mistaken for a repeat of a refused one.
        const auto onC02 = [&](qint64 id) {
            return debtPayment(id, now, 20000, QStringLiteral("Kas"), QStringLiteral("INV/002"), c01.saleTanggal);
        };
        // C-01's key under C-02's code, and no key at all: the whole push is
        // refused, nothing of it stored.
        HttpAnswer answer = pushPayments(shops, QStringLiteral("C-02"), c01.key, { onC02(1) });
        // A code that is known demands its key, and a wrong one turns away the whole push with
        // 403. That differs from a payment refused inside a 200 answer.
        QCOMPARE(answer.status, 403);
        QVERIFY2(answer.body.contains("bukan perangkat C-02"), answer.body.constData());
        answer = pushPayments(shops, QStringLiteral("C-02"), QString(), { onC02(2) });
        QCOMPARE(answer.status, 403);
        QVERIFY2(answer.body.contains("bukan perangkat C-02"), answer.body.constData());
        QCOMPARE(masterBayar(shops, QStringLiteral("C-02-INV/002")), 0.0);

        // The master's own code: its first push only gets a key offered, and
        // with that key shown back the master's own sale is still none of
        // the device's.
        const QJsonObject onOwn
            = debtPayment(3, now, 30000, QStringLiteral("Kas"), QStringLiteral("M-01/5"), c01.saleTanggal);
        // No key under an unknown code is not a 403: the push is answered and a key is offered,
        // but its payment is refused because the device is not known yet.
        answer = pushPayments(shops, QStringLiteral("M-01"), QString(), { onOwn });
        QVERIFY2(firstRefusal(answer).contains(QStringLiteral("belum dikenal")), qPrintable(firstRefusal(answer)));
        const QString offered
            = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("device_key")).toString();
        QVERIFY(!offered.isEmpty());
        // The same payment again with the offered key. Now the device is known, and the refusal
        // must change to the sale not being found, which shows that holding a key for a code does
        // not open sales the device never pushed.
        answer = pushPayments(shops, QStringLiteral("M-01"), offered, { onOwn });
        QVERIFY2(firstRefusal(answer).contains(QStringLiteral("M-01/5 tidak ada di Master")),
            qPrintable(firstRefusal(answer)));
        QCOMPARE(masterBayar(shops, QStringLiteral("M-01/5")), 0.0);

        // Its own sale, with its own key, it pays.
        answer = pushPayments(shops, QStringLiteral("C-02"), c02Key, { onC02(4) });
        QCOMPARE(debtAnswer(answer).value(QStringLiteral("applied")).toArray(), QJsonArray { 4 });
        QCOMPARE(masterBayar(shops, QStringLiteral("C-02-INV/002")), 20000.0);
        // 5000 from C-01's sale and 20000 from this payment. The master's unpaid sale adds
        // nothing, nor do the refused attempts.
        QCOMPARE(cashOf(shops, allTime()).value(QStringLiteral("Kas")), 25000.0);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 1);
    }

    // After its code was changed, a device still pays on the sales it pushed
    // under the earlier code, when it shows that code's key; no other device
    // can, and a payment sent again after the change is not applied twice.
    void anInstalmentAfterACodeChangeReachesTheSale_data()
    {
        QTest::addColumn<QString>("earlierKey"); // "own", "wrong", or none
        QTest::addColumn<bool>("sentBefore"); // applied under the earlier code already
        QTest::addColumn<double>("bayar");
        QTest::addColumn<QString>("outcome"); // applied, held, refused
        // 5000 at the till and the 2500 instalment make 7500.
        QTest::newRow("the earlier code's key")
            << QStringLiteral("own") << false << 7500.0 << QStringLiteral("applied");
        // Naming the earlier code is not enough; without its right key the sale stays out of reach
        // and keeps its 5000.
        QTest::newRow("another key for that code")
            << QStringLiteral("wrong") << false << 5000.0 << QStringLiteral("refused");
        QTest::newRow("no earlier code") << QString() << false << 5000.0 << QStringLiteral("refused");
        // The repeat is answered as held, not applied. bayar stays at 7500, where a second booking
        // would have made it 10000.
        QTest::newRow("sent again after the change")
            << QStringLiteral("own") << true << 7500.0 << QStringLiteral("held");
    }
    void anInstalmentAfterACodeChangeReachesTheSale()
    {
        QFETCH(QString, earlierKey);
        QFETCH(bool, sentBefore);
        QFETCH(double, bayar);
        QFETCH(QString, outcome);
        Shops shops(home().path());
        const Pushed c01 = pushCreditSale(shops);
        const QString now = IsoDate::now();
        const QJsonObject instalment
            = debtPayment(7, now, 2500, QStringLiteral("Kas"), QStringLiteral("INV/001"), c01.saleTanggal);
        // A second payment on a sale that exists nowhere travels along, to show that one bad
        // payment does not drag down the good one beside it.
        const QJsonObject unknown
            = debtPayment(8, now, 1000, QStringLiteral("Kas"), QStringLiteral("INV/404"), c01.saleTanggal);
        // The same object, id included, is sent under the old code first. The later push then
        // repeats it exactly, as a client would that changed its code before it learned of the
        // answer.
        if (sentBefore)
            QCOMPARE(debtAnswer(pushPayments(shops, QStringLiteral("C-01"), c01.key, { instalment }))
                         .value(QStringLiteral("applied"))
                         .toArray(),
                QJsonArray { 7 });
        // The device's code is now C-09: its first push is offered a key.
        const HttpAnswer offer = pushPayments(shops, QStringLiteral("C-09"), QString(), {});
        const QString c09Key
            = QJsonDocument::fromJson(offer.body).object().value(QStringLiteral("device_key")).toString();
        QVERIFY2(!c09Key.isEmpty(), offer.body.constData());
        QJsonArray earlier;
        // A row without an earlier key leaves the list empty, and pushPaymentsAfterChange then
        // omits it.
        if (!earlierKey.isEmpty())
            earlier.append(QJsonObject { { QStringLiteral("kup"), QStringLiteral("C-01") },
                { QStringLiteral("device_key"), earlierKey == u"own" ? c01.key : QStringLiteral("guessed") } });
        const HttpAnswer answer
            = pushPaymentsAfterChange(shops, QStringLiteral("C-09"), c09Key, earlier, { instalment, unknown });
        QCOMPARE(answer.status, 200);
        const QJsonObject debt = debtAnswer(answer);
        // For applied and held, the list of that name must hold exactly payment 7. For refused
        // there must be no applied payment at all.
        QCOMPARE(debt.value(outcome == u"refused" ? QStringLiteral("applied") : outcome).toArray(),
            outcome == u"refused" ? QJsonArray() : QJsonArray { 7 });
        // What the master cannot place is refused alone, by its number.
        const QJsonArray refused = debt.value(QStringLiteral("refused")).toArray();
        // Payment 8 is refused in every row; payment 7 joins it in the refused rows. The pushed
        // order is kept, so INV/404 is the last entry in both cases.
        QCOMPARE(refused.size(), outcome == u"refused" ? 2 : 1);
        QVERIFY2(refused.last().toObject().value(QStringLiteral("reason")).toString().contains(u"INV/404"),
            answer.body.constData());
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), bayar);
        // One row both when the payment is new and when it is a repeat, since the repeat must not
        // add another.
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")),
            outcome == u"refused" ? 0 : 1);
    }

    // The client itself: its code changed after the push, the instalment it
    // takes on the sale reaches the master's copy.
    void aClientWhoseCodeChangedPaysOnItsEarlierSales()
    {
        Shops shops(home().path());
        pushCreditSale(shops);
        // The client keeps its own number without the code in front, and the instalment below
        // needs its local row id.
        const qint64 sale = shops.client()
                                .scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'INV/001'"))
                                .toLongLong();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-09"));
        // The callback fixes the code at C-09, so the instalment is taken under the new code on a
        // sale that went out under the old one.
        SqliteTransaksiRepository(shops.clientSource(), [] {
            return QStringLiteral("C-09");
        }).bayarCicilan(sale, QStringLiteral("Kas"), 2500);
        // A sale of the new code goes with the same push.
        creditSaleOn(shops.clientSource(), QStringLiteral("INV/002"), 20000, 0, saleTimeToday());
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // INV/001 went with the first push, so the new sale is the only one counted; the
        // instalment is reported apart in lastPush().
        QCOMPARE(client.pushTransactions(), 1);
        QVERIFY2(
            client.lastPush().paymentsRefused.isEmpty(), qPrintable(client.lastPush().paymentsRefused.join(u'\n')));
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        // The old sale keeps its C-01 number on the master and grows to 5000 + 2500, while the new
        // sale arrives under C-09 with nothing paid.
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), 7500.0);
        QCOMPARE(masterBayar(shops, QStringLiteral("C-09-INV/002")), 0.0);
        // Once the master has answered for it, the instalment must not wait for the next push.
        QCOMPARE(client.unsentPaymentCount(), 0);
    }

    // A device under another's code cannot let that device's held bills go.
    void anotherDevicesHeldBillsStay()
    {
        Shops shops(home().path());
        const Pushed c01 = pushCreditSale(shops);
        creditSaleOn(
            shops.clientSource(), QStringLiteral("BILL/1"), 8000, 0, c01.saleTanggal, QStringLiteral("pending"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        const QString billed = QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE no_faktur = 'C-01-BILL/1'");
        // The bill must be on the master first, otherwise finding it there after the false push
        // would prove nothing.
        QCOMPARE(shops.count(shops.master(), billed), 1);
        // The list leaves out BILL/1, which with the right key would make the master delete it.
        // Only the key is wrong here, so the key is what keeps the bill.
        pushPayments(shops, QStringLiteral("C-01"), QStringLiteral("not-the-key"), {}, { QStringLiteral("INV/999") });
        QCOMPARE(shops.count(shops.master(), billed), 1);
    }

    // A sale paid in full and a held bill have no debt to pay; a bill let go
    // later leaves no payment behind.
    // A sale without debt on the master takes no instalment: the money the
    // client took on it is kept as the customer's savings. A held bill has
    // no debt yet and takes nothing.
    void aSaleWithoutDebtTakesNoInstalment()
    {
        Shops shops(home().path());
        const Pushed c01 = pushCreditSale(shops);
        // Paid in full at the till, so this sale reaches the master without the debt flag.
        creditSaleOn(shops.clientSource(), QStringLiteral("LUNAS/1"), 15500, 15500, c01.saleTanggal);
        creditSaleOn(
            shops.clientSource(), QStringLiteral("BILL/1"), 15500, 0, c01.saleTanggal, QStringLiteral("pending"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // A held bill counts as a pushed transaction like a finished sale.
        QCOMPARE(client.pushTransactions(), 2);
        const QString now = IsoDate::now();
        // BILL/1 is named as still held in the same push. Left out, it would be let go, and the
        // payment would be refused for a missing sale instead of for being held.
        const HttpAnswer answer = pushPayments(shops, QStringLiteral("C-01"), c01.key,
            { debtPayment(1, now, 5000, QStringLiteral("Kas"), QStringLiteral("LUNAS/1"), c01.saleTanggal, 20500),
                debtPayment(2, now, 8000, QStringLiteral("Kas"), QStringLiteral("BILL/1"), c01.saleTanggal, 8000) },
            { QStringLiteral("BILL/1") });
        const QJsonArray refused = debtAnswer(answer).value(QStringLiteral("refused")).toArray();
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.at(0)
                     .toObject()
                     .value(QStringLiteral("reason"))
                     .toString()
                     .contains(QStringLiteral("bill tertahan")),
            answer.body.constData());
        // Applied means that the money was taken in, not that a debt shrank: the whole 5000 went
        // to savings and no row of pembayaran_hutang was written.
        QCOMPARE(debtAnswer(answer).value(QStringLiteral("applied")).toArray(), QJsonArray { 1 });
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);
        QCOMPARE(shops.master()
                     .scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE no_hp = '0812'"))
                     .toDouble(),
            5000.0);
        // 5000 from INV/001, 15500 from LUNAS/1 and the 5000 kept as savings make 25500. The 8000
        // offered on the bill is not in it.
        QCOMPARE(cashOf(shops, allTime()).value(QStringLiteral("Kas")), 25500.0);
        // The client lets the bill go: the master deletes it, and nothing of it stays.
        pushPayments(shops, QStringLiteral("C-01"), c01.key, {}, { QStringLiteral("NONE") });
        // NONE matches no bill, but it makes the list non-empty so that it is sent at all; every
        // bill it does not name is let go.
        QCOMPARE(
            shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending'")), 0);
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);
    }

    // Bodies the master cannot read as they stand are answered 400 with the
    // reason, and nothing of them is stored.
    void badBodiesAreAnsweredWithTheirReason_data()
    {
        QTest::addColumn<QByteArray>("payments"); // the debt_payments member, or a whole body
        QTest::addColumn<QString>("reason");
        // Begins with a comma so that it can be added behind the last member of a payment. It is
        // complete enough to pass, which leaves the one spoiled member as the reason for the
        // refusal.
        const QByteArray sale = ",\"sale\":{\"no_faktur\":\"INV/001\",\"tanggal\":null,\"total\":15500}";
        QTest::newRow("transactions a text")
            << QByteArray("{\"transactions\":\"x\"}") << QStringLiteral("transactions harus berupa daftar");
        QTest::newRow("client code an object")
            << QByteArray("{\"client_kup\":{\"a\":1},\"transactions\":[]}") << QStringLiteral("client_kup");
        QTest::newRow("device key a number")
            << QByteArray("{\"device_key\":5,\"transactions\":[]}") << QStringLiteral("device_key");
        QTest::newRow("payments a text") << QByteArray("\"x\"") << QStringLiteral("debt_payments harus berupa daftar");
        QTest::newRow("payment a number") << QByteArray("[5]") << QStringLiteral("Pembayaran hutang ke-1 bukan objek");
        // 1e19 is whole but lies above the largest 64-bit signed integer, about 9.22e18, so it
        // cannot be converted to an id.
        QTest::newRow("id 1e19") << QByteArray("[{\"id\":1e19,\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale + "}]")
                                 << QStringLiteral("id harus bilangan bulat");
        // Zero is a whole number as well, so an accepted id has to be more than that.
        QTest::newRow("id 0") << QByteArray("[{\"id\":0,\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale + "}]")
                              << QStringLiteral("id harus bilangan bulat");
        QTest::newRow("id a fraction") << QByteArray("[{\"id\":1.5,\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale
            + "}]") << QStringLiteral("id harus bilangan bulat");
        // Numbers written as text are not converted, neither here for the id nor below for the
        // amount.
        QTest::newRow("id a text") << QByteArray("[{\"id\":\"1\",\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale + "}]")
                                   << QStringLiteral("id harus bilangan bulat");
        QTest::newRow("amount a text") << QByteArray("[{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":\"10\"" + sale
            + "}]") << QStringLiteral("jumlah harus berupa angka");
        QTest::newRow("date an object") << QByteArray("[{\"id\":1,\"tanggal\":{},\"jumlah\":1" + sale + "}]")
                                        << QStringLiteral("tanggal harus");
        // A null cash type is accepted elsewhere in these tests; an object is not treated as if
        // none had been named.
        QTest::newRow("cash type an object")
            << QByteArray("[{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":1,\"jenis_kas\":{}" + sale + "}]")
            << QStringLiteral("jenis_kas harus");
        QTest::newRow("no sale") << QByteArray("[{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":1}]")
                                 << QStringLiteral("transaksi asal tidak disebut");
        QTest::newRow("sale number an object")
            << QByteArray("[{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":1,\"sale\":{\"no_faktur\":{}}}]")
            << QStringLiteral("transaksi asal tidak lengkap");
        // Both entries are sound by themselves. The id is how the answer refers to a payment, so a
        // repeat makes the body ambiguous; the message counts from one and names the second entry.
        QTest::newRow("one id twice") << QByteArray("[{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale
            + "},{\"id\":1,\"tanggal\":\"2026-12-15\",\"jumlah\":1" + sale + "}]")
                                      << QStringLiteral("Pembayaran hutang ke-2: id 1 disebut dua kali");
    }

    void badBodiesAreAnsweredWithTheirReason()
    {
        QFETCH(QByteArray, payments);
        QFETCH(QString, reason);
        Shops shops(home().path());
        pushCreditSale(shops);
        // A value that opens with a brace is a whole body already; a list or a text is wrapped as
        // the debt_payments member of an otherwise proper push. No device key is shown, and the
        // complaint must still be about the shape.
        const QByteArray body = payments.startsWith('{')
            ? payments
            : "{\"client_kup\":\"C-01\",\"transactions\":[],\"debt_payments\":" + payments + "}";
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), body);
        // Unlike a payment refused by a rule, an unreadable body fails as a whole, with one
        // message and no lists per payment.
        QCOMPARE(answer.status, 400);
        const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
        QCOMPARE(reply.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        QVERIFY2(reply.value(QStringLiteral("message")).toString().contains(reason), answer.body.constData());
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);
        // The sale pushed beforehand must be untouched, not just the payment table empty.
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), 5000.0);
    }

    // Taken on the client before its sale went, an instalment that settled
    // the debt reaches the master once: the sale arrives with what its till
    // took, and the instalment pays the rest.
    void anInstalmentTakenBeforeThePushIsAppliedOnce_data()
    {
        QTest::addColumn<double>("instalment");
        QTest::newRow("settles the debt") << 10500.0;
        QTest::newRow("pays part of it") << 3000.0;
    }

    void anInstalmentTakenBeforeThePushIsAppliedOnce()
    {
        QFETCH(double, instalment);
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // Pulled before the instalment is taken, because that goes into QRIS and not into the
        // default Kas.
        client.pullMasterData(); // the master's cash types
        const qint64 sale = creditSaleOn(shops.clientSource(), QStringLiteral("INV/001"), 15500, 5000, saleTimeToday());
        // The client's own row is raised at once, to 15500 in the first case, before the master
        // has seen the sale. Sent like that, the sale would arrive paid and the instalment would
        // find no debt.
        SqliteTransaksiRepository(shops.clientSource(), [] {
            return QStringLiteral("C-01");
        }).bayarCicilan(sale, QStringLiteral("QRIS"), instalment);
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        QVERIFY(client.lastPush().paymentsRefused.isEmpty());
        QCOMPARE(client.unsentPaymentCount(), 0);
        // A second push with nothing new. The figures are checked only after it, so an instalment
        // sent or counted twice would show.
        client.pushTransactions();
        // In the first row 5000 + 10500 = 15500, in the second 5000 + 3000 = 8000.
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), 5000 + instalment);
        const QHash<QString, double> ever = cashOf(shops, allTime());
        // The split by cash type shows that the sale brought only the till's 5000; had it carried
        // the instalment too, Kas would hold more.
        QCOMPARE(ever.value(QStringLiteral("Kas")), 5000.0);
        QCOMPARE(ever.value(QStringLiteral("QRIS")), instalment);
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 1);
        // The client's own figures stay as its till took them.
        QCOMPARE(shops.client().scalar(QStringLiteral("SELECT bayar FROM penjualan WHERE id = ?"), { sale }).toDouble(),
            5000 + instalment);
    }

    // A sale the master had to store under another number is still the one
    // the device's payment names.
    void aPaymentFindsASaleStoredUnderAnotherNumber()
    {
        Shops shops(home().path());
        shops.seedMaster();
        Database &m = shops.master();
        const DatabaseSource master = [&m]() -> Database & { return m; };
        const QString tanggal = saleTimeToday();
        // Occupies the number the pushed sale would get on the master, so the master has to choose
        // another.
        creditSaleOn(master, QStringLiteral("C-01-INV/001"), 1000, 1000, tanggal);
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = creditSaleOn(shops.clientSource(), QStringLiteral("INV/001"), 15500, 5000, tanggal);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        // The number it chose is not known beforehand, so the sale is found by the device it came
        // from.
        const QVariant stored
            = m.scalar(QStringLiteral("SELECT no_faktur FROM penjualan WHERE kup_source = 'C-01' AND is_synced = 1"));
        // Guards the setup: with the usual number the rest of the test would check nothing
        // special.
        QVERIFY2(stored.toString() != QLatin1String("C-01-INV/001"), qPrintable(stored.toString()));
        SqliteTransaksiRepository(shops.clientSource(), [] {
            return QStringLiteral("C-01");
        }).bayarCicilan(sale, QStringLiteral("Kas"), 2500);
        // This push has only the instalment to bring. The client still names INV/001, and the
        // master must trace that to the number it chose itself.
        client.pushTransactions();
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        // 5000 + 2500 on the sale that was stored under another number.
        QCOMPARE(masterBayar(shops, stored.toString()), 7500.0);
        // The sale that holds the expected number keeps its 1000; a lookup by code and number
        // alone would have ended here.
        QCOMPARE(masterBayar(shops, QStringLiteral("C-01-INV/001")), 1000.0);
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// after it, or its slots would have no meta-object code to run them by.
ZORVO_TEST(TstLanDebtChecks)
#include "tst_lan_debt_checks.moc"
