// What the start-up look-up learns of orders whose answer was lost: each is
// matched only to itself, one till settles it, and a look-up that never
// answers, or an order that never arrived, ends.
#include "billpay/ppob_order_resolver.h"
#include "billpay/ppob_order_store.h"
#include "billpay_fixture.h"
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "test_case.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QTest>

namespace order_resolver {

using Finding = billpay::PpobOrderResolver::Finding;

const QString kRiwayat = QStringLiteral("transaksi.php?riwayat");
const QString kTarget = QStringLiteral("081211112222");

QString minutesAgo(int minutes)
{
    return IsoDate::toText(QDateTime::currentDateTime().addSecs(-60 * minutes));
}

// An order sent without an answer (no order id), recorded `minutes` ago.
void recordSent(billpay::PpobOrderStore &store, const QString &lineKey, int minutes)
{
    billpay::PpobOrderRow row;
    row.lineKey = lineKey;
    row.voId = 55;
    row.nomorTujuan = kTarget;
    row.harga = 11500;
    row.status = QStringLiteral("terkirim");
    row.baris = { { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") } };
    store.save(row);
    DBHelper::database().exec(
        QStringLiteral("UPDATE ppob_order SET created_at = ? WHERE line_key = ?"), { minutesAgo(minutes), lineKey });
}

// The service's history: one order to the target, placed `minutes` ago.
QByteArray historyWithOrder(int minutes, const QString &status = QStringLiteral("sukses"))
{
    return QStringLiteral(R"({"status":true,"data":{"transaksi":[{"tr_id":"902","tr_no_hp":"%1",)"
                          R"("tr_custom_harga":"11500","tr_status":"%2","sn":"SN-B","tr_tanggal":"%3"}]}})")
        .arg(kTarget, status,
            QDateTime::currentDateTime().addSecs(-60 * minutes).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .toUtf8();
}

QList<Finding> resolve(BillpayFixture &f, billpay::PpobOrderStore store)
{
    billpay::PpobOrderResolver resolver(&f.api, std::move(store));
    QList<Finding> out;
    bool done = false;
    resolver.run([&](const QList<Finding> &findings) {
        out = findings;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, 20000))
        qWarning("the look-up did not end");
    return out;
}

QString statusOf(const QString &lineKey)
{
    return DBHelper::database()
        .scalar(QStringLiteral("SELECT status FROM ppob_order WHERE line_key = ?"), { lineKey })
        .toString();
}

class TstPpobOrderResolver : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        billpay::PpobApiService::saveToken(QStringLiteral("tok"));
    }

    // A never arrived, B (same number and price, ordered later) arrived but
    // its answer was lost: B's order is B's, never A's, so the customer is
    // not charged twice and B does not stay pending.
    void anOrderThatNeverArrivedIsNotMatchedToALaterOne()
    {
        BillpayFixture f;
        billpay::PpobOrderStore store([]() -> Database & { return DBHelper::database(); });
        recordSent(store, QStringLiteral("A"), 50);
        recordSent(store, QStringLiteral("B"), 20);
        f.stub.scriptJson(kRiwayat, historyWithOrder(19));
        const QList<Finding> findings = resolve(f, store);
        QCOMPARE(statusOf(QStringLiteral("B")), QStringLiteral("sukses"));
        QCOMPARE(DBHelper::database()
                     .scalar(QStringLiteral("SELECT tr_id FROM ppob_order WHERE line_key = 'B'"))
                     .toLongLong(),
            902);
        // A is long past its time and the service holds no order of it.
        QCOMPARE(statusOf(QStringLiteral("A")), QStringLiteral("gagal"));
        QCOMPARE(findings.size(), 2);
        for (const Finding &found : findings) {
            if (found.row.lineKey == QLatin1String("A")) {
                QCOMPARE(found.kind, Finding::Kind::Failed);
                QVERIFY2(found.row.pesan.contains(QStringLiteral("tidak pernah sampai")), qPrintable(found.row.pesan));
            } else {
                QCOMPARE(found.kind, Finding::Kind::Succeeded);
            }
        }
    }

    // An order only just sent that the history does not show yet is not
    // given up: the cashier hears its outcome is not known.
    void aRecentOrderNotInTheHistoryYetStaysUnknown()
    {
        BillpayFixture f;
        billpay::PpobOrderStore store([]() -> Database & { return DBHelper::database(); });
        recordSent(store, QStringLiteral("A"), 2);
        f.stub.scriptJson(kRiwayat, R"({"status":true,"data":{"transaksi":[]}})");
        const QList<Finding> findings = resolve(f, store);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().kind, Finding::Kind::Unknown);
        QCOMPARE(statusOf(QStringLiteral("A")), QStringLiteral("terkirim"));
    }

    // Two tills open at once and both learn the order was carried out: one
    // settles it and offers it to its cashier; the other offers nothing.
    void oneRecoveredOrderIsOfferedByOneTill()
    {
        BillpayFixture f;
        billpay::PpobOrderStore store([]() -> Database & { return DBHelper::database(); });
        recordSent(store, QStringLiteral("A"), 5);
        f.stub.scriptJson(kRiwayat, historyWithOrder(4));
        billpay::PpobOrderResolver first(&f.api, store);
        billpay::PpobOrderResolver second(&f.api, store);
        QList<Finding> a;
        QList<Finding> b;
        int done = 0;
        // Both read the unknown orders before either settles one.
        first.run([&](const QList<Finding> &found) {
            a = found;
            ++done;
        });
        second.run([&](const QList<Finding> &found) {
            b = found;
            ++done;
        });
        QVERIFY(QTest::qWaitFor([&done] { return done == 2; }, 20000));
        QCOMPARE(a.size() + b.size(), 1);
        const Finding offered = a.isEmpty() ? b.first() : a.first();
        QCOMPARE(offered.kind, Finding::Kind::Succeeded);
        QCOMPARE(statusOf(QStringLiteral("A")), QStringLiteral("sukses"));
    }

    // A history look-up that never answers ends at its time-out, and the
    // orders after it are still asked about.
    void aLookUpThatNeverAnswersEnds()
    {
        BillpayFixture f;
        billpay::PpobOrderStore store([]() -> Database & { return DBHelper::database(); });
        recordSent(store, QStringLiteral("A"), 5);
        billpay::PpobOrderRow byId;
        byId.lineKey = QStringLiteral("C");
        byId.nomorTujuan = QStringLiteral("0899");
        byId.harga = 5000;
        byId.trId = 777;
        byId.status = QStringLiteral("pending");
        store.save(byId);
        f.stub.scriptJson(kRiwayat, R"({"status":true,"data":{"transaksi":[]}})", 3000);
        f.stub.scriptJson(QStringLiteral("transaksi.php?detail"),
            R"({"status":true,"data":{"transaksi":{"tr_status":"sukses","sn":"SN-C"}}})");
        QElapsedTimer clock;
        clock.start();
        const QList<Finding> findings = resolve(f, store);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(findings.size(), 2);
        QCOMPARE(statusOf(QStringLiteral("C")), QStringLiteral("sukses"));
        QCOMPARE(statusOf(QStringLiteral("A")), QStringLiteral("terkirim"));
    }
};

ZORVO_TEST(TstPpobOrderResolver)

} // namespace order_resolver

#include "tst_ppob_order_resolver.moc"
