#include "accounting_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "reports/report_data.h"
#include "reports/report_data_finance.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QDate>
#include <QTest>

using namespace books;

namespace {

std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db)
{
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(sourceOf(db));
    return std::make_unique<SqliteLaporanRepository>(sourceOf(db));
}

qint64 product(Database &db, const char *nama, double modal, bool tracked)
{
    return db.insert(S("produk"),
        { { S("nama"), S(nama) }, { S("harga_jual"), 10000.0 }, { S("harga_modal"), modal },
            { S("use_stock"), tracked ? 1 : 0 } });
}

qint64 sale(Database &db, const char *faktur, const char *tanggal, double lines, const char *status = "completed",
    double diskon = 0, double layanan = 0, double pajak = 0)
{
    const double total = lines - diskon + layanan + pajak;
    return db.insert(S("penjualan"),
        { { S("no_faktur"), S(faktur) }, { S("tanggal"), S(tanggal) }, { S("total"), total }, { S("subtotal"), lines },
            { S("diskon_nominal"), diskon }, { S("biaya_layanan"), layanan }, { S("pajak_nominal"), pajak },
            { S("bayar"), total }, { S("jenis_kas"), S("Kas") }, { S("is_hutang"), 0 }, { S("status"), S(status) } });
}

// The gross profit from the stored rows alone: each completed sale line's
// subtotal less its stored cost (none for a rental or a product that keeps
// no stock), less the invoice
// discounts, plus the service charges, less the returns' refunds plus the
// cost of what they brought back, at the unit cost it left with.
double grossFromRows(Database &db, const QString &start, const QString &end)
{
    const QVariantList period { start, end };
    double sum = 0;
    for (const Row &s : db.query(S("SELECT id, diskon_nominal, biaya_layanan FROM penjualan WHERE status = 'completed' "
                                   "AND SUBSTR(tanggal, 1, 10) BETWEEN ? AND ?"),
             period)) {
        double lines = 0;
        for (const Row &l : db.query(S("SELECT d.jumlah, d.subtotal, d.harga_modal, d.is_sewa, p.use_stock FROM "
                                       "penjualan_detail d LEFT JOIN produk p ON p.id = d.id_produk "
                                       "WHERE d.id_penjualan = ?"),
                 { s.value(S("id")) })) {
            const double subtotal = rowval::textform::real(l.value(S("subtotal")));
            lines += subtotal;
            sum += subtotal
                - (rowval::textform::real(l.value(S("is_sewa"))) == 1
                            || rowval::textform::real(l.value(S("use_stock"))) != 1
                        ? 0
                        : rowval::textform::real(l.value(S("jumlah")))
                            * rowval::textform::real(l.value(S("harga_modal"))));
        }
        sum -= std::min(lines, rowval::textform::real(s.value(S("diskon_nominal"))));
        sum += rowval::textform::real(s.value(S("biaya_layanan")));
    }
    for (const Row &r : db.query(S("SELECT r.total_nominal, rd.qty, (SELECT d.harga_modal FROM penjualan_detail d "
                                   "JOIN penjualan p ON p.id = d.id_penjualan WHERE p.no_faktur = r.no_faktur_asal "
                                   "AND d.id_produk = rd.id_produk ORDER BY d.id LIMIT 1) AS modal FROM retur r "
                                   "JOIN retur_detail rd ON rd.id_retur = r.id WHERE r.jenis = 'JUAL' "
                                   "AND SUBSTR(r.tanggal, 1, 10) BETWEEN ? AND ?"),
             period))
        sum += -rowval::textform::real(r.value(S("total_nominal")))
            + rowval::textform::real(r.value(S("qty"))) * rowval::textform::real(r.value(S("modal")));
    return sum;
}

void line(Database &db, qint64 sale, qint64 produk, const char *nama, double jumlah, double harga, double diskon,
    double modal, int konsinyasi = 0)
{
    db.insert(S("penjualan_detail"),
        { { S("id_penjualan"), sale }, { S("id_produk"), produk }, { S("nama_produk"), S(nama) },
            { S("jumlah"), jumlah }, { S("harga"), harga }, { S("diskon"), diskon },
            { S("subtotal"), harga * jumlah - diskon }, { S("harga_modal"), modal }, { S("is_konsinyasi"), konsinyasi },
            { S("status_setor_konsinyasi"), 0 } });
}

} // namespace

