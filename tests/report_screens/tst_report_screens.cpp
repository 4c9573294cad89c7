/*
 * Drives the report menu and the report pages as a signed-in user would, and checks what they
 * show, what they export and how they behave while a read runs or fails. Each test starts a
 * MenuSession, writes its own rows through the helpers, then opens a page, which reads on opening,
 * so rows are written first. Later reads come from a date pick, a reset or the load button, and
 * have to be waited for before the model is looked at. Export checks read the page's
 * ReportDocument directly or go through a fake platform that records what would be printed or
 * saved.
 */
#include "../export/export_fakes.h"
#include "../shell/menu_fixture.h"
#include "export/pdf_helper.h"
#include "file_hold.h"
#include "formats/rupiah.h"
#include "page_load_ui.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/confirm_dialog.h"

#include "database/database_provider.h"
#include "export/csv_table.h"
#include "formats/iso_date.h"
#include "screens/reports/laporan_menu_page.h"
#include "screens/reports/report_pages.h"
#include "services/read_job.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/export_sheet.h"

#include "formats/shown_date.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Fetches the database from the provider at each call instead of keeping a reference. The tests
// call it only once their MenuSession exists.
Database &db()
{
    return DatabaseProvider::instance().database();
}

QString at(const QDate &d, int h, int m)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m)));
}

QDate today()
{
    return QDate::currentDate();
}

// Inserts the sale without any lines, paid in full on the hour given. Reports built on sale lines
// do not see it until a penjualan_detail row is added.
qint64 sale(const QString &faktur, const QDate &d, int hour, double total,
    const QString &status = QStringLiteral("completed"), const QString &kas = QStringLiteral("Tunai"),
    const QString &nama = {})
{
    QVariantMap row { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), at(d, hour, 0) },
        { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total }, { QStringLiteral("status"), status },
        { QStringLiteral("jenis_kas"), kas } };
    // The column is left out for an unnamed sale, which the sales list then shows as "-".
    if (!nama.isEmpty())
        row.insert(QStringLiteral("nama"), nama);
    return db().insert(QStringLiteral("penjualan"), row);
}

// The selling price is set to twice the cost price, and the stock is written directly, without a
// movement to back it.
qint64 product(const QString &nama, double stock, double modal, bool serial = false)
{
    return db().insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
            { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("use_serial_number"), serial ? 1 : 0 }, { QStringLiteral("current_stock"), stock } });
}

// The cost price is 10000 for any product, independent of the product's own. A note is stored only
// when given; the export leaves that cell empty otherwise.
void movement(
    qint64 produk, const QString &nama, const QString &jenis, double qty, const QString &when, const QString &ket = {})
{
    QVariantMap row { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), nama },
        { QStringLiteral("jenis"), jenis }, { QStringLiteral("qty"), qty }, { QStringLiteral("harga_modal"), 10000.0 },
        { QStringLiteral("no_faktur"), QStringLiteral("MV") }, { QStringLiteral("timestamp"), when } };
    if (!ket.isEmpty())
        row.insert(QStringLiteral("keterangan"), ket);
    db().insert(QStringLiteral("inventory"), row);
}

// Reads the display text of one column from top to bottom, so a comparison checks both the wording
// and the row order.
QStringList column(ReportPage *page, int col)
{
    QStringList out;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        out << page->model()->index(r, col).data().toString();
    return out;
}

// Gives an empty text while the label is hidden, so leftover words in it do not count as shown.
QString summaryText(ReportPage *page)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("reportSummary"));
    return l && l->isVisible() ? l->text() : QString();
}

// Builds the page directly, pushes it and waits for its first read. The caller gets it with its
// rows in place.
template<class Page> Page *open(MenuSession &s)
{
    auto *page = new Page;
    s.app.push(page);
    ShellSession::settle();
    zt::ui::loaded(page);
    return page;
}

// Takes the picture of the whole window, not just of the widget passed in.
void shot(QWidget *w, const QString &name)
{
    zt::saveScreenshot(w->window(), name);
}

} // namespace

class TstReportScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    // Back leaves a report opened as a screen; inside a pane of another
    // screen (the reports workspace) it never closes that screen.
    void backClosesOnlyTheReportsOwnScreen()
    {
        // The first half opens the report as a screen of its own. After the click its pointer is
        // only compared and not read through, because the page may be gone by then.
        MenuSession s(QStringLiteral("owner"));
        auto *alone = open<LaporanPenjualanPage>(s);
        QCOMPARE(s.app.currentScreen(), alone);
        zt::ui::click(alone, "reportBack");
        ShellSession::settle();
        QVERIFY(s.app.currentScreen() != static_cast<QWidget *>(alone));

        // Here the app's screen is a plain holder and the report is just a child in its layout.
        // The same click must leave the holder in place.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        auto *inPane = new LaporanPenjualanPage;
        layout->addWidget(inPane);
        s.app.push(holder);
        ShellSession::settle();
        zt::ui::click(inPane, "reportBack");
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), holder);
    }

    // Qt Test calls this after each test function and each data row. Dialogs left open by a test
    // are closed before the base class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // The two rows mark the ends of the range: the fewest rights with both features off, and the
    // owner with both on. "first" is checked besides the count because the order of the cards
    // matters too.
    void menuCardsFollowGrantsAndFeatures_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("features");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("first");
        QTest::newRow("cashier with only the report menu")
            << QStringLiteral("zorvo") << false << 7 << QStringLiteral("Buku Besar Zorvo");
        QTest::newRow("owner with both features")
            << QStringLiteral("owner") << true << 19 << QStringLiteral("Laporan Pekerja");
    }
    void menuCardsFollowGrantsAndFeatures()
    {
        QFETCH(QString, role);
        QFETCH(bool, features);
        QFETCH(int, cards);
        QFETCH(QString, first);
        MenuSession s(role);
        QVERIFY(s.signedIn);
        if (role == QLatin1String("zorvo")) {
            // The report menu itself needs its right; no report right besides.
            QMap<qint64, bool> none;
            // Each permission of the role goes into the map, with true only for opening the report
            // menu. Entries set to false take away rights the role may have had, which leaving
            // them out would not express.
            for (const PermissionItem &p : PermissionService::getRolePermissions(role))
                none.insert(p.id, p.module == QLatin1String("menu") && p.action == QLatin1String("view_laporan"));
            PermissionService::bulkUpdateRolePermissions(role, none);
            // The rights were changed after sign-in, so cached ones are dropped before the menu
            // asks for them.
            PermissionService::clearCache();
        }
        // The switches for the worker and salesman features are stored settings. They are written
        // before the menu is opened, since the test reads its cards right afterwards.
        QSettings prefs;
        prefs.setValue(QStringLiteral("toko_fitur_pekerja"), features);
        prefs.setValue(QStringLiteral("toko_fitur_salesman"), features);
        auto *menu = open<LaporanMenuPage>(s);
        const QStringList titles = menu->shownTitles();
        QCOMPARE(titles.size(), cards);
        QCOMPARE(titles.first(), first);
        // For the short menu the full list is compared, so a card that swaps places with another
        // is noticed although the count stays 7.
        if (cards == 7)
            QCOMPARE(titles,
                (QStringList { QStringLiteral("Buku Besar Zorvo"), QStringLiteral("Laporan Saldo Stok"),
                    QStringLiteral("Laporan Mutasi Stok"), QStringLiteral("Laporan Keuntungan"),
                    QStringLiteral("Laporan Konsinyasi"), QStringLiteral("Laporan Sewa & Rental"),
                    QStringLiteral("Laporan Konversi Stok") }));
        shot(menu, QStringLiteral("report_menu_") + role);

        // A tap opens the report's page on top of the menu.
        zt::ui::click(zt::ui::need<QPushButton>(menu, "laporanMenu_LaporanSaldoStokPage"));
        ShellSession::settle();
        QCOMPARE(s.topScreen(), QStringLiteral("LaporanSaldoStokPage"));
    }

    // "omzet" also finds the worker and salesman reports, whose titles lack the word, so the
    // search looks at more than the title. The same row proves that case and surrounding blanks
    // are ignored.
    void menuSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("stok") << QStringLiteral("stok")
                              << QStringList { QStringLiteral("Laporan Saldo Stok"),
                                     QStringLiteral("Laporan Mutasi Stok"), QStringLiteral("Laporan Konversi Stok") };
        QTest::newRow("omzet any case, blanks around")
            << QStringLiteral("  OmZeT ")
            << QStringList { QStringLiteral("Laporan Pekerja"), QStringLiteral("Laporan Salesman"),
                   QStringLiteral("Laporan Omzet") };
        QTest::newRow("nothing matches") << QStringLiteral("xyz tidak ada") << QStringList {};
    }
    void menuSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        MenuSession s(QStringLiteral("owner"));
        // Both features have to be on for the two extra cards to be found and for the full menu to
        // count 19.
        QSettings prefs;
        prefs.setValue(QStringLiteral("toko_fitur_pekerja"), true);
        prefs.setValue(QStringLiteral("toko_fitur_salesman"), true);
        auto *menu = open<LaporanMenuPage>(s);
        zt::ui::type(menu, "laporanMenuSearch", typed);
        QCOMPARE(menu->shownTitles(), titles);
        // The notice and the heading exclude each other: one is visible exactly when the other is
        // not.
        auto *empty = zt::ui::need(menu, "laporanMenuEmpty");
        QCOMPARE(empty->isVisible(), titles.isEmpty());
        QVERIFY(zt::ui::need(menu, "laporanMenuHeading")->isVisible() != titles.isEmpty());
        if (titles.isEmpty())
            shot(menu, QStringLiteral("report_menu_not_found"));
        // Clearing the field brings back the full menu, so a search hides cards without losing
        // them.
        zt::ui::need<QLineEdit>(menu, "laporanMenuSearch")->clear();
        QCOMPARE(menu->shownTitles().size(), 19);
    }

    void salesListSumsCompletedSalesAndShowsHeldBillsApart()
    {
        MenuSession s(QStringLiteral("owner"));
        // Completed sales today are 15000 + 25000 = 40000, the same amount as the held bill, so
        // the counts of 2 and 1 tell the two lines of the summary apart. INV-010 is from the day
        // before and has to stay out until the day filter is dropped.
        sale(QStringLiteral("INV-001"), today(), 9, 15000, QStringLiteral("completed"), QStringLiteral("Tunai"),
            QStringLiteral("Budi"));
        sale(QStringLiteral("INV-002"), today(), 11, 25000);
        sale(QStringLiteral("HOLD-003"), today(), 12, 40000, QStringLiteral("pending"));
        // Cancelled on another device: listed as such, counted nowhere.
        sale(QStringLiteral("BTL-004"), today(), 13, 99000, QStringLiteral("cancelled"));
        sale(QStringLiteral("INV-010"), today().addDays(-1), 10, 7000);
        auto *page = open<LaporanPenjualanPage>(s);
        // Newest first, held bill among them.
        QCOMPARE(column(page, 0),
            (QStringList { QStringLiteral("BTL-004"), QStringLiteral("HOLD-003"), QStringLiteral("INV-002"),
                QStringLiteral("INV-001") }));
        // The customer column has "-" where no name was stored.
        QCOMPARE(column(page, 2),
            (QStringList { QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Budi") }));
        QCOMPARE(column(page, 3),
            (QStringList { QStringLiteral("Dibatalkan"), QStringLiteral("Open bill (ditahan)"),
                QStringLiteral("Selesai"), QStringLiteral("Selesai") }));
        QVERIFY2(summaryText(page).contains(QStringLiteral("Penjualan selesai: 2 transaksi, Rp 40.000")),
            qPrintable(summaryText(page)));
        QVERIFY(summaryText(page).contains(QStringLiteral("Open bill (tidak dihitung): 1 transaksi, Rp 40.000")));
        shot(page, QStringLiteral("report_sales_list"));

        const QString day = today().toString(QStringLiteral("yyyyMMdd"));
        // The document is built from the rows shown at the time of the call, so it is fetched
        // again after the reset further down.
        ReportDocument doc = page->document();
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Penjualan_") + day);
        const QString date = today().toString(QStringLiteral("yyyy-MM-dd"));
        // The title carries the day in its displayed form, the rows in ISO form. Held and
        // cancelled sales are listed with their amounts, but the totals count 2 sales and 40000,
        // with the held bill on a line of its own. Amounts keep one decimal, lines end in CR LF,
        // and the last line has no line end.
        QCOMPARE(CsvTable::writeText(doc.sheet),
            QStringLiteral("LAPORAN PENJUALAN\r\nTanggal: %1\r\n\r\nNo Faktur,Tanggal,Nama Pelanggan,Total,Status\r\n"
                           "BTL-004,%2,-,99000.0,Dibatalkan\r\n"
                           "HOLD-003,%2,-,40000.0,Open bill\r\nINV-002,%2,-,25000.0,Selesai\r\n"
                           "INV-001,%2,Budi,15000.0,Selesai\r\n\r\nTOTAL TRANSAKSI,2\r\nTOTAL PENJUALAN,40000.0\r\n"
                           "OPEN BILL (TIDAK DIHITUNG),1,40000.0")
                .arg(ShownDate::locale().toString(today(), QStringLiteral("dd MMM yyyy")), date));

        // The search ignores case and narrows the sums with it.
        zt::ui::type(page, "reportSearch", QStringLiteral("inv"));
        // The held and the cancelled sale have other prefixes and drop out. With no held bill left
        // among the rows, the summary leaves out its line instead of showing zero.
        QCOMPARE(column(page, 0), (QStringList { QStringLiteral("INV-002"), QStringLiteral("INV-001") }));
        QVERIFY(!summaryText(page).contains(QStringLiteral("Open bill")));
        zt::ui::type(page, "reportSearch", QStringLiteral("zzz"));
        // With no rows shown the state label takes over and there is nothing to export, so the
        // button is hidden.
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(zt::ui::need(page, "reportState")->isVisible());
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());

        // All days, newest first; the search text stays applied.
        zt::ui::type(page, "reportSearch", QStringLiteral("INV"));
        // The reset drops the day but not the text, which is why three INV sales appear and not
        // five. File name, sheet and PDF then speak of all dates.
        zt::ui::click(page, "reportReset");
        zt::ui::loaded(page);
        QCOMPARE(column(page, 0),
            (QStringList { QStringLiteral("INV-002"), QStringLiteral("INV-001"), QStringLiteral("INV-010") }));
        doc = page->document();
        QCOMPARE(doc.fileBase, QStringLiteral("Laporan_Penjualan_Semua"));
        QCOMPARE(doc.sheet.at(1).at(0).toString(), QStringLiteral("Semua Tanggal"));
        QCOMPARE(doc.pdfPeriod, QStringLiteral("Semua Periode"));
    }

    void turnoverRoundsEachDayBeforeTheSum()
    {
        MenuSession s(QStringLiteral("owner"));
        const QDate d1 = today().addDays(-2);
        const QDate d2 = today().addDays(-1);
        // Rounded by day the turnover is 10000 + 10001 = 20001. The held sale on the second day
        // must not raise its count above 1, and the sale at 23:00 has to fall inside the end day.
        sale(QStringLiteral("A1"), d1, 9, 10000.4);
        sale(QStringLiteral("A2"), d2, 23, 10000.6, QStringLiteral("completed"), QStringLiteral("Transfer"));
        sale(QStringLiteral("A3"), d2, 10, 5000, QStringLiteral("pending"), QStringLiteral("Tunai"));
        auto *page = open<LaporanOmzetPage>(s);
        page->setPeriod(d1, d2);
        zt::ui::loadReport(page);
        QCOMPARE(column(page, 0), (QStringList { d1.toString(Qt::ISODate), d2.toString(Qt::ISODate) }));
        QCOMPARE(column(page, 1), (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
        QVERIFY2(
            summaryText(page).contains(QStringLiteral("Total Omzet       : Rp 20.001")), qPrintable(summaryText(page)));
        shot(page, QStringLiteral("report_turnover"));
        const ReportDocument doc = page->document();
        // The day rows of the sheet keep their exact amounts, 10000.4 and 10000.6; rounding shows
        // only in the total row.
        QCOMPARE(CsvTable::writeText(doc.sheet),
            QStringLiteral("Tanggal,Jumlah Transaksi,Total Omzet\r\n%1,1,10000.4\r\n%2,1,10000.6\r\n\r\n"
                           "TOTAL KESELURUHAN,2,20001.0")
                .arg(d1.toString(Qt::ISODate), d2.toString(Qt::ISODate)));
        QCOMPARE(doc.ringkasan.last(), QStringLiteral("Total Omzet     : Rp 20.001"));

        // Cash "Tunai" only: the transfer day goes; its held bill is no turnover.
        page->setKasChosen(QStringLiteral("Tunai"), true);
        QCOMPARE(zt::ui::need<QPushButton>(page, "reportKasFilter")->text(), QStringLiteral("Tunai"));
        QCOMPARE(page->model()->rowCount(), 2); // rows stay until the next load
        zt::ui::loadReport(page);
        QCOMPARE(column(page, 0), (QStringList { d1.toString(Qt::ISODate) }));
    }

    void pdfHoldsTitlePeriodAndSummary()
    {
        // Declared before the session, so the fake that catches the print call is still there when
        // the session is torn down.
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        const qint64 p = product(QStringLiteral("Kopi"), 10, 10000);
        movement(p, QStringLiteral("Kopi"), QStringLiteral("IN"), 5, at(today(), 8, 0));
        movement(p, QStringLiteral("Kopi"), QStringLiteral("IN"), 2.5, at(today(), 9, 0), QStringLiteral("restok"));
        movement(p, QStringLiteral("Kopi"), QStringLiteral("OUT"), 3, at(today(), 23, 0));
        auto *page = open<LaporanMutasiStokPage>(s);
        QCOMPARE(page->model()->rowCount(), 3); // the end day counts whole
        // The click leads to a sheet offering the ways to export. The print card is chosen because
        // the fake printer keeps the finished bytes for the checks below.
        zt::ui::click(page, "reportExportPdf");
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        QVERIFY(platform.printing->pdf.startsWith("%PDF"));
        // The PDF goes to the tool through standard input and its text comes back through standard
        // output, as the two dashes ask, so no file is written.
        const QString text = QString::fromUtf8(zt_export::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, platform.printing->pdf));
        const QString period = today().toString(Qt::ISODate) + QStringLiteral(" s/d ") + today().toString(Qt::ISODate);
        // The lines cover title, period, summary and the first table heading. The incoming total
        // is 5 + 2.5, written with a decimal comma.
        for (const QString &line : QStringList { QStringLiteral("LAPORAN MUTASI STOK"),
                 QStringLiteral("Periode: ") + period, QStringLiteral("Ringkasan"),
                 QStringLiteral("Total Transaksi : 3"), QStringLiteral("Total IN        : 7,5"),
                 QStringLiteral("Total OUT       : 3"), QStringLiteral("Waktu") })
            // The text tool keeps the words, not the blanks between them.
            QVERIFY2(QString(text)
                         .remove(QRegularExpression(QStringLiteral("\\s")))
                         .contains(QString(line).remove(QRegularExpression(QStringLiteral("\\s")))),
                qPrintable(line + QStringLiteral(" missing in:\n") + text));
    }

    // A document of thousands of pages is confirmed before anything is
    // built: "Batal" leaves nothing, "Buat PDF" goes on to the document sheet.
    void thousandsOfPagesAreConfirmedFirst_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("not now") << false;
        QTest::newRow("go on") << true;
    }
    void thousandsOfPagesAreConfirmedFirst()
    {
        QFETCH(bool, goOn);
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        const qint64 p = product(QStringLiteral("Kopi"), 10, 10000);
        // The count is tied to the table size of the PDF: 320 full tables. The message below
        // expects 48.000 lines, which is 320 tables of 150, so a different table size needs a new
        // text there.
        const int rows = int(PDFHelper::rowsPerTable) * 320;
        // One statement writes the rows: the recursive part counts from 1 until it reaches the
        // limit, and each number yields one movement. Product and time are bound once and shared
        // by the rows.
        db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, no_faktur, "
                                 "timestamp) SELECT ?, 'Kopi', 'IN', 1, 10000, 'MV', ? FROM n")
                      .arg(rows),
            { p, at(today(), 8, 0) });
        // Opening the page reads the rows in full, and the count is checked before the export
        // starts from them.
        auto *page = open<LaporanMutasiStokPage>(s);
        QCOMPARE(page->model()->rowCount(), rows);
        zt::ui::click(page, "reportExportPdf");
        // So many lines: the document is built off the window's thread, its
        // dialog painted meanwhile, and only then is she asked.
        auto *building = zt::ui::topLevel<ExportProgressDialog>(QStringLiteral("exportProgressDialog"));
        QVERIFY(building);
        QCOMPARE(building->windowTitle(), QStringLiteral("Menyiapkan Laporan"));
        // No question may be up at this point. This check has to follow the click directly, before
        // events run long enough for the document to be finished.
        QVERIFY(!zt::ui::topLevel<ConfirmDialog>(QStringLiteral("pdfLongConfirm")));
        ConfirmDialog *ask = nullptr;
        // The lambda stores the dialog while it looks for it, so the pointer is ready once the
        // wait succeeds. The wait may take up to 30 seconds because the document is prepared
        // first.
        QVERIFY(zt::ui::waitUntil(
            [&] { return (ask = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("pdfLongConfirm"))) != nullptr; },
            30000));
        QVERIFY(!zt::ui::topLevel<ExportProgressDialog>(QStringLiteral("exportProgressDialog")));
        QVERIFY(zt::ui::waitVisible(ask));
        const QString text = zt::ui::need<QLabel>(ask, "confirmMessage")->text();
        QVERIFY2(text.contains(QStringLiteral("48.000 baris")), qPrintable(text));
        // The page count is not written out as a number but taken from the helper's own estimate.
        // Empty totals are enough to learn how many summary lines there are, since only their
        // number matters.
        QVERIFY2(text.contains(Rupiah::group(PDFHelper::estimatedPages(rows, ReportData::mutasiRingkasan({}).size()))
                     + QStringLiteral(" halaman")),
            qPrintable(text));
        shot(ask, QStringLiteral("report_pdf_long_confirm"));
        // The question comes before the export sheet, so the sheet must not be there yet.
        QVERIFY(!zt::ui::topLevel<ExportSheet>(QStringLiteral("exportSheet")));
        zt::ui::click(zt::ui::need<QPushButton>(ask, goOn ? "confirmContinueButton" : "confirmCancelButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !zt::ui::topLevel<ConfirmDialog>(QStringLiteral("pdfLongConfirm")); }));
        // The sheet exists exactly when she went on. It is closed at once, so in both cases
        // nothing was printed and no save was asked for.
        ExportSheet *sheet = zt::ui::topLevel<ExportSheet>(QStringLiteral("exportSheet"));
        QCOMPARE(sheet != nullptr, goOn);
        if (sheet)
            sheet->close();
        QCOMPARE(platform.printing->calls, 0);
        QVERIFY(platform.saver->requests.isEmpty());
    }

    void stockMovementFilterAndExport()
    {
        MenuSession s(QStringLiteral("owner"));
        const qint64 p = product(QStringLiteral("Gula"), 10, 10000);
        movement(p, QStringLiteral("Gula"), QStringLiteral("IN"), 5, at(today(), 8, 0));
        movement(p, QStringLiteral("Gula"), QStringLiteral("IN"), 2, at(today(), 9, 30), QStringLiteral("restok"));
        movement(p, QStringLiteral("Gula"), QStringLiteral("OUT"), 3, at(today(), 10, 0));
        auto *page = open<LaporanMutasiStokPage>(s);
        // Movements are listed oldest first. Incoming ones have a plus sign, outgoing ones none,
        // and the unit follows the number.
        QCOMPARE(column(page, 3),
            (QStringList { QStringLiteral("+5 PCS"), QStringLiteral("+2 PCS"), QStringLiteral("3 PCS") }));
        shot(page, QStringLiteral("report_stock_movement"));
        const QString stamp = ShownDate::locale().toString(today(), QStringLiteral("dd MMM yyyy"));
        // The period is in ISO form while the rows have the displayed date with hour and minute. A
        // movement without a note still keeps its column, hence the comma at the end of the line.
        // Totals are 5 + 2 = 7 incoming and 3 outgoing.
        QCOMPARE(CsvTable::writeText(page->document().sheet),
            QStringLiteral(
                "LAPORAN MUTASI STOK\r\nPeriode: %1 s/d %1\r\n\r\nWaktu,Produk,Jenis,Qty,Harga Modal,Keterangan\r\n"
                "%2 08:00,Gula,IN,5.0,10000.0,\r\n%2 09:30,Gula,IN,2.0,10000.0,restok\r\n"
                "%2 10:00,Gula,OUT,3.0,10000.0,\r\n\r\nTOTAL TRANSAKSI,3\r\nTOTAL IN,7.0\r\nTOTAL OUT,3.0")
                .arg(today().toString(Qt::ISODate), stamp));

        zt::ui::click(page, "reportJenis_IN");
        QCOMPARE(page->model()->rowCount(), 3); // a filter alone does not load
        // After the load only the two incoming rows remain. The outgoing total stays in the sheet
        // as 0.0, so the sheet keeps its shape whatever the filter.
        zt::ui::loadReport(page);
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->document().sheet.last(), (QVariantList { QStringLiteral("TOTAL OUT"), 0.0 }));
    }

    void stockBalanceListsSerialNumbersNewestFirst()
    {
        MenuSession s(QStringLiteral("owner"));
        // Three kinds of product: tracked with serials, not tracked with a fractional stock, and
        // tracked with an empty stock. The serials are stored an hour apart, because their
        // creation time decides the order.
        const qint64 hp = product(QStringLiteral("HP Android"), 3, 1500000, true);
        product(QStringLiteral("Beras"), 2.5, 12000);
        product(QStringLiteral("Charger"), 0, 50000, true);
        const QStringList imeis { QStringLiteral("IMEI-A"), QStringLiteral("IMEI-B"), QStringLiteral("IMEI-C") };
        for (int i = 0; i < imeis.size(); ++i)
            db().insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), imeis[i] },
                    { QStringLiteral("created_at"), at(today(), 8 + i, 0) } });
        auto *page = open<LaporanSaldoStokPage>(s);
        QCOMPARE(column(page, 0),
            (QStringList { QStringLiteral("Beras"), QStringLiteral("Charger"), QStringLiteral("HP Android") }));
        // An empty cell means the product is not tracked; "-" means it is tracked but has no
        // serial.
        QCOMPARE(column(page, 5),
            (QStringList { QString(), QStringLiteral("-"), QStringLiteral("IMEI-C, IMEI-B, IMEI-A") }));
        QCOMPARE(column(page, 3),
            (QStringList { QStringLiteral("2,5 PCS"), QStringLiteral("0 PCS"), QStringLiteral("3 PCS") }));
        shot(page, QStringLiteral("report_stock_balance"));
        const ReportDocument doc = page->document();
        const QString day = ShownDate::locale().toString(today(), QStringLiteral("dd MMM yyyy"));
        // Whole stocks are written without decimals, 0 and 3, but 2.5 keeps its fraction, and
        // values keep one decimal. The serial list contains commas and is therefore quoted. The
        // last row adds up 2.5 + 0 + 3 = 5.5 and 30000 + 0 + 4500000 = 4530000.
        QCOMPARE(CsvTable::writeText(doc.sheet),
            QStringLiteral("LAPORAN SALDO STOK\r\nPer %1\r\n\r\nProduk,Harga Modal,Stok,Nilai Stok,SN\r\n"
                           "Beras,12000.0,2.5,30000.0,\r\nCharger,50000.0,0,0.0,-\r\n"
                           "HP Android,1500000.0,3,4500000.0,\"IMEI-C, IMEI-B, IMEI-A\"\r\n\r\n"
                           "TOTAL KESELURUHAN,,5.5,4530000.0,")
                .arg(day));
        QCOMPARE(doc.ringkasan,
            (QStringList { QStringLiteral("Total Item      : 3"), QStringLiteral("Total Nilai Stok: Rp 4.530.000") }));
    }

    void bestSellersAndTopCustomers()
    {
        MenuSession s(QStringLiteral("owner"));
        const qint64 p = product(QStringLiteral("Teh"), 10, 2000);
        // The id is kept because this sale gets a line below. T2 and T3 have none, so the
        // best-seller report draws on T1 alone, while the customer report uses the sales
        // themselves.
        const qint64 a = sale(QStringLiteral("T1"), today(), 9, 12000, QStringLiteral("completed"),
            QStringLiteral("Tunai"), QStringLiteral("Ani"));
        sale(QStringLiteral("T2"), today(), 10, 3000, QStringLiteral("completed"), QStringLiteral("Tunai"),
            QStringLiteral("Ani"));
        sale(QStringLiteral("T3"), today(), 11, 9000, QStringLiteral("pending"), QStringLiteral("Tunai"),
            QStringLiteral("Ani"));
        db().insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), a }, { QStringLiteral("id_produk"), p },
                { QStringLiteral("nama_produk"), QStringLiteral("Teh") }, { QStringLiteral("jumlah"), 3.0 },
                { QStringLiteral("harga"), 4000.0 }, { QStringLiteral("subtotal"), 12000.0 } });
        auto *best = open<LaporanProdukTerlarisPage>(s);
        QCOMPARE(column(best, 0), QStringList { QStringLiteral("Teh") });
        QCOMPARE(column(best, 2), QStringList { QStringLiteral("3 PCS") });
        // Three pieces at 4000 give the 12000 of the line's subtotal. The cells without a total
        // are empty texts, which keeps the amounts in their columns.
        QCOMPARE(best->document().sheet.last(),
            (QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), QString(), QStringLiteral("3 PCS"),
                QString(), 12000.0 }));
        shot(best, QStringLiteral("report_best_sellers"));
        s.app.pop();

        auto *top = open<LaporanKonsumenPage>(s);
        QCOMPARE(column(top, 0), QStringList { QStringLiteral("Ani") });
        QCOMPARE(column(top, 2), QStringList { QStringLiteral("2") }); // the held bill does not count
        // 12000 + 3000 = 15000; the 9000 of the held bill is in neither the count nor the sum.
        QCOMPARE(top->document().ringkasan.at(2), QStringLiteral("Total Belanja Seluruhnya: Rp 15.000"));
        shot(top, QStringLiteral("report_top_customers"));
    }

    void cashShiftDurations()
    {
        MenuSession s(QStringLiteral("owner"));
        // A shift belongs to a user, so an existing id is looked up rather than assumed.
        const qint64 user = db().scalar(QStringLiteral("SELECT id FROM users LIMIT 1")).toLongLong();
        // Writes a shift with one cash payment row, counted at 95000 and 5000 short. The length is
        // given in minutes and turned into a closing time.
        const auto shift = [&](int h, int m, int minutes, const QString &status) {
            const QDateTime open(today(), QTime(h, m));
            QVariantMap row { { QStringLiteral("user_id"), user },
                { QStringLiteral("waktu_buka"), IsoDate::toText(open) }, { QStringLiteral("status"), status },
                { QStringLiteral("created_at"), IsoDate::toText(open) } };
            // Only a closed shift gets a closing time; for another status the column is left out.
            if (status == QLatin1String("CLOSED"))
                row.insert(QStringLiteral("waktu_tutup"), IsoDate::toText(open.addSecs(minutes * 60)));
            const qint64 id = db().insert(QStringLiteral("kas_sesi"), row);
            db().insert(QStringLiteral("kas_sesi_pembayaran"),
                { { QStringLiteral("id_kas_sesi"), id }, { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") },
                    { QStringLiteral("saldo_akhir_aktual"), 95000.0 }, { QStringLiteral("selisih"), -5000.0 } });
        };
        shift(0, 10, 125, QStringLiteral("CLOSED"));
        shift(0, 20, 59, QStringLiteral("CLOSED"));
        auto *page = open<LaporanBukuBesarZorvo>(s);
        // The shift opened later comes first, so 00:20 stands above 00:10. The minutes are split
        // into hours and rest: 125 gives 2 hours 5, and 59 still shows its 0 hours.
        QCOMPARE(column(page, 1), (QStringList { QStringLiteral("0j 59m"), QStringLiteral("2j 5m") }));
        QCOMPARE(column(page, 3).first(), QStringLiteral("Tunai: Aktual Rp 95.000 (Selisih: -Rp 5.000)"));
        QCOMPARE(page->document().sheet.last(), (QVariantList { QStringLiteral("TOTAL SESI"), qint64(2) }));
        shot(page, QStringLiteral("report_cash_shift_book"));
    }

    // The table column names what the page reads from, as taking that table away is how the read
    // is made to fail. The three pages cover reading again by reset and by load button.
    void failedLoadIsShownAndEndsBusy_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("table");
        QTest::newRow("sales list") << QStringLiteral("LaporanPenjualanPage") << QStringLiteral("penjualan");
        QTest::newRow("turnover") << QStringLiteral("LaporanOmzetPage") << QStringLiteral("penjualan");
        QTest::newRow("stock movement") << QStringLiteral("LaporanMutasiStokPage") << QStringLiteral("inventory");
    }
    void failedLoadIsShownAndEndsBusy()
    {
        QFETCH(QString, screen);
        QFETCH(QString, table);
        MenuSession s(QStringLiteral("owner"));
        // One sale and one movement serve the three cases, so whichever page is opened has exactly
        // one row before the failure.
        sale(QStringLiteral("X1"), today(), 9, 1000);
        const qint64 p = product(QStringLiteral("Kopi"), 1, 1000);
        movement(p, QStringLiteral("Kopi"), QStringLiteral("IN"), 1, at(today(), 8, 0));
        // The page is created by its screen name and handled through the common ReportPage class,
        // so one test body fits the three kinds.
        auto *page = qobject_cast<ReportPage *>(ScreenCatalog::create(screen));
        QVERIFY(page);
        s.app.push(page);
        ShellSession::settle();
        QVERIFY(zt::ui::loaded(page));
        QCOMPARE(page->model()->rowCount(), 1);

        // Renaming the table makes the next query fail without touching the rows, and it can be
        // undone at the end.
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));
        // Pages with a load button read again through it; the sales list has none and does so
        // through its reset.
        if (auto *load = page->findChild<QPushButton *>(QStringLiteral("reportLoad")))
            zt::ui::click(load);
        else
            zt::ui::click(page, "reportReset");
        // Waiting has to succeed here as well: a failed read must end the busy state just as a
        // good one does.
        QVERIFY(zt::ui::loaded(page));
        QVERIFY(page->hasError());
        auto *state = zt::ui::need<QLabel>(page, "reportState");
        QVERIFY(state->isVisible());
        QVERIFY2(state->text().startsWith(QStringLiteral("Gagal memuat laporan: ")), qPrintable(state->text()));
        QCOMPARE(page->model()->rowCount(), 0); // the old rows do not pass for this period's
        // With the rows gone there is nothing to export. A load button, where there is one, has to
        // be usable again so that she can retry.
        QVERIFY(!zt::ui::need(page, "reportExportExcel")->isVisible());
        if (auto *load = page->findChild<QPushButton *>(QStringLiteral("reportLoad")))
            QVERIFY(load->isEnabled());
        shot(page, QStringLiteral("report_failed_") + screen);
        // Puts the table back under its own name for whatever uses the database next.
        db().exec(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
    }

    void datePickersReachBeyondToday()
    {
        MenuSession s(QStringLiteral("owner"));
        auto *page = open<LaporanMutasiStokPage>(s);
        auto *start = zt::ui::need<QDateEdit>(page, "reportStartDate");
        // A new page starts with the current day. The upper limit has to lie at least ten years
        // ahead, while the lower one is a fixed day.
        QCOMPARE(start->date(), today());
        QVERIFY(start->maximumDate() >= today().addYears(10));
        QCOMPARE(start->minimumDate(), QDate(2023, 1, 1));
    }

    // A write holding the file stops the read, not the window: the page says it
    // is loading, shows none of the rows it had, its button waits, and a day
    // picked meanwhile is the one whose rows end up shown.
    void loadRunsOffTheWindowAndTheNewestPickWins()
    {
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("INV-OLD"), today().addDays(-1), 9, 1000);
        sale(QStringLiteral("INV-NEW"), today(), 9, 2000);
        auto *sales = open<LaporanPenjualanPage>(s);
        QCOMPARE(column(sales, 0), QStringList { QStringLiteral("INV-NEW") });

        // From here on reads have to wait until releaseReaders(). The page was opened before, so
        // it has a row that must disappear from view.
        zt::holdFromReaders(db());
        auto *pick = zt::ui::need<QDateEdit>(sales, "reportStartDate");
        // Picking a date starts a read by itself on this page. This one asks for the older day and
        // gets stuck.
        pick->setDate(today().addDays(-1));
        // The counter is declared before the timer, so it still exists whenever the timer fires.
        // At 10 ms over 200 ms about 20 ticks are possible; asking for 5 leaves room for a slow
        // machine.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QTest::qWait(200);
        QVERIFY2(ticks >= 5, "the window's events stopped while the report read");
        QVERIFY(sales->isBusy());
        auto *state = zt::ui::need<QLabel>(sales, "reportState");
        QVERIFY(state->isVisible());
        QCOMPARE(state->text(), QStringLiteral("Memuat laporan..."));
        // The cards are hidden during the read, so rows of the former day are not taken for those
        // of the picked one.
        QVERIFY(!zt::ui::need(sales, "reportCards")->isVisible());
        QVERIFY(!zt::ui::need(sales, "reportExportExcel")->isVisible());
        shot(sales, QStringLiteral("report_loading"));
        // The second pick is made while the first read is still held, so two reads are under way
        // when the file is released.
        pick->setDate(today());
        zt::releaseReaders(db());
        QVERIFY(zt::ui::loaded(sales));
        // The older read ends too, unseen.
        QVERIFY(zt::ui::waitUntil([] { return !ReadJob::anyRunning(); }));
        ShellSession::settle();
        QCOMPARE(column(sales, 0), QStringList { QStringLiteral("INV-NEW") });
        QVERIFY(!sales->hasError());

        // A page with a load button: it waits while its read runs.
        auto *omzet = open<LaporanOmzetPage>(s);
        // The page has finished its first read before the file is held again, so the busy state
        // below belongs to the click.
        zt::holdFromReaders(db());
        zt::ui::click(omzet, "reportLoad");
        QTest::qWait(50);
        QVERIFY(omzet->isBusy());
        QVERIFY(!zt::ui::need<QPushButton>(omzet, "reportLoad")->isEnabled());
        zt::releaseReaders(db());
        QVERIFY(zt::ui::loaded(omzet));
        QVERIFY(zt::ui::need<QPushButton>(omzet, "reportLoad")->isEnabled());
        // Only the sale of the current day falls into the period the page opens with, which makes
        // one row.
        QCOMPARE(omzet->model()->rowCount(), 1);
    }

    void excelButtonOpensTheExportSheet()
    {
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("E1"), today(), 9, 1000);
        auto *page = open<LaporanPenjualanPage>(s);
        zt::ui::click(page, "reportExportExcel");
        ShellSession::settle();
        // The sheet is looked up by type below the page's window. Being found is not enough, so
        // its visibility is checked too.
        auto *sheet = page->window()->findChild<ExportSheet *>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
    }
};

// Enters the class in the test program. The include after it brings in the code moc makes for
// Q_OBJECT, which a class defined in a source file needs to link and to have its slots found.
ZORVO_TEST(TstReportScreens)
#include "tst_report_screens.moc"
