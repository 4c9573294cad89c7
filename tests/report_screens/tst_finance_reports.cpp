/*
 * Checks the finance reports at three levels against the figures of the shared two-day shop.
 * TstFinanceReportLoads opens each engine, seeds it, runs the repository query and follows the
 * rows through totals, groups and the exported document. TstFinanceReportFigures calls the
 * calculation helpers with hand-made values and no database. TstFinanceReportScreens drives the
 * pages in a menu session: it seeds the session's database, opens a page, sets the period, loads,
 * and reads models, labels, colours and PDF text. Expected values are literals, so a change to the
 * seed has to be carried into each level.
 */
#include "../export/export_fakes.h"
#include "../shell/menu_fixture.h"
#include "engines.h"
#include "finance_report_fixture.h"
#include "page_load_ui.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "export/csv_table.h"
#include "formats/iso_date.h"
#include "reports/report_data_finance.h"
#include "screens/reports/finance_report_pages.h"

#include "widgets/export_sheet.h"
#include "widgets/save_success_dialog.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportData;
using namespace zt_finance;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The text form of kDay1 to kDay2, written out by hand, so it must change together with those two
// constants.
const QString kPeriod = QStringLiteral("2026-03-14 s/d 2026-03-15");

// Turns the whole sheet into text, so one comparison covers title, period, blank lines, headings,
// rows and totals in their order.
QString csv(const ReportDocument &doc)
{
    return CsvTable::writeText(doc.sheet);
}

// Reads one column by its key. A null cell becomes an empty string, which is why a customer
// without a phone is expected as QString().
QStringList cells(const RowTable &rows, const QString &key)
{
    QStringList out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, key).toString();
    return out;
}

// Joins each row with bars so that a failed comparison prints readable rows. Empty cells stay
// visible: an invoice heading of five cells reads "K4||||".
QStringList joined(const QList<QStringList> &rows)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << r.join(u'|');
    return out;
}

// Reads the display text of a model column, that is, what the table shows and not the stored
// value.
QStringList column(ReportRowsModel *model, int col)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, col).data().toString();
    return out;
}

// Returns the summary as the user sees it: a missing label and a hidden one both give an empty
// string. isVisible() is also false when a parent, such as the card around it, is hidden.
QString summaryText(ReportPage *page)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("reportSummary"));
    return l && l->isVisible() ? l->text() : QString();
}

} // namespace

// The loads and documents of the finance reports over both engines: the
// server's text figures must give the same rows, totals and files.
class TstFinanceReportLoads : public zt::TestCase {
    Q_OBJECT

private slots:
    // The engine rows make Qt Test run the function below once per engine against the same
    // literals, so both engines must agree on order, grouping and figures. The other tests of this
    // class use the same pair of calls.
    void receivables_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void receivables()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        auto repo = laporanFor(*db);
        // Budi with 0811 merges K1 and K2: 150000 in total and 60000 + 50000 = 110000 open. K7 has
        // the same phone but is no credit sale, so its 10000 is not part of the row.
        const RowTable rekap = repo->getRekapHutang(day(kDay1), day(kDay2));
        // One row per name and phone, largest remaining debt first; the held
        // bill and the next day's sale are no debt of the period.
        QCOMPARE(cells(rekap, QStringLiteral("no_hp")),
            (QStringList { QStringLiteral("0811"), QString(), QStringLiteral("0899") }));
        const HutangTotals t = hutangTotals(rekap);
        // 150000 + 12500.4 + 20000 in total, of which 110000 + 12500.4 + 0 is open. QCOMPARE
        // allows doubles a small relative error, so the sums need not be bit-exact.
        QCOMPARE(t.total, 182500.4);
        QCOMPARE(t.sisa, 122500.4);
        // The summary rounds to whole rupiah and groups with dots, so the 0.4 is gone here but
        // remains in the totals and in the sheet.
        QCOMPARE(hutangSummary(t),
            (QStringList { QStringLiteral("Total Hutang : Rp 182.500"), QStringLiteral("Sisa Hutang  : Rp 122.500") }));

        const RowTable detail = repo->getDetailHutang(day(kDay1), day(kDay2));
        // The detail lists single invoices from oldest to newest: K1 and K8 on the first day, then
        // K3 at 10:05 before K2 at 10:40.
        QCOMPARE(cells(detail, QStringLiteral("no_faktur")),
            (QStringList { QStringLiteral("K1"), QStringLiteral("K8"), QStringLiteral("K3"), QStringLiteral("K2") }));
        QCOMPARE(real(detail.value(2, QStringLiteral("sisa"))), 0.0); // paid off, still listed

