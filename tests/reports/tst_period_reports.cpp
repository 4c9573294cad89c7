/*
 * Runs the report queries for a period on a seeded database and compares their rows, rendered as
 * text, with figures worked out by hand. allReports is the shared catalogue: knownFigures looks a
 * report up in it by name and checks chosen columns on each engine, while sameRowsOnBothEngines
 * runs the whole list on SQLite and the server and compares the complete rows. The other tests
 * build their own small data for rental charges, best sellers, the customer limit and a failing
 * query. Each test opens its own database, so none depends on rows another one left.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "branch_reports/branch_report_data.h"
#include "reports/report_data.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QTest>
#include <functional>

namespace {

using Report = std::function<Rows(BaseLaporanRepository &)>;

// Chooses the repository by the engine the database reports, so that one test body serves both.
// The repository only borrows the database: declare the database first in a test, so that it is
// destroyed last.
std::unique_ptr<BaseLaporanRepository> laporanForPeriodReports(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(source);
    return std::make_unique<SqliteLaporanRepository>(source);
}

// These stand at namespace scope, so the return reports below can use them in lambdas that capture
// nothing.
const QDate kMar1(2026, 3, 1);
const QDate kMar31(2026, 3, 31);

// Every period report on the fixture, by name.
QList<std::pair<QString, Report>> allReports()
{
    // The lambdas below copy these two strings. They are called after this function has returned,
    // so a capture by reference would dangle.
    const QString a = S("2026-03-01");
    const QString b = S("2026-03-31");
    // The names are keys: knownFigures_data repeats them as text, and a name changed on one side
    // only makes reportNamed return an empty function there. A report added here is compared
    // between the engines at once, but its figures are checked only after a case is added too.
    return {
        { S("omzet"), [=](BaseLaporanRepository &r) { return r.getLaporanOmzet(a, b); } },
        { S("omzetEndWithTime"),
            [=](BaseLaporanRepository &r) { return r.getLaporanOmzet(a, S("2026-03-15T12:00:00")); } },
        { S("omzetOneDay"),
            [](BaseLaporanRepository &r) { return r.getLaporanOmzet(S("2026-03-15"), S("2026-03-15")); } },
        { S("omzetByKasQris"),
            [](BaseLaporanRepository &r) { return r.getLaporanOmzetByKas(S("2026-03-15"), { S("QRIS") }); } },
        { S("omzetByKasNone"),
            [](BaseLaporanRepository &r) { return r.getLaporanOmzetByKas(S("2026-03-15"), { S("Kas") }); } },
        { S("omzetByKasSplit"),
            [](BaseLaporanRepository &r) {
                // A split sale is found under "Split" and not under the types of its parts. For
                // this day Kas alone gives no sale, Kas with Split gives 20000 and QRIS gives
                // 50000; the last two make up the 70000 that omzetOneDay expects.
                return r.getLaporanOmzetByKas(S("2026-03-15"), { S("Kas"), S("Split") });
            } },
        { S("omzetByKasEmpty"), [](BaseLaporanRepository &r) { return r.getLaporanOmzetByKas(S("2026-03-15"), {}); } },
        { S("penjualanDay"), [](BaseLaporanRepository &r) { return r.getPenjualanFiltered(QDate(2026, 3, 15)); } },
        { S("penjualanHeld"), [](BaseLaporanRepository &r) { return r.getPenjualanFiltered(QDate(2026, 3, 20)); } },
        { S("penjualanAll"), [](BaseLaporanRepository &r) { return r.getPenjualanFiltered(); } },
        { S("profit"), [=](BaseLaporanRepository &r) { return r.getProfitReport(a, b); } },
        { S("jamSibuk"), [=](BaseLaporanRepository &r) { return r.getJamSibuk(a, b); } },
        { S("frekuensi"), [=](BaseLaporanRepository &r) { return r.getFrekuensiBelanja(a, b); } },
        { S("topKonsumen"), [=](BaseLaporanRepository &r) { return r.getTopKonsumenInterval(a, b); } },
        { S("terlaris"), [=](BaseLaporanRepository &r) { return r.getProdukTerlarisInterval(a, b); } },
        { S("terlarisKategori"), [=](BaseLaporanRepository &r) { return r.getProdukTerlarisInterval(a, b, 2); } },
        { S("terlarisDay"), [](BaseLaporanRepository &r) { return r.getProdukTerlaris(QDate(2026, 3, 15)); } },
        { S("detailHutang"), [=](BaseLaporanRepository &r) { return r.getDetailHutang(a, b); } },
        { S("rekapHutang"), [=](BaseLaporanRepository &r) { return r.getRekapHutang(a, b); } },
        { S("biaya"), [=](BaseLaporanRepository &r) { return r.getLaporanBiaya(a, b); } },
        { S("pembelian"), [=](BaseLaporanRepository &r) { return r.getLaporanPembelian(a, b); } },
        { S("pekerja"), [=](BaseLaporanRepository &r) { return r.getLaporanPekerja(a, b); } },
        { S("pekerjaOne"), [=](BaseLaporanRepository &r) { return r.getLaporanPekerja(a, b, 1); } },
        { S("salesman"), [=](BaseLaporanRepository &r) { return r.getLaporanSalesman(a, b); } },
        { S("salesmanOne"), [=](BaseLaporanRepository &r) { return r.getLaporanSalesman(a, b, 2); } },
        { S("inventory"), [=](BaseLaporanRepository &r) { return r.getInventoryMovement(a, b); } },
        { S("inventoryIn"), [=](BaseLaporanRepository &r) { return r.getInventoryMovement(a, b, S("IN")); } },
        { S("konversi"), [=](BaseLaporanRepository &r) { return r.getLaporanKonversi(a, b); } },
        { S("returJual"), [](BaseLaporanRepository &r) { return r.getReturReport(kMar1, kMar31, S("JUAL")); } },
        { S("returBeli"), [](BaseLaporanRepository &r) { return r.getReturReport(kMar1, kMar31, S("BELI")); } },
        { S("stockBalance"), [](BaseLaporanRepository &r) { return r.getStockBalance(); } },
        { S("imei"), [](BaseLaporanRepository &r) { return r.getAvailableImei(1); } },
        { S("jenisKas"), [](BaseLaporanRepository &r) { return r.getJenisKasList(true); } },
        { S("rekapPelanggan"), [](BaseLaporanRepository &r) { return r.getRekapHutangPelanggan(); } },
    };
}

// Looks the name up one by one. The function is returned as a copy, so it stays usable after the
// list it came from is gone.
Report reportNamed(const QString &name)
{
    for (const auto &[n, report] : allReports()) {
        if (n == name)
            return report;
    }
    // An unknown name gives an empty function, which tests as false. The caller must check it
    // first, as calling an empty std::function throws.
    return {};
}

} // namespace

class TstPeriodReports : public zt::TestCase {
    Q_OBJECT

private slots:
    // One row per engine and report. Each expected string is one result row, its columns joined by
    // a bar in the order of the keys, and the lists are compared in order, so a report's sorting
    // is tested along with its figures.
    void knownFigures_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        // Names a report, the columns to render and the rows expected. Columns not named in keys
        // are not checked here; sameRowsOnBothEngines still compares them between the engines.
        struct Case {
            const char *report;
            QStringList keys;
            QStringList expected;
        };
        // Several lists check each other. The turnover by day adds up to 30000 + 10000 + 70000 +
        // 12000 = 122000 over five sales, and so do the hours in jamSibuk and the products in
        // terlaris. The customer lists reach 137000 over six visits, because the walk-in sale of
        // 15000 counts as a visit but not as turnover. In profit, five Teh sold for 50000 at a
        // cost of 3000 each leave 35000. In an empty selection the sum is null while the count is
        // 0.
        const QList<Case> cases = {
            // The first second of the start day and the last half second of the end day are in; the
            // moments just outside are not; the held bill and the sale without status are no turnover.
            { "omzet", { S("tanggal"), S("jumlah_transaksi"), S("total_omzet") },
                { S("2026-03-01|1|30000.00"), S("2026-03-10|1|10000.00"), S("2026-03-15|2|70000.00"),
                    S("2026-03-31|1|12000.00") } },
            { "omzetEndWithTime", { S("tanggal"), S("jumlah_transaksi") }, { S("2026-03-01|1"), S("2026-03-10|1") } },
            { "omzetOneDay", { S("tanggal"), S("jumlah_transaksi"), S("total_omzet") },
                { S("2026-03-15|2|70000.00") } },
            { "omzetByKasQris", { S("omzet"), S("trx") }, { S("50000.00|1") } },
            { "omzetByKasNone", { S("omzet"), S("trx") }, { S("null|0") } },
            { "omzetByKasSplit", { S("omzet"), S("trx") }, { S("20000.00|1") } },
            { "omzetByKasEmpty", { S("omzet"), S("trx") }, { S("null|0") } },
            { "penjualanDay", { S("no_faktur") }, { S("F008"), S("F002"), S("F010"), S("F007") } },
            { "penjualanHeld", { S("no_faktur"), S("status") }, { S("F004|pending") } },
            { "penjualanAll", { S("no_faktur") },
                { S("F005"), S("F003"), S("F004"), S("F008"), S("F002"), S("F010"), S("F007"), S("F009"), S("F001"),
                    S("F006") } },
            // Cost from the line: two stock-out rows of sale 1 do not double its Kopi line; a
            // consignment line not yet paid out still costs what its line stores; a service without
            // stock tracking costs nothing.
            { "profit", { S("id_penjualan"), S("nama_produk"), S("qty"), S("harga_modal_satuan"), S("profit") },
                { S("3|Titipan|1.00|9000.00|3000.00"), S("8|Teh|2.00|3000.00|14000.00"),
                    S("2|Teh|5.00|3000.00|35000.00"), S("9|Kopi|1.00|6000.00|4000.00"),
                    S("1|Kopi|2.00|6000.00|8000.00"), S("1|Jasa Servis|1.00|0.00|10000.00") } },
            { "jamSibuk", { S("jam"), S("jumlah_transaksi"), S("total_omzet") },
                { S("00|1|30000.00"), S("08|1|10000.00"), S("12|1|50000.00"), S("18|1|20000.00"),
                    S("23|1|12000.00") } },
            // "Budi" and "Budi " with one phone are one customer; a walk-in sale is the empty customer;
            // the cancelled sale is no visit.
            { "frekuensi", { S("nama"), S("no_hp"), S("jumlah_transaksi"), S("total_belanja"), S("rata_rata") },
                { S("Budi|0811|2|80000.00|40000.00"), S("Sari||2|32000.00|16000.00"), S("||1|15000.00|15000.00"),
                    S("Ani|0822|1|10000.00|10000.00") } },
            { "topKonsumen", { S("nama"), S("no_hp"), S("total_transaksi"), S("total_belanja") },
                { S("Budi|0811|2|80000.00"), S("Sari||2|32000.00"), S("||1|15000.00"), S("Ani|0822|1|10000.00") } },
            // Each product with its category's name; a product off file has none.
            { "terlaris", { S("nama_produk"), S("nama_kategori"), S("barcode"), S("qty_terjual"), S("omzet") },
                { S("Teh|Minuman|-|7.00|70000.00"), S("Kopi|Kopi Bubuk|K001|3.00|30000.00"),
                    S("Titipan|Kopi Bubuk|T01|1.00|12000.00"), S("Jasa Servis|Minuman|J01|1.00|10000.00") } },
            { "terlarisKategori", { S("nama_produk"), S("qty_terjual") }, { S("Teh|7.00"), S("Jasa Servis|1.00") } },
            { "terlarisDay", { S("nama_produk"), S("qty_terjual"), S("omzet") }, { S("Teh|7.00|70000.00") } },
            { "detailHutang", { S("no_faktur"), S("total"), S("bayar"), S("sisa") },
                { S("F009|10000.00|10000.00|0.00"), S("F002|50000.00|20000.00|30000.00") } },
            // Debtors are told apart exactly as stored.
            { "rekapHutang", { S("nama"), S("no_hp"), S("total_hutang"), S("total_dibayar"), S("sisa_hutang") },
                { S("Budi |0811|50000.00|20000.00|30000.00"), S("Ani|0822|10000.00|10000.00|0.00") } },
            // An expense dated on the end day is in.
            { "biaya", { S("tanggal"), S("kategori"), S("nominal") },
                { S("2026-03-01|Listrik|100000"), S("2026-03-31|Gaji|500000") } },
            { "pembelian", { S("no_faktur"), S("total_detail") }, { S("B001|15000.00"), S("B003|null") } },
            // The held bill's line is left out; an inactive worker keeps his name.
            { "pekerja",
                { S("tanggal"), S("no_faktur"), S("id_pekerja"), S("nama_pekerja"), S("total_omzet"),
                    S("total_komisi") },
                { S("2026-03-15|F008|1|Andi|20000.00|200.00"), S("2026-03-15|F002|2|Bayu|50000.00|500.00"),
                    S("2026-03-01|F001|1|Andi|20000.00|200.00") } },
            { "pekerjaOne", { S("no_faktur"), S("nama_pekerja") }, { S("F008|Andi"), S("F001|Andi") } },
            { "salesman",
                { S("tanggal"), S("no_faktur"), S("id_salesman"), S("nama_salesman"), S("total_omzet"),
                    S("total_komisi") },
                { S("2026-03-15|F007|2|Dodi|15000.00|150.00"), S("2026-03-01|F001|1|Citra|30000.00|300.00") } },
            { "salesmanOne", { S("no_faktur"), S("nama_salesman") }, { S("F007|Dodi") } },
            // Products without stock tracking and deleted products are left out.
            { "inventory", { S("id_produk"), S("jenis"), S("referensi"), S("satuan_nama") },
                { S("1|OUT|Penjualan|Gelas"), S("1|OUT|Penjualan|Gelas"), S("2|IN|Pembelian|PCS"),
                    S("1|IN|Konversi Stok|Gelas") } },
            { "inventoryIn", { S("id_produk"), S("referensi") }, { S("2|Pembelian"), S("1|Konversi Stok") } },
            { "konversi", { S("id_produk"), S("timestamp") }, { S("1|2026-03-31T23:59:59.700") } },
            { "returJual", { S("no_retur") }, { S("RJ1") } },
            { "returBeli", { S("no_retur") }, { S("RB1") } },
            { "stockBalance", { S("nama"), S("satuan_nama") },
                { S("Arsip|PCS"), S("Kopi|Gelas"), S("Teh|PCS"), S("Titipan|Gelas") } },
            { "imei", { S("imei") }, { S("IMEI-C"), S("IMEI-A") } },
            { "jenisKas", { S("nama") }, { S("Kas"), S("QRIS"), S("Split") } },
            { "rekapPelanggan", { S("nama"), S("no_hp"), S("total"), S("bayar"), S("sisa") },
                { S("Budi|0811|149000.00|20000.00|129000.00"), S("Ani|0822|10000.00|10000.00|0.00") } },
        };
        // Every case runs on both engines against the same expected strings, so a difference in
        // number format or sorting between them shows up as a failure on one.
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const Case &c : cases) {
                // The row name joins report and engine, as in "omzet sqlite", which keeps the
                // names unique and lets a single case be run from the command line.
                QTest::newRow(QByteArray(QByteArray(c.report) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.report) << c.keys << c.expected;
            }
        }
    }

    void knownFigures()
    {
        QFETCH(QString, engine);
        QFETCH(QString, report);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        auto db = ZT_OPEN_ENGINE(engine);
        // The database is new for each row of the table, so the fixture is seeded every time and
        // no report sees what another run left.
        zt::seedReportFixture(*db);
        auto repo = laporanForPeriodReports(*db);
        const Report run = reportNamed(report);
        // Stops here when the case names a report that allReports does not have, before the empty
        // function is called.
        QVERIFY(run);
        QCOMPARE(zt::render(run(*repo), keys), expected);
    }

    // A rental made on the 4th, returned on the 6th with a fine and a damage
    // charge: the day's turnover is what came in that day, so the charges
    // count on the 6th and the 4th keeps only the rent, as in the books.
    void returnChargesCountOnTheDayTheyCameIn_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnChargesCountOnTheDayTheyCameIn()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The sale's total of 350000 already holds the charges added at the return. The id is kept
        // because the payment below has to point back to this very sale.
        const qint64 id = db->insert(S("penjualan"),
            { { S("no_faktur"), S("SW-1") }, { S("tanggal"), S("2027-01-04T09:00:00.000") },
                { S("status"), S("completed") }, { S("total"), 350000.0 }, { S("bayar"), 350000.0 },
                { S("is_transaksi_sewa"), 1 }, { S("denda_sewa"), 50000.0 } });
        // Here the sale paid for and the sale paid with are the same one. This is the 150000 that
        // came in on the 6th: the 4th keeps 350000 - 150000 = 200000, and the 6th shows 150000
        // with a count of 0, since no new sale was made that day.
        db->insert(S("pembayaran_hutang"),
            { { S("id_penjualan"), id }, { S("id_penjualan_bayar"), id }, { S("jumlah"), 150000.0 },
                { S("tanggal"), S("2027-01-06T17:00:00.000") }, { S("jenis_kas"), S("Kas") } });
        auto repo = laporanForPeriodReports(*db);
        const QStringList keys { S("tanggal"), S("jumlah_transaksi"), S("total_omzet") };
        QCOMPARE(zt::render(repo->getLaporanOmzet(S("2027-01-01"), S("2027-01-31")), keys),
            (QStringList { S("2027-01-04|1|200000.00"), S("2027-01-06|0|150000.00") }));
        // A past day's figure does not grow after the day.
        QCOMPARE(zt::render(repo->getLaporanOmzet(S("2027-01-04"), S("2027-01-04")), keys),
            (QStringList { S("2027-01-04|1|200000.00") }));
    }

    // The same rows give the same keys, types and values on both engines.
    void sameRowsOnBothEngines()
    {
        // Needs both databases side by side, so it has no engine column and opens them itself.
        auto local = zt::freshSqliteDatabase();
        auto server = zt::freshMysqlDatabase();
        if (!server) {
            // Without a server the test is skipped, unless the run demands one; then the absence
            // is a failure, so that a required comparison can't drop out silently.
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set)");
            QSKIP("MariaDB test server not running");
        }
        // Both sides get the same fixture, so a difference in the output can only come from the
        // repositories or the engines.
        zt::seedReportFixture(*local);
        zt::seedReportFixture(*server);
        auto localRepo = laporanForPeriodReports(*local);
        auto serverRepo = laporanForPeriodReports(*server);
        for (const auto &[name, run] : allReports()) {
            Rows a = run(*localRepo);
            Rows b = run(*serverRepo);
            // Has to happen before the comparison below, which covers every column that is left
            // and not a chosen few.
            for (Row &r : b)
                r.remove(QStringLiteral("bayar_hutang_lama")); // a server-only column nobody reads
            // The typed rendering also catches a value that reads the same but has another type,
            // such as a number that one engine returns as text. On failure the message names the
            // report and prints both sides in full.
            QVERIFY2(zt::renderTyped(a) == zt::renderTyped(b),
                qPrintable(name + QStringLiteral("\nsqlite: ") + zt::renderTyped(a).join(u'\n')
                    + QStringLiteral("\nmysql:  ") + zt::renderTyped(b).join(u'\n')));
        }
    }

    // A carton and a piece of one product are two rows, never "2"; what a
    // sales return of a sale of the period took back is not sold (a return of
    // a sale outside the period and a purchase return change nothing).
    void bestSellersKeepUnitsApartAndLeaveReturnsOut_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void bestSellersKeepUnitsApartAndLeaveReturnsOut()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Three sales, their lines and three returns, written in one transaction. The small
        // lambdas keep the rows short; the figures that matter are in the calls at the end.
        db->transaction([&] {
            zt::put(*db, S("produk"), { { S("id"), 1 }, { S("nama"), S("Rokok") }, { S("harga_jual"), 2000.0 } });
            zt::put(*db, S("produk"), { { S("id"), 2 }, { S("nama"), S("Gula") }, { S("harga_jual"), 1000.0 } });
            const auto sale = [&](qint64 id, const char *faktur, const char *tanggal) {
                zt::put(*db, S("penjualan"),
                    { { S("id"), id }, { S("no_faktur"), S(faktur) }, { S("tanggal"), S(tanggal) },
                        { S("status"), S("completed") }, { S("total"), 0.0 } });
            };
            // The unit price is worked out from the subtotal, 6000 / 3 = 2000 for the first line,
            // so jumlah must not be zero. Inside this lambda, sale is the id of the bill and not
            // the helper above.
            const auto line = [&](qint64 sale, qint64 produk, const char *nama, const char *satuan, double jumlah,
                                  double subtotal) {
                zt::put(*db, S("penjualan_detail"),
                    { { S("id_penjualan"), sale }, { S("id_produk"), produk }, { S("nama_produk"), S(nama) },
                        { S("satuan"), S(satuan) }, { S("jumlah"), jumlah }, { S("harga"), subtotal / jumlah },
                        { S("subtotal"), subtotal } });
            };
            // A return is tied to its sale by the bill number, not by an id. All returns carry the
            // same June date, so the one for the May bill can only be left out on account of its
            // sale's date.
            const auto retur = [&](qint64 id, const char *jenis, const char *faktur, qint64 produk, double qty) {
                zt::put(*db, S("retur"),
                    { { S("id"), id }, { S("jenis"), S(jenis) }, { S("no_retur"), QStringLiteral("R%1").arg(id) },
                        { S("no_faktur_asal"), S(faktur) }, { S("tanggal"), S("2026-06-20T10:00:00.000") } });
                zt::put(*db, S("retur_detail"),
                    { { S("id_retur"), id }, { S("id_produk"), produk }, { S("qty"), qty },
                        { S("subtotal"), qty * 2000.0 } });
            };
            // Rokok is sold as 3 PCS on one bill and 1 KARTON on another. The return takes 2 PCS
            // and 2 x 2000 off the first, which leaves 1 PCS and 6000 - 4000 = 2000; the carton
            // stays at 100000.
            sale(1, "J1", "2026-06-10T09:00:00.000");
            line(1, 1, "Rokok", "PCS", 3, 6000);
            line(1, 2, "Gula", "KG", 2, 2000);
            sale(2, "J2", "2026-06-11T09:00:00.000");
            line(2, 1, "Rokok", "KARTON", 1, 100000);
            sale(3, "J3", "2026-05-30T09:00:00.000"); // before the period
            line(3, 1, "Rokok", "PCS", 5, 10000);
            retur(1, "JUAL", "J1", 1, 2); // two of the three pieces came back
            retur(2, "JUAL", "J3", 1, 5); // a sale of May: its return is no June figure
            retur(3, "BELI", "J1", 2, 1); // a purchase return of the same number
        });
        auto repo = laporanForPeriodReports(*db);
        // The period covers June only, so the five pieces of 30 May stay out together with their
        // return. Gula keeps its 2 KG although a purchase return names the same bill and product.
        const RowTable rows = repo->getProdukTerlarisInterval(S("2026-06-01"), S("2026-06-30"));
        QCOMPARE(zt::render(rows, { S("nama_produk"), S("satuan"), S("qty_terjual"), S("omzet") }),
            (QStringList { S("Gula|KG|2.00|2000.00"), S("Rokok|KARTON|1.00|100000.00"), S("Rokok|PCS|1.00|2000.00") }));
        // Totals are kept per unit and never added across units: the carton and the piece stay two
        // entries.
        QCOMPARE(ReportData::terlarisQtyTotals(rows), S("2 KG, 1 KARTON, 1 PCS"));
        // The branch report reads the same account off a copy.
        QCOMPARE(zt::render(BranchReportData::loadTerlaris(*db, QDate(2026, 6, 1), QDate(2026, 6, 30), std::nullopt),
                     { S("nama_produk"), S("satuan"), S("qty_terjual") }),
            (QStringList { S("Gula|KG|2.00"), S("Rokok|KARTON|1.00"), S("Rokok|PCS|1.00") }));
    }

    void topCustomersStopAtFifty_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Sixty customers buy once each, for 1000 up to 1059. The list of top customers ends at 50,
    // while the visit frequency list for the same day has no such limit and returns all 60.
    void topCustomersStopAtFifty()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        db->transaction([&] {
            for (int i = 0; i < 60; ++i)
                zt::put(*db, S("penjualan"),
                    { { S("no_faktur"), QString::number(i) }, { S("tanggal"), S("2026-05-05T10:00:00.000") },
                        { S("status"), S("completed") }, { S("total"), 1000.0 + i },
                        { S("nama"), QStringLiteral("Pelanggan %1").arg(i) }, { S("no_hp"), QString::number(i) } });
        });
        auto repo = laporanForPeriodReports(*db);
        // Start and end are the same day, and the sales at 10:00 are still found, so an end given
        // as a bare date covers that whole day.
        const Rows top = repo->getTopKonsumenInterval(S("2026-05-05"), S("2026-05-05"));
        QCOMPARE(top.size(), 50);
        QCOMPARE(top.first().value(S("nama")).toString(), S("Pelanggan 59")); // highest spend first on a tie
        QCOMPARE(repo->getFrekuensiBelanja(S("2026-05-05"), S("2026-05-05")).size(), 60);
    }

    // A report that can't be read must raise DbError. An empty list would look like a period
    // without expenses.
    void brokenDatabaseReachesCaller()
    {
        auto db = zt::freshSqliteDatabase();
        db->exec(QStringLiteral("DROP TABLE biaya"));
        auto repo = laporanForPeriodReports(*db);
        // The macro passes only if this exception type, or one derived from it, is thrown; a
        // normal return fails the test.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->getLaporanBiaya(S("2026-03-01"), S("2026-03-31")));
    }
};

// Registers the class with the test runner. The moc include after it must stay below the class,
// whose generated code it brings in.
ZORVO_TEST(TstPeriodReports)
#include "tst_period_reports.moc"
