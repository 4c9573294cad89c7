/*
 * Sends sales to a master and checks what its reply says against what its database then holds.
 * Some tests post hand-made JSON, so they can send what a till would not write; others hold bills
 * in a client's file and let the sync client push them. The helpers build the JSON from the inside
 * out: lines, then an entry whose total follows from them, then the body under the code C-01. The
 * master stores that code in front of the number, so `INV/1` is looked up as `C-01-INV/1`.
 */
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "lan_fixture.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

using lan_test::HttpAnswer;
using lan_test::Shops;

namespace {

// What the lines of a details array add up to, as a till totals them.
double linesTotal(const QByteArray &details)
{
    // An empty list adds up to 0, which is the total of the entries sent below with `[]`.
    double sum = 0;
    for (const QJsonValue &v : QJsonDocument::fromJson(details).array())
        sum += v.toObject().value(QStringLiteral("subtotal")).toDouble();
    return sum;
}

// A pushed sale whose total is what its lines say, unless `total` is given.
QByteArray pushEntry(const QByteArray &faktur, const QByteArray &status, const QByteArray &details,
    const QByteArray &tanggal = "2026-12-15T10:00:00.000", std::optional<double> total = {})
{
    // `total` is optional so that a given 0 differs from none given: ten pieces at 5000 make 50000
    // by default, while `0.0` is sent as 0. The sum is written without decimals, and `bayar`
    // repeats it, so an entry is paid exactly.
    const QByteArray sum = QByteArray::number(total.value_or(linesTotal(details)), 'f', 0);
    return "{\"header\":{\"no_faktur\":\"" + faktur + "\",\"tanggal\":\"" + tanggal + "\",\"total\":" + sum
        + ",\"bayar\":" + sum + ",\"status\":\"" + status + "\"},\"details\":" + details + "}";
}

// Each line costs 5000 a piece whatever the product, and a negative quantity gives a negative
// subtotal: -3 makes -15000. The numbers go out with six significant digits, so a subtotal of
// 1250000 reads `1.25e+06`, the same number in JSON.
QByteArray line(qint64 product, double qty)
{
    return "{\"id_produk\":" + QByteArray::number(product) + ",\"nama_produk\":\"P\",\"harga\":5000,\"jumlah\":"
        + QByteArray::number(qty) + ",\"subtotal\":" + QByteArray::number(qty * 5000) + "}";
}

// Sends no device key. One test below puts its key in by replacing the start of this text, so the
// opening `{"client_kup"` must stay as it is.
QByteArray body(const QList<QByteArray> &entries)
{
    QByteArray joined;
    for (const QByteArray &e : entries)
        joined += (joined.isEmpty() ? "" : ",") + e;
    return "{\"client_kup\":\"C-01\",\"transactions\":[" + joined + "]}";
}

// A held bill of the client for `product`, stored as the till stores one
// (on the client's file, or the one `source` names).
qint64 holdBill(Shops &shops, const QString &noFaktur, qint64 product, const QTime &at = QTime(9, 0),
    std::optional<DatabaseSource> source = {})
{
    // The code is read from the settings when the repository asks for it, so a test sets it before
    // holding a bill.
    SqliteTransaksiRepository sales(
        source.value_or(shops.clientSource()), [] { return DeviceSettingsService::instance().getKup(); });
    SaleToSave bill;
    // The day is fixed and `at` sets the time, which lets a test tell apart two bills of the same
    // number. Nothing is paid yet and the status is `pending`, which makes it an open bill.
    bill.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), at)) },
        { QStringLiteral("total"), 5000.0 }, { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("Meja 3") }, { QStringLiteral("is_hutang"), 0 },
        { QStringLiteral("status"), QStringLiteral("pending") } };
    bill.lines = { { { QStringLiteral("id_produk"), product }, { QStringLiteral("nama_produk"), QStringLiteral("P") },
        { QStringLiteral("harga"), 5000.0 }, { QStringLiteral("jumlah"), 1.0 },
        { QStringLiteral("subtotal"), 5000.0 } } };
    // This is the id in the client's file; the master gives its own.
    return sales.simpanOpenBillLengkap(bill).id;
}

} // namespace