        const ReportDocument doc = hutangDocument(rekap, kDay1, kDay2);
        // The file name carries the start date alone, not the end of the period.
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Hutang_2026-03-14"));
        QCOMPARE(doc.sheetTitle, QStringLiteral("Export Hutang Konsumen"));
        // The sheet keeps the fraction (12500.4) and shows a dash for missing name and phone.
        // Lines end in CRLF, and the last one has no line break after it.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN HUTANG KONSUMEN\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "Nama,HP,Total Hutang,Sisa Hutang\r\nBudi,0811,150000.0,110000.0\r\n"
                           "-,-,12500.4,12500.4\r\nBudi,0899,20000.0,0.0\r\n\r\n"
                           "TOTAL KESELURUHAN,,182500.4,122500.4"));
        QCOMPARE(doc.pdfTitle, QStringLiteral("LAPORAN HUTANG KONSUMEN"));
        QCOMPARE(doc.pdfPeriod, kPeriod);
        // The same rows as in the sheet, but rounded and grouped for reading. The totals are not
        // among them; they stand in the ringkasan.
        QCOMPARE(joined(doc.pdfRows),
            (QStringList { QStringLiteral("Budi|0811|150.000|110.000"), QStringLiteral("-|-|12.500|12.500"),
                QStringLiteral("Budi|0899|20.000|0") }));
        QCOMPARE(doc.ringkasan, hutangSummary(t));
    }

    void expenses_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void expenses()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        // The rent of the next day is missing from the rows, and the two expenses of the second
        // day keep the order in which they were stored.
        const RowTable rows = laporanFor(*db)->getLaporanBiaya(day(kDay1), day(kDay2));
        QCOMPARE(cells(rows, QStringLiteral("kategori")),
            (QStringList { QStringLiteral("Listrik"), QStringLiteral("ATK"), QStringLiteral("Transport") }));
        // 10000 + 25000 + 5500.
        QCOMPARE(biayaTotal(rows), 40500.0);
        const ReportDocument doc = biayaDocument(rows, kDay1, kDay2);
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Biaya_2026-03-14"));
        // A null description gives an empty field, not a dash as for a missing customer. The total
        // is padded with empty cells so that it stands under Nominal.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN BIAYA\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "Tanggal,Kategori,Deskripsi,Nominal\r\n2026-03-14,Listrik,Bayar listrik,10000.0\r\n"
                           "2026-03-15,ATK,,25000.0\r\n2026-03-15,Transport,Ojek,5500.0\r\n\r\n"
                           "TOTAL PENGELUARAN,,,40500.0"));
        QCOMPARE(joined(doc.pdfRows),
            (QStringList { QStringLiteral("2026-03-14|Listrik|Bayar listrik|10.000"),
                QStringLiteral("2026-03-15|ATK||25.000"), QStringLiteral("2026-03-15|Transport|Ojek|5.500") }));
        QCOMPARE(doc.ringkasan, QStringList { QStringLiteral("Total Pengeluaran: Rp 40.500") });
    }

    void customerFrequency_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void customerFrequency()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        // Unlike the debt report this one counts cash sales too: Budi with 0811 has K1, K2 and K7,
        // and the row without a customer joins K8 and K4.
        const RowTable rows = laporanFor(*db)->getFrekuensiBelanja(day(kDay1), day(kDay2));
        // "  Budi " is Budi; another phone is another customer; sales
        // without name and phone are one row; the held bill does not count.
        QCOMPARE(cells(rows, QStringLiteral("no_hp")),
            (QStringList { QStringLiteral("0811"), QString(), QStringLiteral("0899") }));
        const FrekuensiTotals t = frekuensiTotals(rows);
        // 3 + 2 + 1 visits. The spending is 160000 + 87500.4 + 20000 = 267500.4.
        QCOMPARE(t.visits, 6);
        QCOMPARE(t.spend, 267500.4);
        QCOMPARE(frekuensiSummary(t),
            (QStringList { QStringLiteral("Total Frekuensi : 6"), QStringLiteral("Total Nominal   : Rp 267.500") }));
        const ReportDocument doc = frekuensiDocument(rows, kDay1, kDay2);
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Frekuensi_2026-03-14"));
        // The average of the first row is 160000 / 3, which has no short decimal form. Its text is
        // taken from the CSV writer itself instead of being typed in, so this row checks the value
        // and not the number of digits. The total row leaves the average empty.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN FREKUENSI BELANJA\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "Nama,HP,Frekuensi,Total Belanja,Rata-rata\r\n"
                           "Budi,0811,3,160000.0,%1\r\nTanpa Nama,-,2,87500.4,43750.2\r\n"
                           "Budi,0899,1,20000.0,20000.0\r\n\r\nTOTAL KESELURUHAN,,6,267500.4,")
                .arg(CsvTable::field(160000.0 / 3)));
        QCOMPARE(joined(doc.pdfRows),
            (QStringList { QStringLiteral("Budi|0811|3|160.000|53.333"), QStringLiteral("Tanpa Nama|-|2|87.500|43.750"),
                QStringLiteral("Budi|0899|1|20.000|20.000") }));
        // The labels differ in spacing from the summary of the screen checked above, so the two
        // texts are separate and cannot share one literal.
        QCOMPARE(doc.ringkasan,
            (QStringList { QStringLiteral("Total Frekuensi: 6"), QStringLiteral("Total Nominal  : Rp 267.500") }));
    }

    void busyHours_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void busyHours()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        // A sale at 10:15 of the first day and two at 10:xx of the second
        // share one hour row; 23:59 of the end day counts; held bills do not.
        const RowTable rows = laporanFor(*db)->getJamSibuk(day(kDay1), day(kDay2));
        // Hours without a sale give no row, so the list jumps from 11 to 14 and from 14 to 23.
        QCOMPARE(cells(rows, QStringLiteral("jam")),
            (QStringList { QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("14"), QStringLiteral("23") }));
        // The three sales are K1, K3 and K2, and 100000 + 20000 + 50000 gives the 170000 expected
        // in the sheet for this hour.
        QCOMPARE(integer(rows.value(0, QStringLiteral("jumlah_transaksi"))), 3);
        QCOMPARE(jamLargest(rows), 3);
        const ReportDocument doc = jamSibukDocument(rows, kDay1, kDay2);
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Jam_Sibuk_2026-03-14"));
        // The total of 267500.4 over six sales is the same as in the customer frequency report,
        // because both count the same completed sales.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN JAM SIBUK\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "Jam,Jumlah Transaksi,Total Omzet\r\n10:00,3,170000.0\r\n11:00,1,12500.4\r\n"
                           "14:00,1,75000.0\r\n23:00,1,10000.0\r\n\r\nTOTAL KESELURUHAN,6,267500.4"));
        QCOMPARE(joined(doc.pdfRows),
            (QStringList { QStringLiteral("10:00|3|170.000"), QStringLiteral("11:00|1|12.500"),
                QStringLiteral("14:00|1|75.000"), QStringLiteral("23:00|1|10.000") }));
        // The number of recorded hours is the number of rows, 4, and not the length of the opening
        // time.
        QCOMPARE(doc.ringkasan,
            (QStringList { QStringLiteral("Total Jam Tercatat: 4"), QStringLiteral("Jam tersibuk: 10:00"),
                QStringLiteral("Total Transaksi: 6") }));
    }

    void profitPerLineByInvoiceNewestFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void profitPerLineByInvoiceNewestFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        const RowTable rows = laporanFor(*db)->getProfitReport(day(kDay1), day(kDay2));
        // One row per sale line: K1's two stock movements of one line do not
        // make two rows.
        QCOMPARE(rows.rowCount(), 7);
        // Collects the rows by invoice. The string built for each group checks order, customer
        // name and number of lines together.
        const FakturReport report = groupProfit(rows);
        QStringList order;
        for (const FakturGroup &g : report.groups)
            order << g.noFaktur + u'/' + g.pelanggan + u'/' + QString::number(g.items.size());
        // Newest first puts K2 (10:40) before K3 (10:05). The blanks in "  Budi " are kept here,
        // whereas the frequency report merges that name with Budi; a sale without a name is shown
        // as Guest.
        QCOMPARE(order,
            (QStringList { QStringLiteral("K7/  Budi /1"), QStringLiteral("K4/Guest/2"), QStringLiteral("K2/Budi/1"),
                QStringLiteral("K3/Budi/1"), QStringLiteral("K1/Budi/2") }));
        // The turnover adds the five invoices with lines: 10000 + 75000 + 50000 + 20000 + 100000.
        // K8's 12500.4 is missing, so this total is lower than that of the frequency report.
        QCOMPARE(report.total, 255000.0);
        QCOMPARE(report.profit, 105000.0);
        // The average is total profit over total turnover, 105000 / 255000 = 41.2%, and not the
        // mean of the line margins.
        QCOMPARE(marginText(report.averageMargin()), QStringLiteral("41.2%"));
        // Sold for 10000 at a cost of 20000; a loss stays negative and lowers the total profit.
        QCOMPARE(report.groups.first().profit, -10000.0);
        QCOMPARE(report.groups.at(1).total, 75000.0);
        QCOMPARE(report.groups.at(1).profit, 30000.0); // a consignment line earns its margin as any line
        QCOMPARE(profitSummary(report),
            (QStringList { QStringLiteral("Total Omset: Rp 255.000"), QStringLiteral("Total Keuntungan: Rp 105.000"),
                QStringLiteral("Margin Rata-rata: 41.2%") }));

        // Takes the raw rows together with the groups, so both must come from the same load.
        const ReportDocument doc = profitDocument(rows, report, kDay1, kDay2);
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Keuntungan_2026-03-14"));
        QCOMPARE(doc.sheetTitle, QStringLiteral("Export Keuntungan"));
        // Two lines show where the cost comes from. Keripik Titip has a cost of 0 on its line and
        // earns its full 15000, although the product costs 16000. Jasa Servis has a cost of 5000
        // on its line, yet its profit is the full 55000.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN KEUNTUNGAN\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "No Faktur / Pelanggan,Nama Produk,Qty,Omset,Profit,Margin (%)\r\n"
                           "K7 (  Budi ),Kopi,1.0,10000.0,-10000.0,-100.0%\r\n"
                           "K4 (Guest),Kue Titip,3.0,60000.0,15000.0,25.0%\r\n"
                           "K4 (Guest),Keripik Titip,1.0,15000.0,15000.0,100.0%\r\n"
                           "K2 (Budi),Kopi,2.0,50000.0,10000.0,20.0%\r\n"
                           "K3 (Budi),Kue Titip,1.0,20000.0,5000.0,25.0%\r\n"
                           "K1 (Budi),Kopi,1.5,45000.0,15000.0,33.3%\r\n"
                           "K1 (Budi),Jasa Servis,1.0,55000.0,55000.0,100.0%\r\n\r\n"
                           "TOTAL OMSET,255000.0\r\nTOTAL PROFIT,105000.0\r\nMARGIN GLOBAL,41.2%"));
        QCOMPARE(doc.pdfHeaders,
            (QStringList { QStringLiteral("Faktur / Produk"), QStringLiteral("Qty"), QStringLiteral("Omset"),
                QStringLiteral("Profit"), QStringLiteral("Margin") }));
        // In the PDF an invoice is a heading row with four empty cells, followed by its products
        // indented by three blanks. Four rows are enough to cover a loss and a gain.
        QCOMPARE(joined(doc.pdfRows.mid(0, 4)),
            (QStringList { QStringLiteral("K7 (  Budi )||||"), QStringLiteral("   Kopi|1|Rp 10.000|-Rp 10.000|-100.0%"),
                QStringLiteral("K4 (Guest)||||"), QStringLiteral("   Kue Titip|3|Rp 60.000|Rp 15.000|25.0%") }));
        // Five invoice headings plus seven product lines.
        QCOMPARE(doc.pdfRows.size(), 12);
        QCOMPARE(doc.ringkasan,
            (QStringList {
                QStringLiteral("Total Omset     : Rp 255.000"), QStringLiteral("Total Profit    : Rp 105.000") }));
    }

    void consignmentSettledPlusPendingIsPotential_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void consignmentSettledPlusPendingIsPotential()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seed(*db);
        // Just lines marked as consignment appear, so K1, K2 and K7 are missing although they lie
        // in the period.
        const RowTable rows = konsinyasiFor(*db)->getLaporanKonsinyasi(day(kDay1), day(kDay2));
        // The held bill H5 and the next day's K9 are not sold in the period.
        QCOMPARE(cells(rows, QStringLiteral("no_faktur")),
            (QStringList { QStringLiteral("K4"), QStringLiteral("K4"), QStringLiteral("K3") }));
        // The same group type as in the profit report, but here each profit is also booked as
        // settled or pending by the setor status of its line.
        const FakturReport report = groupKonsinyasi(rows);
        QCOMPARE(report.groups.size(), 2);
        // 60000 + 15000 on K4 and 20000 on K3.
        QCOMPARE(report.total, 95000.0);
        QCOMPARE(report.settled, 15000.0);
        QCOMPARE(report.pending, 4000.0); // 5000 owed on K3, -1000 sold below cost on K4
        QCOMPARE(report.profit, 19000.0);
        // Each line goes to exactly one of the two sides, so they must add up to the profit in the
        // report and also in each group below.
        QCOMPARE(report.settled + report.pending, report.profit);
        for (const FakturGroup &g : report.groups)
            QCOMPARE(g.settled + g.pending, g.profit);
        // 19000 / 95000.
        QCOMPARE(marginText(report.averageMargin()), QStringLiteral("20.0%"));
        // K4 holds an unsettled line, yet it reads as settled: its pending amount is -1000, and an
        // amount that is not above zero does not make an invoice pending.
        QCOMPARE(konsinyasiStatus(report.groups.at(0)), QStringLiteral("Status: Lunas disetor"));
        QCOMPARE(konsinyasiStatus(report.groups.at(1)), QStringLiteral("Status: Belum disetor ke pemasok"));

        // Flattens the groups into table rows: one row per invoice with its time as detail,
        // followed by one row per product with quantity, price and supplier. A missing supplier is
        // written out as "Tanpa Pemasok".
        const RowTable shown = konsinyasiScreenRows(rows, report);
        QCOMPARE(cells(shown, QStringLiteral("detail")),
            (QStringList { at(kDay2, 14, 30), QStringLiteral("3 x Rp 20.000  (Pemasok: Bu Tini)"),
                QStringLiteral("1 x Rp 15.000  (Pemasok: Tanpa Pemasok)"), at(kDay2, 10, 5),
                QStringLiteral("1 x Rp 20.000  (Pemasok: Bu Tini)") }));
        // Invoice rows carry the status of the whole invoice and product rows that of the line.
        // This is why K4 can read "Lunas disetor" above a line that reads "Belum Setor".
        QCOMPARE(cells(shown, QStringLiteral("status")),
            (QStringList { QStringLiteral("Status: Lunas disetor"), QStringLiteral("Sudah Setor"),
                QStringLiteral("Belum Setor"), QStringLiteral("Status: Belum disetor ke pemasok"),
                QStringLiteral("Belum Setor") }));

        const ReportDocument doc = konsinyasiDocument(rows, report, kDay1, kDay2);
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Konsinyasi_2026-03-14"));
        QCOMPARE(doc.sheetTitle, QStringLiteral("Export Laba Konsinyasi"));
        // Keripik Titip shows a loss of 1000 here: 15000 less the 16000 of the product, since the
        // line itself has a cost of 0. The profit report shows a gain of 15000 for the same line.
        QCOMPARE(csv(doc),
            QStringLiteral("LAPORAN LABA KONSINYASI\r\nPeriode: 2026-03-14 s/d 2026-03-15\r\n\r\n"
                           "No Faktur,Nama Produk,Qty,Omset,Laba,Margin (%)\r\n"
                           "K4,Kue Titip,3.0,60000.0,15000.0,25.0%\r\nK4,Keripik Titip,1.0,15000.0,-1000.0,-6.7%\r\n"
                           "K3,Kue Titip,1.0,20000.0,5000.0,25.0%\r\n\r\n"
                           "TOTAL JUAL KONSINYASI,95000.0\r\nLABA SUDAH SETOR,15000.0\r\n"
                           "LABA BELUM SETOR,4000.0\r\nTOTAL POTENSI LABA,19000.0"));
        QCOMPARE(joined(doc.pdfRows),
            (QStringList { QStringLiteral("K4||||"), QStringLiteral("   Kue Titip|3|Rp 60.000|Rp 15.000|25.0%"),
                QStringLiteral("   Keripik Titip|1|Rp 15.000|-Rp 1.000|-6.7%"), QStringLiteral("K3||||"),
                QStringLiteral("   Kue Titip|1|Rp 20.000|Rp 5.000|25.0%") }));
        // The labels are padded by hand to line up the colons, so the blanks are part of the
        // expected text.
        QCOMPARE(doc.ringkasan,
            (QStringList { QStringLiteral("Total Jual Konsinyasi     : Rp 95.000"),
                QStringLiteral("Laba Terealisasi (Sudah)  : Rp 15.000"),
                QStringLiteral("Laba Tertunda (Belum)     : Rp 4.000"),
                QStringLiteral("Total Potensi Laba        : Rp 19.000") }));
    }
};

