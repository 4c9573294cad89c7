/*
 * Drives the branch report pages inside a shell session, against a copy of a branch database built
 * from fixture data, and checks what a user sees: cells, summaries, error texts, dialogs and
 * exported documents. init() writes a new copy and keeps the branch row that points to it; open()
 * turns such a row into a page on the shell, waits for its first load and, when given a start
 * date, sets the period and loads again. Loading is asynchronous, so a click on the load button
 * has to be followed by loaded() before rows are compared. Tests of damaged or slow copies change
 * the file or the row before the page is created. The expected figures of the tables, summaries,
 * spreadsheets and PDFs come from the same few sales, so a change to the fixture touches them
 * together.
 */
#include "../export/export_fakes.h"
#include "../shell/menu_fixture.h"
#include "branch_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "branches/branch_copies.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"
#include "screens/branch_reports/branch_report_pages.h"
#include "screens/branch_reports/laporan_cabang_menu_page.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/export_sheet.h"

#include "formats/shown_date.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using zt_branch::march;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Reads one column as display text in model order, so comparing the result with a list pins both
// the wording and the sorting of a report. The model must not be null; an empty one gives an empty
// list.
QStringList column(const QAbstractItemModel *m, int col)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// A missing label and a hidden one both give a null text, so a match with expected words also
// proves that the label is on screen. isVisible() needs the parents shown too, which is why pages
// are pushed on the shell first.
QString visibleText(QWidget *page, const char *name)
{
    auto *l = page->findChild<QLabel *>(QString::fromLatin1(name));
    return l && l->isVisible() ? l->text() : QString();
}

// Takes its argument by value because remove() and replace() edit the string in place. With the
// whitespace gone, "Total Item      : 5" and "Total Item : 5" both become "TotalItem:5", so column
// padding and line wraps cannot decide a match.
QString squeeze(QString s)
{
    // pdftotext writes "fi" as its ligature.
    return s.remove(QRegularExpression(QStringLiteral("\\s"))).replace(QChar(0xFB01), QStringLiteral("fi"));
}

} // namespace

// Qt Test runs the functions under "private slots" as tests and pairs each name with its "_data"
// table, so the helpers stay in the plain private part above. init() and cleanup() run around each
// table row too, so a row that deletes or alters its copy leaves nothing for the next one.
class TstBranchReportScreens : public zt::TestCase {
    Q_OBJECT

    QVariantMap m_row;

    // Creates the page through the catalog by class name, as the menu does, and returns it loaded.
    // Without a valid start date the rows are those of the page's own first load and the end date
    // is ignored. Returns null if the catalog gives something other than a report page.
    BranchReportPage *open(
        MenuSession &s, const QString &screen, const QVariantMap &row, const QDate &start = {}, const QDate &end = {})
    {
        auto *page = qobject_cast<BranchReportPage *>(ScreenCatalog::createWithArgument(screen, row));
        if (!page)
            return nullptr;
        // The push comes before loaded() because the first load starts only once the page is
        // drawn.
        s.app.push(page);
        ShellSession::settle();
        loaded(page);
        // The first load has already finished at this point, so the wait after the click belongs
        // to the load of the new period and not to the opening one.
        if (start.isValid()) {
            page->setPeriod(start, end);
            zt::ui::click(page, "reportLoad");
            loaded(page);
        }
        return page;
    }

    // Copies are read off the window's thread: waits for the rows.
    static void loaded(BranchReportPage *page)
    {
        ShellSession::settle(); // the first load starts once the page is drawn
        // The macro returns from this helper alone, so after a timeout the calling test is marked
        // as failed but still runs its next lines.
        QVERIFY2(zt::ui::waitUntil([page] { return !page->isBusy(); }, 20000), "the report did not finish loading");
        ShellSession::settle();
    }

    // Waits for the dialog to appear and then looks it up again. The result of the wait is
    // dropped, so a dialog that never comes is returned as null and the caller has to check for
    // it.
    static QDialog *imeiDialog()
    {
        zt::ui::waitUntil([] { return zt::ui::topLevel<QDialog>(QStringLiteral("stokImeiDialog")) != nullptr; });
        return zt::ui::topLevel<QDialog>(QStringLiteral("stokImeiDialog"));
    }

private slots:
    // Runs the base setup first, then writes the copy into the documents folder of home(). The
    // "db_filepath" in the resulting row is relative to that folder, which is why tests that touch
    // the file join the two.
    void init()
    {
        zt::TestCase::init();
        BranchDbHelper::closeDb();
        m_row = zt_branch::branchRow(zt_branch::writeCopy(home().documentsPath()));
    }
    // Undoes things in reverse: dialogs first, then the branch database, and the base cleanup
    // last, since the copy lies in the folder reached through home().
    void cleanup()
    {
        ShellSession::closeDialogs();
        BranchDbHelper::closeDb();
        zt::TestCase::cleanup();
    }

