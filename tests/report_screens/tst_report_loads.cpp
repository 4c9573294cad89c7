/*
 * Runs the report loads and total functions directly against a database, without any screen, on
 * each engine the fixture offers. A test opens the engine, inserts a few rows, picks the matching
 * repository and compares the loaded rows and totals with figures worked out by hand. One test
 * needs no database: it feeds the turnover totals a table built in memory to pin down rounding and
 * number conversion.
 */
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "reports/report_data.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QTest>

using namespace ReportData;

namespace {

// The engine name decides the repository, and anything other than "mysql" gets the SQLite one. The
// source captures the database by reference, so it has to outlive the repository; the tests
// declare it first, which destroys it last.
std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(source);
    return std::make_unique<SqliteLaporanRepository>(source);
}

// Fixed days serve here because the loads are given their period explicitly and nothing depends on
// the current date.
const QDate kDay1(2026, 3, 14);
const QDate kDay2(2026, 3, 15);

QString at(const QDate &d, int h, int m = 0)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m)));
}

void sale(
    Database &db, const QString &faktur, const QString &when, double total, const QString &status, const QString &kas)
{
    db.insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), when },
            { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total },
            { QStringLiteral("status"), status }, { QStringLiteral("jenis_kas"), kas } });
}

qint64 product(Database &db, const QString &nama, double stock, bool serial)
{
    return db.insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), 2000.0 },
            { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("use_serial_number"), serial ? 1 : 0 }, { QStringLiteral("current_stock"), stock } });
}

// Two days of sales: halves that only add up when each day is rounded, a held
// bill and a split payment that the cash-type view must leave out.
void seed(Database &db)
{
    // Completed turnover is 10000.4 on the first day and 10000.6 + 3000 = 13000.6 on the second.
    // A2 at 23:59 tests the end of the period. A4 says "Split" but gets no payment rows, so no
    // part of it belongs to a single cash type.
    sale(db, QStringLiteral("A1"), at(kDay1, 9), 10000.4, QStringLiteral("completed"), QStringLiteral("Tunai"));
    sale(db, QStringLiteral("A2"), at(kDay2, 23, 59), 10000.6, QStringLiteral("completed"), QStringLiteral("Transfer"));
    sale(db, QStringLiteral("A3"), at(kDay2, 10), 5000, QStringLiteral("pending"), QStringLiteral("Tunai"));
    sale(db, QStringLiteral("A4"), at(kDay2, 11), 3000, QStringLiteral("completed"), QStringLiteral("Split"));
}

} // namespace

// The report loads over both engines: the server's text figures must give the
// same rows and totals as the local file's numbers.
class TstReportLoads : public zt::TestCase {
    Q_OBJECT

private slots:
    void turnoverOnBothEngines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void turnoverOnBothEngines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        auto repo = laporanFor(*db);

        // An empty list of cash types means no filter, so transfer and split sales count too. The
        // held A3 is missing from the second day's count of 2.
        const RowTable days = loadOmzet(*repo, kDay1, kDay2, {});
        QCOMPARE(days.rowCount(), 2);
        QCOMPARE(days.value(0, QStringLiteral("tanggal")).toString(), day(kDay1));
        QCOMPARE(days.value(1, QStringLiteral("jumlah_transaksi")).toLongLong(), 2); // A2 and the split sale
        QCOMPARE(days.value(0, QStringLiteral("total_omzet")).toDouble(), 10000.4);
        const OmzetTotals t = omzetTotals(days);
        // The day figures stay exact in the table and are rounded only for the total: 10000 +
        // 13001 = 23001.
        QCOMPARE(t.omzet, 20001.0 + 3000.0);
        QCOMPARE(t.transaksi, 3);

