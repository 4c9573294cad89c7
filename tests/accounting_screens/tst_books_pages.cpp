/*
 * Drives the accounting hub and the four statement pages as a user would, in a real window over
 * the local database. A typical test builds a Session, writes vouchers or sales into the books,
 * pushes a page, waits for its read to end and compares labels and table cells with figures worked
 * out by hand. The pages read and post in the background, so a check made before the wait sees the
 * busy state and one made after it sees the result. Vouchers written while a page is open show
 * only after a refresh or a new choice of account or date.
 */
#include "../export/export_fakes.h"
#include "books_session.h"
#include "file_hold.h"
#include "formats/rupiah.h"
#include "screens/accounting/akuntansi_hub_page.h"
#include "screens/accounting/statement_pages.h"
#include "screens/accounting/statement_table_model.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "services/read_job.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace zt_books;
namespace ui = zt::ui;

namespace {

// A missing label gives a text with its name in it, so a failed comparison says which label was
// not found and no null pointer is used.
QString text(const QWidget *root, const char *name)
{
    const auto *l = ui::find<QLabel>(root, name);
    return l ? l->text() : QStringLiteral("<none: %1>").arg(QString::fromLatin1(name));
}

QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads the display text from the model, so a check does not depend on the row being scrolled into
// view.
QString cell(const StatementTableModel *m, int row, int col)
{
    return m->index(row, col).data().toString();
}

// A cash sale of today, paid in full, written straight into penjualan. It has no voucher of its
// own; writing that is left to the hub's posting.
qint64 addSale(const QString &faktur, double total)
{
    return Session::db().insert(QStringLiteral("penjualan"),
        QVariantMap { { QStringLiteral("no_faktur"), faktur },
            { QStringLiteral("tanggal"), QString(iso(QDate::currentDate()) + QStringLiteral("T10:00:00.000")) },
            { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total },
            { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") },
            { QStringLiteral("status"), QStringLiteral("completed") } });
}

} // namespace

class TstBooksPages : public zt::TestCase {
    Q_OBJECT

private slots:
    // Hides the base class's cleanup, so that one has to be called by hand. Dialogs are closed
    // first, because a test that fails midway returns without closing its own and the next test
    // would start with them open.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Opening posts quietly; the button then says whether anything was new,
    // with the count of vouchers written.
    void hubSyncMessages()
    {
        Session s;
        // Added before the hub is opened, so the quiet posting has something to write and the
        // button press after it finds nothing new.
        addSale(QStringLiteral("INV-1"), 10000);
        auto *hub = s.push<AkuntansiHubPage>(QStringLiteral("AkuntansiHubPage"));
        QVERIFY(hub);
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy(); }));
        QCOMPARE(s.toast(), QString());
        QVERIFY(Session::db().scalar(QStringLiteral("SELECT COUNT(*) FROM jurnal")).toInt() >= 1);
        zt::saveScreenshot(hub, QStringLiteral("akuntansi_hub"));

        auto *button = ui::need<QPushButton>(hub, "akuntansiSinkronkan");
        ui::click(button);
        // Waits for the toast as well as for idle, because a hub that is merely idle has not yet
        // proved that the message came.
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy() && !s.toast().isEmpty(); }));
        QCOMPARE(s.toast(), QStringLiteral("Seluruh transaksi sudah tersinkronisasi ke jurnal."));

        addSale(QStringLiteral("INV-2"), 5000);
        addSale(QStringLiteral("INV-3"), 7000);
        // The toolbar action and the button start the same posting. The action is pressed and the
        // button is watched, to show that they share one busy state.
        ui::click(ui::need<QToolButton>(hub, "akuntansiSyncAction"));
        // Checked right after the click with no wait between, since a short posting could be over
        // by the time events had been handled.
        QVERIFY(button->text() == QStringLiteral("Proses...") && !button->isEnabled());
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy(); }));
        QCOMPARE(s.toast(), QStringLiteral("Sinkronisasi sukses! 2 transaksi baru berhasil dijurnal."));
        QCOMPARE(button->text(), QStringLiteral("Sinkronkan"));
        // Returns are in the books: no warning that they are not.
        QVERIFY(!ui::find<QLabel>(hub, "akuntansiReturNoticeText"));
    }

    // A large first posting runs while the hub keeps handling events: the
    // busy state shows, the clock keeps ticking, and the vouchers arrive.
    void hubStaysResponsiveWhilePosting()
    {
        Session s;
        // One statement makes 12000 sales, INV-B1 to INV-B12000. Adding them one by one through
        // addSale would need 12000 separate inserts.
        Session::db().batch({ QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
            "INSERT INTO penjualan (no_faktur, tanggal, total, bayar, jenis_kas, status) SELECT 'INV-B' || i, "
            "'2026-05-01T10:00:00.000', 25000, 25000, 'Tunai', 'completed' FROM n") });
        // These are captured by reference in the timer's handler, which runs from the event loop
        // on this same thread, so they need no lock.
        QElapsedTimer clock;
        qint64 last = 0, longestGap = 0;
        int ticksWhileBusy = 0;
        bool sawBusyButton = false;
        AkuntansiHubPage *hub = nullptr;
        QTimer tick;
        tick.setInterval(5);
        // Fires every 5 ms as long as events are handled. The longest time between two firings is
        // therefore the longest time the window stood still: firings at 1000 and 1620 ms give a
        // gap of 620 and fail the limit of 500.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
            // The hub is still null while push is running, so firings during that time are not
            // counted as busy ones.
            if (hub && hub->isBusy()) {
                ++ticksWhileBusy;
                const auto *button = ui::find<QPushButton>(hub, "akuntansiSinkronkan");
                if (!sawBusyButton && button && !button->isEnabled() && button->text() == QStringLiteral("Proses...")) {
                    // Set before the picture is taken, so there is only one. Taking it costs time
                    // that counts towards the gap being measured.
                    sawBusyButton = true;
                    zt::saveScreenshot(hub, QStringLiteral("akuntansi_hub_busy"));
                }
            }
        });
        clock.start();
        tick.start();
        hub = s.push<AkuntansiHubPage>(QStringLiteral("AkuntansiHubPage"));
        QVERIFY(hub);
        // Starts the measurement again once the page is up. Building the window and the page also
        // holds up events, and the limit is meant for the posting alone.
        last = clock.elapsed();
        longestGap = 0;
        // Two minutes is a ceiling for slow machines and says nothing about the expected time.
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy(); }, 120000));
        tick.stop();
        QVERIFY(sawBusyButton);
        QVERIFY2(ticksWhileBusy > 5, qPrintable(QString::number(ticksWhileBusy)));
        QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("%1 ms without events").arg(longestGap)));
        QCOMPARE(Session::db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM jurnal WHERE tipe_referensi = 'PENJUALAN'"))
                     .toInt(),
            12000);
        // Even with 12000 new vouchers, the posting done on opening stays silent.
        QCOMPARE(s.toast(), QString());
        QVERIFY(ui::need<QPushButton>(hub, "akuntansiSinkronkan")->isEnabled());
    }

    // Each card and the guide action open their page on top of the hub.
    void hubOpensPages_data()
    {
        // Pairs the object name of a control on the hub with the catalogue name of the screen it
        // must open.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("screen");
        QTest::newRow("ledger") << QStringLiteral("akuntansiBukuBesar") << QStringLiteral("BukuBesarPage");
        QTest::newRow("journal") << QStringLiteral("akuntansiJurnalUmum") << QStringLiteral("JurnalUmumPage");
        QTest::newRow("trial") << QStringLiteral("akuntansiNeracaSaldo") << QStringLiteral("NeracaSaldoPage");
        QTest::newRow("p&l") << QStringLiteral("akuntansiLabaRugi") << QStringLiteral("LabaRugiPage");
        QTest::newRow("sheet") << QStringLiteral("akuntansiNeraca") << QStringLiteral("NeracaKeuanganPage");
        QTest::newRow("coa") << QStringLiteral("akuntansiCoa") << QStringLiteral("CoaPage");
        QTest::newRow("guide") << QStringLiteral("akuntansiPanduan") << QStringLiteral("PanduanAkuntansiPage");
    }
    void hubOpensPages()
    {
        QFETCH(QString, control);
        QFETCH(QString, screen);
        Session s;
        auto *hub = s.push<AkuntansiHubPage>(QStringLiteral("AkuntansiHubPage"));
        // Opening the hub starts a posting, so the click waits until that is over.
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy(); }));
        // The controls are of different kinds, so they are looked up as plain widgets. A tool
        // button goes through the click helper and anything else gets a mouse press in its middle.
        QWidget *w = ui::need<QWidget>(hub, qPrintable(control));
        if (auto *b = qobject_cast<QToolButton *>(w))
            ui::click(b);
        else
            QTest::mouseClick(w, Qt::LeftButton);
        ShellSession::settle();
        QCOMPARE(ScreenCatalog::classNameOf(s.app.currentScreen()), screen);
        if (screen == QLatin1String("PanduanAkuntansiPage"))
            zt::saveScreenshot(s.app.currentScreen(), QStringLiteral("panduan_akuntansi"));
    }

    // A posting that cannot read its tables tells the user why; the hub
    // stays usable.
    void hubSyncFailure()
    {
        Session s;
        auto *hub = s.push<AkuntansiHubPage>(QStringLiteral("AkuntansiHubPage"));
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy(); }));
        // Dropped only after the first posting has ended, so the opening succeeds and the failure
        // belongs to the button press.
        Session::db().exec(QStringLiteral("DROP TABLE biaya"));
        ui::click(hub, "akuntansiSinkronkan");
        QVERIFY(ui::waitUntil([&] { return !hub->isBusy() && !s.toast().isEmpty(); }));
        // Only the start is compared, because the rest is the reason and its wording comes from
        // elsewhere.
        QVERIFY2(s.toast().startsWith(QStringLiteral("Gagal sinkronisasi: ")), qPrintable(s.toast()));
        QVERIFY(ui::need<QPushButton>(hub, "akuntansiSinkronkan")->isEnabled());
    }

    // The ledger opens on the cash account for this month: opening balance
    // from before the month, each line with the balance after it, closing.
    void ledgerBalances()
    {
        Session s;
        const QDate today = QDate::currentDate();
        // The first voucher is dated the day before this one, so it counts in the opening balance
        // and gives no line: 100000 + 25000 - 40000 = 85000.
        const QDate first(today.year(), today.month(), 1);
        Session::voucher(iso(first.addDays(-1)), QStringLiteral("1-1001"), QStringLiteral("3-1001"), 100000);
        Session::voucher(iso(first), QStringLiteral("1-1001"), QStringLiteral("4-1001"), 25000, QStringLiteral("Jual"));
        Session::voucher(
            iso(today), QStringLiteral("6-1001"), QStringLiteral("1-1001"), 40000, QStringLiteral("Listrik"));
        auto *page = s.push<BukuBesarPage>(QStringLiteral("BukuBesarPage"));
        QVERIFY(page);
        QVERIFY(ui::waitUntil([&] { return page->model()->rowCount() == 2; }));
        QVERIFY(ui::need<QComboBox>(page, "bukuBesarAkun")->currentText().startsWith(QStringLiteral("[1-1001]")));
        QVERIFY(ui::need<QPushButton>(page, "bukuBesarBulanIni")->isChecked());
        QCOMPARE(text(page, "bukuBesarSaldoAwal"), Rupiah::format(100000));
        QCOMPARE(text(page, "bukuBesarDebit"), Rupiah::format(25000));
        QCOMPARE(text(page, "bukuBesarKredit"), Rupiah::format(40000));
        QCOMPARE(text(page, "bukuBesarSaldoAkhir"), Rupiah::format(85000));
        const StatementTableModel *m = page->model();
        // Column 3 names the side, column 4 holds the amount and column 5 the balance after the
        // line. The first row is 100000 + 25000 = 125000.
        QCOMPARE(cell(m, 0, 3), QStringLiteral("DEBIT"));
        QCOMPARE(cell(m, 0, 5), Rupiah::format(125000));
        QCOMPARE(cell(m, 1, 3), QStringLiteral("KREDIT"));
        QCOMPARE(cell(m, 1, 4), Rupiah::format(40000));
        QCOMPARE(cell(m, 1, 5), Rupiah::format(85000));
        zt::saveScreenshot(page, QStringLiteral("buku_besar"));

        // A credit-normal account runs the other way.
        auto *combo = ui::need<QComboBox>(page, "bukuBesarAkun");
        // The entries begin with the code in brackets, so the prefix finds the account whatever
        // its name is.
        const int revenue = combo->findText(QStringLiteral("[4-1001]"), Qt::MatchStartsWith);
        QVERIFY(revenue >= 0);
        combo->setCurrentIndex(revenue);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself.
        emit combo->activated(revenue);
        QVERIFY(ui::loaded(page));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(cell(page->model(), 0, 5), Rupiah::format(25000));

        // A period with no lines: the empty text and the opening as closing.
        page->setPeriod(today.addYears(1), today.addYears(1));
        QVERIFY(ui::loaded(page));
        // Page 1 of the stack is the empty text.
        QCOMPARE(ui::need<QStackedWidget>(page, "bukuBesarStack")->currentIndex(), 1);
        QCOMPARE(text(page, "bukuBesarSaldoAkhir"), text(page, "bukuBesarSaldoAwal"));
        QVERIFY(!ui::need<QPushButton>(page, "bukuBesarBulanIni")->isChecked());
        // Brings back this month but keeps the chosen account: one revenue line is expected, where
        // the cash account would give two.
        ui::click(page, "bukuBesarBulanIni");
        QVERIFY(ui::loaded(page));
        QCOMPARE(page->model()->rowCount(), 1);
    }

    // The ledger reads off the window's thread: while the file is held from
    // readers the page says it is loading and the window goes on; an account picked
    // while the first one still reads is the one shown.
    void ledgerReadsOffTheWindowAndTheLastAccountWins()
    {
        Session s;
        const QString today = iso(QDate::currentDate());
        // Cash gets two lines, while revenue and expense get one each with different amounts,
        // 25000 and 4000.
        Session::voucher(today, QStringLiteral("1-1001"), QStringLiteral("4-1001"), 25000, QStringLiteral("Jual"));
        Session::voucher(today, QStringLiteral("6-1001"), QStringLiteral("1-1001"), 4000, QStringLiteral("Air"));
        auto *page = s.push<BukuBesarPage>(QStringLiteral("BukuBesarPage"));
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 2);

        // From here until releaseReaders a read of the ledger cannot finish, which keeps the page
        // in its loading state for as long as the checks need.
        zt::holdFromReaders(Session::db());
        auto *combo = ui::need<QComboBox>(page, "bukuBesarAkun");
        const int revenue = combo->findText(QStringLiteral("[4-1001]"), Qt::MatchStartsWith);
        const int expense = combo->findText(QStringLiteral("[6-1001]"), Qt::MatchStartsWith);
        QVERIFY(revenue >= 0 && expense >= 0);
        combo->setCurrentIndex(revenue);
        emit combo->activated(revenue);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        // With a timer of 10 ms about 20 firings fit into 200 ms. Asking for 5 leaves room for a
        // slow machine and still fails if the read blocks the window.
        QTest::qWait(200);
        QVERIFY2(ticks >= 5, "the window's events stopped while the ledger read");
        QVERIFY(page->isBusy());
        // Page 1 would be the empty text, and the page must not say that an account has no lines
        // before it has read them.
        QCOMPARE(ui::need<QStackedWidget>(page, "bukuBesarStack")->currentIndex(), 0);
        {
            // Pressed while the new account's lines are read: the cash
            // account's lines are not exported under the revenue's name.
            zt_export::FakePlatform platform;
            ui::click(ui::need<QToolButton>(page, "bukuBesarExcel"));
            QTest::qWait(50);
            QVERIFY(platform.saver->requests.isEmpty());
            ShellSession::closeDialogs();
        }
        // The second choice is made while the read for the first is still held, so two results are
        // outstanding when the readers are released.
        combo->setCurrentIndex(expense);
        emit combo->activated(expense);
        zt::releaseReaders(Session::db());
        QVERIFY(ui::loaded(page));
        // Waits for the overtaken read too. Without this, a late result for the revenue account
        // could arrive after the checks and go unnoticed.
        QVERIFY(ui::waitUntil([] { return !ReadJob::anyRunning(); }));
        ShellSession::settle();
        QCOMPARE(page->model()->rowCount(), 1);
        // The amount tells the accounts apart; the row count is 1 for either of them.
        QCOMPARE(text(page, "bukuBesarSaldoAkhir"), Rupiah::format(4000));
    }

    // The banner agrees only when the columns differ by less than half a cent.
    void trialBalanceBanner_data()
    {
        // The banner is stricter than the service's isBalanced, which still accepts a difference
        // of 0.99. Here 0.99 is reported as not balanced and only 0.001 passes.
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("kredit");
        QTest::addColumn<QString>("title");
        QTest::newRow("equal") << 5000.0 << 5000.0 << QStringLiteral("Neraca Saldo Seimbang (Balanced)");
        QTest::newRow("off by 1") << 5001.0 << 5000.0 << QStringLiteral("Neraca Saldo Belum Seimbang");
        QTest::newRow("off by 0.99") << 5000.99 << 5000.0 << QStringLiteral("Neraca Saldo Belum Seimbang");
        QTest::newRow("off by 0.001") << 5000.001 << 5000.0 << QStringLiteral("Neraca Saldo Seimbang (Balanced)");
    }
    void trialBalanceBanner()
    {
        QFETCH(double, debit);
        QFETCH(double, kredit);
        QFETCH(QString, title);
        Session s;
        const QString today = iso(QDate::currentDate());
        // Two vouchers of one line each, since voucher would put the same amount on both sides and
        // the columns could not differ.
        Session::oneLine(today, QStringLiteral("1-1001"), debit, 0);
        Session::oneLine(today, QStringLiteral("4-1001"), 0, kredit);
        auto *page = s.push<NeracaSaldoPage>(QStringLiteral("NeracaSaldoPage"));
        QVERIFY(ui::waitUntil([&] { return page->model()->rowCount() == 2; }));
        QCOMPARE(text(page, "neracaSaldoBannerTitle"), title);
        // An amount of zero is shown as a dash: cash has a debit only, so its credit cell is
        // empty.
        QCOMPARE(cell(page->model(), 0, 2), QStringLiteral("-"));
        QCOMPARE(text(page, "neracaSaldoTotalKredit"), Rupiah::format(kredit));
        // Wrapped in QByteArray so that the text is compared and not the two pointers.
        if (QByteArray(QTest::currentDataTag()) == "off by 1")
            zt::saveScreenshot(page, QStringLiteral("neraca_saldo"));
    }

    // The footer totals sit under their columns (same edges as the cells'
    // text), which keep the 5 : 3 : 3 split, at any width and with or
    // without the grid's scroll bar.
    void trialBalanceFooterAligned_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("accounts");
        QTest::newRow("narrow, two rows") << 760 << 2;
        QTest::newRow("wide, two rows") << 1400 << 2;
        QTest::newRow("scroll bar shown") << 1100 << 24;
    }
    void trialBalanceFooterAligned()
    {
        QFETCH(int, width);
        QFETCH(int, accounts);
        Session s;
        s.app.resize(width, 760);
        const QString today = iso(QDate::currentDate());
        // 3-1001 is left out because it is the credit side of every voucher below. Debited as
        // well, it would share one row with itself and the row count would be one short.
        QStringList codes;
        for (const Row &r : Session::db().query(
                 QStringLiteral("SELECT kode_akun FROM coa WHERE kode_akun <> '3-1001' ORDER BY kode_akun")))
            codes << r.value(QStringLiteral("kode_akun")).toString();
        QVERIFY(codes.size() >= accounts - 1);
        // Each voucher debits a different account, and 3-1001 makes up the last row: 23 vouchers
        // for 24 rows, one voucher for two.
        for (int i = 0; i < accounts - 1; ++i)
            Session::voucher(today, codes.at(i), QStringLiteral("3-1001"), 1000.0 * (i + 1));
        auto *page = s.push<NeracaSaldoPage>(QStringLiteral("NeracaSaldoPage"));
        QVERIFY(ui::waitUntil([&] { return page->model()->rowCount() == accounts; }));
        ShellSession::settle();
        auto *grid = ui::need<QTableView>(page, "neracaSaldoTable");
        // Two rows fit the window and 24 do not. Without this check the last data row could pass
        // without ever showing the scroll bar.
        QCOMPARE(grid->verticalScrollBar()->isVisible(), accounts > 10);
        const QHeaderView *h = grid->horizontalHeader();
        const int viewport = grid->viewport()->width();
        // 5 of 5 + 3 + 3 parts, so a viewport of 1100 gives 500 and twice 300. Whole pixels rarely
        // divide evenly, hence the tolerance of 2.
        QVERIFY(std::abs(h->sectionSize(0) - viewport * 5 / 11) <= 2);
        QVERIFY(std::abs(h->sectionSize(1) - h->sectionSize(2)) <= 2);
        // Exact, unlike the shares above: pixels lost in rounding must go to some column, or a gap
        // would be left at the right edge.
        QCOMPARE(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), viewport);
        const char *names[] = { "neracaSaldoTotalLabel", "neracaSaldoTotalDebit", "neracaSaldoTotalKredit" };
        for (int c = 0; c < 3; ++c) {
            const QLabel *l = ui::need<QLabel>(page, names[c]);
            // visualRect answers in the viewport's coordinates and the labels live in another
            // widget, so both are turned into screen positions before they are compared.
            const QRect cellRect = grid->visualRect(grid->model()->index(0, c));
            const int cellLeft = grid->viewport()->mapToGlobal(cellRect.topLeft()).x();
            const int cellRight = grid->viewport()->mapToGlobal(cellRect.topRight()).x();
            const int labelLeft = l->mapToGlobal(QPoint(0, 0)).x();
            // The last pixel inside the label, to match QRect::topRight, which also gives the last
            // column and not the one after it.
            const int labelRight = l->mapToGlobal(QPoint(l->width() - 1, 0)).x();
            // The cells' text keeps a margin of a few pixels on each side.
            QVERIFY2(labelLeft > cellLeft && labelLeft - cellLeft <= 6,
                qPrintable(QStringLiteral("%1: %2 vs %3").arg(QLatin1String(names[c])).arg(labelLeft).arg(cellLeft)));
            QVERIFY2(labelRight < cellRight && cellRight - labelRight <= 6,
                qPrintable(QStringLiteral("%1: %2 vs %3").arg(QLatin1String(names[c])).arg(labelRight).arg(cellRight)));
            QVERIFY(l->isVisible());
        }
        zt::saveScreenshot(page,
            QStringLiteral("neraca_saldo_footer_%1_%2")
                .arg(width)
                .arg(accounts > 10 ? QStringLiteral("scroll") : QStringLiteral("short")));
    }

    // A date picked in the calendar reloads without leaving the field; lines
    // dated on the as-of date count, later ones do not.
    void trialBalanceDatePicked()
    {
        Session s;
        const QDate today = QDate::currentDate();
        Session::voucher(iso(today), QStringLiteral("1-1001"), QStringLiteral("3-1001"), 1000);
        auto *page = s.push<NeracaSaldoPage>(QStringLiteral("NeracaSaldoPage"));
        QVERIFY(ui::waitUntil([&] { return page->model()->rowCount() == 2; }));
        auto *date = ui::need<QDateEdit>(page, "neracaSaldoDate");
        QCOMPARE(date->maximumDate(), today.addYears(10));
        // Changes the date without touching the keyboard focus, so a page that reloaded only when
        // editing finished would keep its two rows.
        date->setDate(today.addDays(-1));
        // The only voucher is dated today, so as of yesterday nothing is left.
        QVERIFY(ui::waitUntil([&] { return page->model()->rowCount() == 0; }));
        QVERIFY(ui::need<QLabel>(page, "neracaSaldoEmptyText")->isVisible());
        // Empty books count as balanced, since both columns are 0.
        QCOMPARE(text(page, "neracaSaldoBannerTitle"), QStringLiteral("Neraca Saldo Seimbang (Balanced)"));
        QCOMPARE(text(page, "neracaSaldoTotalDebit"), Rupiah::format(0));
    }

    // Sections, gross profit and the net box, which follows only the sign of
    // the net amount.
    void profitAndLoss()
    {
        Session s;
        const QString today = iso(QDate::currentDate());
        auto *page = s.push<LabaRugiPage>(QStringLiteral("LabaRugiPage"));
        QVERIFY(page);
        QVERIFY(ui::waitUntil([&] { return !page->isBusy(); }));
        // With nothing posted the net is 0, and zero carries the profit title; only a negative
        // result is called a loss.
        QCOMPARE(text(page, "labaRugiNetTitle"), QStringLiteral("LABA BERSIH (NET PROFIT)"));
        QVERIFY(ui::find<QLabel>(page, "labaRugiPendapatanEmpty"));

        Session::voucher(today, QStringLiteral("1-1001"), QStringLiteral("4-1001"), 100000);
        Session::voucher(today, QStringLiteral("5-1001"), QStringLiteral("1-1004"), 80000);
        Session::voucher(today, QStringLiteral("6-1001"), QStringLiteral("1-1001"), 5000);
        ui::click(page, "labaRugiRefresh");
        // Read off the window's thread: the page says it is loading in place
        // of the earlier figures until they come.
        QVERIFY(page->isBusy());
        QVERIFY(ui::need<QLabel>(page, "labaRugiPageLoading")->isVisible());
        QVERIFY(!ui::need<QWidget>(page, "labaRugiContent")->isVisible());
        QVERIFY(ui::waitUntil([&] { return !page->isBusy(); }));
        QVERIFY(!ui::need<QLabel>(page, "labaRugiPageLoading")->isVisible());
        // Revenue of 100000 less 80000 cost of goods is 20000, and less 5000 of expenses is 15000.
        QCOMPARE(text(page, "labaRugiPendapatanTotal"), Rupiah::format(100000));
        QCOMPARE(text(page, "labaRugiKotorAmount"), Rupiah::format(20000));
        QCOMPARE(text(page, "labaRugiNetAmount"), Rupiah::format(15000));
        QCOMPARE(text(page, "labaRugiNetTitle"), QStringLiteral("LABA BERSIH (NET PROFIT)"));
        // The total says what it counts, to be told from the other turnovers.
        QStringList shown;
        // Searches the text of all labels on the page, so the check holds wherever this caption is
        // placed.
        for (const QLabel *l : page->findChildren<QLabel *>())
            shown << l->text();
        QVERIFY(shown.contains(QStringLiteral("Total Pendapatan (setelah diskon faktur & retur, tanpa pajak)")));
        zt::saveScreenshot(page, QStringLiteral("laba_rugi"));

        // Raises the expenses from 5000 to 25000, which turns the result into 20000 - 25000 =
        // -5000.
        Session::voucher(today, QStringLiteral("6-1001"), QStringLiteral("1-1001"), 20000);
        ui::click(page, "labaRugiRefresh");
        QVERIFY(ui::waitUntil([&] { return !page->isBusy(); }));
        QCOMPARE(text(page, "labaRugiNetTitle"), QStringLiteral("RUGI BERSIH (NET LOSS)"));
        QCOMPARE(text(page, "labaRugiNetAmount"), Rupiah::format(-5000));
    }

    // Balanced books give the balanced banner with the period's result as
    // the current-earnings line.
    void balanceSheet()
    {
        Session s;
        const QString today = iso(QDate::currentDate());
        Session::voucher(today, QStringLiteral("1-1001"), QStringLiteral("3-1001"), 500000);
        Session::voucher(today, QStringLiteral("1-1001"), QStringLiteral("4-1001"), 100000);
        Session::voucher(today, QStringLiteral("6-1001"), QStringLiteral("1-1001"), 30000);
        auto *page = s.push<NeracaKeuanganPage>(QStringLiteral("NeracaKeuanganPage"));
        // Assets are 500000 + 100000 - 30000 = 570000. The other side is the capital of 500000 and
        // the month's result of 100000 - 30000 = 70000.
        QVERIFY(ui::waitUntil([&] { return text(page, "neracaAsetTotal") == Rupiah::format(570000); }));
        QCOMPARE(text(page, "neracaBannerTitle"), QStringLiteral("Neraca Seimbang (Balanced)"));
        QCOMPARE(text(page, "neracaEkuitasTotal"), Rupiah::format(570000));
        QCOMPARE(text(page, "neracaSummaryPasiva"), Rupiah::format(570000));
        zt::saveScreenshot(page, QStringLiteral("neraca_keuangan"));

        // An asset line with no counter-entry breaks the equation.
        Session::oneLine(today, QStringLiteral("1-1001"), 1, 0);
        ui::click(page, "neracaRefresh");
        QVERIFY(page->isBusy());
        QVERIFY(ui::need<QLabel>(page, "neracaKeuanganPageLoading")->isVisible());
        QVERIFY(ui::waitUntil([&] { return !page->isBusy(); }));
        QCOMPARE(text(page, "neracaBannerTitle"), QStringLiteral("Neraca Belum Seimbang"));
    }

    // Every statement goes out as a workbook and as a PDF through the save
    // dialog, with its figures.
    void exportStatements_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("format");
        // The prefix is the start of the page's object names. Joined with the format it names the
        // export button, such as bukuBesarExcel, so the words Excel and Pdf must match those
        // names.
        const std::pair<const char *, const char *> pages[] = { { "BukuBesarPage", "bukuBesar" },
            { "NeracaSaldoPage", "neracaSaldo" }, { "LabaRugiPage", "labaRugi" }, { "NeracaKeuanganPage", "neraca" } };
        for (const auto &[screen, prefix] : pages) {
            for (const char *format : { "Excel", "Pdf" })
                QTest::addRow("%s %s", screen, format)
                    << QString::fromLatin1(screen) << QString::fromLatin1(prefix) << QString::fromLatin1(format);
        }
    }
    void exportStatements()
    {
        QFETCH(QString, screen);
        QFETCH(QString, prefix);
        QFETCH(QString, format);
        // Stands in for the save dialog and answers with answerPath, so no real dialog opens and
        // waits for a user. The path is set before the export button is pressed.
        zt_export::FakePlatform platform;
        QTemporaryDir dir;
        platform.saver->answerPath = dir.filePath(QStringLiteral("out.")
            + (format == QLatin1String("Excel") ? QStringLiteral("xlsx") : QStringLiteral("pdf")));
        Session s;
        Session::voucher(iso(QDate::currentDate()), QStringLiteral("1-1001"), QStringLiteral("4-1001"), 125000);
        // The four pages have different types, so the widget they share as a base is asked for.
        QWidget *page = s.push<QWidget>(screen);
        QVERIFY(page);
        ShellSession::settle();
        ui::click(ui::need<QToolButton>(page, qPrintable(prefix + format)));
        QVERIFY(ui::waitUntil([&] { return QFile::exists(platform.saver->answerPath); }));
        QFile f(platform.saver->answerPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first four bytes tell the kind of file: a workbook is a zip archive and starts with
        // PK\x03\x04, a PDF starts with %PDF.
        const QByteArray head = f.read(4);
        QCOMPARE(head, format == QLatin1String("Excel") ? QByteArray("PK\x03\x04") : QByteArray("%PDF"));
        QCOMPARE(platform.saver->requests.size(), 1);
        if (format == QLatin1String("Excel")) {
            // Headed as the PDF is: its title and its period or day.
            // The sheet's own text (written inline) and any shared strings.
            QProcess unzip;
            // The -p option prints the named parts to standard output, so nothing is unpacked to
            // disk. The unzip program has to be on the machine; if it cannot start, the wait below
            // returns false and the test fails.
            unzip.start(QStringLiteral("unzip"),
                { QStringLiteral("-p"), platform.saver->answerPath, QStringLiteral("xl/worksheets/sheet1.xml"),
                    QStringLiteral("xl/sharedStrings.xml") });
            QVERIFY(unzip.waitForFinished(10000));
            const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
            // The trial balance and the balance sheet show the state on one day, the other two
            // cover a period, and the heading differs accordingly.
            const bool oneDay = prefix == QLatin1String("neracaSaldo") || prefix == QLatin1String("neraca");
            QVERIFY2(strings.contains(oneDay ? QStringLiteral(">Per Tanggal: ") : QStringLiteral(">Periode: ")),
                qPrintable(strings.left(400)));
            // The leading > is the end of an XML tag, so the title must stand at the start of a
            // text and not somewhere inside one.
            const char *title = prefix == QLatin1String("bukuBesar") ? ">Buku Besar"
                : prefix == QLatin1String("neracaSaldo")             ? ">Neraca Saldo"
                : prefix == QLatin1String("labaRugi")                ? ">Laporan Laba Rugi"
                                                                     : ">Neraca Keuangan";
            QVERIFY2(strings.contains(QString::fromLatin1(title)), qPrintable(strings.left(400)));
        }
        // Closed while the session still exists; cleanup runs only after this function has
        // destroyed it.
        ShellSession::closeDialogs();
    }
};

ZORVO_TEST(TstBooksPages)
#include "tst_books_pages.moc"