class TstProfitMatchesBooks : public zt::TestCase {
    Q_OBJECT

private slots:
    // The profit report and the books' gross profit read the same shop the
    // same way: each line earns its subtotal after the line discount less
    // its stored cost (none when its product keeps no stock); the invoice
    // discounts and the margin the sales returns took back come off below.
    void profitReportEqualsGrossProfit_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void profitReportEqualsGrossProfit()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kopi = product(*db, "Kopi", 20000, true);
        const qint64 jasa = product(*db, "Jasa Servis", 5000, false);
        // 3.000 off the invoice: the customer paid 97 % of each line.
        const qint64 s1 = sale(*db, "P1", "2026-03-05T09:00:00.000", 100000, "completed", 3000);
        line(*db, s1, kopi, "Kopi", 2, 30000, 10000, 20000); // discounted: 50.000 - 40.000
        line(*db, s1, jasa, "Jasa Servis", 1, 50000, 0, 5000); // untracked: its cost is no cost of goods
        const qint64 titip = product(*db, "Kue Titip", 15000, true);
        const qint64 s2 = sale(*db, "P2", "2026-03-06T21:49:23.349", 30000);
        line(*db, s2, kopi, "Kopi", 1, 10000, 0, 20000); // below cost
        line(*db, s2, titip, "Kue Titip", 1, 20000, 0, 15000, 1); // consignment, its supplier not yet paid
        const qint64 gone = sale(*db, "P3", "2026-03-06T22:00:00.000", 99000, "cancelled");
        line(*db, gone, kopi, "Kopi", 3, 33000, 0, 20000);
        // A 5 % service charge on top: the shop's own income.
        const qint64 teh = product(*db, "Teh", 6000, true);
        const qint64 s4 = sale(*db, "P4", "2026-03-07T12:00:00.000", 10000, "completed", 0, 500);
        line(*db, s4, teh, "Teh", 1, 10000, 0, 6000);