// What the master takes from a push, and what it refuses whole.
class TstLanPushRules : public zt::TestCase {
    Q_OBJECT

private slots:
    void onlyTheStatusesATillWritesAreTaken_data()
    {
        // Only the exact lower-case words pass. An unknown status refuses the whole push with 400,
        // unlike the checks further down, which refuse one sale and still answer 200.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("completed") << QByteArray("completed") << 200;
        QTest::newRow("pending") << QByteArray("pending") << 200;
        QTest::newRow("cancelled") << QByteArray("cancelled") << 400;
        QTest::newRow("capitals") << QByteArray("Completed") << 400;
        QTest::newRow("empty") << QByteArray("") << 400;
    }
    void onlyTheStatusesATillWritesAreTaken()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, code);
        Shops shops(home().path());
        shops.seedMaster();
        // INV/1 is good in each row and comes first, so the refusal must undo or forestall a sale
        // that could have been stored. INV/2 has no lines and a total of 0, which leaves the
        // status as the one thing that varies.
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(),
            body({ pushEntry("INV/1", "completed", "[" + line(102, 1) + "]"), pushEntry("INV/2", status, "[]") }));
        QCOMPARE(answer.status, code);
        const qint64 stored = shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan"));
        if (code == 200) {
            QCOMPARE(stored, 2);
        } else {
            // Nothing of the push is kept, the good entry neither.
            QCOMPARE(stored, 0);
            QVERIFY2(
                answer.body.contains("tidak dikenal") && answer.body.contains("C-01-INV/2"), answer.body.constData());
        }
    }

    // Only the sale that names a product the master lacks is refused, with
    // its reason; the sales around it are stored.
    void aSaleNamingAnUnknownProductIsRefusedAlone()
    {
        Shops shops(home().path());
        shops.seedMaster();
        // The refused sale stands between two good ones and has a good line before the bad one, so
        // the test would notice a half-stored sale as well as a push that stops there.
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(),
            body({ pushEntry("INV/1", "completed", "[" + line(101, 2) + "]"),
                pushEntry("INV/2", "completed", "[" + line(102, 1) + "," + line(999, 1) + "]"),
                pushEntry("INV/3", "completed", "[" + line(102, 1) + "]") }));
        QCOMPARE(answer.status, 200);
        // The count covers the refused sale too: 3 here, though two rows are stored. The client
        // marks that many of its oldest sales as sent; a count of 2 would mark INV/1 and INV/2 and
        // send INV/3 again.
        QVERIFY2(answer.body.contains("\"stored\":3"), answer.body.constData());
        // The index counts from 0, so 1 is the second sale of the push.
        QVERIFY2(answer.body.contains("\"index\":1") && answer.body.contains("ID 999 tidak ada di Master"),
            answer.body.constData());
        Database &m = shops.master();
        QCOMPARE(m.query(QStringLiteral("SELECT no_faktur FROM penjualan ORDER BY no_faktur")).size(), 2);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE no_faktur = 'C-01-INV/2'")), 0);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE id_produk = 999")), 0);
        // The seeded stock of 20 less the two sold by INV/1.
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 18.0);
    }

    // Every check of a pushed sale refuses that sale alone, by its number;
    // the sales around it are stored. The master stores what a sale's lines
    // say, never a total it was told.
    void aPushedSaleThatFailsItsChecksIsRefusedAlone_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QByteArray>("reason");
        // The given total of 5000 does not match the lines either (-15000), yet the reason
        // expected is the quantity.
        QTest::newRow("a negative quantity")
            << pushEntry("INV/2", "completed", "[" + line(102, -3) + "]", "2026-12-15T10:00:00.000", 5000.0)
            << QByteArray("tidak boleh negatif");
        // An open bill moves no stock yet, but its lines are held to the same rule.
        QTest::newRow("a held bill with a negative quantity")
            << pushEntry("INV/2", "pending", "[" + line(102, -3) + "]", "2026-12-15T10:00:00.000", 5000.0)
            << QByteArray("tidak boleh negatif");
        // Ten pieces at 5000 make 50000, against a total sent as 0. The reason writes the amount
        // with a dot between the thousands.
        QTest::newRow("a total its lines do not make")
            << pushEntry("INV/2", "completed", "[" + line(102, 10) + "]", "2026-12-15T10:00:00.000", 0.0)
            << QByteArray("Total transaksi Rp 0 tidak sama dengan jumlah itemnya (Rp 50.000)");
    }
    void aPushedSaleThatFailsItsChecksIsRefusedAlone()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QByteArray, reason);
        Shops shops(home().path());
        shops.seedMaster();
        // The good sales around the bad one sell 101, so a change in the stock of 102 could come
        // only from the refused sale.
        const double stockBefore
            = shops.master().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 102")).toDouble();
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(),
            body({ pushEntry("INV/1", "completed", "[" + line(101, 1) + "]"), bad,
                pushEntry("INV/3", "completed", "[" + line(101, 1) + "]") }));
        QCOMPARE(answer.status, 200);
        QVERIFY2(
            answer.body.contains("\"index\":1") && answer.body.contains("C-01-INV/2") && answer.body.contains(reason),
            answer.body.constData());
        Database &m = shops.master();
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE no_faktur = 'C-01-INV/2'")), 0);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), 2);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 102")).toDouble(), stockBefore);
    }

    // A device proves its code with the key the master gave it: a push under
    // a code whose key it does not show stores nothing.
    void aPushUnderAnotherDevicesCodeStoresNothing_data()
    {
        // An empty value means the field is left out of the push altogether.
        QTest::addColumn<QString>("shown");
        QTest::newRow("no key") << QString();
        QTest::newRow("a wrong key") << QStringLiteral("00ff");
    }
    void aPushUnderAnotherDevicesCodeStoresNothing()
    {
        QFETCH(QString, shown);
        Shops shops(home().path());
        shops.seedMaster();
        // C-01's first push is offered a key; shown back, the code is bound to it.
        const HttpAnswer first = lan_test::push(shops.port(), shops.pin(), body({}));
        // The master's offer of a key comes in the reply, even to a push without sales.
        const QString key = QJsonDocument::fromJson(first.body).object().value(QStringLiteral("device_key")).toString();
        QVERIFY(!key.isEmpty());
        // Showing the key once binds C-01 to it. Until then a push without a key is answered, as
        // the one above was; from here on it must be refused.
        QCOMPARE(
            lan_test::push(shops.port(), shops.pin(),
                QByteArray("{\"client_kup\":\"C-01\",\"device_key\":\"") + key.toLatin1() + "\",\"transactions\":[]}")
                .status,
            200);

        QByteArray other = body({ pushEntry("INV/9", "completed", "[" + line(101, 1) + "]") });
        // Turns the start of the body into `{"device_key":"00ff","client_kup":"C-01"`. If the text
        // were not found, the body would go out unchanged and the row would repeat the one without
        // a key.
        if (!shown.isEmpty())
            other.replace(QByteArray("{\"client_kup\""),
                QByteArray("{\"device_key\":\"" + shown.toLatin1() + "\",\"client_kup\""));
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), other);
        QCOMPARE(answer.status, 403);
        QVERIFY2(answer.body.contains("bukan perangkat C-01"), answer.body.constData());
        QVERIFY2(!answer.body.contains("\"stored\":1"), answer.body.constData());
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 0);
    }

    void stockOutsAreDatedAtTheSale()
    {
        Shops shops(home().path());
        shops.seedMaster();
        // The sale's date differs from the helper's default day, and its time is exact to the
        // millisecond, so a movement stamped with the moment of the push would not match.
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(),
            body({ pushEntry("INV/1", "completed", "[" + line(101, 2) + "]", "2026-12-10T09:15:00.000") }));
        QCOMPARE(answer.status, 200);
        Database &m = shops.master();
        const Rows moves = m.query(QStringLiteral("SELECT jenis, qty, timestamp FROM inventory WHERE id_produk = 101"));
        // Exactly one movement: a sale of two pieces is one row with a quantity of 2, not two
        // rows.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().value(QStringLiteral("jenis")).toString(), QStringLiteral("OUT"));
        QCOMPARE(moves.first().value(QStringLiteral("qty")).toDouble(), 2.0);
        QCOMPARE(
            moves.first().value(QStringLiteral("timestamp")).toString(), QStringLiteral("2026-12-10T09:15:00.000"));
    }

    void aHeldBillClosedOnTheClientLeavesNoOpenBillOnTheMaster_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("finished on the client") << true;
        QTest::newRow("cancelled on the client") << false;
    }
    void aHeldBillClosedOnTheClientLeavesNoOpenBillOnTheMaster()
    {
        QFETCH(bool, finished);
        Shops shops(home().path());
        shops.seedMaster();
        // Both the numbers and the source code on the master come from this setting, so it is set
        // before the first bill is held.
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 held = holdBill(shops, QStringLiteral("BILL/001"), 102);
        // The second bill is never closed. It shows that the master drops only the bill that was
        // closed, not each open bill of this client.
        const qint64 other = holdBill(shops, QStringLiteral("BILL/002"), 102);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 2);
        Database &m = shops.master();
        const QString openOnMaster = QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending'");
        // Both bills are open on the master before one is closed, so the count of one at the end
        // means that a bill went away.
        QCOMPARE(shops.count(m, openOnMaster), 2);

        SqliteTransaksiRepository sales(shops.clientSource(), [] { return QStringLiteral("C-01"); });
        if (finished) {
            // The finished sale is stored before the held bill is cancelled, so the push finds
            // both changes together.
            const qint64 id = shops.clientSale(QStringLiteral("INV/009"), 102, 1, 5000);
            // The till replaces the held bill by the finished sale.
            sales.batalOpenBill(held);
            QVERIFY(id > 0);
            // Counts the finished sale alone; the closed bill is passed on without being counted.
            QCOMPARE(client.pushTransactions(), 1);
        } else {
            sales.batalOpenBill(held);
            // Nothing new to send, but the master hears of the closed bill.
            QCOMPARE(client.pushTransactions(), 0);
        }
        const Rows open = m.query(QStringLiteral("SELECT no_faktur FROM penjualan WHERE status = 'pending'"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("no_faktur")).toString(), QStringLiteral("C-01-BILL/002"));
        // Looks for lines whose sale is gone: dropping the bill must take its lines along.
        QCOMPARE(shops.count(m,
                     QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan NOT IN "
                                    "(SELECT id FROM penjualan)")),
            0);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'completed'")),
            finished ? 1 : 0);
        QVERIFY(other > 0);

        // With nothing closed since, a push with nothing unsent stays at home.
        SyncClientService offline(QStringLiteral("127.0.0.1"), QStringLiteral("ZZZZZZ"), shops.clientSource(), 1);
        QCOMPARE(offline.pushTransactions(), 0);
    }

    // Two copies of a client's file each hold a bill of the same number: the
    // second is kept on the master beside the first (under the next number),
    // and both stay open on their PCs through the push and the pull.
    void aHeldBillWhoseNumberTheMasterHoldsStaysOpen()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const QString copyPath = QDir(home().path()).filePath(QStringLiteral("client-copy.db"));
        // Copies the file before a bill is held, so both copies start out the same and each can
        // hold its own BILL/001. SQLite wants the target of `VACUUM INTO` to be absent or empty.
        shops.client().exec(QStringLiteral("VACUUM INTO '") + copyPath + u'\'');
        std::unique_ptr<SqliteDatabase> copy = DBHelper::openFile(copyPath);
        // Refers to the pointer, not to the database, so `copy` must live as long as the client
        // and the repository that use this source.
        const DatabaseSource copySource = [&copy]() -> Database & { return *copy; };

        holdBill(shops, QStringLiteral("BILL/001"), 102);
        SyncClientService first(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(first.pushTransactions(), 1);
        // The same number, but another time and product, so that the master can tell it from a
        // replay of the first bill.
        holdBill(shops, QStringLiteral("BILL/001"), 101, QTime(10, 30), copySource);
        SyncClientService second(QStringLiteral("127.0.0.1"), shops.pin(), copySource, shops.port());
        QCOMPARE(second.pushTransactions(), 1);
        // Shows that the second bill was taken as a new one and not as the first sent again.
        QCOMPARE(second.lastPush().newOnMaster, 1);

        Database &m = shops.master();
        const QString open = QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending'");
        const QString openHere = QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending' AND "
                                                "no_faktur = 'BILL/001'");
        QCOMPARE(shops.count(m, open), 2);
        // Found by its time, because its number on the master is no longer the one it was sent
        // with.
        QCOMPARE(
            shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending' AND tanggal = ?"),
                { IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(10, 30))) }),
            1);
        // A pull is refused while sales are unsent, so it has to come after the push.
        second.pullMasterData();
        QCOMPARE(shops.count(*copy, openHere), 1);
        // Either copy's next push names BILL/001 still: neither bill goes.
        first.pushTransactions();
        second.pushTransactions();
        QCOMPARE(shops.count(m, open), 2);
        first.pullMasterData();
        QCOMPARE(shops.count(shops.client(), openHere), 1);
    }

    // The master's own till goes on saving while a push of thousands of
    // sales is stored: its saves fall between the parts of the push, not
    // after all of it.
    void theMastersTillSavesWhileAPushIsStored()
    {
        Shops shops(home().path());
        shops.seedMaster();
        // Large enough for the storing to outlast several ticks of the timer below; the check for
        // three saves in between depends on that.
        constexpr int kPushed = 3000;
        QList<QByteArray> entries;
        for (int i = 1; i <= kPushed; ++i)
            entries.append(pushEntry("INV/" + QByteArray::number(i), "completed", "[" + line(102, 1) + "]"));
        // Built before the timer starts, so no tick is spent on it.
        const QByteArray pushed = body(entries);

        Database &m = shops.master();
        SqliteTransaksiRepository till(localDatabaseSource(), [] { return QStringLiteral("M-01"); });
        QList<qint64> pushedAtSave; // pushed sales on the master when each till sale was saved
        QTimer tick;
        // A timer fires only while this thread's event loop turns. The saves below therefore
        // happen inside the wait for the push's answer, whenever storing leaves room for them.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Taken before this sale is saved, and counting only C-01, so the till's own sales do
            // not disturb the figure.
            pushedAtSave.append(
                shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE kup_source = 'C-01'")));
            SaleToSave sale;
            // The list has just grown, so its size numbers the sales from 1: TILL/00001,
            // TILL/00002 and so on, no number twice.
            sale.header = { { QStringLiteral("no_faktur"),
                                QStringLiteral("TILL/%1").arg(pushedAtSave.size(), 5, 10, QLatin1Char('0')) },
                { QStringLiteral("tanggal"), IsoDate::toText(QDateTime::currentDateTime()) },
                { QStringLiteral("total"), 7000.0 }, { QStringLiteral("bayar"), 7000.0 },
                { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("status"), QStringLiteral("completed") } };
            sale.lines = { { { QStringLiteral("id_produk"), 102 },
                { QStringLiteral("nama_produk"), QStringLiteral("P") }, { QStringLiteral("harga"), 7000.0 },
                { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("subtotal"), 7000.0 } } };
            till.simpanPenjualanLengkap(sale);
        });
        tick.start(2);
        const HttpAnswer answer = lan_test::push(shops.port(), shops.pin(), pushed);
        tick.stop();
        QCOMPARE(answer.status, 200);
        // Some of the till's saves came while only part of the push was in.
        const auto during
            = std::count_if(pushedAtSave.cbegin(), pushedAtSave.cend(), [](qint64 n) { return n > 0 && n < kPushed; });
        QVERIFY2(during >= 3, qPrintable(QStringLiteral("%1 saves during the push").arg(during)));
        // The counts may stand still but not fall; a fall would mean that a stored part of the
        // push was taken back.
        QVERIFY(std::is_sorted(pushedAtSave.cbegin(), pushedAtSave.cend()));
        QVERIFY2(answer.body.contains("\"stored\":3000"), answer.body.constData());
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE kup_source = 'C-01'")), kPushed);
        // One row for each tick: no save of the till was lost while it shared the database with
        // the push.
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE kup_source = 'M-01'")),
            pushedAtSave.size());
    }
};

// This line has to stay outside the unnamed namespace, together with the moc include after it,
// since the class above is declared outside it as well.
ZORVO_TEST(TstLanPushRules)
#include "tst_lan_push_rules.moc"