// Figures of the pages that need no database.
class TstFinanceReportFigures : public zt::TestCase {
    Q_OBJECT

private slots:
    // The share is count / largest with a floor of 0.05, so even a quiet hour keeps a visible bar.
    // 1 of 20 meets the floor exactly; 1 of 40 would be 0.025 and is raised to it.
    void busyHourShare_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("largest");
        QTest::addColumn<double>("share");
        QTest::newRow("busiest hour") << qint64(9) << qint64(9) << 1.0;
        QTest::newRow("half") << qint64(3) << qint64(6) << 0.5;
        QTest::newRow("a twentieth is the minimum") << qint64(1) << qint64(20) << 0.05;
        QTest::newRow("below a twentieth") << qint64(1) << qint64(40) << 0.05;
        // A largest value of 1 keeps the division defined when there is nothing to count: 0 / 1 is
        // 0 and is then raised to the floor.
        QTest::newRow("no rows: largest stays 1") << qint64(0) << qint64(1) << 0.05;
    }
    void busyHourShare()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, largest);
        QFETCH(double, share);
        QCOMPARE(jamShare(count, largest), share);
    }

    // Without turnover the margin is 0 instead of a division by zero, even when there is a profit.
    // Values above 100% and below 0 pass through uncapped: 20000 / 15000 is 133.3%.
    void margins_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("turnover");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no turnover") << 5000.0 << 0.0 << QStringLiteral("0.0%");
        QTest::newRow("nothing at all") << 0.0 << 0.0 << QStringLiteral("0.0%");
        QTest::newRow("discount above 100%") << 20000.0 << 15000.0 << QStringLiteral("133.3%");
        QTest::newRow("loss") << -1000.0 << 15000.0 << QStringLiteral("-6.7%");
    }
    void margins()
    {
        QFETCH(double, profit);
        QFETCH(double, turnover);
        QFETCH(QString, shown);
        QCOMPARE(marginText(margin(profit, turnover)), shown);
    }

    // The pending amount decides first: zero or below means settled, whatever the settled amount
    // is. Above zero, the settled amount chooses between "not settled" and the text with both
    // figures.
    void consignmentInvoiceStatus_data()
    {
        QTest::addColumn<double>("settled");
        QTest::addColumn<double>("pending");
        QTest::addColumn<QString>("status");
        QTest::newRow("all settled") << 5000.0 << 0.0 << QStringLiteral("Status: Lunas disetor");
        QTest::newRow("all pending") << 0.0 << 5000.0 << QStringLiteral("Status: Belum disetor ke pemasok");
        QTest::newRow("both") << 3000.0 << 2000.0 << QStringLiteral("Sudah: Rp 3.000 | Belum: Rp 2.000");
        QTest::newRow("pending at a loss") << 0.0 << -500.0 << QStringLiteral("Status: Lunas disetor");
    }
    void consignmentInvoiceStatus()
    {
        QFETCH(double, settled);
        QFETCH(double, pending);
        QFETCH(QString, status);
        // A bare group is enough because the status depends on these two sums and not on the
        // lines.
        FakturGroup g;
        g.settled = settled;
        g.pending = pending;
        QCOMPARE(konsinyasiStatus(g), status);
    }

    // Rows as the server may send them: figures as text, a null status.
    void textFiguresAndSameInvoiceTwice()
    {
        // The table holds just the columns named here, among them the figures as text. The
        // grouping has to convert them before adding, since joining or comparing the texts would
        // give wrong sums.
        RowTable rows({ QStringLiteral("no_faktur"), QStringLiteral("tanggal_penjualan"), QStringLiteral("total_jual"),
            QStringLiteral("laba"), QStringLiteral("status_setor_konsinyasi") });
        rows.appendRow({ QStringLiteral("F1"), QStringLiteral("2026-03-15T10:00:00"), QStringLiteral("10000.00"),
            QStringLiteral("2500.50"), QStringLiteral("1") });
        // The same invoice number with another date still belongs to the first group, and a status
        // of null must not be read as settled.
        rows.appendRow({ QStringLiteral("F1"), QStringLiteral("2026-03-14T09:00:00"), QStringLiteral("4000"),
            QStringLiteral("1000"), QVariant() });
        const FakturReport r = groupKonsinyasi(rows);
        QCOMPARE(r.groups.size(), 1);
        QCOMPARE(r.groups.first().tanggal, QStringLiteral("2026-03-15T10:00:00")); // the newest one's
        // 10000.00 + 4000 as numbers; the laba of 2500.50 and 1000 is split by status in the next
        // two checks.
        QCOMPARE(r.total, 14000.0);
        QCOMPARE(r.settled, 2500.5);
        QCOMPARE(r.pending, 1000.0); // a null status is pending
        QCOMPARE(whole(12500.4), QStringLiteral("12.500"));
        // Rounding -0.2 gives zero, and it has to be shown without a minus sign.
        QCOMPARE(whole(-0.2), QStringLiteral("0"));
    }
};