        // One Kopi of P1 comes back: 25.000 less its share of the discount,
        // as the return page refunds it; it had cost 20.000.
        const auto returns = engine == QLatin1String("mysql")
            ? std::unique_ptr<BaseReturRepository>(std::make_unique<MysqlReturRepository>(sourceOf(*db)))
            : std::make_unique<SqliteReturRepository>(sourceOf(*db));
        returns->insertReturTransaction(
            { { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("qty"), 1.0 },
                { S("harga_satuan"), 24250.0 }, { S("subtotal"), 24250.0 } } },
            { { S("jenis"), S("JUAL") }, { S("no_retur"), S("RJ/1") }, { S("no_faktur_asal"), S("P1") },
                { S("tanggal"), S("2026-03-07T10:00:00.000") }, { S("total_nominal"), 24250.0 },
                { S("jenis_kas"), S("Kas") } });

        auto laporan = laporanFor(*db);
        const RowTable rows = laporan->getProfitReport(S("2026-03-01"), S("2026-03-31"));
        QCOMPARE(rows.rowCount(), 5);
        const ReportData::FakturReport report = ReportData::groupProfit(
            rows, ReportData::profitDeductions(laporan->getProfitDeductions(S("2026-03-01"), S("2026-03-31"))));
        // The sale lines as they were sold: 140.000 earning 59.000.
        double lineSum = 0;
        for (const ReportData::FakturGroup &g : report.groups)
            lineSum += g.profit;
        QCOMPARE(lineSum, 59000.0);
        QCOMPARE(report.total, 140000.0 - 3000 + 500 - 24250);
        QCOMPARE(report.profit, 59000.0 - 3000 + 500 - (24250 - 20000));
        QCOMPARE(report.profit, grossFromRows(*db, S("2026-03-01"), S("2026-03-31")));
        QStringList lines;
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            lines << rows.value(r, S("nama_produk")).toString() + u' '
                    + QString::number(ReportData::real(rows.value(r, S("profit"))), 'f', 0);
        QCOMPARE(lines,
            (QStringList {
                S("Teh 4000"), S("Kopi -10000"), S("Kue Titip 5000"), S("Kopi 10000"), S("Jasa Servis 50000") }));
        QCOMPARE(ReportData::profitSummary(report),
            (QStringList { S("Omset Barang (sebelum diskon faktur & retur): Rp 140.000"), S("Diskon Faktur: -Rp 3.000"),
                S("Biaya Layanan: Rp 500"), S("Retur Penjualan: -Rp 24.250"),
                S("Total Omset (setelah diskon faktur & retur): Rp 113.250"),
                S("Laba Barang (sebelum diskon faktur & retur): Rp 59.000"), S("Diskon Faktur: -Rp 3.000"),
                S("Biaya Layanan: Rp 500"), S("Margin Retur Penjualan: -Rp 4.250"), S("Total Keuntungan: Rp 52.250"),
                S("Margin Rata-rata: 46.1%") }));
        // A period without them has no such lines.
        QVERIFY(!ReportData::profitDeductions(laporan->getProfitDeductions(S("2026-04-01"), S("2026-04-30"))).any());

        auto repo = akuntansiFor(*db);
        AccountingService books(*repo, sourceOf(*db));
        books.syncTransactionsToJournal();
        const AccountingService::LabaRugi pl = books.getLaporanLabaRugi(S("2026-03-01"), S("2026-03-31"));
        QCOMPARE(pl.totalPendapatan, report.total);
        QCOMPARE(pl.labaKotor, report.profit);

        // Any period: each day on its own too.
        for (const char *day : { "2026-03-05", "2026-03-06", "2026-03-07" }) {
            const ReportData::FakturReport d = ReportData::groupProfit(laporan->getProfitReport(S(day), S(day)),
                ReportData::profitDeductions(laporan->getProfitDeductions(S(day), S(day))));
            const AccountingService::LabaRugi dayPl = books.getLaporanLabaRugi(S(day), S(day));
            QCOMPARE(d.total, dayPl.totalPendapatan);
            QCOMPARE(d.profit, dayPl.labaKotor);
            QCOMPARE(d.profit, grossFromRows(*db, S(day), S(day)));
        }
    }

    // For any period the books' revenue and gross profit are the profit
    // report's, also after a stored sale is changed in a later month: an
    // edit (its reversal on the old sale's date, as the report replaces the
    // sale there), a return (on its own date in both) and a rental's late
    // fine (with the rental, where the report counts it). The books are
    // posted before the change, as a shop closing the month would.
    void eachPeriodsBooksEqualItsReport_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("change");
        for (const char *engine : { "sqlite", "mysql" })
            for (const char *change : { "edit", "return", "fine" })
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + change).constData()) << S(engine) << S(change);
    }
    void eachPeriodsBooksEqualItsReport()
    {
        QFETCH(QString, engine);
        QFETCH(QString, change);
        auto db = ZT_OPEN_ENGINE(engine);
        // The sale at the end of last month, the change in this one.
        const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        const QDate lastMonth = thisMonth.addMonths(-1);
        const QDate sold = thisMonth.addDays(-3);
        const QDate changed = thisMonth.addDays(1);
        const auto at = [](const QDate &day) -> QString { return day.toString(Qt::ISODate) + S("T10:00:00.000"); };
        const qint64 kopi = product(*db, "Kopi", 4000, true);
        db->exec(S("UPDATE produk SET current_stock = 20 WHERE id = ?"), { kopi });
        const qint64 sewa = product(*db, "Tenda", 0, false);
        qint64 id = 0;
        if (change == QLatin1String("fine")) {
            id = db->insert(S("penjualan"),
                { { S("no_faktur"), S("SW1") }, { S("tanggal"), at(sold) }, { S("total"), 200000.0 },
                    { S("subtotal"), 200000.0 }, { S("bayar"), 200000.0 }, { S("jenis_kas"), S("Kas") },
                    { S("is_hutang"), 0 }, { S("status"), S("completed") }, { S("is_transaksi_sewa"), 1 },
                    { S("status_sewa"), S("aktif") }, { S("waktu_ambil_sewa"), at(sold) },
                    { S("waktu_kembali_rencana"), at(sold.addDays(1)) } });
            db->insert(S("penjualan_detail"),
                { { S("id_penjualan"), id }, { S("id_produk"), sewa }, { S("nama_produk"), S("Tenda") },
                    { S("jumlah"), 1.0 }, { S("harga"), 200000.0 }, { S("diskon"), 0.0 }, { S("subtotal"), 200000.0 },
                    { S("harga_modal"), 0.0 }, { S("is_sewa"), 1 } });
        } else {
            id = sale(*db, "K1", qPrintable(at(sold)), 50000);
            line(*db, id, kopi, "Kopi", 5, 10000, 0, 4000);
        }
        auto repo = akuntansiFor(*db);
        AccountingService books(*repo, sourceOf(*db));
        books.syncTransactionsToJournal();

        const DatabaseSource source = sourceOf(*db);
        std::unique_ptr<SqlTransaksiRepository> sales;
        if (engine == QLatin1String("mysql"))
            sales = std::make_unique<MysqlTransaksiRepository>(source);
        else
            sales = std::make_unique<SqliteTransaksiRepository>(source);
        try {
            if (change == QLatin1String("edit")) {
                // One more cup, the sale saved again this month.
                SaleToSave edit;
                edit.header
                    = { { S("no_faktur"), S("K1-E") }, { S("tanggal"), IsoDate::now() }, { S("total"), 60000.0 },
                          { S("subtotal"), 60000.0 }, { S("bayar"), 60000.0 }, { S("kembalian"), 0.0 },
                          { S("jenis_kas"), S("Kas") }, { S("is_hutang"), 0 }, { S("status"), S("completed") } };
                edit.lines = { { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("harga"), 10000.0 },
                    { S("jumlah"), 6.0 }, { S("diskon"), 0.0 }, { S("subtotal"), 60000.0 } } };
                edit.replacesOpenBill = id;
                edit.replacesStatus = S("completed");
                sales->simpanPenjualanLengkap(edit);
            } else if (change == QLatin1String("return")) {
                const auto returns = engine == QLatin1String("mysql")
                    ? std::unique_ptr<BaseReturRepository>(std::make_unique<MysqlReturRepository>(sourceOf(*db)))
                    : std::make_unique<SqliteReturRepository>(sourceOf(*db));
                returns->insertReturTransaction(
                    { { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("qty"), 2.0 },
                        { S("harga_satuan"), 10000.0 }, { S("subtotal"), 20000.0 } } },
                    { { S("jenis"), S("JUAL") }, { S("no_retur"), S("RJ/K1") }, { S("no_faktur_asal"), S("K1") },
                        { S("tanggal"), at(changed) }, { S("total_nominal"), 20000.0 }, { S("jenis_kas"), S("Kas") } });
            } else {
                PengembalianSewaInput back;
                back.idPenjualan = id;
                back.denda = 50000;
                back.jenisKas = S("Kas");
                back.sekarang = QDateTime(changed, QTime(10, 0));
                sales->prosesPengembalianSewa(back);
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        books.syncTransactionsToJournal();

        auto laporan = laporanFor(*db);
        for (const QDate &month : { lastMonth, thisMonth }) {
            const QString start = month.toString(Qt::ISODate);
            const QString end = month.addMonths(1).addDays(-1).toString(Qt::ISODate);
            const ReportData::FakturReport report = ReportData::groupProfit(laporan->getProfitReport(start, end),
                ReportData::profitDeductions(laporan->getProfitDeductions(start, end)));
            const AccountingService::LabaRugi pl = books.getLaporanLabaRugi(start, end);
            QCOMPARE(pl.totalPendapatan, report.total);
            QCOMPARE(pl.labaKotor, report.profit);
        }
        // The change is in the month it belongs to, by the report.
        const QString lastStart = lastMonth.toString(Qt::ISODate);
        const QString lastEnd = thisMonth.addDays(-1).toString(Qt::ISODate);
        const AccountingService::LabaRugi last = books.getLaporanLabaRugi(lastStart, lastEnd);
        QCOMPARE(last.totalPendapatan,
            change == QLatin1String("edit")         ? 60000.0
                : change == QLatin1String("return") ? 50000.0
                                                    : 250000.0);
        QVERIFY(books.getNeracaSaldo(S("2099-12-31")).isBalanced);
        if (change == QLatin1String("edit")) {
            // The reversal says what it reverses, on the reversed voucher's date.
            const auto reversal = db->queryOne(
                S("SELECT tanggal, keterangan FROM jurnal WHERE tipe_referensi = 'PEMBALIK' ORDER BY id LIMIT 1"));
            QVERIFY(reversal);
            QCOMPARE(reversal->value(S("tanggal")).toString(), sold.toString(Qt::ISODate));
            QVERIFY2(reversal->value(S("keterangan")).toString().contains(S("(edit penjualan K1)")),
                qPrintable(reversal->value(S("keterangan")).toString()));
        }
        if (change == QLatin1String("fine")) {
            // The money of the fine came in on the day of the return.
            const double cashThen = rowval::textform::real(
                db->scalar(S("SELECT COALESCE(SUM(d.debit - d.kredit), 0) FROM jurnal_detail d JOIN jurnal j ON j.id = "
                             "d.id_jurnal WHERE d.kode_akun = '1-1001' AND j.tanggal = ?"),
                    { changed.toString(Qt::ISODate) }));
            QCOMPARE(cashThen, 50000.0);
        }
    }

    // A café with 10 % tax and 5 % service charge: the tax a sale carried is
    // owed, not earned. It stands on "Hutang Pajak"; the revenue, and so
    // the profit, is the profit report's.
    void taxIsOwedNotEarned_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void taxIsOwedNotEarned()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kopi = product(*db, "Kopi", 4000, true);
        // 50.000 of lines, 5.000 off, service 2.250, tax 4.725: paid 51.975.
        const qint64 s1 = sale(*db, "T1", "2026-03-05T09:00:00.000", 50000, "completed", 5000, 2250, 4725);
        line(*db, s1, kopi, "Kopi", 5, 10000, 0, 4000);
        // Two cups come back, refunded at their share of the discount, the
        // service charge and the tax: 20.790, of which 1.890 was tax.
        const auto returns = engine == QLatin1String("mysql")
            ? std::unique_ptr<BaseReturRepository>(std::make_unique<MysqlReturRepository>(sourceOf(*db)))
            : std::make_unique<SqliteReturRepository>(sourceOf(*db));
        returns->insertReturTransaction(
            { { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("qty"), 2.0 },
                { S("harga_satuan"), 9000.0 }, { S("subtotal"), 18000.0 } } },
            { { S("jenis"), S("JUAL") }, { S("no_retur"), S("RJ/T1") }, { S("no_faktur_asal"), S("T1") },
                { S("tanggal"), S("2026-03-05T10:00:00.000") }, { S("total_nominal"), 18000.0 },
                { S("jenis_kas"), S("Kas") } });

        auto laporan = laporanFor(*db);
        const ReportData::FakturReport report
            = ReportData::groupProfit(laporan->getProfitReport(S("2026-03-01"), S("2026-03-31")),
                ReportData::profitDeductions(laporan->getProfitDeductions(S("2026-03-01"), S("2026-03-31"))));
        QCOMPARE(report.total, 50000.0 - 5000 + 2250 - (20790 - 1890));
        auto repo = akuntansiFor(*db);
        AccountingService books(*repo, sourceOf(*db));
        books.syncTransactionsToJournal();
        const AccountingService::LabaRugi pl = books.getLaporanLabaRugi(S("2026-03-01"), S("2026-03-31"));
        QCOMPARE(pl.totalPendapatan, report.total);
        QCOMPARE(pl.labaKotor, report.profit);
        QCOMPARE(pl.labaBersih, report.profit);
        const double owed = rowval::textform::real(db->scalar(
            S("SELECT COALESCE(SUM(kredit), 0) - COALESCE(SUM(debit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
            { S("2-1003") }));
        QCOMPARE(owed, 4725.0 - 1890);
        // Every voucher still balances, the drawer took what was paid less
        // the refund.
        QCOMPARE(rowval::textform::real(db->scalar(S("SELECT SUM(debit) - SUM(kredit) FROM jurnal_detail"))), 0.0);
        QCOMPARE(rowval::textform::real(db->scalar(S("SELECT SUM(debit) - SUM(kredit) FROM jurnal_detail WHERE "
                                                     "kode_akun = '1-1001'"))),
            51975.0 - 20790);
    }
};

ZORVO_TEST(TstProfitMatchesBooks)
#include "tst_profit_matches_books.moc"