        // Cash only: the second day has only a transfer, a split sale and a
        // held bill, none of which is completed cash turnover.
        const RowTable tunai = loadOmzet(*repo, kDay1, kDay2, { QStringLiteral("Tunai") });
        // A day without matching sales gives no row at all rather than a row of zeros. The
        // transfer check below shows the same for a whole period, whose total is then 0.
        QCOMPARE(tunai.rowCount(), 1);
        QCOMPARE(tunai.value(0, QStringLiteral("tanggal")).toString(), day(kDay1));
        QCOMPARE(omzetTotals(tunai).omzet, 10000.0);
        const RowTable transfer = loadOmzet(*repo, kDay1, kDay1, { QStringLiteral("Transfer") });
        QCOMPARE(transfer.rowCount(), 0);
        QCOMPARE(omzetTotals(transfer).omzet, 0.0);
    }

    void turnoverRoundsEachDayFirst()
    {
        // Here the order of rounding shows: 100.4 twice gives 100 + 100 = 200, while rounding the
        // sum 200.8 would give 201. The second row holds its numbers as text, so the totals have
        // to convert them and still count 1 + 2 = 3.
        RowTable days({ QStringLiteral("tanggal"), QStringLiteral("jumlah_transaksi"), QStringLiteral("total_omzet") });
        days.appendRow({ day(kDay1), qint64(1), 100.4 });
        days.appendRow({ day(kDay2), QStringLiteral("2"), QStringLiteral("100.4") }); // as the server may send them
        const OmzetTotals t = omzetTotals(days);
        QCOMPARE(t.omzet, 200.0);
        QCOMPARE(t.transaksi, 3);
    }

    void salesListTotalsOnBothEngines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void salesListTotalsOnBothEngines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        auto repo = laporanFor(*db);
        // The filter takes a single day, so A1 is not in the rows. An empty search keeps each row,
        // and the totals come to 10000.6 + 3000 for the completed sales, with 5000 held apart.
        const RowTable rows = repo->getPenjualanFiltered(kDay2);
        const QList<qsizetype> all = filterFaktur(rows, {});
        const PenjualanTotals t = penjualanTotals(rows, all);
        QCOMPARE(t.completedCount, 2);
        QCOMPARE(t.completedSum, 13000.6);
        QCOMPARE(t.heldCount, 1);
        QCOMPARE(t.heldSum, 5000.0);
        QCOMPARE(filterFaktur(rows, QStringLiteral("a3")).size(), 1);
    }

    void stockReportsOnBothEngines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void stockReportsOnBothEngines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The three products cover the cases of the serial column: tracked with serials in stock,
        // tracked with none, and not tracked. They are inserted out of name order, while the
        // report sorts them as Baterai, Beras, HP.
        const qint64 hp = product(*db, QStringLiteral("HP"), 3, true);
        product(*db, QStringLiteral("Baterai"), 0, true);
        product(*db, QStringLiteral("Beras"), 2.5, false);
        for (int i = 0; i < 3; ++i)
            db->insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("SN%1").arg(i) },
                    { QStringLiteral("created_at"), at(kDay1, 8 + i) } });
        db->insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("SOLD") },
                { QStringLiteral("status"), QStringLiteral("sold") },
                { QStringLiteral("created_at"), at(kDay1, 12) } });
        auto repo = laporanFor(*db);
        const RowTable saldo = loadSaldoStok(*repo);
        QCOMPARE(saldo.rowCount(), 3);
        QStringList sn;
        for (qsizetype r = 0; r < saldo.rowCount(); ++r)
            sn << saldo.value(r, QStringLiteral("sn_list")).toString();
        // "-" stands for a tracked product without serials and an empty text for one that is not
        // tracked. The phone's serials come newest first, without the sold one.
        QCOMPARE(sn, (QStringList { QStringLiteral("-"), QString(), QStringLiteral("SN2, SN1, SN0") }));
        QCOMPARE(saldoStock(saldo, 1), 2.5);
        // Stock times cost price: 3 * 1000 = 3000.
        QCOMPARE(saldoValue(saldo, 2), 3000.0);

        // The list needs three tuples of one type, which is why quantities are written 5.0 and
        // 3.0: a plain 3 would make an int and the list would not compile. The movement at 23:00
        // tests that the end day counts beyond its first moment.
        for (const auto &[jenis, qty, hour] :
            { std::tuple { "IN", 5.0, 8 }, std::tuple { "IN", 2.5, 9 }, std::tuple { "OUT", 3.0, 23 } })
            db->insert(QStringLiteral("inventory"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("nama_produk"), QStringLiteral("HP") },
                    { QStringLiteral("jenis"), QString::fromLatin1(jenis) }, { QStringLiteral("qty"), qty },
                    { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("no_faktur"), QStringLiteral("M") },
                    { QStringLiteral("timestamp"), at(kDay2, hour) } });
        const MutasiTotals all = mutasiTotals(repo->getInventoryMovement(day(kDay2), day(kDay2)));
        QCOMPARE(all.count, 3);
        QCOMPARE(all.in, 7.5);
        QCOMPARE(all.out, 3.0);
        // With only incoming rows read, the count falls to 2 and the outgoing total is 0, not
        // missing.
        const MutasiTotals in = mutasiTotals(repo->getInventoryMovement(day(kDay2), day(kDay2), QStringLiteral("IN")));
        QCOMPARE(in.count, 2);
        QCOMPARE(in.out, 0.0);
    }
};

ZORVO_TEST(TstReportLoads)
#include "tst_report_loads.moc"
