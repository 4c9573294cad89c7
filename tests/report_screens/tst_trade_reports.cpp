/*
 * Checks the trade reports (returns, purchases, stock conversions, staff commissions, rentals) at
 * two levels. The first test class seeds a database for each engine row, loads through the
 * repositories and compares rows, totals and export documents, with some tests feeding hand-made
 * rows straight to the figure functions. The second opens the real report pages in a shell session
 * on the provider's database and reads their tables, summaries, CSV and PDF text. Seeded tests
 * share the rows of zt_trade::seedAll, so the same figures recur in both classes, and a change to
 * the seed moves expectations in both. Page tests that need data seed it before opening the page,
 * because opening already loads.
 */
#include "../export/export_fakes.h"
#include "../shell/menu_fixture.h"
#include "engines.h"
#include "page_load_ui.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "trade_report_fixture.h"

#include "database/database_provider.h"
#include "export/csv_table.h"
#include "reports/report_data_trade.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "screens/reports/trade_report_pages.h"
#include "screens/sales/detail_penjualan_page.h"

#include "formats/shown_date.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace ReportData;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The pages open with a period that ends on the current date, so page tests seed on this day to
// have their rows inside the default period.
QDate today()
{
    return QDate::currentDate();
}

// The form that the string-taking repository loads expect for their bounds, and the one used in
// period lines and export file names.
QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Formats through the application's own display locale, so month names match the pages whatever
// the locale of the machine that runs the tests.
QString shownDay(const QDate &d, const char *pattern)
{
    return ShownDate::locale().toString(d, QString::fromLatin1(pattern));
}

// The source captures the database by reference, so the Database must outlive the returned
// repository. An engine name other than "mysql" gets the SQLite repository.
std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlLaporanRepository>(source);
    return std::make_unique<SqliteLaporanRepository>(source);
}

// Same choice and same lifetime rule as laporanFor, for the repository that the rental report
// loads from.
std::unique_ptr<BaseTransaksiRepository> transaksiFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlTransaksiRepository>(source);
    return std::make_unique<SqliteTransaksiRepository>(source);
}

// Keeps the row order, so a comparison with a list checks the sorting as well as the content. A
// null cell becomes an empty string; use text() where a missing value has to show up as "-".
QStringList cells(const RowTable &rows, const QString &key)
{
    QStringList out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, key).toString();
    return out;
}

// Reads the display text of the page's model, which is what the user sees, not the raw values
// behind it. Row order is kept, so sorting is checked too.
QStringList column(ReportPage *page, int col)
{
    QStringList out;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        out << page->model()->index(r, col).data().toString();
    return out;
}

// A hidden label gives an empty string just as an absent one does, so text left over in an
// invisible summary cannot satisfy a comparison.
QString summaryText(ReportPage *page)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("reportSummary"));
    return l && l->isVisible() ? l->text() : QString();
}

// Gives null when the route does not create a ReportPage, which is why callers follow it with
// QVERIFY. Otherwise it returns after the page's first load, so the rows can be read at once.
ReportPage *openRoute(MenuSession &s, const QString &route)
{
    auto *page = qobject_cast<ReportPage *>(ScreenCatalog::create(route));
    if (!page)
        return nullptr;
    s.app.push(page);
    ShellSession::settle();
    zt::ui::loaded(page);
    return page;
}