// The pages as a user drives them over the local file.
class TstFinanceReportScreens : public zt::TestCase {
    Q_OBJECT

    template<class Page> Page *openFor(MenuSession &s, const QString &name)
    {
        // The cast gives null when the catalog has no such screen or returns another class.
        // Callers check the result with QVERIFY(page) before they use it.
        auto *page = qobject_cast<Page *>(ScreenCatalog::create(name));
        if (!page)
            return nullptr;
        // The page is pushed and allowed to finish its opening steps before the period is set. The
        // explicit load after that is the one whose rows the tests read, so the period must be in
        // place before it.
        s.app.push(page);
        ShellSession::settle();
        zt::ui::loaded(page);
        page->setPeriod(kDay1, kDay2);
        zt::ui::loadReport(page);
        ShellSession::settle();
        return page;
    }

    // The handle of the running application, so rows seeded here are what the pages load. The
    // tests call it after creating their MenuSession.
    static Database &db() { return DatabaseProvider::instance().database(); }
    static void shot(QWidget *w, const QString &name) { zt::saveScreenshot(w->window(), name); }

private slots:
    // Qt Test calls this after each test and data row, including failed ones. Some tests end with
    // a dialog still open, so dialogs are closed first. This slot replaces the one of the base
    // class, which is why that one is called explicitly.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void receivablesPage()
    {
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanHutangPage>(s, QStringLiteral("LaporanHutangPage"));
        QVERIFY(page);
        // On screen a customer without a name reads "Tanpa Nama", while the exported debt report
        // shows a dash.
        QCOMPARE(column(page->model(), 0),
            (QStringList { QStringLiteral("Budi"), QStringLiteral("Tanpa Nama"), QStringLiteral("Budi") }));
        QCOMPARE(column(page->model(), 4),
            (QStringList { QStringLiteral("Rp 110.000"), QStringLiteral("Rp 12.500"), QStringLiteral("Rp 0") }));
        QCOMPARE(summaryText(page), QStringLiteral("Total Hutang : Rp 182.500\nSisa Hutang  : Rp 122.500"));
        // The second model of the page lists single invoices below the customers, in the order of
        // the detail query.
        QCOMPARE(column(page->invoiceModel(), 0),
            (QStringList { QStringLiteral("Faktur: K1"), QStringLiteral("Faktur: K8"), QStringLiteral("Faktur: K3"),
                QStringLiteral("Faktur: K2") }));
        QCOMPARE(column(page->invoiceModel(), 2),
            (QStringList { QStringLiteral("Budi (0811)"), QStringLiteral("Tanpa Nama (-)"),
                QStringLiteral("Budi (0899)"), QStringLiteral("Budi (0811)") }));
        // The stored ISO text is formatted for display, so a cell showing the raw text would fail
        // here.
        QCOMPARE(page->invoiceModel()->index(0, 1).data().toString(), QStringLiteral("14 Mar 2026 10:15"));
        QVERIFY(zt::ui::need(page, "hutangDetailTable")->isVisible());
        QVERIFY(zt::ui::need(page, "reportExportExcel")->isVisible());
        shot(page, QStringLiteral("report_receivables"));

        // A period without credit sales: no summary, buttons or headings.
        page->setPeriod(kDay2.addDays(5), kDay2.addDays(6));
        zt::ui::loadReport(page);
        // An empty text stands for a hidden summary, see summaryText().
        QCOMPARE(summaryText(page), QString());
        QVERIFY(!zt::ui::need(page, "reportExportPdf")->isVisible());
        QVERIFY(!zt::ui::need(page, "hutangRekapHeading")->isVisible());
        QVERIFY(!zt::ui::need(page, "hutangDetailHeading")->isVisible());
        QVERIFY(!zt::ui::need(page, "hutangDetailTable")->isVisible());
        shot(page, QStringLiteral("report_receivables_empty"));
    }

