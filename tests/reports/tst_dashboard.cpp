/*
 * Checks the dashboard summary, the detail per cash type and the date check of the report
 * repository against a small set of sales, debt payments, expenses and returns. The rows are dated
 * relative to today, because the dashboard call takes no date and reports on the current day. The
 * figure tests run once per engine through their _data slots, the two repair tests on SQLite only.
 * The expected numbers are worked out by hand from kSales and the rows seedDashboard adds, so a
 * change to either must be carried into the figures below.
 */
#include "engines.h"
#include "formats/iso_date.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QRegularExpression>
#include <QTest>

namespace {

std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db)
{
    // The source hands out a reference to the caller's database and does not own it, so the
    // database must outlive the repository built here.
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(source);
    return std::make_unique<SqliteLaporanRepository>(source);
}

// A negative day count lies in the past. With today at 2026-03-15, at(-1, "08:00:00.000") gives
// "2026-03-14T08:00:00.000"; a blank as separator gives the other stored form of a timestamp.
QString at(int daysFromToday, const char *time, char separator = 'T')
{
    return IsoDate::dateText(QDate::currentDate().addDays(daysFromToday)) + QLatin1Char(separator)
        + QString::fromLatin1(time);
}

// One seeded sale. With hutang set, total less bayar is still owed: the 30000 sale with 10000 paid
// leaves 20000.
struct DashSale {
    int day;
    const char *time;
    char separator;
    const char *status;
    double total;
    double bayar;
    const char *kas; // nullptr: none stored
    int hutang;
};

// The position in this list becomes the sale's id, counted from 1, and seedDashboard refers to ids
// 1, 3 and 4, so new sales belong at the end. The sales of yesterday at 23:59:59.900 and tomorrow
// at midnight sit right at the edges of today and must stay out of today's figures.
const QList<DashSale> kSales = {
    { 0, "10:00:00.000", 'T', "completed", 20000, 20000, "Kas", 0 },
    { 0, "11:00:00.000", 'T', "completed", 30000, 10000, nullptr, 1 },
    { 0, "12:00:00.000", 'T', "pending", 99000, 0, "Kas", 1 }, // a held bill is no turnover
    { 0, "13:00:00.000", 'T', "completed", 5000, 5000, "Split", 0 },
    { 0, "09:00:00", ' ', "completed", 4000, 4000, "QRIS", 0 }, // date and time split by a blank
    { -3, "10:00:00.000", 'T', "completed", 7000, 7000, "Kas", 0 },
    { -1, "23:59:59.900", 'T', "completed", 1000, 1000, "Kas", 0 },
    { 1, "00:00:00.000", 'T', "completed", 800, 800, "Kas", 0 },
};