    // The menu opens each report, made for the same branch row, by its class
    // name; it opens no copy itself.
    void menuOpensEachReportForTheBranch()
    {
        MenuSession s(QStringLiteral("owner"));
        QWidget *menu = ScreenCatalog::createWithArgument(QStringLiteral("LaporanCabangMenuPage"), m_row);
        QVERIFY(qobject_cast<LaporanCabangMenuPage *>(menu));
        s.app.push(menu);
        ShellSession::settle();
        QCOMPARE(s.topScreen(), QStringLiteral("LaporanCabangMenuPage"));
        QCOMPARE(zt::ui::need<QLabel>(menu, "laporanCabangTitle")->text(), QStringLiteral("Laporan Cabang Depok 2"));
        // Checked before a report is opened, as the reports are what read the copy.
        QVERIFY(!BranchDbHelper::isOpen());
        zt::saveScreenshot(menu->window(), QStringLiteral("branch_report_menu"));

        // The comparison with entries() is of whole lists, so a report that is added, dropped or
        // moved in the menu has to be changed here as well. The same names then build the button
        // names, for example "laporanCabang_LaporanStokCabangPage".
        const QStringList screens { QStringLiteral("LaporanOmzetCabangPage"),
            QStringLiteral("LaporanProdukTerlarisCabangPage"), QStringLiteral("LaporanStokCabangPage"),
            QStringLiteral("LaporanMutasiStokCabangPage"), QStringLiteral("LaporanKeuntunganCabangPage"),
            QStringLiteral("LaporanKasbonCabangPage") };
        QStringList listed;
        for (const LaporanCabangMenuPage::Entry &e : LaporanCabangMenuPage::entries())
            listed << e.screen;
        QCOMPARE(listed, screens);
        for (const QString &screen : screens) {
            zt::ui::click(zt::ui::need<QPushButton>(menu, qPrintable(QStringLiteral("laporanCabang_") + screen)));
            ShellSession::settle();
            QCOMPARE(s.topScreen(), screen);
            auto *page = qobject_cast<BranchReportPage *>(s.app.currentScreen());
            QVERIFY(page);
            // The whole row must arrive unchanged, since it is what tells the report which copy to
            // read.
            QCOMPARE(page->cabang(), m_row);
            zt::ui::click(page, "reportBack");
            ShellSession::settle();
            // Compares pointers: going back has to reveal the same menu object, which the next
            // round of the loop goes on using for its buttons.
            QCOMPARE(s.app.currentScreen(), menu);
        }
    }