    void expensesPage()
    {
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanBiayaPage>(s, QStringLiteral("LaporanBiayaPage"));
        QVERIFY(page);
        // The page keeps the order of the query, and a null description is shown as an empty cell.
        QCOMPARE(column(page->model(), 3),
            (QStringList { QStringLiteral("Rp 10.000"), QStringLiteral("Rp 25.000"), QStringLiteral("Rp 5.500") }));
        QCOMPARE(column(page->model(), 2),
            (QStringList { QStringLiteral("Bayar listrik"), QString(), QStringLiteral("Ojek") }));
        // The screen says "Total Biaya" where the PDF says "Total Pengeluaran".
        QCOMPARE(summaryText(page), QStringLiteral("Total Biaya: Rp 40.500"));
        // The total is compared as a number in the sheet and not as formatted text, so a
        // spreadsheet can go on calculating with it.
        QCOMPARE(page->document().sheet.last(),
            (QVariantList { QStringLiteral("TOTAL PENGELUARAN"), QString(), QString(), 40500.0 }));
        shot(page, QStringLiteral("report_expenses"));
    }

    void customerFrequencyPage()
    {
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanFrekuensiPage>(s, QStringLiteral("LaporanFrekuensiPage"));
        QVERIFY(page);
        // Budi appears twice because the phone number is part of the customer's identity.
        QCOMPARE(column(page->model(), 0),
            (QStringList { QStringLiteral("Budi"), QStringLiteral("Tanpa Nama"), QStringLiteral("Budi") }));
        QCOMPARE(column(page->model(), 1),
            (QStringList { QStringLiteral("0811"), QStringLiteral("-"), QStringLiteral("0899") }));
        QCOMPARE(
            column(page->model(), 2), (QStringList { QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1") }));
        // Averages are rounded for display: 160000 / 3 to 53.333 and 87500.4 / 2 = 43750.2 to
        // 43.750.
        QCOMPARE(column(page->model(), 4),
            (QStringList { QStringLiteral("Rp 53.333"), QStringLiteral("Rp 43.750"), QStringLiteral("Rp 20.000") }));
        QCOMPARE(summaryText(page), QStringLiteral("Total Frekuensi : 6\nTotal Nominal   : Rp 267.500"));
        shot(page, QStringLiteral("report_customer_frequency"));

        // Nothing counted: nothing below the button, no message either.
        page->setPeriod(kDay2.addDays(5), kDay2.addDays(5));
        zt::ui::loadReport(page);
        // An empty result is not an error, so the state label has to stay empty as well. The
        // profit and consignment pages differ: they show a message here.
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(), QString());
    }

    void busyHoursChart()
    {
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanJamSibukPage>(s, QStringLiteral("LaporanJamSibukPage"));
        QVERIFY(page);
        QCOMPARE(column(page->model(), 0),
            (QStringList {
                QStringLiteral("10:00"), QStringLiteral("11:00"), QStringLiteral("14:00"), QStringLiteral("23:00") }));
        // The first row is the busiest hour, so its bar is the reference for the others below.
        QCOMPARE(column(page->model(), 2).first(), QStringLiteral("Rp 170.000"));
        QVERIFY(zt::ui::need(page, "jamSibukChart")->isVisible());
        // This page shows a chart in place of the summary card.
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        JamSibukChart *chart = page->chart();
        const int full = chart->fullWidth();
        // The bars shrink by up to 200 pixels from the full width. A narrower chart would leave no
        // room for the shortest bar and make the widths below meaningless.
        QVERIFY(full > 200);
        QCOMPARE(chart->barWidth(0), full);
        // A third of the busiest hour: 2/3 of 200 pixels shorter.
        QCOMPARE(chart->barWidth(1), full - 133);
        shot(page, QStringLiteral("report_busy_hours"));

        // A single hour row is a full bar; a twentieth or less is the minimum bar.
        RowTable one({ QStringLiteral("jam"), QStringLiteral("jumlah_transaksi"), QStringLiteral("total_omzet") });
        // Figures arrive as text here and as numbers in a later row, so the chart must accept
        // both.
        one.appendRow({ QStringLiteral("09"), QStringLiteral("1"), QStringLiteral("5000") });
        chart->setRows(one);
        QCOMPARE(chart->barWidth(0), full);
        RowTable many = one;
        // The first row becomes the busiest with 40. The others are 2 / 40 = 0.05 and 1 / 40 =
        // 0.025, and both end at the floor of 0.05.
        many.setCell(0, 1, QStringLiteral("40"));
        many.appendRow({ QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("100") });
        many.appendRow({ QStringLiteral("11"), qint64(1), 50.0 });
        chart->setRows(many);
        // 95% of 200 pixels is 190, so both quiet hours have the same width.
        QCOMPARE(chart->barWidth(1), full - 190);
        QCOMPARE(chart->barWidth(2), full - 190);

        // No completed sale: no chart, no buttons, no headings.
        page->setPeriod(kDay2.addDays(5), kDay2.addDays(5));
        zt::ui::loadReport(page);
        QVERIFY(!zt::ui::need(page, "jamSibukChart")->isVisible());
        QVERIFY(!zt::ui::need(page, "jamSibukDetailHeading")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportExportPdf")->isVisible());
    }

    void profitPageAndItsPdf()
    {
        // Declared before the session and so destroyed after it; the windows of the session never
        // outlive the fake printer and file chooser.
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanKeuntunganPage>(s, QStringLiteral("LaporanKeuntunganPage"));
        QVERIFY(page);
        // Invoices and their products share one table; the products are indented by four blanks,
        // against three in the PDF.
        QCOMPARE(column(page->model(), 0).mid(0, 5),
            (QStringList { QStringLiteral("K7 /   Budi "), QStringLiteral("    Kopi"), QStringLiteral("K4 / Guest"),
                QStringLiteral("    Kue Titip"), QStringLiteral("    Keripik Titip") }));
        // The first value is the sum of invoice K7 and the second its one line, so both show the
        // same loss. The third is K4 with 15000 + 15000.
        QCOMPARE(column(page->model(), 4).mid(0, 3),
            (QStringList { QStringLiteral("-Rp 10.000"), QStringLiteral("-Rp 10.000"), QStringLiteral("Rp 30.000") }));
        // Red marks a loss and green a gain, set through the model's foreground role and not by a
        // delegate.
        QCOMPARE(page->model()->index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0xc6, 0x28, 0x28));
        QCOMPARE(page->model()->index(3, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0x2e, 0x7d, 0x32));
        // The last row is Jasa Servis on K1, the oldest invoice. A whole quantity is shown without
        // decimals.
        QCOMPARE(column(page->model(), 2).last(), QStringLiteral("1"));
        QCOMPARE(column(page->model(), 5).last(), QStringLiteral("100.0%"));
        // The invoice's time as a date and time, not the stored text.
        QCOMPARE(column(page->model(), 1).mid(0, 2), (QStringList { QStringLiteral("15 Mar 2026 23:59"), QString() }));
        QCOMPARE(summaryText(page),
            QStringLiteral("Total Omset: Rp 255.000\nTotal Keuntungan: Rp 105.000\nMargin Rata-rata: 41.2%"));
        shot(page, QStringLiteral("report_profit"));

        // The button opens a sheet of choices; printing starts with the card chosen there.
        zt::ui::click(page, "reportExportPdf");
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        // The two dashes make pdftotext read the PDF from its input and write the text to its
        // output, so no file is needed.
        const QString text = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, platform.printing->pdf));
        // The layout mode pads columns with blanks whose number depends on the fonts. Removing
        // white space on both sides leaves the order of the characters as the thing compared.
        QString flat = text;
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &line : QStringList { QStringLiteral("LAPORAN KEUNTUNGAN"),
                 QStringLiteral("Periode: ") + kPeriod, QStringLiteral("K4 (Guest)"),
                 QStringLiteral("Jasa Servis 1 Rp 55.000 Rp 55.000 100.0%"), QStringLiteral("Total Omset : Rp 255.000"),
                 // The PDF text tool reads "fi" as one ligature glyph.
                 QStringLiteral("Rp 255.000 - Total Pro"), QStringLiteral("t : Rp 105.000") })
            QVERIFY2(flat.contains(QString(line).remove(QRegularExpression(QStringLiteral("\\s")))),
                qPrintable(line + QStringLiteral(" missing in:\n") + text));