void seedDashboard(Database &db)
{
    // Clears the cash types first, so that Kas and QRIS are the only ones and Kas is the one
    // default.
    db.exec(S("DELETE FROM jenis_kas"));
    zt::put(db, S("jenis_kas"), { { S("nama"), S("Kas") }, { S("is_default"), 1 } });
    zt::put(db, S("jenis_kas"), { { S("nama"), S("QRIS") }, { S("is_default"), 0 } });
    int id = 0;
    for (const DashSale &s : kSales) {
        ++id;
        QVariantMap row { { S("id"), id }, { S("no_faktur"), QStringLiteral("D%1").arg(id) },
            { S("tanggal"), at(s.day, s.time, s.separator) }, { S("status"), S(s.status) }, { S("total"), s.total },
            { S("bayar"), s.bayar }, { S("is_hutang"), s.hutang } };
        // A null pointer is stored as SQL NULL, not as text, which is what sends the sale to the
        // default cash type.
        row.insert(S("jenis_kas"), s.kas ? QVariant(S(s.kas)) : QVariant());
        zt::put(db, S("penjualan"), row);
    }
    // Sale 1 gets 1.5 and 1.0 pieces, 2.5 in all. The 9 pieces further down belong to the pending
    // sale 3 and must not count.
    for (double qty : { 1.5, 1.0 })
        zt::put(db, S("penjualan_detail"),
            { { S("id_penjualan"), 1 }, { S("nama_produk"), S("Kopi") }, { S("jumlah"), qty } });
    zt::put(
        db, S("penjualan_detail"), { { S("id_penjualan"), 3 }, { S("nama_produk"), S("Kopi") }, { S("jumlah"), 9.0 } });
    // Today's 5000 goes to QRIS. Yesterday's 100 on Kas must not show up in today's cash.
    zt::put(db, S("pembayaran_hutang"),
        { { S("tanggal"), at(0, "08:00:00.000") }, { S("jumlah"), 5000.0 }, { S("jenis_kas"), S("QRIS") } });
    zt::put(db, S("pembayaran_hutang"),
        { { S("tanggal"), at(-1, "08:00:00.000") }, { S("jumlah"), 100.0 }, { S("jenis_kas"), S("Kas") } });
    // The split sale of 5,000 was paid Kas 4,500 + QRIS 2,000 along with an
    // old debt of 500, and 1,000 went back as change.
    db.exec(S("UPDATE penjualan SET kembalian = 1000 WHERE id = 4"));
    zt::put(db, S("penjualan_pembayaran"),
        { { S("id_penjualan"), 4 }, { S("jenis_kas"), S("Kas") }, { S("nominal"), 4500.0 } });
    zt::put(db, S("penjualan_pembayaran"),
        { { S("id_penjualan"), 4 }, { S("jenis_kas"), S("QRIS") }, { S("nominal"), 2000.0 } });
    // id_penjualan_bayar ties this debt payment to sale 4, whose parts already hold the 500.
    // Counting it again on its own would book the money twice.
    zt::put(db, S("pembayaran_hutang"),
        { { S("tanggal"), at(0, "13:00:00.000") }, { S("jumlah"), 500.0 }, { S("jenis_kas"), S("Split") },
            { S("id_penjualan_bayar"), 4 } });
    const QString today = IsoDate::dateText(QDate::currentDate());
    zt::put(db, S("biaya"), { { S("tanggal"), today }, { S("nominal"), 3000 }, { S("jenis_kas"), S("Kas") } });
    zt::put(db, S("biaya"), { { S("tanggal"), today }, { S("nominal"), 1000 }, { S("jenis_kas"), QVariant() } });
    // Dated yesterday, so today's expenses stay at 3000 + 1000 = 4000.
    zt::put(db, S("biaya"),
        { { S("tanggal"), IsoDate::dateText(QDate::currentDate().addDays(-1)) }, { S("nominal"), 500 } });
    int n = 0;
    // A JUAL return pays cash out and a BELI return brings cash in: on Kas that is -2000 + 700.
    for (auto [jenis, nominal, kas] :
        { std::tuple { "JUAL", 2000.0, "Kas" }, { "BELI", 700.0, "Kas" }, { "JUAL", 300.0, "QRIS" } })
        zt::put(db, S("retur"),
            { { S("no_retur"), QStringLiteral("R%1").arg(++n) }, { S("jenis"), S(jenis) },
                { S("tanggal"), at(0, "14:00:00.000") }, { S("total_nominal"), nominal }, { S("jenis_kas"), S(kas) } });
}

// What this month's turnover must be, whatever day the test runs on.
double expectedMonth()
{
    // The sales at -3, -1 and +1 days may fall in a neighbouring month, so the sum can't be a
    // constant. In the middle of a month it is 59000 + 7000 + 1000 + 800 = 67800; on the first it
    // is 59000 + 800 = 59800.
    const QDate today = QDate::currentDate();
    double sum = 0;
    for (const DashSale &s : kSales) {
        const QDate d = today.addDays(s.day);
        if (QLatin1String(s.status) == QLatin1String("completed") && d.month() == today.month()
            && d.year() == today.year())
            sum += s.total;
    }
    return sum;
}

} // namespace