    // Each report's rows and summary for a period of the fixture copy.
    void reportsShowRowsAndTotals_data()
    {
        // "col" picks the one column compared with "cells". A report that needs two columns
        // checked gets a second row, whose tag has a space in it and whose summary is a null
        // QString().
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("summary");
        // The rows come largest debt first, with the nameless customer on top. Both totals are
        // 1250000 + 50000 = 1300000, and nothing has been paid off yet, so the remaining debt is
        // the same.
        QTest::newRow("kasbon") << QStringLiteral("LaporanKasbonCabangPage") << march(1) << march(5) << 0
                                << QStringList { QStringLiteral("Tanpa Nama"), QStringLiteral("Budi") }
                                << QStringLiteral("Total Hutang : Rp 1300000\nSisa Hutang  : Rp 1300000");
        QTest::newRow("kasbon amounts") << QStringLiteral("LaporanKasbonCabangPage") << march(1) << march(5) << 3
                                        << QStringList { QStringLiteral("Rp 1250000.0"), QStringLiteral("Rp 50000.0") }
                                        << QString();
        // The four sale lines add up to 1.250.000 + 27.000 + 30.000 + 50.000 = 1.357.000. The
        // margin is the total profit over that sum and not a mean of the lines: -193.000 /
        // 1.357.000 = -14.2%.
        QTest::newRow("keuntungan")
            << QStringLiteral("LaporanKeuntunganCabangPage") << march(1) << march(5) << 4
            << QStringList { QStringLiteral("Rp 1.250.000"), QStringLiteral("Rp 27.000"), QStringLiteral("Rp 30.000"),
                   QStringLiteral("Rp 50.000") }
            << QStringLiteral("Total Omset: Rp 1.357.000\nTotal Keuntungan: -Rp 193.000\nMargin Rata-rata: -14.2%");
        QTest::newRow("keuntungan customers")
            << QStringLiteral("LaporanKeuntunganCabangPage") << march(1) << march(5) << 1
            << QStringList { QStringLiteral("Guest"), QStringLiteral("Guest"), QStringLiteral("Guest"),
                   QStringLiteral("Budi") }
            << QString();
        // Incoming stock carries a plus sign and outgoing stock none. Quantities use a decimal
        // comma and drop an empty fraction: "2,5 KG" but "1 PCS".
        QTest::newRow("mutasi") << QStringLiteral("LaporanMutasiStokCabangPage") << march(1) << march(5) << 3
                                << QStringList { QStringLiteral("1 PCS"), QStringLiteral("1 PCS"),
                                       QStringLiteral("1 PCS"), QStringLiteral("+3 PCS"), QStringLiteral("2,5 KG") }
                                << QStringLiteral("");
        // One row a day: 1 sale on 1 March and 3 on 5 March make the 4 transactions, and 50.000 +
        // 1.347.000 = 1.397.000.
        QTest::newRow("omzet") << QStringLiteral("LaporanOmzetCabangPage") << march(1) << march(5) << 2
                               << QStringList { QStringLiteral("Rp 50.000,00"), QStringLiteral("Rp 1.347.000,00") }
                               << QStringLiteral("Total Transaksi : 4\nTotal Omzet       : Rp 1.397.000,00");
        // The order is by quantity sold, not by the revenue compared here: 2.5, 2 and 1 sold,
        // which puts the smallest revenue first. The 57.000 is the 27.000 and 30.000 lines of the
        // profit report taken together.
        QTest::newRow("terlaris") << QStringLiteral("LaporanProdukTerlarisCabangPage") << march(1) << march(5) << 2
                                  << QStringList { QStringLiteral("Rp50.000"), QStringLiteral("Rp57.000"),
                                         QStringLiteral("Rp1.250.000") }
                                  << QStringLiteral("");
        // Stock has no period, so the dates stay invalid and open() keeps the first load. Products
        // at zero and below zero are still listed and count among the 5 items.
        QTest::newRow("stok") << QStringLiteral("LaporanStokCabangPage") << QDate() << QDate() << 3
                              << QStringList { QStringLiteral("2,5 KG"), QStringLiteral("0 PCS"),
                                     QStringLiteral("-1 PCS"), QStringLiteral("2 PCS"), QStringLiteral("4 PCS") }
                              << QStringLiteral("Total Item      : 5\nTotal Nilai Stok: Rp 3.070.000");
    }
    void reportsShowRowsAndTotals()
    {
        QFETCH(QString, screen);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, col);
        MenuSession s(QStringLiteral("owner"));
        BranchReportPage *page = open(s, screen, m_row, start, end);
        QVERIFY(page);
        // Asked before the cells are compared, so that a failed load shows up as such and not as a
        // list of missing rows.
        QVERIFY(!page->hasError());
        // QTEST fetches "cells" from the current data row by itself, which is why there is no
        // QFETCH for it.
        QTEST(column(page->model(), col), "cells");
        QFETCH(QString, summary);
        if (!summary.isNull()) // a null text: not checked on that row
            QCOMPARE(visibleText(page, "reportSummary"), summary);
        QVERIFY(zt::ui::need(page, "reportExportPdf")->isVisible());
        QCOMPARE(zt::ui::need<QPushButton>(page, "reportExportExcel")->text(), QStringLiteral("Excel / CSV"));
        // The stock row has no valid start date and is left out, as open() does not use a load
        // button for it either.
        if (start.isValid()) // the summary card's title is not the load button's text
            QCOMPARE(zt::ui::need<QPushButton>(page, "reportLoad")->text(), QStringLiteral("Tampilkan Laporan"));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (!tag.contains(u' ')) // one picture a report
            zt::saveScreenshot(page->window(), QStringLiteral("branch_") + tag);
    }

    // The details below the rows: the debts sale by sale, profit per invoice
    // with a loss in red.
    void detailTables()
    {
        MenuSession s(QStringLiteral("owner"));
        auto *kasbon = static_cast<LaporanKasbonCabangPage *>(
            open(s, QStringLiteral("LaporanKasbonCabangPage"), m_row, march(1), march(5)));
        // The details run in invoice order, so Budi's 50000 comes first here although the summary
        // rows above put the larger debt first.
        QCOMPARE(
            column(kasbon->detailModel(), 0), (QStringList { QStringLiteral("INV-002"), QStringLiteral("INV-003") }));
        QCOMPARE(column(kasbon->detailModel(), 2),
            (QStringList { QStringLiteral("Budi (0811)"), QStringLiteral("Tanpa Nama (-)") }));
        QCOMPARE(column(kasbon->detailModel(), 5),
            (QStringList { QStringLiteral("Rp 50000.0"), QStringLiteral("Rp 1250000.0") }));
        QVERIFY(zt::ui::need(kasbon, "kasbonDetailTable")->isVisible());
        // Leaves the first report before the second one is pushed in the same session.
        s.app.pop();

        auto *profit = static_cast<LaporanKeuntunganCabangPage *>(
            open(s, QStringLiteral("LaporanKeuntunganCabangPage"), m_row, march(1), march(5)));
        QCOMPARE(column(profit->fakturModel(), 0),
            (QStringList { QStringLiteral("INV-003"), QStringLiteral("INV-004"), QStringLiteral("INV-002") }));
        // The invoice profits add up to the report's total: -250.000 + 32.000 + 25.000 = -193.000.
        QCOMPARE(column(profit->fakturModel(), 4),
            (QStringList { QStringLiteral("-Rp 250.000"), QStringLiteral("Rp 32.000"), QStringLiteral("Rp 25.000") }));
        // The invoice's time as a date and time, not the stored text.
        QCOMPARE(column(profit->fakturModel(), 2).first(), QStringLiteral("05 Mar 2025 23:59"));
        const QColor loss = profit->fakturModel()->index(0, 4).data(Qt::ForegroundRole).value<QColor>();
        const QColor gain = profit->fakturModel()->index(1, 4).data(Qt::ForegroundRole).value<QColor>();
        // Compares the colour parts with each other instead of with fixed values, so a change of
        // shade in the theme passes while a swap of red and green fails.
        QVERIFY(loss.red() > loss.green() && gain.green() > gain.red());
        // The margin of a single line: a loss of 250.000 on a sale of 1.250.000 is -20.0%.
        QCOMPARE(profit->model()->index(0, 6).data().toString(), QStringLiteral("-20.0%"));
    }

    // A copy the page cannot read says why on the page; no rows, no exports.
    void unreadableCopyShowsWhy_data()
    {
        // "kind" says how the copy is spoiled. The named kinds have branches of their own in the
        // test, and other values, such as "inventory", are taken as the name of the table to leave
        // out.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Messages that end in a colon are only the start of the text: what follows them on the
        // page is not compared.
        QTest::newRow("kasbon, copy deleted") << QStringLiteral("LaporanKasbonCabangPage") << QStringLiteral("deleted")
                                              << QStringLiteral("Data cabang tidak dapat dibuka: ");
        QTest::newRow("omzet, never imported") << QStringLiteral("LaporanOmzetCabangPage") << QStringLiteral("none")
                                               << QStringLiteral("Data cabang belum diimpor.");
        QTest::newRow("stok, no database") << QStringLiteral("LaporanStokCabangPage") << QStringLiteral("garbage")
                                           << QStringLiteral("Data cabang tidak dapat dibaca: ");
        QTest::newRow("keuntungan, sale lines missing")
            << QStringLiteral("LaporanKeuntunganCabangPage") << QStringLiteral("table")
            << QStringLiteral("Data cabang tidak lengkap: tabel penjualan_detail tidak ada.");
        QTest::newRow("keuntungan, a copy without the line's cost")
            << QStringLiteral("LaporanKeuntunganCabangPage") << QStringLiteral("column")
            << QStringLiteral("Data cabang tidak dapat dibaca: Salinan database cabang ini tidak memiliki kolom "
                              "\"harga_modal\": salinan dari versi aplikasi yang lain. Perbarui aplikasi di cabang, "
                              "lalu kirim atau import ulang datanya.");
        QTest::newRow("kasbon, a copy without the debt flag")
            << QStringLiteral("LaporanKasbonCabangPage") << QStringLiteral("is_hutang")
            << QStringLiteral("Data cabang tidak dapat dibaca: Salinan database cabang ini tidak memiliki kolom "
                              "\"is_hutang\"");
        QTest::newRow("mutasi, movements missing")
            << QStringLiteral("LaporanMutasiStokCabangPage") << QStringLiteral("inventory")
            << QStringLiteral("tabel inventory tidak ada.");
        QTest::newRow("terlaris, copy deleted")
            << QStringLiteral("LaporanProdukTerlarisCabangPage") << QStringLiteral("deleted")
            << QStringLiteral("Data cabang tidak dapat dibuka: ");
    }
    // Spoils the copy or the row first and opens the page afterwards, so that already the page's
    // first load meets the damage.
    void unreadableCopyShowsWhy()
    {
        QFETCH(QString, screen);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString docs = home().documentsPath();
        // A local copy of the row, so that pointing it to another file does not alter m_row. The
        // kinds "deleted", "column" and "is_hutang" change the file itself and keep the path.
        QVariantMap row = m_row;
        if (kind == QLatin1String("none"))
            row.remove(QStringLiteral("db_filepath"));
        else if (kind == QLatin1String("deleted"))
            QVERIFY(QFile::remove(docs + u'/' + m_row.value(QStringLiteral("db_filepath")).toString()));
        else if (kind == QLatin1String("garbage"))
            row.insert(QStringLiteral("db_filepath"), zt_branch::writeGarbage(docs));
        else if (kind == QLatin1String("column"))
            zt_branch::dropColumn(docs, m_row.value(QStringLiteral("db_filepath")).toString(),
                QStringLiteral("penjualan_detail"), QStringLiteral("harga_modal"));
        else if (kind == QLatin1String("is_hutang")) {
            // As a version before the debt flag wrote it: its indexes go too.
            const QString file = QDir(docs).filePath(m_row.value(QStringLiteral("db_filepath")).toString());
            // The handle lives only in this block, so the test's own connection is released before
            // the page reads the file.
            std::unique_ptr<SqliteDatabase> copy = SqliteDatabase::open(file);
            // SQLite refuses to drop a column that an index still uses, so the indexes whose
            // definition names the flag are found and dropped first. Automatic indexes have no SQL
            // text and therefore do not match the LIKE.
            for (const Row &index :
                copy->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                           "AND tbl_name = 'penjualan' AND sql LIKE '%is_hutang%'")))
                copy->exec(QStringLiteral("DROP INDEX ") + index.value(QStringLiteral("name")).toString());
            copy->exec(QStringLiteral("ALTER TABLE penjualan DROP COLUMN is_hutang"));
        } else if (kind == QLatin1String("table"))
            row.insert(
                QStringLiteral("db_filepath"), zt_branch::writeCopyWithout(docs, QStringLiteral("penjualan_detail")));
        else
            row.insert(QStringLiteral("db_filepath"), zt_branch::writeCopyWithout(docs, kind));
        MenuSession s(QStringLiteral("owner"));
        const bool dated = screen != QLatin1String("LaporanStokCabangPage");
        // For the stock report the start date is invalid, so open() skips the period and the load
        // button and the 5 March end date has no effect.
        BranchReportPage *page = open(s, screen, row, dated ? march(1) : QDate(), march(5));
        QVERIFY(page->hasError());
        const QString state = visibleText(page, "reportState");
        // The fixed opening must stand at the start, while the reason may sit anywhere after it,
        // because some rows give only the middle or the end of the message.
        QVERIFY2(
            state.startsWith(QStringLiteral("Gagal memuat laporan: ")) && state.contains(message), qPrintable(state));
        QVERIFY(!zt::ui::need(page, "reportExportPdf")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportTable")->isVisible());
        // A failed load must leave no rows in the model either, not just hide the table.
        QCOMPARE(page->model()->rowCount(), 0);
        zt::saveScreenshot(page->window(),
            QStringLiteral("branch_error_") + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0));
    }

    // A period that ends before it starts is said as such, never shown as a
    // period without sales.
    void aPeriodEndingBeforeItStartsIsSaid()
    {
        MenuSession s(QStringLiteral("owner"));
        // The first load uses the page's own period and may succeed; the reversed one is set after
        // it. The check for zero rows therefore also covers the clearing of rows from an earlier
        // load.
        BranchReportPage *page = open(s, QStringLiteral("LaporanProdukTerlarisCabangPage"), m_row, march(5), march(1));
        QVERIFY(page->hasError());
        QCOMPARE(visibleText(page, "reportState"),
            QStringLiteral("Gagal memuat laporan: Tanggal awal (05/03/2025) setelah tanggal akhir (01/03/2025). Pilih "
                           "tanggal awal yang sama dengan atau sebelum tanggal akhir."));
        QCOMPARE(page->model()->rowCount(), 0);
        zt::saveScreenshot(page->window(), QStringLiteral("branch_error_period"));
    }

    // A new period or filter waits for "Tampilkan Laporan".
    void choicesWaitForTheButton()
    {
        MenuSession s(QStringLiteral("owner"));
        BranchReportPage *kasbon = open(s, QStringLiteral("LaporanKasbonCabangPage"), m_row, march(1), march(5));
        QCOMPARE(kasbon->model()->rowCount(), 2);
        // The wider period brings in one more customer. The count has to stay at 2 after
        // setPeriod() and become 3 only after the click, which shows that the click does the
        // loading.
        kasbon->setPeriod(QDate(2025, 2, 1), march(31));
        QCOMPARE(kasbon->model()->rowCount(), 2);
        zt::ui::click(kasbon, "reportLoad");
        loaded(kasbon);
        QCOMPARE(kasbon->model()->rowCount(), 3);
        s.app.pop();

        BranchReportPage *mutasi = open(s, QStringLiteral("LaporanMutasiStokCabangPage"), m_row, march(1), march(5));
        zt::ui::click(mutasi, "reportJenis_IN");
        // Still the 5 unfiltered movements: the pressed IN button has not touched the model yet.
        QCOMPARE(mutasi->model()->rowCount(), 5);
        zt::ui::click(mutasi, "reportLoad");
        loaded(mutasi);
        QCOMPARE(column(mutasi->model(), 1), QStringList { QStringLiteral("-") });
        // The summary of the export document follows the filter as well: with only the incoming
        // row left, the outgoing total is 0.
        QCOMPARE(mutasi->document().ringkasan.last(), QStringLiteral("Total OUT       : 0"));
        s.app.pop();

        auto *omzet = static_cast<LaporanOmzetCabangPage *>(
            open(s, QStringLiteral("LaporanOmzetCabangPage"), m_row, march(1), march(5)));
        QCOMPARE(omzet->kasNames(), (QStringList { QStringLiteral("Kas"), QStringLiteral("Transfer") }));
        auto *kasButton = zt::ui::need<QPushButton>(omzet, "reportKasFilter");
        QCOMPARE(kasButton->text(), QStringLiteral("Semua Kas"));
        // Transfer is ticked before Kas on purpose: the expected button text "Transfer, Kas"
        // follows the order of ticking, whereas kasNames() lists Kas first.
        kasButton->menu()->findChild<QAction *>(QStringLiteral("reportKas_Transfer"))->setChecked(true);
        kasButton->menu()->findChild<QAction *>(QStringLiteral("reportKas_Kas"))->setChecked(true);
        QCOMPARE(kasButton->text(), QStringLiteral("Transfer, Kas"));
        QCOMPARE(omzet->model()->rowCount(), 2);
        // Unticking Kas leaves Transfer as the only filter for the load that follows.
        kasButton->menu()->findChild<QAction *>(QStringLiteral("reportKas_Kas"))->setChecked(false);
        zt::ui::click(omzet, "reportLoad");
        loaded(omzet);
        // The split sale's 37.000 by Transfer counts beside the 1.250.000.
        QCOMPARE(column(omzet->model(), 2), QStringList { QStringLiteral("Rp 1.287.000,00") });
        // The split sale counts as one whole transaction although only its Transfer part enters
        // the revenue, so the total is 2 sales.
        QCOMPARE(visibleText(omzet, "reportSummary"),
            QStringLiteral("Total Transaksi : 2\nTotal Omzet       : Rp 1.287.000,00"));
        QVERIFY(zt::ui::need<QLabel>(omzet, "reportTitle")->text().contains(QStringLiteral("Cabang Cabang Depok 2")));
        zt::saveScreenshot(omzet->window(), QStringLiteral("branch_omzet_transfer"));
        s.app.pop();

        BranchReportPage *best = open(s, QStringLiteral("LaporanProdukTerlarisCabangPage"), m_row, march(1), march(5));
        auto *kategori = zt::ui::need<QComboBox>(best, "reportKategori");
        QStringList items;
        for (int i = 0; i < kategori->count(); ++i)
            items << kategori->itemText(i);
        QCOMPARE(items,
            (QStringList { QStringLiteral("Semua Kategori"), QStringLiteral("Elektronik"), QStringLiteral("Minuman"),
                QStringLiteral("Non Kategori") }));
        // Index 1 is "Elektronik", as index 0 stands for all categories. The 3 products stay until
        // the load, which then leaves the one electronic product.
        kategori->setCurrentIndex(1);
        QCOMPARE(best->model()->rowCount(), 3);
        zt::ui::click(best, "reportLoad");
        loaded(best);
        QCOMPARE(column(best->model(), 0), QStringList { QStringLiteral("HP Android") });
    }

    // A copy too slow to read (here: many sales and a short time limit)
    // leaves the window working while it is read, then says why; the next
    // load of a sound copy shows its rows again.
    void slowCopyNeverFreezesTheWindow()
    {
        // Adds 300000 sales dated 2 March, inside the period loaded below. The database handle is
        // a temporary that goes at the end of the statement, before the page opens the copy.
        const QString docs = home().documentsPath();
        SqliteDatabase::open(QDir(docs).filePath(m_row.value(QStringLiteral("db_filepath")).toString()))
            ->exec(QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 300000) "
                                  "INSERT INTO penjualan (no_faktur, tanggal, total, bayar, status) "
                                  "SELECT 'SLOW-' || x, '2025-03-02T10:00:00', 1000, 1000, 'completed' FROM r"));
        MenuSession s(QStringLiteral("owner"));
        auto *page = qobject_cast<BranchReportPage *>(
            ScreenCatalog::createWithArgument(QStringLiteral("LaporanOmzetCabangPage"), m_row));
        QVERIFY(page);
        s.app.push(page);
        // Lets the first load finish under the normal limit, so that the short one set below
        // applies to the load of the click alone.
        loaded(page);
        page->setPeriod(march(1), march(5));

        BranchCopies::setReadTimeoutMsForTests(20);
        // The limit is shared by the whole program and a failing QVERIFY leaves the function
        // early, so the guard puts 15000 ms back for the tests that follow.
        auto restore = qScopeGuard([] { BranchCopies::setReadTimeoutMsForTests(15000); });
        zt::ui::click(page, "reportLoad");
        // The click returns while the copy is still being read.
        QVERIFY(page->isBusy());
        // With the button disabled, a second load cannot be started from it while the first is
        // running.
        QVERIFY(!zt::ui::need<QPushButton>(page, "reportLoad")->isEnabled());
        loaded(page);
        QVERIFY(page->hasError());
        const QString state = visibleText(page, "reportState");
        QVERIFY2(state.startsWith(QStringLiteral("Gagal memuat laporan: Data cabang tidak dapat dibaca: "
                                                 "Database cabang terlalu lama dibaca")),
            qPrintable(state));
        QCOMPARE(page->model()->rowCount(), 0);
        zt::saveScreenshot(page->window(), QStringLiteral("branch_slow_copy"));

        // The last load needs the normal limit inside this test, so it is set by hand and the
        // guard, now without a purpose, is dismissed.
        restore.dismiss();
        BranchCopies::setReadTimeoutMsForTests(15000);
        zt::ui::click(page, "reportLoad");
        loaded(page);
        QVERIFY(!page->hasError());
        // The fixture's sales lie on 1 and 5 March and the added ones on 2 March, which makes 3
        // daily rows. It also proves that the page recovers from the earlier timeout without being
        // reopened.
        QCOMPARE(column(page->model(), 0).size(), 3);
    }

    // The serial numbers in stock of one product, newest first.
    void stockSerialNumbers()
    {
        MenuSession s(QStringLiteral("owner"));
        auto *page = static_cast<LaporanStokCabangPage *>(open(s, QStringLiteral("LaporanStokCabangPage"), m_row));
        // Fixes the row numbers used below: HP Android is row 3, so a change in sorting fails here
        // and not later at the button.
        QCOMPARE(column(page->model(), 0).at(3), QStringLiteral("HP Android"));
        auto *button = zt::ui::need<QPushButton>(page, "stokImeiButton");
        auto *view = zt::ui::need<QTableView>(page, "reportTable");
        // No product has been chosen yet, so there is nothing whose numbers could be listed.
        QVERIFY(!button->isEnabled());
        view->setCurrentIndex(page->model()->index(0, 0)); // Beras: no serial numbers
        QVERIFY(!button->isEnabled());
        view->setCurrentIndex(page->model()->index(3, 0));
        QVERIFY(button->isEnabled());
        zt::ui::click(button);
        auto *dialog = imeiDialog();
        QVERIFY(dialog);
        QCOMPARE(zt::ui::need<QLabel>(dialog, "stokImeiTitle")->text(), QStringLiteral("Daftar IMEI: HP Android"));
        auto *table = zt::ui::need<QTableView>(dialog, "stokImeiTable");
        // IMEI-B came in at 10:00 and IMEI-A at 09:00 on the same day, so the order shows that the
        // time counts and not just the date.
        QCOMPARE(column(table->model(), 0), (QStringList { QStringLiteral("IMEI-B"), QStringLiteral("IMEI-A") }));
        QCOMPARE(column(table->model(), 1),
            (QStringList { QStringLiteral("01 Mar 2025 10:00"), QStringLiteral("01 Mar 2025 09:00") }));
        zt::saveScreenshot(dialog, QStringLiteral("branch_stok_imei"));
        zt::ui::click(dialog, "stokImeiClose");
        ShellSession::settle();

        // Calls the page with a row number directly, past the selection and the button. A product
        // that has serial numbers but none in stock still gets its dialog, with a text in place of
        // the list.
        page->showImeiList(1); // Charger: all sold
        dialog = imeiDialog();
        QVERIFY(dialog);
        QVERIFY(zt::ui::need(dialog, "stokImeiEmpty")->isVisible());
        QCOMPARE(
            zt::ui::need<QLabel>(dialog, "stokImeiEmpty")->text(), QStringLiteral("Tidak ada data IMEI tersedia."));
        zt::ui::click(dialog, "stokImeiClose");
        ShellSession::settle();
        page->showImeiList(0); // Beras has no serial numbers
        // Looks once without waiting, since no dialog is expected. The one closed above has the
        // same object name, so it has to be gone by then; the settle() before this call gives it
        // the time.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("stokImeiDialog")));
    }

    // The workbook and the CSV file of a report: named for the branch and the
    // start day, header, data and TOTAL rows.
    void spreadsheetExports_data()
    {
        // "card" is the object name of the choice on the export sheet, "title" the text on that
        // sheet, and "holds" the pieces that must occur in the saved file.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("holds");
        // A workbook is searched as XML, so amounts are looked for as numeric cells, such as
        // <v>1300000</v>, which a cell stored as text would not match.
        QTest::newRow("kasbon xlsx") << QStringLiteral("LaporanKasbonCabangPage") << QStringLiteral("exportExcelCard")
                                     << QStringLiteral("kasbon_Cabang_Depok_2_2025-03-01.xlsx")
                                     << QStringLiteral("Laporan Kasbon Cabang Depok 2")
                                     << QStringList { QStringLiteral("Total Kasbon"), QStringLiteral("TOTAL"),
                                            QStringLiteral("Budi"), QStringLiteral("<v>1300000</v>"),
                                            QStringLiteral("<v>1250000</v>") };
        // The file name is made of the report, the branch name with underscores for spaces, and
        // the start day. The CSV piece spans several lines, so it also fixes the row order, the
        // CRLF line ends and the plain decimal point.
        QTest::newRow("kasbon csv") << QStringLiteral("LaporanKasbonCabangPage") << QStringLiteral("exportCsvCard")
                                    << QStringLiteral("kasbon_Cabang_Depok_2_2025-03-01.csv")
                                    << QStringLiteral("Laporan Kasbon Cabang Depok 2")
                                    << QStringList { QStringLiteral(
                                           "Nama,No HP,Total Kasbon,Sisa Kasbon\r\n-,-,1250000.0,1250000.0\r\n"
                                           "Budi,0811,50000.0,50000.0\r\nTOTAL,,1300000.0,1300000.0") };
        QTest::newRow("omzet csv") << QStringLiteral("LaporanOmzetCabangPage") << QStringLiteral("exportCsvCard")
                                   << QStringLiteral("omzet_Cabang_Depok_2_2025-03-01.csv")
                                   << QStringLiteral("Laporan Omzet Cabang Depok 2")
                                   << QStringList { QStringLiteral("Tanggal,Jumlah Transaksi,Total Omzet\r\n"
                                                                   "2025-03-01,1,50000.0\r\n2025-03-05,3,1347000.0\r\n"
                                                                   "TOTAL,4,1397000.0") };
        // The rows run by quantity, 2.5, 2.0 and 1.0, in the same order as on screen.
        QTest::newRow("terlaris csv") << QStringLiteral("LaporanProdukTerlarisCabangPage")
                                      << QStringLiteral("exportCsvCard")
                                      << QStringLiteral("produk_terlaris_Cabang_Depok_2_2025-03-01.csv")
                                      << QStringLiteral("Produk Terlaris Cabang Depok 2")
                                      << QStringList { QStringLiteral(
                                             "Produk,Qty Terjual,Satuan,Omzet\r\nBeras,2.5,PCS,50000.0\r\n"
                                             "Kopi Bubuk,2.0,PCS,57000.0\r\n"
                                             "HP Android,1.0,PCS,1250000.0") };
    }
    void spreadsheetExports()
    {
        QFETCH(QString, screen);
        QFETCH(QString, card);
        QFETCH(QString, file);
        QFETCH(QStringList, holds);
        // Declared before the session and therefore destroyed after it, so the fake outlives the
        // pages that use it. The same holds for the folder the file is written to.
        zt_export::FakePlatform platform;
        QTemporaryDir dir;
        // Stands in for the user's choice in the save dialog: the fake answers with this path.
        platform.saver->answerPath = dir.filePath(file);
        MenuSession s(QStringLiteral("owner"));
        BranchReportPage *page = open(s, screen, m_row, march(1), march(5));
        zt::ui::click(page, "reportExportExcel");
        auto *sheet = zt::ui::topLevel<ExportSheet>(QStringLiteral("exportSheet"));
        QVERIFY(sheet);
        QTEST(zt::ui::need<QLabel>(sheet, "exportSheetTitle")->text(), "title");
        // The sheet may be deleted once a card is chosen. The guarded pointer turns null in that
        // case, so the wait can ask about the sheet without touching a dead object.
        QPointer<ExportSheet> guard(sheet);
        zt::ui::click(zt::ui::need<QPushButton>(sheet, qPrintable(card)));
        QVERIFY(zt::ui::waitUntil([&] { return !guard || !guard->isVisible(); }));
        // Checks the name that the page suggested, not the path the fake answered with. value(0)
        // gives a default entry if no request was made, so that case fails the comparison and does
        // not read past the list.
        QCOMPARE(QFileInfo(platform.saver->requests.value(0).suggestedName).fileName(), file);
        // Written off the window's thread once the place was chosen.
        // The file appears whole (renamed into place when written).
        QVERIFY(zt::ui::waitUntil([&] { return QFile::exists(dir.filePath(file)); }));
        QFile saved(dir.filePath(file));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // An .xlsx file is a zip archive; "unzip -p" writes the contents of its parts to the
        // output one after another, so the pieces may come from different parts. A CSV file is
        // read directly as UTF-8.
        const QString text = file.endsWith(QLatin1String(".xlsx"))
            ? QString::fromUtf8(zt_export::runTool(QStringLiteral("unzip"), { QStringLiteral("-p"), saved.fileName() }))
            : QString::fromUtf8(bytes);
        for (const QString &part : holds)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + text.left(4000)));
    }

    // Every report's PDF: its title, period and summary.
    void pdfs_data()
    {
        // The lines need not copy the spacing of the PDF, since both sides pass through squeeze()
        // before they are compared.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("lines");
        const QString period = QStringLiteral("Periode: 2025-03-01 s/d 2025-03-05");
        QTest::newRow("kasbon") << QStringLiteral("LaporanKasbonCabangPage")
                                << QStringList { QStringLiteral("LAPORAN KASBON CABANG"), period,
                                       QStringLiteral("Ringkasan"), QStringLiteral("- Total Kasbon : Rp 1300000"),
                                       QStringLiteral("Sisa Kasbon : Rp 1300000"), QStringLiteral("1250000.0") };
        QTest::newRow("keuntungan") << QStringLiteral("LaporanKeuntunganCabangPage")
                                    << QStringList { QStringLiteral("LAPORAN KEUNTUNGAN CABANG"), period,
                                           QStringLiteral("Total Omset : Rp 1.357.000"),
                                           QStringLiteral("Total Profit : -Rp 193.000"),
                                           QStringLiteral("INV-003 (Guest)") };
        // Total IN is the single movement of 3. The outgoing ones are 1 + 1 + 1 + 2,5 = 5,5, which
        // the summary gives as the whole number 6.
        QTest::newRow("mutasi") << QStringLiteral("LaporanMutasiStokCabangPage")
                                << QStringList { QStringLiteral("LAPORAN MUTASI STOK CABANG"), period,
                                       QStringLiteral("Total Transaksi : 5"), QStringLiteral("Total IN : 3"),
                                       QStringLiteral("Total OUT : 6") };
        QTest::newRow("omzet") << QStringLiteral("LaporanOmzetCabangPage")
                               << QStringList { QStringLiteral("LAPORAN OMZET CABANG CABANG DEPOK 2"), period,
                                      QStringLiteral("Total Transaksi : 4"),
                                      QStringLiteral("Total Omzet : Rp 1.397.000,00"), QStringLiteral("1.347.000,00") };
        QTest::newRow("terlaris") << QStringLiteral("LaporanProdukTerlarisCabangPage")
                                  << QStringList { QStringLiteral("PRODUK TERLARIS CABANG DEPOK 2"), period,
                                         QStringLiteral("Total Produk : 3"), QStringLiteral("Rp1.250.000") };
        // Without a period the heading carries today's date, formatted with the locale of
        // ShownDate so that the month name matches. The serial numbers are listed newest first, as
        // in the dialog.
        QTest::newRow("stok") << QStringLiteral("LaporanStokCabangPage")
                              << QStringList { QStringLiteral("LAPORAN SALDO STOK CABANG"),
                                     QStringLiteral("Periode: Per ")
                                         + ShownDate::locale().toString(
                                             QDate::currentDate(), QStringLiteral("dd MMM yyyy")),
                                     QStringLiteral("Total Item : 5"), QStringLiteral("Total Nilai Stok: Rp 3.070.000"),
                                     QStringLiteral("IMEI-B, IMEI-A") };
    }
    // Uses the print choice to get at the document: the fake printing service keeps the PDF bytes,
    // so no file or printer is needed.
    void pdfs()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, lines);
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        const bool dated = screen != QLatin1String("LaporanStokCabangPage");
        BranchReportPage *page = open(s, screen, m_row, dated ? march(1) : QDate(), march(5));
        zt::ui::click(page, "reportExportPdf");
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        // The two dashes tell pdftotext to read the PDF from standard input and to write the text
        // to standard output; the bytes are passed in as that input.
        const QString text = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, platform.printing->pdf));
        QVERIFY(!text.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(squeeze(text).contains(squeeze(line)), qPrintable(line + QStringLiteral(" missing in:\n") + text));
    }
};

// The class carries Q_OBJECT and is defined in a .cpp file, so the moc output is included at the
// end, where the full class is already known.
ZORVO_TEST(TstBranchReportScreens)
#include "tst_branch_report_screens.moc"