        // A start after the end finds no sale: the page says so and offers no export.
        page->setPeriod(kDay2, kDay1);
        zt::ui::loadReport(page);
        QCOMPARE(zt::ui::need<QLabel>(page, "reportState")->text(), QStringLiteral("Tidak ada data penjualan"));
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());
    }

    // "Export PDF" saves the report document itself: its text reads back.
    void savedPdfIsTheSearchableDocument_data()
    {
        // Each row names the screen, the file to save and texts that must be readable in it.
        // "Total Omset" and "182.500" are computed figures, so they show that the data reached the
        // PDF and not just the headings.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("holds");
        QTest::newRow("profit") << QStringLiteral("LaporanKeuntunganPage") << QStringLiteral("laba.pdf")
                                << QStringList { QStringLiteral("LAPORAN KEUNTUNGAN"),
                                       QStringLiteral("Total Omset : Rp 255.000"), QStringLiteral("Jasa Servis") };
        QTest::newRow("receivables") << QStringLiteral("LaporanHutangPage") << QStringLiteral("hutang.pdf")
                                     << QStringList { QStringLiteral("LAPORAN HUTANG KONSUMEN"),
                                            QStringLiteral("182.500"), QStringLiteral("Budi") };
    }
    void savedPdfIsTheSearchableDocument()
    {
        QFETCH(QString, route);
        QFETCH(QString, file);
        QFETCH(QStringList, holds);
        zt_export::FakePlatform platform;
        QTemporaryDir dir;
        // The fake file chooser answers with this path, so no real dialog opens. The directory
        // removes itself at the end of the test.
        platform.saver->answerPath = dir.filePath(file);
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        // Opened through the common base class, which lets one test body serve both pages.
        auto *page = openFor<ReportPage>(s, route);
        QVERIFY(page);
        zt::ui::click(page, "reportExportPdf");
        auto *sheet = zt::ui::topLevel<ExportSheet>(QStringLiteral("exportSheet"));
        QVERIFY(sheet);
        QCOMPARE(zt::ui::need<QLabel>(sheet, "exportSheetTitle")->text(), QStringLiteral("Export PDF"));
        shot(sheet, QStringLiteral("report_pdf_sheet"));
        QVERIFY(zt_export::chooseOnExportSheet("exportPdfCard"));
        // Saving must not go through the printer; the chooser is asked exactly once and offers PDF
        // alone.
        QCOMPARE(platform.printing->calls, 0);
        QCOMPARE(platform.saver->requests.size(), 1);
        QCOMPARE(platform.saver->requests.first().extensions, QStringList { QStringLiteral("pdf") });
        // The success dialog is the sign that the file has been written. Opening the PDF before it
        // appears could find no file or an unfinished one.
        QVERIFY(zt::ui::waitUntil([&] { return zt::ui::topLevel<SaveSuccessDialog>() != nullptr; }));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(dir.filePath(file)), QPdfDocument::Error::None);
        QVERIFY(pdf.pageCount() >= 1);
        QString text;
        // Collects the text of all pages, since a long report may place its summary on a later
        // one.
        for (int i = 0; i < pdf.pageCount(); ++i)
            text += pdf.getAllText(i).text();
        // Text extraction decides for itself where to put blanks and line breaks, so they are
        // removed from both sides. The failure message shows at most 3000 characters of the text.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &part : holds)
            QVERIFY2(text.contains(QString(part).remove(QRegularExpression(QStringLiteral("\\s")))),
                qPrintable(part + QStringLiteral(" missing in:\n") + text.left(3000)));
    }

    // The invoice discount and the margin of a return come off, and the
    // service charge is added, as lines of their own below the invoices; the
    // invoice's own rows stay as sold. The PDF and the sheet list them too.
    void profitPageListsDiscountsAndReturns()
    {
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        // Uses the products without the sales of seed(), so the invoice below is the only one and
        // each total can be followed by hand.
        const Shop shop = addProducts(db());
        // 40.000 less 2.000 off, and a 5 % service charge on the 38.000.
        const qint64 sale = addSale(db(), saleOf(QStringLiteral("R1"), kDay2, 9, 0, 39900, 39900),
            { lineOf(shop.kopi, QStringLiteral("Kopi"), 2, 20000, 40000, 10000) });
        // addSale() stored 39900 as the subtotal as well. The update sets it to the value of the
        // goods and fills the discount and service charge, for which SaleSpec has no fields.
        db().exec(QStringLiteral("UPDATE penjualan SET subtotal = 40000, diskon_nominal = 2000, biaya_layanan = 1900 "
                                 "WHERE id = ?"),
            { sale });
        // One cup back: 20.000 less its share of the discount.
        const qint64 retur = db().insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                { QStringLiteral("no_retur"), QStringLiteral("RJ/1") },
                { QStringLiteral("no_faktur_asal"), QStringLiteral("R1") },
                { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(kDay2, QTime(15, 0))) },
                { QStringLiteral("total_nominal"), 19000.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        // 19.000 is 20.000 less 1.000, half of the invoice discount, as one of two cups comes
        // back. The return names R1 as its origin and carries no cost of its own.
        db().insert(QStringLiteral("retur_detail"),
            { { QStringLiteral("id_retur"), retur }, { QStringLiteral("id_produk"), shop.kopi },
                { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("qty"), 1.0 },
                { QStringLiteral("harga_satuan"), 19000.0 }, { QStringLiteral("subtotal"), 19000.0 } });
        auto *page = openFor<LaporanKeuntunganPage>(s, QStringLiteral("LaporanKeuntunganPage"));
        QVERIFY(page);
        // The three adjustments follow after the last product and are not indented, as they belong
        // to the period and not to an invoice.
        QCOMPARE(column(page->model(), 0),
            (QStringList { QStringLiteral("R1 / Guest"), QStringLiteral("    Kopi"), QStringLiteral("Diskon Faktur"),
                QStringLiteral("Biaya Layanan"), QStringLiteral("Retur Penjualan") }));
        QCOMPARE(column(page->model(), 2),
            (QStringList { QString(), QStringLiteral("2"), QString(), QString(), QString() }));
        // Turnover is shown on the invoice row and left empty on its product row, so the column
        // adds up without counting the goods twice.
        QCOMPARE(column(page->model(), 3),
            (QStringList { QStringLiteral("Rp 40.000"), QString(), QStringLiteral("-Rp 2.000"),
                QStringLiteral("Rp 1.900"), QStringLiteral("-Rp 19.000") }));
        // The goods earn 40.000 - 2 x 10.000 = 20.000. The return takes back 19.000 - 10.000 =
        // 9.000, using the cost of the sold line and not the 20.000 of the product. Discount and
        // service charge have no cost and move profit by their full amount.
        QCOMPARE(column(page->model(), 4),
            (QStringList { QStringLiteral("Rp 20.000"), QStringLiteral("Rp 20.000"), QStringLiteral("-Rp 2.000"),
                QStringLiteral("Rp 1.900"), QStringLiteral("-Rp 9.000") }));
        // Turnover: 40.000 - 2.000 + 1.900 - 19.000 = 20.900. Profit: 20.000 - 2.000 + 1.900 -
        // 9.000 = 10.900. The margin is taken from the results after these steps, 10.900 / 20.900
        // = 52.2%.
        QCOMPARE(summaryText(page),
            QStringLiteral("Omset Barang (sebelum diskon faktur & retur): Rp 40.000\nDiskon Faktur: -Rp 2.000\n"
                           "Biaya Layanan: Rp 1.900\nRetur Penjualan: -Rp 19.000\n"
                           "Total Omset (setelah diskon faktur & retur): Rp 20.900\n"
                           "Laba Barang (sebelum diskon faktur & retur): Rp 20.000\nDiskon Faktur: -Rp 2.000\n"
                           "Biaya Layanan: Rp 1.900\nMargin Retur Penjualan: -Rp 9.000\nTotal Keuntungan: Rp 10.900\n"
                           "Margin Rata-rata: 52.2%"));
        shot(page, QStringLiteral("report_profit_deductions"));
        const ReportDocument doc = page->document();
        // The adjustments must be the last three PDF rows, after the products. Quantity and margin
        // stay empty for them.
        QCOMPARE(doc.pdfRows.mid(doc.pdfRows.size() - 3),
            (QList<QStringList> { { QStringLiteral("Diskon Faktur"), QString(), QStringLiteral("-Rp 2.000"),
                                      QStringLiteral("-Rp 2.000"), QString() },
                { QStringLiteral("Biaya Layanan"), QString(), QStringLiteral("Rp 1.900"), QStringLiteral("Rp 1.900"),
                    QString() },
                { QStringLiteral("Retur Penjualan"), QString(), QStringLiteral("-Rp 19.000"),
                    QStringLiteral("-Rp 9.000"), QString() } }));
        // The short summary of the PDF shows the figures after the adjustments, so it agrees with
        // the end of the long summary on screen.
        QCOMPARE(doc.ringkasan,
            (QStringList {
                QStringLiteral("Total Omset     : Rp 20.900"), QStringLiteral("Total Profit    : Rp 10.900") }));
        // In the sheet the amounts are numbers. The search does not depend on the position of the
        // rows.
        QVERIFY(doc.sheet.contains(
            QVariantList { QStringLiteral("Biaya Layanan"), QString(), QString(), 1900.0, 1900.0, QString() }));
        QVERIFY(doc.sheet.contains(QVariantList { QStringLiteral("TOTAL OMSET"), 20900.0 }));
        QVERIFY(doc.sheet.contains(QVariantList { QStringLiteral("TOTAL PROFIT"), 10900.0 }));

        zt::ui::click(page, "reportExportPdf");
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        // Writes the PDF beside the screenshots for viewing, but just when the environment names a
        // directory; otherwise the checks go on without a file.
        const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QFile out(dir + QStringLiteral("/report_profit_deductions.pdf"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(platform.printing->pdf);
        }
        QString flat = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, platform.printing->pdf));
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        // The wanted texts contain plain blanks and no other white space, so removing blanks is
        // enough here, while the PDF text also loses its line breaks.
        for (const char *line : { "Diskon Faktur -Rp 2.000 -Rp 2.000", "Biaya Layanan Rp 1.900 Rp 1.900",
                 "Retur Penjualan -Rp 19.000 -Rp 9.000", "Total Omset : Rp 20.900" })
            QVERIFY2(flat.contains(QString::fromLatin1(line).remove(u' ')), line);
    }

    void profitSummaryTurnsRedOnALoss()
    {
        MenuSession s(QStringLiteral("owner"));
        const Shop shop = addProducts(db());
        // One cup sold for 10000 at a cost of 20000 makes the whole period a loss of 10000.
        addSale(db(), saleOf(QStringLiteral("R1"), kDay2, 9, 0, 10000, 10000),
            { lineOf(shop.kopi, QStringLiteral("Kopi"), 1, 10000, 10000, 20000) });
        auto *page = openFor<LaporanKeuntunganPage>(s, QStringLiteral("LaporanKeuntunganPage"));
        QVERIFY(page);
        QVERIFY(summaryText(page).contains(QStringLiteral("Total Keuntungan: -Rp 10.000")));
        // The label takes its colour from a style sheet and the table from the model, so the same
        // red is checked in two forms.
        QVERIFY(zt::ui::need(page, "reportSummary")->styleSheet().contains(QStringLiteral("#c62828")));
        QCOMPARE(page->model()->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0xc6, 0x28, 0x28));
    }

    void consignmentPage()
    {
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<LaporanKonsinyasiPage>(s, QStringLiteral("LaporanKonsinyasiPage"));
        QVERIFY(page);
        QCOMPARE(column(page->model(), 0),
            (QStringList { QStringLiteral("K4"), QStringLiteral("    Kue Titip"), QStringLiteral("    Keripik Titip"),
                QStringLiteral("K3"), QStringLiteral("    Kue Titip") }));
        // Invoice K4 nets its lines, 15.000 - 1.000 = 14.000, and each amount carries the label
        // "Laba:".
        QCOMPARE(column(page->model(), 4),
            (QStringList { QStringLiteral("Laba: Rp 14.000"), QStringLiteral("Laba: Rp 15.000"),
                QStringLiteral("Laba: -Rp 1.000"), QStringLiteral("Laba: Rp 5.000"),
                QStringLiteral("Laba: Rp 5.000") }));
        // The colour follows the settlement and not the sign of the profit. K4 is green although
        // one of its lines is open, because its pending sum is below zero; the open line itself is
        // orange, and so is K3 despite its gain.
        const QColor green(0x2e, 0x7d, 0x32);
        const QColor orange(0xef, 0x6c, 0x00);
        QCOMPARE(page->model()->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), green);
        QCOMPARE(page->model()->index(2, 4).data(Qt::ForegroundRole).value<QColor>(), orange);
        QCOMPARE(page->model()->index(3, 4).data(Qt::ForegroundRole).value<QColor>(), orange);
        // Settled 15.000 and pending 4.000 make up the potential 19.000; the margin is 19.000 of
        // 95.000.
        QCOMPARE(summaryText(page),
            QStringLiteral("Total Jual Konsinyasi: Rp 95.000\nLaba Terealisasi (Sudah Setor): Rp 15.000\n"
                           "Laba Tertunda (Belum Setor): Rp 4.000\nTotal Potensi Laba: Rp 19.000\n"
                           "Margin Rata-rata: 20.0%"));
        shot(page, QStringLiteral("report_consignment"));

        page->setPeriod(kDay2.addDays(5), kDay2.addDays(5));
        zt::ui::loadReport(page);
        // Unlike the frequency page this one explains an empty result with a message.
        QCOMPARE(
            zt::ui::need<QLabel>(page, "reportState")->text(), QStringLiteral("Tidak ada data penjualan konsinyasi"));
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
    }

    // Each row pairs a screen with a table its report reads. The two reports built from sale lines
    // lose penjualan_detail, the others their main table.
    void failedLoadShowsTheErrorAndDropsOldRows_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("table");
        QTest::newRow("receivables") << QStringLiteral("LaporanHutangPage") << QStringLiteral("penjualan");
        QTest::newRow("expenses") << QStringLiteral("LaporanBiayaPage") << QStringLiteral("biaya");
        QTest::newRow("frequency") << QStringLiteral("LaporanFrekuensiPage") << QStringLiteral("penjualan");
        QTest::newRow("busy hours") << QStringLiteral("LaporanJamSibukPage") << QStringLiteral("penjualan");
        QTest::newRow("profit") << QStringLiteral("LaporanKeuntunganPage") << QStringLiteral("penjualan_detail");
        QTest::newRow("consignment") << QStringLiteral("LaporanKonsinyasiPage") << QStringLiteral("penjualan_detail");
    }
    void failedLoadShowsTheErrorAndDropsOldRows()
    {
        QFETCH(QString, screen);
        QFETCH(QString, table);
        MenuSession s(QStringLiteral("owner"));
        seed(db());
        auto *page = openFor<ReportPage>(s, screen);
        QVERIFY(page);
        // Rows must be present before the failure, or the empty model checked below would prove
        // nothing.
        QVERIFY(page->model()->rowCount() > 0);
        // Renaming makes the next query fail in the database itself, while the rows are kept. One
        // arg() call fills both %1 markers.
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));
        zt::ui::loadReport(page);
        // A failed load has to end the busy state as well, or the page would stay waiting.
        QVERIFY(!page->isBusy());
        QVERIFY(page->hasError());
        auto *state = zt::ui::need<QLabel>(page, "reportState");
        // Just the fixed prefix is compared, since the rest is the error text of the database.
        // That text is printed if the check fails.
        QVERIFY2(state->text().startsWith(QStringLiteral("Gagal memuat laporan: ")), qPrintable(state->text()));
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportSummaryCard")->isVisible());
        // The invoice table and the chart exist on one page each, so on the other pages findChild
        // gives null and the check is skipped.
        if (auto *detail = page->findChild<QWidget *>(QStringLiteral("hutangDetailTable")))
            QVERIFY(!detail->isVisible());
        if (auto *chart = page->findChild<QWidget *>(QStringLiteral("jamSibukChart")))
            QVERIFY(!chart->isVisible());
        db().exec(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
    }

    void menuCardsOpenThePages_data()
    {
        QTest::addColumn<QString>("screen");
        // The screen name serves as data and as the row's tag, so a failing card is named in the
        // test output.
        for (const char *name : { "LaporanHutangPage", "LaporanBiayaPage", "LaporanFrekuensiPage",
                 "LaporanJamSibukPage", "LaporanKeuntunganPage", "LaporanKonsinyasiPage" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void menuCardsOpenThePages()
    {
        QFETCH(QString, screen);
        MenuSession s(QStringLiteral("owner"));
        auto *menu = ScreenCatalog::create(QStringLiteral("LaporanMenuPage"));
        s.app.push(menu);
        ShellSession::settle();
        // The menu buttons are named after the screen they open, so a renamed screen needs its
        // button renamed with it.
        zt::ui::click(zt::ui::need<QPushButton>(menu, QString(QStringLiteral("laporanMenu_") + screen)));
        ShellSession::settle();
        // The name on top of the stack shows that the right screen opened, and the cast after it
        // that it is a report page and not a placeholder.
        QCOMPARE(s.topScreen(), screen);
        QVERIFY(qobject_cast<ReportPage *>(s.app.currentScreen()));
        auto *start = zt::ui::need<QDateEdit>(s.app.currentScreen(), "reportStartDate");
        // The start date can go back to 2023 at the earliest. The upper limit is compared with
        // today's date plus ten years, so it has to move with the clock or lie far enough ahead.
        QCOMPARE(start->minimumDate(), QDate(2023, 1, 1));
        QVERIFY(start->maximumDate() >= QDate::currentDate().addYears(10));
    }
};

// Registers the three classes with the test runner. They use Q_OBJECT inside a .cpp file, so the
// moc output has to be included after their definitions.
ZORVO_TEST(TstFinanceReportLoads)
ZORVO_TEST(TstFinanceReportFigures)
ZORVO_TEST(TstFinanceReportScreens)
#include "tst_finance_reports.moc"