class TstDashboard : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // here once per engine.
    void emptyShopGivesZeros_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void emptyShopGivesZeros()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const QVariantMap m = laporanFor(*db)->getRingkasanDashboard();
        for (const char *key : { "omsetHariIni", "omsetBulanIni", "totalHutang", "totalBiayaHariIni" })
            QCOMPARE(m.value(S(key)).toDouble(), 0.0);
        QCOMPARE(m.value(S("transaksiHariIni")).toLongLong(), 0);
        QCOMPARE(m.value(S("produkTerjualHariIni")).toLongLong(), 0);
        // Without sales the week still has seven entries, one zero per day, while the cash map
        // below has no entries at all.
        QCOMPARE(m.value(S("omset7Days")).toList(), QVariantList(7, 0.0));
        QVERIFY(m.value(S("kasHariIni")).toMap().isEmpty());
    }

    void dashboardFigures_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void dashboardFigures()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedDashboard(*db);
        const QVariantMap m = laporanFor(*db)->getRingkasanDashboard();
        // Completed sales of today: 20000 + 30000 + 5000 + 4000. The turnover takes the full total
        // of the credit sale, not only the 10000 paid.
        QCOMPARE(m.value(S("omsetHariIni")).toDouble(), 59000.0);
        QCOMPARE(m.value(S("transaksiHariIni")).toLongLong(), 4);
        QCOMPARE(m.value(S("produkTerjualHariIni")).toLongLong(), 2); // 2.5 pieces, cut
        QCOMPARE(m.value(S("totalHutang")).toDouble(), 20000.0);
        QCOMPARE(m.value(S("totalBiayaHariIni")).toDouble(), 4000.0);
        QCOMPARE(m.value(S("omsetBulanIni")).toDouble(), expectedMonth());
        // Oldest day first, today last: 7000 is three days back and 1000 is yesterday. Tomorrow's
        // 800 falls outside.
        QCOMPARE(m.value(S("omset7Days")).toList(), (QVariantList { 0.0, 0.0, 0.0, 7000.0, 0.0, 1000.0, 59000.0 }));
        // Sales, debt payments, expenses and returns net per cash type; a sale or an
        // expense without a cash type is booked under the default one. A split
        // payment counts part by part, its change off the cash part: "Split"
        // is no cash type, and the old debt it paid is in its parts.
        const QVariantMap kas = m.value(S("kasHariIni")).toMap();
        QCOMPARE(kas.keys(), (QStringList { S("Kas"), S("QRIS") }));
        // Kas takes 20000 + 10000 from sales 1 and 2 and 4500 - 1000 from the split one, 33500 in
        // all; less 4000 expenses and 2000 sales returns, plus 700 from the purchase return, it
        // comes to 28200. QRIS is 4000 + 2000 + 5000 - 300 = 10700.
        QCOMPARE(kas.value(S("Kas")).toDouble(), 28200.0);
        QCOMPARE(kas.value(S("QRIS")).toDouble(), 10700.0);
    }

    void cashDetail_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("jenisKas");
        // The five figures stand in the same order as the keys read in cashDetail; they are
        // compared by position.
        QTest::addColumn<QList<double>>("expected"); // penjualan, bayarHutang, biaya, returJual, returBeli
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            // The default cash type takes the sale and the expense stored without a cash type.
            QTest::newRow(qPrintable(e + S(" default")))
                << e << S("Kas") << QList<double> { 33500, 0, 4000, 2000, 700 };
            // Another cash type never does.
            QTest::newRow(qPrintable(e + S(" other"))) << e << S("QRIS") << QList<double> { 6000, 5000, 0, 300, 0 };
            // "Split" has no cash of its own, so asking for it gives zeros, just like a cash type
            // that does not exist.
            QTest::newRow(qPrintable(e + S(" split"))) << e << S("Split") << QList<double> { 0, 0, 0, 0, 0 };
            QTest::newRow(qPrintable(e + S(" unknown"))) << e << S("Dana") << QList<double> { 0, 0, 0, 0, 0 };
        }
    }
    void cashDetail()
    {
        QFETCH(QString, engine);
        QFETCH(QString, jenisKas);
        QFETCH(QList<double>, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        seedDashboard(*db);
        const QVariantMap m = laporanFor(*db)->getKasDetail(jenisKas);
        QList<double> actual;
        for (const char *key : { "penjualan", "bayarHutang", "biaya", "returJual", "returBeli" })
            actual.append(m.value(S(key)).toDouble());
        QCOMPARE(actual, expected);
    }

    // Only the first three dates are reported; the last two are readable, one of them with a blank
    // between date and time. The rows must come out as they went in.
    void unreadableDatesAreReportedNotRewritten()
    {
        auto db = zt::freshSqliteDatabase();
        const QVariantList dates { QVariant(), S(""), S("kemarin"), S("2026-03-01"), S("2026-03-01 10:00") };
        for (int i = 0; i < dates.size(); ++i)
            zt::put(*db, S("penjualan"), { { S("id"), i + 1 }, { S("tanggal"), dates.at(i) }, { S("total"), 1000.0 } });
        // ignoreMessage has to be set up before the call, and the test fails if an announced
        // message never comes. That makes these lines the check that each bad row is named once
        // and the total is given.
        for (int id : { 1, 2, 3 })
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^repairInvalidDates: tanggal penjualan id %1 ").arg(id)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(S("^repairInvalidDates: 3 penjualan")));
        laporanFor(*db)->repairInvalidDates();
        QVariantList after;
        for (const Row &r : db->query(S("SELECT tanggal FROM penjualan ORDER BY id")))
            after.append(r.value(S("tanggal")));
        QCOMPARE(after, dates);
    }

    void repairSwallowsErrors()
    {
        auto db = zt::freshSqliteDatabase();
        // With the table gone the query inside must fail. The error may only be logged: an
        // exception leaving repairInvalidDates would fail the test.
        db->exec(S("DROP TABLE penjualan"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(S("^repairInvalidDates error: ")));
        laporanFor(*db)->repairInvalidDates();
    }
};

// The moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp needs
// its generated code compiled in the same unit.
ZORVO_TEST(TstDashboard)
#include "tst_dashboard.moc"