// Text extracted from a PDF has padding and line breaks that depend on the layout. Removing white
// space from both sides leaves the words and figures to compare.
QString squeeze(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// The loads and figures of the trade reports over both engines: the server's
// text sums must give the local file's rows and totals.
class TstTradeReportLoads : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test calls the function with the _data suffix first and then runs the test of the same
    // name once per row, here once for each engine row.
    void returnsPurchasesAndConversions_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnsPurchasesAndConversions()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // A fixed day is enough here because the loads take their dates as arguments; the page
        // tests need the current day instead.
        const QDate d(2026, 3, 14);
        const zt_trade::Ids ids = zt_trade::seedAll(*db, d);
        auto repo = laporanFor(*db);

        // Both bounds are the same day and the end counts to its last second: RJ-2 is stamped
        // 23:59 by the seed and must still be found, ahead of RJ-1.
        const RowTable jual = repo->getReturReport(d, d, QStringLiteral("JUAL"));
        QCOMPARE(
            cells(jual, QStringLiteral("no_retur")), (QStringList { QStringLiteral("RJ-2"), QStringLiteral("RJ-1") }));
        QCOMPARE(returTotals(jual).count, 2);
        // 25000 for RJ-2 and 50000 for RJ-1. The purchase returns below reach the same sum by
        // another way, 40000 + 25000 + 10000, so the counts 2 and 3 are what tell the two kinds
        // apart.
        QCOMPARE(returTotals(jual).total, 75000.0);
        const RowTable beli = repo->getReturReport(d, d, QStringLiteral("BELI"));
        QCOMPARE(returTotals(beli).count, 3);
        QCOMPARE(returTotals(beli).total, 75000.0);
        // The total line closes the sheet, with the amount as a number and not as formatted text,
        // so that a spreadsheet can calculate with it.
        QCOMPARE(returDocument(ReturKind::Beli, beli, d, d).sheet.last(),
            (QVariantList { QStringLiteral("TOTAL REFUND"), 75000.0 }));
        // A period whose start lies after its end gives no rows; the bounds are not swapped and
        // nothing is thrown.
        QCOMPARE(repo->getReturReport(d.addDays(1), d, QStringLiteral("JUAL")).rowCount(), 0);

        // Recorded on the day, whatever the purchase's own date; P-2 counts its lines.
        const RowTable beliRows = repo->getLaporanPembelian(iso(d), iso(d));
        QCOMPARE(cells(beliRows, QStringLiteral("no_faktur")),
            (QStringList { QStringLiteral("P-2"), QStringLiteral("P-3"), QStringLiteral("P-1") }));
        // P-2 has no stored total, so its 25000 comes from the sum of its lines. With 40000 for
        // P-3 and 150000 for P-1 that makes the 215000 below.
        QCOMPARE(pembelianAmount(beliRows, 0), 25000.0);
        const PembelianTotals pt = pembelianTotals(beliRows);
        QCOMPARE(pt.count, 3);
        QCOMPARE(pt.total, 215000.0);

        // The two halves of one conversion carry the same time in the seed, so the time alone does
        // not decide that IN comes before OUT; both engines must still agree on it.
        const RowTable log = repo->getLaporanKonversi(iso(d), iso(d));
        QCOMPARE(cells(log, QStringLiteral("jenis")), (QStringList { QStringLiteral("IN"), QStringLiteral("OUT") }));
        QCOMPARE(integer(log.value(0, QStringLiteral("id_produk"))), ids.pack);
        // Column 4 of the PDF row is the quantity, printed without grouping or decimals, where the
        // CSV has 1500.0.
        QCOMPARE(konversiDocument(log, d, d).pdfRows.first().at(4), QStringLiteral("1500"));
    }

    void staffCommissions_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void staffCommissions()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const QDate d(2026, 3, 14);
        const zt_trade::Ids ids = zt_trade::seedAll(*db, d);
        auto repo = laporanFor(*db);

        // One row per invoice and worker; the held bill is no sale; a
        // removed worker keeps the row without a name.
        const RowTable workers = loadKomisi(*repo, StaffKind::Pekerja, d, d, std::nullopt);
        QCOMPARE(cells(workers, QStringLiteral("no_faktur")),
            (QStringList {
                QStringLiteral("INV-2"), QStringLiteral("INV-2"), QStringLiteral("INV-2"), QStringLiteral("INV-1") }));
        // Collected with text() and not with cells(), because the row of the removed worker must
        // read "-" and cells() would give an empty string.
        QStringList names;
        for (qsizetype r = 0; r < workers.rowCount(); ++r)
            names << text(workers, r, QStringLiteral("nama_pekerja"));
        QCOMPARE(names,
            (QStringList {
                QStringLiteral("-"), QStringLiteral("Ani"), QStringLiteral("Budi"), QStringLiteral("Ani") }));
        QCOMPARE(real(workers.value(1, QStringLiteral("total_omzet"))), 1000.4); // two lines of one invoice
        // The seeded turnovers are 300, 1000.4, 2000 and 1000.4. Rounded per row they give 4300,
        // while their plain sum of 4300.8 would show as 4301 and not match the rows.
        const KomisiTotals wt = komisiTotals(workers);
        QCOMPARE(wt.omzet, 300.0 + 1000.0 + 2000.0 + 1000.0); // each row rounded first
        // Commission is added without rounding: 3 + 10.5 + 100 + 10.5 = 124.
        QCOMPARE(wt.komisi, 124.0);

        // The last argument narrows the load to one person, and std::nullopt means everybody. Ani
        // worked on both invoices, so two of the four rows remain.
        const RowTable ani = loadKomisi(*repo, StaffKind::Pekerja, d, d, ids.ani);
        QCOMPARE(ani.rowCount(), 2);
        QCOMPARE(loadKomisi(*repo, StaffKind::Pekerja, d, d, ids.budi).rowCount(), 1); // inactive, still reported

        const RowTable sales = loadKomisi(*repo, StaffKind::Salesman, d, d, std::nullopt);
        QCOMPARE(cells(sales, QStringLiteral("no_faktur")),
            (QStringList { QStringLiteral("INV-2"), QStringLiteral("INV-1") }));
        const KomisiTotals st = komisiTotals(sales);
        // Two rows of 1000.4 count as 1000 each, while the commission keeps its fractions, 10.4 +
        // 10.4 = 20.8, and is rounded to 21 only in the summary text.
        QCOMPARE(st.omzet, 2000.0);
        QCOMPARE(st.komisi, 20.8);
        QCOMPARE(
            komisiDocument(StaffKind::Salesman, sales, d, d).ringkasan.last(), QStringLiteral("Total Komisi: Rp 21"));
        // An id that matches nobody must give an empty table. Falling back to the unfiltered list
        // would show other people's figures under the wrong name.
        QCOMPARE(loadKomisi(*repo, StaffKind::Salesman, d, d, ids.sari + 100).rowCount(), 0);
    }

    void rentals_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rentals()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const QDate d(2026, 3, 14);
        zt_trade::seedAll(*db, d);
        auto repo = transaksiFor(*db);

        // "semua" asks for every status. The filtered loads further down use the same call with a
        // stored status as the word.
        const SewaReport all = loadSewa(*repo, QStringLiteral("semua"), d, d);
        QCOMPARE(cells(all.contracts, QStringLiteral("no_faktur")),
            (QStringList { QStringLiteral("SW-1"), QStringLiteral("SW-2"), QStringLiteral("EXT-1") }));
        QCOMPARE(cells(all.contracts, QStringLiteral("nilai_sewa_murni")).size(), 3);
        QCOMPARE(real(all.contracts.value(0, QStringLiteral("sisa_hutang"))), 200000.0);
        QCOMPARE(
            real(all.contracts.value(1, QStringLiteral("nilai_sewa_murni"))), 150000.0); // the fine line is no rent
        QCOMPARE(real(all.contracts.value(2, QStringLiteral("nilai_sewa_murni"))), 40000.0); // total - fine
        QCOMPARE(all.contracts.value(1, QStringLiteral("nama_pelanggan")).toString(), QStringLiteral("Pelanggan Umum"));
        // 300000 of SW-1, 150000 of SW-2 and 40000 of the extension EXT-1. The fine of 20000 is
        // kept out of this sum and reported on its own in denda.
        QCOMPARE(all.nilai, 490000.0);
        QCOMPARE(all.denda, 20000.0);
        QCOMPARE(all.sisa, 200000.0);
        QCOMPARE(all.aktif, 1);
        QCOMPARE(all.selesai, 2); // the extension counts as finished

        // One entry per product, most rental turnover first; the durations of
        // different units add up under the first line's unit.
        QCOMPARE(cells(all.ranking, QStringLiteral("nama_produk")),
            (QStringList { QStringLiteral("Kamera"), QStringLiteral("Tenda") }));
        // Kamera is on SW-1 (2 units for 3 Hari) and on SW-2 (1 unit for 2 Minggu). That gives 2
        // contracts, 3 units and a duration of 3 + 2 = 5 labelled Hari; the two weeks are not
        // converted into days.
        QCOMPARE(integer(all.ranking.value(0, QStringLiteral("frekuensi_kontrak"))), 2);
        QCOMPARE(real(all.ranking.value(0, QStringLiteral("total_unit"))), 3.0);
        QCOMPARE(integer(all.ranking.value(0, QStringLiteral("total_durasi"))), 5);
        QCOMPARE(all.ranking.value(0, QStringLiteral("satuan_durasi")).toString(), QStringLiteral("Hari"));
        // 300000 from SW-1 plus 100000 from SW-2. Together with Tenda's 50000 the ranking holds
        // 450000, which is 40000 below the rent total, because the extension is income but has no
        // product to rank.
        QCOMPARE(real(all.ranking.value(0, QStringLiteral("total_omzet"))), 400000.0);
        QCOMPARE(real(all.ranking.value(1, QStringLiteral("total_unit"))), 1.5);
        QCOMPARE(integer(all.ranking.value(1, QStringLiteral("total_durasi"))), 1);

        QCOMPARE(cells(loadSewa(*repo, QStringLiteral("aktif"), d, d).contracts, QStringLiteral("no_faktur")),
            QStringList { QStringLiteral("SW-1") });
        // The filter compares the stored status, which for EXT-1 is "perpanjangan". So the
        // extension is missing here although the totals above count it among the finished
        // contracts.
        QCOMPARE(cells(loadSewa(*repo, QStringLiteral("selesai"), d, d).contracts, QStringLiteral("no_faktur")),
            QStringList { QStringLiteral("SW-2") });
        QCOMPARE(loadSewa(*repo, QStringLiteral("semua"), d.addDays(1), d).contracts.rowCount(), 0);
    }

    // The rental value and the amount owed of one contract.
    void rentalValueOfOneContract_data()
    {
        // lines holds the contract's items; nilai, sisa, ranked and charged are the expected rent,
        // amount owed, number of ranking rows and extra charges.
        QTest::addColumn<QVariantList>("lines");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("denda");
        QTest::addColumn<double>("nilai");
        QTest::addColumn<double>("sisa");
        QTest::addColumn<int>("ranked");
        QTest::addColumn<double>("charged"); // what the return charged besides the rent
        // A line counts as rent when is_sewa is set and it has a product id. Fees are built with
        // id 0 and is_sewa still 1, so the tests cover the case where the flag alone would
        // mislead.
        const auto line = [](qint64 produk, double subtotal, int sewa = 1) {
            return QVariant(QVariantMap { { QStringLiteral("id_produk"), produk },
                { QStringLiteral("nama_produk"), QStringLiteral("Unit") }, { QStringLiteral("is_sewa"), sewa },
                { QStringLiteral("subtotal"), subtotal } });
        };
        // The rent is the sum of the rental lines, 60000 + 40000 = 100000. What is owed is 120000
        // - 50000 = 70000, and the 20000 of the total that is not rent counts as charged.
        QTest::newRow("rental lines") << QVariantList { line(1, 60000), line(2, 40000) } << 120000.0 << 50000.0
                                      << 20000.0 << 100000.0 << 70000.0 << 2 << 20000.0;
        // Neither line qualifies, one for its id 0 and the other for is_sewa 0, so the rent is
        // derived as 30000 - 10000 = 20000 and nothing is ranked.
        QTest::newRow("no rental line: total less fine") << QVariantList { line(0, 30000), line(3, 5000, 0) } << 30000.0
                                                         << 30000.0 << 10000.0 << 20000.0 << 0.0 << 0 << 10000.0;
        // A rental line worth 0 does not make the rent 0: the total less the fine is used, 25000 -
        // 0. The product still gets its place in the ranking.
        QTest::newRow("rental lines summing to 0")
            << QVariantList { line(1, 0) } << 25000.0 << 25000.0 << 0.0 << 25000.0 << 0.0 << 1 << 0.0;
        // Neither figure may go below zero: 10000 - 12000 gives a rent of 0, and 10000 - 15000
        // gives nothing owed. The charge is the full fine of 12000, not the 10000 that the total
        // would leave for it.
        QTest::newRow("fine above the total, overpaid")
            << QVariantList {} << 10000.0 << 15000.0 << 12000.0 << 0.0 << 0.0 << 0 << 12000.0;
        // 10000 - 9999.6 leaves 0.4, which would show as a debt of Rp 0, so it counts as nothing
        // owed.
        QTest::newRow("short by less than half a rupiah is paid")
            << QVariantList { line(1, 10000) } << 10000.0 << 9999.6 << 0.0 << 10000.0 << 0.0 << 1 << 0.0;
        // The return charged a fine, damage and a lost unit: all of it is
        // income of the contract, not only the fine.
        QTest::newRow("fine, damage and a lost unit")
            << QVariantList { line(1, 200000), line(0, 20000), line(0, 150000), line(0, 1500000) } << 1870000.0
            << 1870000.0 << 20000.0 << 200000.0 << 0.0 << 1 << 1670000.0;
    }
    void rentalValueOfOneContract()
    {
        QFETCH(QVariantList, lines);
        QFETCH(double, total);
        QFETCH(double, bayar);
        QFETCH(double, denda);
        QFETCH(double, nilai);
        QFETCH(double, sisa);
        QFETCH(int, ranked);
        QFETCH(double, charged);
        // As the server may send them: numbers as text.
        const Rows rows { { { QStringLiteral("id"), QStringLiteral("7") },
            { QStringLiteral("total"), QString::number(total) }, { QStringLiteral("bayar"), QString::number(bayar) },
            { QStringLiteral("denda_sewa"), denda }, { QStringLiteral("detail_items"), lines } } };
        // The loader passed here returns no lines, so the figures rest on detail_items alone, also
        // for the row whose list is empty. QString::number writes 1870000 as 1.87e+06, so amounts
        // in exponent form have to be read as well.
        const SewaReport r = sewaReport(rows, [](qint64) { return Rows {}; });
        QCOMPARE(r.nilai, nilai);
        QCOMPARE(r.sisa, sisa);
        // Not the fine field but what was charged besides the rent. In the last data row that is
        // 1870000 - 200000 = 1670000, although the fine is 20000.
        QCOMPARE(r.denda, charged);
        QCOMPARE(r.nilai + r.denda, nilai + charged);
        QCOMPARE(r.ranking.rowCount(), ranked);
        QCOMPARE(r.aktif, 1); // no status: out on rent
        // The summary has a line for the outstanding amount only when something is owed; a settled
        // contract must not print it with a zero.
        QCOMPARE(sewaSummary(r).join(u'\n').contains(QStringLiteral("Sisa Piutang")), sisa > 0);
    }

    // A sale row without detail_items makes sewaReport call the loader with the row's id. One
    // contract must cost one call, hence the counter.
    void rentalRowWithoutLinesReadsThem()
    {
        int asked = 0;
        const Rows rows { { { QStringLiteral("id"), 5 }, { QStringLiteral("total"), 9000.0 },
            { QStringLiteral("status_sewa"), QStringLiteral("SELESAI") } } };
        const SewaReport r = sewaReport(rows, [&](qint64 id) {
            ++asked;
            return Rows { { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), 4 },
                { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("subtotal"), 8000.0 } } };
        });
        QCOMPARE(asked, 1);
        // The loaded rental line decides, 8000, and not the sale's total of 9000. Had the lines
        // not been read, the total less the fine would have been taken.
        QCOMPARE(r.nilai, 8000.0);
        QCOMPARE(r.selesai, 1); // status compared in lower case
        // The line carries no product name, so the ranking falls back to a fixed label instead of
        // leaving the name blank.
        QCOMPARE(r.ranking.value(0, QStringLiteral("nama_produk")).toString(), QStringLiteral("Unit Sewa"));
        // An id that is not a number is an error. Reading it as 0 would quietly ask for the lines
        // of a contract that does not exist.
        QVERIFY_THROWS_EXCEPTION(std::exception,
            sewaReport({ { { QStringLiteral("id"), QStringLiteral("x") } } }, [](qint64) { return Rows {}; }));
    }

    // Totals of the commission pages: turnover in whole rupiah per row, the
    // commission as it is; the PDF table cuts its amounts.
    void commissionRounding_data()
    {
        QTest::addColumn<QVariantList>("omzet");
        QTest::addColumn<QVariantList>("komisi");
        QTest::addColumn<double>("totalOmzet");
        QTest::addColumn<double>("totalKomisi");
        QTest::addColumn<QString>("pdfOmzet");
        QTest::addColumn<QString>("summaryKomisi");
        // 1000.4 becomes 1000 in each row, giving 2000, while the commission sums to 20.8 and
        // prints as 21. The table cell drops the .4.
        QTest::newRow("halves added after rounding")
            << QVariantList { 1000.4, 1000.4 } << QVariantList { 10.4, 10.4 } << 2000.0 << 20.8
            << QStringLiteral("Rp 1000") << QStringLiteral("Total Komisi: Rp 21");
        // The same amount of 1999.9 is written in two ways: cut to 1999 in the table and rounded
        // to 2000 in the totals. A shared formatting function would break one of them.
        QTest::newRow("fraction cut in the table, rounded in the summary")
            << QVariantList { 1999.9 } << QVariantList { 1999.9 } << 2000.0 << 1999.9 << QStringLiteral("Rp 1999")
            << QStringLiteral("Total Komisi: Rp 2000");
        // Text that reads as a number counts, 500.5 rounding up to 501. A missing turnover and the
        // unreadable commission "x" count as 0 and do not spoil the sum.
        QTest::newRow("server text and missing values")
            << QVariantList { QStringLiteral("500.5"), QVariant() } << QVariantList { QStringLiteral("x"), 2.0 }
            << 501.0 << 2.0 << QStringLiteral("Rp 500") << QStringLiteral("Total Komisi: Rp 2");
    }
    void commissionRounding()
    {
        QFETCH(QVariantList, omzet);
        QFETCH(QVariantList, komisi);
        QFETCH(double, totalOmzet);
        QFETCH(double, totalKomisi);
        QFETCH(QString, pdfOmzet);
        QFETCH(QString, summaryKomisi);
        RowTable rows({ QStringLiteral("tanggal"), QStringLiteral("no_faktur"), QStringLiteral("nama_salesman"),
            QStringLiteral("total_omzet"), QStringLiteral("total_komisi") });
        // Takes omzet and komisi pairwise, so a data row needs lists of equal length. The empty
        // invoice number makes the document fall back to the day in the first column.
        for (int i = 0; i < omzet.size(); ++i)
            rows.appendRow({ QStringLiteral("2026-03-14"), QVariant(), QStringLiteral("Sari"), omzet[i], komisi[i] });
        const KomisiTotals t = komisiTotals(rows);
        QCOMPARE(t.omzet, totalOmzet);
        QCOMPARE(t.komisi, totalKomisi);
        const ReportDocument doc = komisiDocument(StaffKind::Salesman, rows, QDate(2026, 3, 14), QDate(2026, 3, 15));
        QCOMPARE(doc.pdfRows.first().at(0), QStringLiteral("2026-03-14")); // no invoice: the day
        QCOMPARE(doc.pdfRows.first().at(2), pdfOmzet);
        QCOMPARE(doc.ringkasan.last(), summaryKomisi);
        // The commission PDF joins its dates with "s.d" where the other reports write "s/d". The
        // file name below carries the start date alone.
        QCOMPARE(doc.pdfPeriod, QStringLiteral("2026-03-14 s.d 2026-03-15"));
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Salesman_2026-03-14"));
    }

    // Cells of rows that lack a value or hold one that does not read: only a
    // missing text becomes "-", an unreadable time "-" in both exports.
    void documentCellsOfOddRows()
    {
        const QDate d(2026, 3, 14);
        RowTable log({ QStringLiteral("timestamp"), QStringLiteral("tanggal"), QStringLiteral("no_referensi"),
            QStringLiteral("id_produk"), QStringLiteral("jenis"), QStringLiteral("qty"),
            QStringLiteral("harga_modal") });
        // No tanggal at all, so the time comes from the timestamp, 07:05.
        log.appendRow(
            { zt_trade::at(d, 7, 5), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() });
        // Here tanggal is present but unreadable. The result is "-" and not the timestamp's 07:00,
        // because the timestamp stands in only for a missing value.
        log.appendRow({ zt_trade::at(d, 7), QStringLiteral("kemarin"), QStringLiteral("KS/9"), qint64(3),
            QStringLiteral("OUT"), QStringLiteral("1500"), 10.0 });
        const ReportDocument k = konversiDocument(log, d, d);
        // Index 4 is the first record of a sheet: title, period, blank line and column heads come
        // before it. Missing numbers are written as 0.0, not as "-", so the columns stay numeric.
        QCOMPARE(k.sheet.at(4),
            (QVariantList { QStringLiteral("14 Mar 2026 07:05"), QStringLiteral("-"), QStringLiteral("-"),
                QStringLiteral("-"), 0.0, 0.0 }));
        // pdfRows has no heading rows, so index 1 is the second record. The quantity given as text
        // reads as a number.
        QCOMPARE(k.pdfRows.at(1),
            (QStringList { QStringLiteral("-"), QStringLiteral("KS/9"), QStringLiteral("3"), QStringLiteral("OUT"),
                QStringLiteral("1500"), QStringLiteral("Rp 10") }));

        RowTable beli({ QStringLiteral("no_faktur"), QStringLiteral("created_at"), QStringLiteral("supplier"),
            QStringLiteral("total") });
        beli.appendRow({ QVariant(), QStringLiteral("bukan tanggal"), QStringLiteral(""), 5000.0 });
        beli.appendRow({ QStringLiteral("P-9"), QVariant(), QVariant(), QVariant() });
        const ReportDocument p = pembelianDocument(beli, d, d);
        // The empty supplier stays empty and the unreadable date becomes "-". The second record
        // below shows the other side: a missing supplier is "-" and a missing total is Rp 0.
        QCOMPARE(p.sheet.at(4), (QVariantList { QStringLiteral("-"), QStringLiteral("-"), QString(), 5000.0 }));
        QCOMPARE(p.pdfRows.at(1),
            (QStringList { QStringLiteral("P-9"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Rp 0") }));

        RowTable retur({ QStringLiteral("no_retur"), QStringLiteral("tanggal"), QStringLiteral("keterangan"),
            QStringLiteral("total_nominal") });
        retur.appendRow(
            { QStringLiteral("RB-9"), QStringLiteral("rusak"), QStringLiteral(""), QStringLiteral("7500") });
        const ReportDocument r = returDocument(ReturKind::Beli, retur, d, d.addDays(1));
        // The same rules for returns: the empty note stays empty, the unreadable date is "-", and
        // the amount given as the text "7500" lands in the sheet as a number.
        QCOMPARE(r.sheet.at(4), (QVariantList { QStringLiteral("RB-9"), QStringLiteral("-"), QString(), 7500.0 }));
        QCOMPARE(r.fileBase, QStringLiteral("Laporan_Retur_Beli_2026-03-14"));
        QCOMPARE(r.sheet.at(1).first().toString(), QStringLiteral("Periode: 2026-03-14 s/d 2026-03-15"));
        // Amounts are grouped with a dot in this report, Rp 7.500; the commission documents print
        // theirs ungrouped.
        QCOMPARE(r.ringkasan,
            (QStringList { QStringLiteral("Total Transaksi : 1"), QStringLiteral("Total Refund : Rp 7.500") }));
    }

    void purchaseAmount_data()
    {
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("detail");
        QTest::addColumn<double>("amount");
        QTest::newRow("stored total") << QVariant(150000.0) << QVariant(1.0) << 150000.0;
        // A stored 0 is a value, not a gap. The sum of the lines is used only where the total is
        // null, so 9000 must not appear here.
        QTest::newRow("stored 0 is the amount") << QVariant(0.0) << QVariant(9000.0) << 0.0;
        QTest::newRow("no total: its lines") << QVariant() << QVariant(QStringLiteral("25000")) << 25000.0;
        QTest::newRow("neither") << QVariant() << QVariant() << 0.0;
        // An unreadable total counts as 0 and does not fall back to the lines' 5.0 either, since
        // the field is not null.
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << QVariant(5.0) << 0.0;
    }
    void purchaseAmount()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, detail);
        QFETCH(double, amount);
        RowTable rows({ QStringLiteral("no_faktur"), QStringLiteral("total"), QStringLiteral("total_detail") });
        rows.appendRow({ QStringLiteral("P"), total, detail });
        QCOMPARE(pembelianAmount(rows, 0), amount);
        // With a single row the total must equal the amount, so both functions have to choose
        // between stored total and lines in the same way.
        QCOMPARE(pembelianTotals(rows).total, amount);
    }

    // Rows of fractions of a rupiah: the total is the sum of the rows as
    // shown (Rp 1.000 + Rp 1.000 + Rp 1.001 = Rp 3.001), never what their
    // fractions add up to (3.001,3 would read Rp 3.001 too, 3 × 1.000,4 would
    // read Rp 3.001 under three rows of Rp 1.000).
    void purchaseTotalIsTheSumOfItsRows()
    {
        RowTable rows({ QStringLiteral("no_faktur"), QStringLiteral("total"), QStringLiteral("total_detail") });
        rows.appendRow({ QStringLiteral("P1"), 1000.4, QVariant() });
        rows.appendRow({ QStringLiteral("P2"), 1000.4, QVariant() });
        // The third amount comes from the lines instead of the stored total, so the per-row
        // rounding is checked for both sources.
        rows.appendRow({ QStringLiteral("P3"), QVariant(), 1000.4 });
        const ReportDocument d = pembelianDocument(rows, QDate(2026, 3, 1), QDate(2026, 3, 1));
        QStringList shown;
        for (const QStringList &r : d.pdfRows)
            shown << r.last();
        QCOMPARE(shown,
            (QStringList { QStringLiteral("Rp 1.000"), QStringLiteral("Rp 1.000"), QStringLiteral("Rp 1.000") }));
        // The summary text and the sheet's last line are checked against this same 3000, so the
        // screen and both exports cannot drift apart by a rupiah.
        QCOMPARE(pembelianTotals(rows).total, 3000.0);
        QCOMPARE(d.ringkasan.last(), QStringLiteral("Total Pembelian : Rp 3.000"));
        QCOMPARE(d.sheet.last(), (QVariantList { QStringLiteral("TOTAL PEMBELIAN"), 3000.0 }));
    }
};

// The trade report pages as a user drives them, on the local engine.
class TstTradeReportScreens : public zt::TestCase {
    Q_OBJECT

    static Database &db() { return DatabaseProvider::instance().database(); }

private slots:
    // Runs after every test function and data row, also after one that stopped at a failed check.
    // Dialogs left open are closed before the base class cleans up, so they do not reach into the
    // next test.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void conversionLog()
    {
        MenuSession s(QStringLiteral("owner"));
        const zt_trade::Ids ids = zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, QStringLiteral("LaporanKonversiPage"));
        QVERIFY(page);
        const QString stamp = shownDay(today(), "dd MMM yyyy");
        // Both rows show the same time because they are the two halves of conversion KS/1.
        QCOMPARE(column(page, 0), (QStringList { stamp + QStringLiteral(" 09:00"), stamp + QStringLiteral(" 09:00") }));
        QCOMPARE(column(page, 3), (QStringList { QStringLiteral("▼ IN"), QStringLiteral("▲ OUT") }));
        QCOMPARE(column(page, 4), (QStringList { QStringLiteral("1500"), QStringLiteral("2") }));
        QCOMPARE(column(page, 5), (QStringList { QStringLiteral("Rp 160"), QStringLiteral("Rp 120.000") }));
        // This page shows no summary card, although its exported sheet does end with a total line.
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_conversions"));
        // The two-argument arg() fills %1 and %2, then each further call fills the lowest number
        // left: pack goes to %3 and karton to %4. Swapping those calls would exchange the product
        // ids.
        QCOMPARE(CsvTable::writeText(page->document().sheet),
            QStringLiteral("LAPORAN KONVERSI STOK\r\nPeriode: %1 s/d %1\r\n\r\n"
                           "Waktu,Referensi,ID Produk,Jenis,Qty,Harga Modal\r\n"
                           "%2 09:00,KS/1,%3,IN,1500.0,160.0\r\n%2 09:00,KS/1,%4,OUT,2.0,120000.0\r\n\r\n"
                           "TOTAL LOG TRANSAKSI,2")
                .arg(iso(today()), stamp)
                .arg(ids.pack)
                .arg(ids.karton));

        // The day before alone; a date change waits for the button.
        page->setPeriod(today().addDays(-1), today().addDays(-1));
        // Still the two rows of today: setting the period alone does not load anything on this
        // page.
        QCOMPARE(page->model()->rowCount(), 2);
        zt::ui::loadReport(page);
        // KS/0 is the conversion seeded for the day before. Finding it alone shows that both new
        // bounds took effect.
        QCOMPARE(column(page, 1), QStringList { QStringLiteral("KS/0") });
        QCOMPARE(page->document().fileBase, QStringLiteral("Laporan_Konversi_") + iso(today().addDays(-1)));
        // A start after the end is the simplest way to an empty result. The page then shows its
        // empty text and hides the export button, as there is nothing to write.
        page->setPeriod(today(), today().addDays(-1));
        zt::ui::loadReport(page);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(), QStringLiteral("Tidak ada data konversi"));
        QVERIFY(!zt::ui::need(page, "reportExportPdf")->isVisible());
    }

    void purchases()
    {
        MenuSession s(QStringLiteral("owner"));
        zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, QStringLiteral("LaporanPembelianPage"));
        QVERIFY(page);
        const QString d = shownDay(today(), "dd MMM yyyy");
        QCOMPARE(
            column(page, 0), (QStringList { QStringLiteral("P-2"), QStringLiteral("P-3"), QStringLiteral("P-1") }));
        // The table leaves both cells blank, although P-2 has an empty supplier name and P-3 has
        // none at all. The exports below keep the two apart.
        QCOMPARE(column(page, 2), (QStringList { QString(), QString(), QStringLiteral("CV Maju") }));
        QCOMPARE(column(page, 3),
            (QStringList { QStringLiteral("Rp 25.000"), QStringLiteral("Rp 40.000"), QStringLiteral("Rp 150.000") }));
        // 25000 + 40000 + 150000, the same amounts that the rows above show.
        QCOMPARE(summaryText(page), QStringLiteral("Total Transaksi: 3\nTotal Pembelian: Rp 215.000"));
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_purchases"));
        // Only a missing supplier is "-"; an empty name stays empty.
        QCOMPARE(CsvTable::writeText(page->document().sheet),
            QStringLiteral("LAPORAN PEMBELIAN\r\nPeriode: %1 s/d %1\r\n\r\nNo Faktur,Tanggal,Supplier,Total\r\n"
                           "P-2,%2,,25000.0\r\nP-3,%2,-,40000.0\r\nP-1,%2,CV Maju,150000.0\r\n\r\n"
                           "TOTAL TRANSAKSI,3\r\nTOTAL PEMBELIAN,215000.0")
                .arg(iso(today()), d));
        QCOMPARE(page->document().pdfRows.at(1),
            (QStringList { QStringLiteral("P-3"), d, QStringLiteral("-"), QStringLiteral("Rp 40.000") }));
    }

    // The twin return pages: one page, its kind deciding texts and figures.
    void returnPages_data()
    {
        // The csv column keeps its %1 open, because the date is filled in by the test itself.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("empty");
        // The notes are those of the page's table. The CSV of this kind has the source invoice in
        // that place, so RJ-1 shows "Rusak" on screen and INV-9 in the file.
        QTest::newRow("sales returns")
            << QStringLiteral("LaporanReturJualPage") << QStringLiteral("Laporan Retur Penjualan")
            << QStringList { QStringLiteral("RJ-2"), QStringLiteral("RJ-1") }
            << QStringList { QString(), QStringLiteral("Rusak") }
            << QStringLiteral("Total Retur Jual: 2\nTotal Nominal: Rp 75.000")
            << QStringLiteral(
                   "LAPORAN RETUR PENJUALAN\r\nPeriode: %1 s/d %1\r\n\r\nNo Retur,Tanggal,Faktur Asal,Total\r\n"
                   "RJ-2,%1,-,25000.0\r\nRJ-1,%1,INV-9,50000.0\r\n\r\nTOTAL TRANSAKSI,2\r\n"
                   "TOTAL PENGEMBALIAN,75000.0")
            << QStringLiteral("Tidak ada data retur penjualan untuk periode ini.");
        // RB-3 has no note and RB-2 an empty one. On screen both are blank; in the file the first
        // is "-" and the second stays empty.
        QTest::newRow("purchase returns")
            << QStringLiteral("LaporanReturBeliPage") << QStringLiteral("Laporan Retur Pembelian")
            << QStringList { QStringLiteral("RB-3"), QStringLiteral("RB-2"), QStringLiteral("RB-1") }
            << QStringList { QString(), QString(), QStringLiteral("Cacat pabrik") }
            << QStringLiteral("Total Retur Beli: 3\nTotal Refund (Masuk Kas): Rp 75.000")
            << QStringLiteral(
                   "LAPORAN RETUR PEMBELIAN\r\nPeriode: %1 s/d %1\r\n\r\nNo Retur,Tanggal,Keterangan,Total\r\n"
                   "RB-3,%1,-,40000.0\r\nRB-2,%1,,25000.0\r\nRB-1,%1,Cacat pabrik,10000.0\r\n\r\n"
                   "TOTAL TRANSAKSI,3\r\nTOTAL REFUND,75000.0")
            << QStringLiteral("Tidak ada data retur pembelian untuk periode ini.");
    }
    void returnPages()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, notes);
        QFETCH(QString, summary);
        QFETCH(QString, csv);
        QFETCH(QString, empty);
        MenuSession s(QStringLiteral("owner"));
        zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, route);
        QVERIFY(page);
        QCOMPARE(s.topScreen(), route);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportTitle")->text(), title);
        QCOMPARE(column(page, 0), numbers);
        // Counted from the right-hand end, so one check finds the note next to the amount in both
        // kinds of page, whatever columns stand before it.
        QCOMPARE(column(page, page->model()->columnCount() - 2), notes);
        // The last second of the end day counts.
        if (route == QLatin1String("LaporanReturJualPage"))
            QCOMPARE(column(page, 1).first(), shownDay(today(), "dd MMM yyyy") + QStringLiteral(" 23:59"));
        QCOMPARE(summaryText(page), summary);
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_") + route);
        // A single arg() call replaces every %1 in the text, in the period line as well as in the
        // rows.
        QCOMPARE(CsvTable::writeText(page->document().sheet), csv.arg(iso(today())));

        // A picked day reloads at once.
        zt::ui::need<QDateEdit>(page, "reportStartDate")->setDate(today().addDays(1));
        ShellSession::settle();
        zt::ui::loaded(page);
        QCOMPARE(page->model()->rowCount(), 0);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(), empty);
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        zt::ui::need<QDateEdit>(page, "reportStartDate")->setDate(today().addDays(-1));
        ShellSession::settle();
        zt::ui::loaded(page);
        // Starting a day earlier brings in exactly one more seeded return of each kind, which also
        // shows that the page recovers from the empty state.
        QCOMPARE(page->model()->rowCount(), numbers.size() + 1);
    }

    // The twin commission pages: the person list, the filter that waits for
    // the button, the rows and their totals.
    void commissionPages_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<int>("chosenRows");
        // Budi is offered although inactive, while the removed worker has no entry and survives
        // only as the row named "-". chosenRows is the row count for the first person in the list,
        // here Ani's two invoices.
        QTest::newRow("workers")
            << QStringLiteral("LaporanPekerjaPage")
            << QStringList { QStringLiteral("Semua Pekerja"), QStringLiteral("Ani"), QStringLiteral("Budi") }
            << QStringList { QStringLiteral("-"), QStringLiteral("Ani"), QStringLiteral("Budi"), QStringLiteral("Ani") }
            << QStringLiteral("Total Omzet: Rp 4.300\nTotal Komisi: Rp 124")
            << QStringLiteral("LAPORAN PEKERJA\r\nPeriode: %1 s/d %1\r\n\r\n"
                              "Nama Pekerja,Total Transaksi,Total Omzet,Total Komisi\r\n"
                              "-,1,300.0,3.0\r\nAni,1,1000.4,10.5\r\nBudi,1,2000.0,100.0\r\nAni,1,1000.4,10.5\r\n\r\n"
                              "TOTAL KESELURUHAN,,4300.0,124.0")
            << 2;
        // Sari sold on both invoices, so choosing her gives the same two rows as the unfiltered
        // list. The row has the invoice number in the first column where the workers' file has the
        // name.
        QTest::newRow("salesmen")
            << QStringLiteral("LaporanSalesmanPage")
            << QStringList { QStringLiteral("Semua Salesman"), QStringLiteral("Sari") }
            << QStringList { QStringLiteral("Sari"), QStringLiteral("Sari") }
            << QStringLiteral("Total Omzet: Rp 2.000\nTotal Komisi: Rp 21")
            << QStringLiteral("LAPORAN SALESMAN\r\nPeriode: %1 s/d %1\r\n\r\n"
                              "No Faktur / Tanggal,Nama Salesman,Total Omzet,Total Komisi\r\n"
                              "INV-2,Sari,1000.4,10.4\r\nINV-1,Sari,1000.4,10.4\r\n\r\nTOTAL KESELURUHAN,,2000.0,20.8")
            << 2;
    }
    void commissionPages()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, people);
        QFETCH(QStringList, names);
        QFETCH(QString, summary);
        QFETCH(QString, csv);
        QFETCH(int, chosenRows);
        MenuSession s(QStringLiteral("owner"));
        zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, route);
        QVERIFY(page);
        auto *person = zt::ui::need<QComboBox>(page, "reportPerson");
        QStringList offered;
        // Entry 0 is the one for everybody and real people start at index 1, which the filter
        // steps below rely on.
        for (int i = 0; i < person->count(); ++i)
            offered << person->itemText(i);
        QCOMPARE(offered, people);
        QCOMPARE(zt::ui::need<QPushButton>(page, "reportLoad")->text(), QStringLiteral("Tampilkan Data"));
        QStringList labels;
        for (auto *l : page->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Periode")));
        // The name is in column 1 of both tables, although the workers' CSV puts it first.
        QCOMPARE(column(page, 1), names);
        QCOMPARE(summaryText(page), summary);
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_") + route);
        QCOMPARE(CsvTable::writeText(page->document().sheet), csv.arg(iso(today())));

        // The first person: nothing loads until the button.
        person->setCurrentIndex(1);
        // The list still has the rows of everybody until the button is pressed, so the table never
        // belongs to a filter that was not loaded.
        QCOMPARE(page->model()->rowCount(), names.size());
        zt::ui::loadReport(page);
        QCOMPARE(page->model()->rowCount(), chosenRows);
        person->setCurrentIndex(0);
        zt::ui::loadReport(page);
        QCOMPARE(page->model()->rowCount(), names.size());
        // An impossible period empties the report, and like the person it takes effect only
        // through the button.
        page->setPeriod(today().addDays(1), today());
        zt::ui::loadReport(page);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(), QStringLiteral("Tidak ada data laporan"));
    }

    void rentalReport()
    {
        MenuSession s(QStringLiteral("owner"));
        const zt_trade::Ids ids = zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, QStringLiteral("LaporanSewaPage"));
        QVERIFY(page);
        // The status filter belongs to the rental page's own class, so its accessor is out of
        // reach through ReportPage.
        auto *sewa = qobject_cast<LaporanSewaPage *>(page);
        // This report starts on the first of the month, where the others start on today. The
        // seed's current day always falls inside that range.
        QCOMPARE(page->startDate(), QDate(today().year(), today().month(), 1));
        QCOMPARE(page->endDate(), today());
        QCOMPARE(column(page, 0),
            (QStringList { QStringLiteral("SW-1 / Rina"), QStringLiteral("SW-2 / Pelanggan Umum"),
                QStringLiteral("EXT-1 / Rina") }));
        QCOMPARE(column(page, 1).at(2).section(QStringLiteral(" • "), 1), QStringLiteral("Perpanjangan"));
        // The fine line of SW-2 is left out of this column, while the CSV lists it among the
        // items. Quantities use the decimal comma, 1,5.
        QCOMPARE(column(page, 2).at(1), QStringLiteral("Kamera (1 x 2 Minggu); Tenda (1,5 x 1 Hari)"));
        QCOMPARE(column(page, 3),
            (QStringList { QStringLiteral("KTP (3201-01)"), QStringLiteral("SIM"), QStringLiteral("-") }));
        // A zero fine or debt leaves the cell blank, so the amounts that matter stand out. The PDF
        // row further down prints Rp 0 instead.
        QCOMPARE(column(page, 6), (QStringList { QString(), QStringLiteral("Rp 20.000"), QString() }));
        QCOMPARE(column(page, 7), (QStringList { QStringLiteral("Rp 200.000"), QString(), QString() }));
        QVERIFY(column(page, 4).at(1).startsWith(QStringLiteral("Kembali: ")));
        // The last line adds rent and fines, 490000 + 20000 = 510000. The outstanding 200000 stays
        // out of it.
        QCOMPARE(summaryText(page),
            QStringLiteral("Total Kontrak Sewa: 3 (1 Aktif, 2 Selesai)\nPendapatan Sewa Murni: Rp 490.000\n"
                           "Pendapatan Denda Sewa: Rp 20.000\nSisa Piutang / DP Belum Lunas: Rp 200.000\n"
                           "Total Pendapatan Sewa: Rp 510.000"));
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_rentals"));

        const QString start = iso(page->startDate());
        const QString t = shownDay(today(), "dd MMM yyyy");
        const ReportDocument doc = page->document();
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Sewa_") + start);
        // All six texts go in through one arg() call, which matches them to %1 to %6 by position.
        // %4, %5 and %6 are the due dates, 3, 1 and 5 days from today. The item list of SW-2
        // contains commas, so the CSV writer has to put it in quotes.
        QCOMPARE(CsvTable::writeText(doc.sheet),
            QStringLiteral(
                "LAPORAN SEWA & RENTAL BARANG\r\nPeriode: %1 s/d %2\r\n\r\n"
                "No Faktur,Tanggal Transaksi,Nama Penyewa,No HP,Status Sewa,Waktu Ambil,Batas Kembali,"
                "Waktu Kembali Aktual,Jenis Jaminan,Detail Jaminan,Unit Disewa,Nilai Sewa,Denda Sewa,"
                "Total Pendapatan,Sisa Piutang / DP\r\n"
                "SW-1,%3 08:00,Rina,0812,aktif,%3 08:00,%4 17:00,-,KTP,3201-01,Kamera (2 Unit x 3 Hari),300000.0,0.0,"
                "300000.0,200000.0\r\n"
                "SW-2,%3 09:00,Pelanggan Umum,-,selesai,%3 09:00,%5 17:00,%3 16:00,SIM,-,"
                "\"Kamera (1 Unit x 2 Minggu), Tenda (1,5 Unit x 1 Hari), Denda Keterlambatan (1 Unit x 1 Hari)\","
                "150000.0,20000.0,170000.0,0.0\r\n"
                "EXT-1,%3 10:00,Rina,-,perpanjangan,%3 10:00,%6 17:00,-,-,-,Perpanjang Sewa (1 Unit x 1 Paket),"
                "40000.0,0.0,40000.0,0.0\r\n\r\n"
                "RINGKASAN PERINGKAT UNIT SEWA\r\n"
                "No,Nama Unit Sewa,Frekuensi Kontrak,Total Unit Keluar,Total Durasi,Satuan Durasi,Total Omzet Sewa\r\n"
                "1,Kamera,2,3.0,5,Hari,400000.0\r\n2,Tenda,1,1.5,1,Hari,50000.0\r\n\r\n"
                "TOTAL PENDAPATAN SEWA,490000.0\r\nTOTAL PENDAPATAN DENDA,20000.0\r\n"
                "TOTAL PENDAPATAN KOTOR,510000.0\r\nTOTAL SISA PIUTANG / DP,200000.0")
                .arg(start, iso(today()), t, shownDay(today().addDays(3), "dd MMM yyyy"),
                    shownDay(today().addDays(1), "dd MMM yyyy"), shownDay(today().addDays(5), "dd MMM yyyy")));
        QCOMPARE(doc.pdfRows.at(1),
            (QStringList { QStringLiteral("SW-2 (Pelanggan Umum)"), QStringLiteral("Selesai"), QStringLiteral("SIM"),
                QStringLiteral("Rp 150.000"), QStringLiteral("Rp 20.000"), QStringLiteral("Rp 0") }));

        // A tap opens the sale; back from it the report reads again.
        auto *view = zt::ui::need<QTableView>(page, "reportTable");
        // visualRect() gives viewport coordinates, so the click is sent to the viewport and not to
        // the view itself.
        const QRect cell = view->visualRect(page->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        ShellSession::settle();
        auto *detail = qobject_cast<DetailPenjualanPage *>(s.app.currentScreen());
        QVERIFY(detail);
        QCOMPARE(detail->penjualanId(), ids.sewaAktif);
        zt::saveScreenshot(detail->window(), QStringLiteral("report_trade_rental_detail"));
        // Changes the sale in the database while the detail page covers the report, so the new
        // figures can show up only if the report reads again on return.
        db().exec(QStringLiteral("UPDATE penjualan SET bayar = total, status_sewa = 'selesai' WHERE id = ?"),
            { ids.sewaAktif });
        s.app.pop();
        ShellSession::settle();
        zt::ui::loaded(page);
        QCOMPARE(s.app.currentScreen(), static_cast<QWidget *>(page));
        // SW-1 has moved from active to finished. With bayar set equal to total nothing is owed
        // any more, so the line for the debt must be gone too.
        QVERIFY2(summaryText(page).startsWith(QStringLiteral("Total Kontrak Sewa: 3 (0 Aktif, 3 Selesai)")),
            qPrintable(summaryText(page)));
        QVERIFY(!summaryText(page).contains(QStringLiteral("Sisa Piutang")));

        // The status filter waits for the button.
        auto *status = zt::ui::need<QComboBox>(page, "reportStatusSewa");
        status->setCurrentIndex(1);
        QCOMPARE(sewa->status(), QStringLiteral("aktif"));
        // The filter already says "aktif" but the three old rows remain until the button is
        // pressed.
        QCOMPARE(page->model()->rowCount(), 3);
        zt::ui::loadReport(page);
        // The update above finished the only active contract, so this filter has nothing left to
        // show.
        QCOMPARE(page->model()->rowCount(), 0);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(),
            QStringLiteral("Tidak ada data transaksi sewa pada periode ini"));
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());

        // The rentals screen from the bar; the report reads again after it.
        status->setCurrentIndex(2);
        zt::ui::click(page, "reportSewaAktif");
        QCOMPARE(s.topScreen(), QStringLiteral("SewaAktifPage"));
        s.app.pop();
        ShellSession::settle();
        zt::ui::loaded(page);
        // The second filter entry was chosen but never loaded with the button; the reload on
        // return picks it up. The two rows are SW-1, finished by the update, and SW-2. The
        // extension is not matched by this filter.
        QCOMPARE(page->model()->rowCount(), 2);
    }

    // Every page prints its title, period and summary into the PDF.
    void pdfTexts_data()
    {
        // lines are fragments that must appear somewhere in the printed text; their order and
        // position are not checked.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("lines");
        const QString p = iso(today()) + QStringLiteral(" s/d ") + iso(today());
        QTest::newRow("conversions") << QStringLiteral("LaporanKonversiPage")
                                     << QStringList { QStringLiteral("LAPORAN KONVERSI STOK"),
                                            QStringLiteral("Periode: ") + p, QStringLiteral("Total Transaksi Log: 2"),
                                            QStringLiteral("KS/1 ") };
        QTest::newRow("purchases") << QStringLiteral("LaporanPembelianPage")
                                   << QStringList { QStringLiteral("LAPORAN PEMBELIAN"),
                                          QStringLiteral("Total Transaksi : 3"),
                                          QStringLiteral("Total Pembelian : Rp 215.000"), QStringLiteral("CV Maju") };
        QTest::newRow("sales returns") << QStringLiteral("LaporanReturJualPage")
                                       << QStringList { QStringLiteral("LAPORAN RETUR PENJUALAN"),
                                              QStringLiteral("Total Pengembalian : Rp 75.000"),
                                              QStringLiteral("Faktur Asal") };
        QTest::newRow("purchase returns") << QStringLiteral("LaporanReturBeliPage")
                                          << QStringList { QStringLiteral("LAPORAN RETUR PEMBELIAN"),
                                                 QStringLiteral("Total Refund : Rp 75.000"), QStringLiteral("Ket") };
        // Amounts are ungrouped in the commission PDF, Rp 4300, while the page itself shows Rp
        // 4.300.
        QTest::newRow("workers") << QStringLiteral("LaporanPekerjaPage")
                                 << QStringList { QStringLiteral("Laporan Pekerja"),
                                        QStringLiteral("Periode: ") + iso(today()) + QStringLiteral(" s.d ")
                                            + iso(today()),
                                        QStringLiteral("Total Omzet: Rp 4300"), QStringLiteral("Total Komisi: Rp 124"),
                                        QStringLiteral("Faktur / Tanggal") };
        // Rp 1000 is a table cell, cut from 1000.4; the summary's Rp 21 is rounded from 20.8.
        QTest::newRow("salesmen") << QStringLiteral("LaporanSalesmanPage")
                                  << QStringList { QStringLiteral("Laporan Salesman"),
                                         QStringLiteral("Total Komisi: Rp 21"), QStringLiteral("Rp 1000") };
        // In the PDF "Total Pendapatan Sewa" is the rent without fines, 490000. On the page the
        // same words stand for the sum with fines, 510000, so the texts cannot be shared.
        QTest::newRow("rentals") << QStringLiteral("LaporanSewaPage")
                                 << QStringList { QStringLiteral("LAPORAN SEWA & RENTAL"),
                                        QStringLiteral("Total Kontrak Sewa   : 3 (1 Aktif, 2 Selesai)"),
                                        QStringLiteral("Total Pendapatan Sewa: Rp 490.000"),
                                        QStringLiteral("Total Denda Sewa     : Rp 20.000"),
                                        QStringLiteral("Total Sisa Piutang   : Rp 200.000"),
                                        QStringLiteral("Perpanjangan") };
    }
    void pdfTexts()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, lines);
        // Declared before the session so that it is destroyed after it: a page that is still alive
        // keeps finding the fake printing service, which counts calls and holds the PDF bytes.
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, route);
        QVERIFY(page);
        zt::ui::click(page, "reportExportPdf");
        // Choosing the print card sends the document to the fake service, so the test needs
        // neither a printer nor a file dialog.
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        // Keeps a copy of the PDF for looking at by hand when the variable is set. A file that
        // cannot be opened is passed over and does not fail the test.
        if (const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QFile out(dir + QStringLiteral("/report_trade_pdf_") + route + QStringLiteral(".pdf"));
            if (out.open(QIODevice::WriteOnly))
                out.write(platform.printing->pdf);
        }
        // The two dashes make pdftotext read the PDF from standard input and write the text to
        // standard output, so no temporary file is needed. The tool has to be installed where the
        // tests run.
        const QString text = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, platform.printing->pdf));
        // On a miss the message includes the whole extracted text, since the squeezed form that is
        // compared would be hard to read.
        for (const QString &line : lines)
            QVERIFY2(squeeze(text).contains(squeeze(line)), qPrintable(line + QStringLiteral(" missing in:\n") + text));
    }

    void datePickerRanges_data()
    {
        // first is the earliest day that the date boxes accept, and start the day on which the
        // page opens. The commission and rental pages reach back to 2020, the others to 2023.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("start");
        const QDate t = today();
        QTest::newRow("conversions") << QStringLiteral("LaporanKonversiPage") << QDate(2023, 1, 1) << t;
        QTest::newRow("purchases") << QStringLiteral("LaporanPembelianPage") << QDate(2023, 1, 1) << t;
        QTest::newRow("sales returns") << QStringLiteral("LaporanReturJualPage") << QDate(2023, 1, 1) << t;
        QTest::newRow("salesmen") << QStringLiteral("LaporanSalesmanPage") << QDate(2020, 1, 1) << t;
        QTest::newRow("rentals") << QStringLiteral("LaporanSewaPage") << QDate(2020, 1, 1)
                                 << QDate(t.year(), t.month(), 1);
    }
    void datePickerRanges()
    {
        QFETCH(QString, route);
        QFETCH(QDate, first);
        QFETCH(QDate, start);
        MenuSession s(QStringLiteral("owner"));
        ReportPage *page = openRoute(s, route);
        QVERIFY(page);
        // Both boxes share one range, so the start can be set after the end; the other tests use
        // that to get an empty report.
        for (const char *name : { "reportStartDate", "reportEndDate" }) {
            auto *box = zt::ui::need<QDateEdit>(page, name);
            QCOMPARE(box->minimumDate(), first);
            QVERIFY(box->maximumDate() >= today().addYears(10));
        }
        QCOMPARE(page->startDate(), start);
        QCOMPARE(page->endDate(), today());
        // Nothing is seeded in this test, so the first load finds no rows and the state text has
        // to be visible in place of the table.
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(zt::ui::need(page, "reportState")->isVisible());
        zt::saveScreenshot(page->window(), QStringLiteral("report_trade_empty_") + route);
    }

    void failedLoadIsShown_data()
    {
        // table is the one whose absence makes this report's query fail. The conversion log, for
        // example, is read from inventory.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("table");
        QTest::newRow("conversions") << QStringLiteral("LaporanKonversiPage") << QStringLiteral("inventory");
        QTest::newRow("purchases") << QStringLiteral("LaporanPembelianPage") << QStringLiteral("pembelian");
        QTest::newRow("purchase returns") << QStringLiteral("LaporanReturBeliPage") << QStringLiteral("retur");
        QTest::newRow("salesmen") << QStringLiteral("LaporanSalesmanPage") << QStringLiteral("penjualan");
        QTest::newRow("rentals") << QStringLiteral("LaporanSewaPage") << QStringLiteral("penjualan");
    }
    void failedLoadIsShown()
    {
        QFETCH(QString, route);
        QFETCH(QString, table);
        MenuSession s(QStringLiteral("owner"));
        zt_trade::seedAll(db(), today());
        ReportPage *page = openRoute(s, route);
        QVERIFY(page);
        // The page must hold rows before the failure, otherwise the check for an emptied table
        // below would prove nothing.
        QVERIFY(page->model()->rowCount() > 0);
        // Renaming the table makes the next query fail in the database itself, so the whole way
        // from repository to page is exercised. The rows survive and can be brought back.
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));
        zt::ui::loadReport(page);
        // A failed load must also end the busy state, or the page would stay locked in loading.
        QVERIFY(!page->isBusy());
        QVERIFY(page->hasError());
        auto *state = zt::ui::need<QLabel>(page, "reportState");
        QVERIFY2(state->text().startsWith(QStringLiteral("Gagal memuat laporan: ")), qPrintable(state->text()));
        // The old rows, summary and export buttons go away with the error, so figures from the
        // earlier load cannot be taken for the result of this one.
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());
        // With the table back, the same button must clear the error and fill the page again
        // without reopening it.
        db().exec(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
        zt::ui::loadReport(page);
        QVERIFY(!page->hasError());
        QVERIFY(page->model()->rowCount() > 0);
    }
};

// Registers both classes with the test runner. The moc file comes last because Q_OBJECT classes
// defined in a .cpp need their generated code compiled in the same unit, after the definitions.
ZORVO_TEST(TstTradeReportLoads)
ZORVO_TEST(TstTradeReportScreens)
#include "tst_trade_reports.moc"
