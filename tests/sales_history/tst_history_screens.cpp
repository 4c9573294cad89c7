/*
 * Drives the sales history, sale detail, receivables, debt payment and billing card screens the
 * way a user would. A test opens a Session, writes sales into its database, pushes a page and then
 * types and taps on widgets found by object name. The outcome is read from three sides: the page's
 * labels and models, the database rows, and the fakes that record what was printed, saved or
 * shared. Because pages load and close asynchronously, steps that depend on fresh data first wait
 * through ui::loaded or ShellSession::settle. Fakes and settings are put in place before the
 * action that uses them.
 */
#include "../export/export_fakes.h"
#include "file_hold.h"
#include "formats/rupiah.h"
#include "history_fixture.h"
#include "page_load_ui.h"
#include "print/cetak_label_helper.h"
#include "sales_history/hutang_model.h"
#include "sales_history/riwayat_model.h"
#include "screens/sales/billing_card_sheet.h"
#include "screens/sales/detail_hutang_page.h"
#include "screens/sales/detail_penjualan_page.h"
#include "screens/sales/hutang_page.h"
#include "screens/sales/riwayat_penjualan_page.h"
#include "screenshot_ui.h"
#include "services/read_job.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

using namespace zt_history;
namespace ui = zt::ui;

namespace {

// Gives an empty text both for a label that is missing and for one that is blank. detailHeader
// relies on this where no debt line is expected.
QString labelText(const QWidget *root, const char *name)
{
    const auto *l = ui::find<QLabel>(root, name);
    return l ? l->text() : QString();
}

// Counts the payments booked against one sale, which shows whether a refused or repeated click
// still wrote something.
int paymentCount(qint64 idPenjualan)
{
    return Session::db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang WHERE id_penjualan = ?"), { idPenjualan })
        .toInt();
}

// A sale that no longer exists comes back as an empty Row, so a test can check a deletion with
// isEmpty() instead of handling an optional.
Row saleRow(qint64 id)
{
    return Session::db().queryOne(QStringLiteral("SELECT * FROM penjualan WHERE id = ?"), { id }).value_or(Row {});
}

// Types the amount and presses confirm without waiting for the outcome. A refused amount can leave
// the dialog open for another try, so callers that expect a booking call settle() afterwards.
QDialog *confirmAmount(QDialog *dialog, const QString &amount)
{
    ui::type(dialog, "hutangDialogAmount", amount);
    ui::tap(ui::need<QPushButton>(dialog, "hutangDialogConfirm"));
    return dialog;
}

} // namespace

// The tests share the helpers above but no data: each one builds its own Session and sales, so
// they can run in any order.
class TstHistoryScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Dialogs left open by a test that failed halfway are closed before the base class cleans
        // up, so they do not reach into the next test.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Typing fast shows the last text's results only; deleting a sale on
    // its detail puts its stock back and the list reloads without it.
    void historySearchAndDelete()
    {
        Session s;
        Database &d = Session::db();
        // The stock of 3 is the figure after 2 were sold. Deleting the sale has to bring it to 5.
        const qint64 produk = d.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("harga_jual"), 5000 },
                { QStringLiteral("current_stock"), 3.0 }, { QStringLiteral("use_stock"), 1 } });
        const qint64 a = addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00012") },
                { QStringLiteral("nama"), QStringLiteral("BUDI") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00.000") },
                { QStringLiteral("total"), 10000.0 }, { QStringLiteral("bayar"), 10000.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") } });
        // The line is tied to the product by id_produk, giving the sale a stocked product whose
        // quantity can be put back.
        addLine(d, a, QStringLiteral("Kopi"), 2, 5000, { { QStringLiteral("id_produk"), produk } });
        // The matching stock movement, linked to the sale by id and invoice number. The line and
        // the movement both say 2, and the return must count them once: 3 + 2 = 5, not 7.
        d.insert(QStringLiteral("inventory"),
            { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
                { QStringLiteral("jenis"), QStringLiteral("OUT") }, { QStringLiteral("qty"), 2.0 },
                { QStringLiteral("harga_modal"), 3000.0 },
                { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00012") },
                { QStringLiteral("referensi"), QStringLiteral("Penjualan") }, { QStringLiteral("id_transaksi"), a },
                { QStringLiteral("timestamp"), QStringLiteral("2026-12-01T10:00:00.000") } });
        // A credit sale with 20000 of 50000 paid. It gives the list a row that must carry the debt
        // mark, and a total that differs from what was received.
        addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261202-00013") },
                { QStringLiteral("nama"), QStringLiteral("siti") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-02T10:00:00.000") },
                { QStringLiteral("total"), 50000.0 }, { QStringLiteral("bayar"), 20000.0 },
                { QStringLiteral("is_hutang"), 1 } });
        // A rental with an empty customer name and the latest date, so it is expected in the first
        // row under the substitute name.
        addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261203-00014") },
                { QStringLiteral("nama"), QString() }, { QStringLiteral("is_transaksi_sewa"), 1 },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-03T10:00:00.000") },
                { QStringLiteral("total"), 30000.0 }, { QStringLiteral("bayar"), 30000.0 } });
        auto *page = s.push<RiwayatPenjualanPage>(QStringLiteral("RiwayatPenjualanPage"));
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 3);
        // The summary adds the totals 10000 + 50000 + 30000 = 90000. Adding the paid amounts
        // instead would give 60000.
        QCOMPARE(labelText(page, "riwayatSummary"), QStringLiteral("3 transaksi • Total Rp 90.000"));
        QCOMPARE(page->model()->index(0).data(RiwayatModel::NamaRole).toString(), QStringLiteral("Pelanggan Umum"));
        // Row 1 is the sale of 2 December, the one with the open debt.
        QVERIFY(page->model()->index(1).data(RiwayatModel::HutangRole).toBool());
        zt::saveScreenshot(page, QStringLiteral("riwayat_penjualan"));

        // "siti" typed key by key, then "budi": only the last text's sales show.
        ui::type(page, "riwayatSearch", QStringLiteral("siti"));
        // Follows at once, so a reading for "siti" may still be under way when this text replaces
        // it. It also matches the stored "BUDI" regardless of case.
        ui::type(page, "riwayatSearch", QStringLiteral("budi"));
        QVERIFY(ui::loaded(page));
        // Even after the page reports itself loaded, a late answer to the first search could still
        // arrive. The pause gives it time to do harm before the rows are checked.
        QTest::qWait(300);
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(
            page->model()->index(0).data(RiwayatModel::NoFakturRole).toString(), QStringLiteral("INV-20261201-00012"));
        // The reset button is expected while a search is active; it is used further down to bring
        // back the full list.
        QVERIFY(ui::need<QPushButton>(page, "riwayatReset")->isVisible());

        // Row 0 is counted within the filtered list, so this opens the sale of BUDI and not the
        // newest sale of all.
        page->openRow(0);
        ShellSession::settle();
        auto *detail = qobject_cast<DetailPenjualanPage *>(s.app.currentScreen());
        QVERIFY(detail);
        ui::tap(ui::need<QToolButton>(detail, "detailHapus"));
        // Tapping delete must first open a question; the sale is removed by the confirm button
        // inside it.
        auto *confirm = ShellSession::openDialog(QStringLiteral("detailDeleteDialog"));
        QVERIFY(confirm);
        zt::saveScreenshot(confirm, QStringLiteral("hapus_faktur"));
        ui::tap(ui::need<QPushButton>(confirm, "detailDeleteConfirm"));
        ShellSession::settle();
        // The detail page closes itself after the deletion, so the list has to be the current
        // screen again.
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(ui::loaded(page));
        // The sale, its lines and the stock are checked separately, since a deletion that missed
        // one of them would leave the database inconsistent.
        QVERIFY(saleRow(a).isEmpty());
        QCOMPARE(
            d.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?"), { a }).toInt(), 0);
        QCOMPARE(d.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { produk }).toDouble(), 5.0);
        // The search "budi" is still active after the return, and its one match is gone, so the
        // list is empty although two sales remain.
        QCOMPARE(page->model()->rowCount(), 0);
        ui::tap(ui::need<QPushButton>(page, "riwayatReset"));
        QVERIFY(ui::loaded(page));
        QCOMPARE(page->model()->rowCount(), 2);
        // What remains is 50000 + 30000 = 80000.
        QCOMPARE(labelText(page, "riwayatSummary"), QStringLiteral("2 transaksi • Total Rp 80.000"));
    }

    // A sale whose digital order has no known outcome is listed as pending,
    // one whose order failed after it was stored as failed; neither as paid.
    void digitalOrdersNotListedAsPaid()
    {
        Session s;
        Database &d = Session::db();
        // The three forms the sn_token field takes here: a serial number for a delivered order, a
        // text beginning with PENDING, and one beginning with GAGAL followed by the reason.
        const QStringList marks { QStringLiteral("SN-1234"), QStringLiteral("PENDING (Cek Riwayat PPOB)"),
            QStringLiteral("GAGAL: Nomor tidak aktif") };
        // The index goes into the invoice number and the minute, so the times rise from 10:00 to
        // 10:02. The last mark is therefore the newest sale and comes first in the list.
        for (int i = 0; i < marks.size(); ++i) {
            // Paid equals total in all three sales. The amounts cannot tell them apart, so the
            // difference must come from the order's state.
            const qint64 id = addSale(d,
                { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-0002%1").arg(i) },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:0%1:00.000").arg(i) },
                    { QStringLiteral("total"), 25100.0 }, { QStringLiteral("bayar"), 25100.0 } });
            // The line is marked digital and carries the mark under test; no product row exists
            // for its id.
            addLine(d, id, QStringLiteral("Telkomsel Pulsa 25.000"), 1, 25100,
                { { QStringLiteral("id_produk"), -55 }, { QStringLiteral("is_digital"), 1 },
                    { QStringLiteral("sn_token"), marks[i] } });
        }
        auto *page = s.push<RiwayatPenjualanPage>(QStringLiteral("RiwayatPenjualanPage"));
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 3);
        // The model hands the state out as an int inside a QVariant, so it is turned back into the
        // enum for a readable comparison.
        auto state = [page](int row) {
            return RiwayatModel::PpobState(page->model()->index(row).data(RiwayatModel::PpobRole).toInt());
        };
        // Newest first.
        QCOMPARE(state(0), RiwayatModel::PpobState::Failed);
        QCOMPARE(state(1), RiwayatModel::PpobState::Pending);
        QCOMPARE(state(2), RiwayatModel::PpobState::None);
        zt::saveScreenshot(page, QStringLiteral("riwayat_penjualan_ppob"));
    }

    // The sales are read off the window's thread: while the file is held
    // from readers the window goes on, and of two searches still reading the last
    // typed one is shown.
    void historyReadsOffTheWindowAndTheLastSearchWins()
    {
        Session s;
        Database &d = Session::db();
        addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00001") },
                { QStringLiteral("nama"), QStringLiteral("budi") }, { QStringLiteral("total"), 10000.0 },
                { QStringLiteral("bayar"), 10000.0 } });
        addSale(d,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00002") },
                { QStringLiteral("nama"), QStringLiteral("siti") }, { QStringLiteral("total"), 20000.0 },
                { QStringLiteral("bayar"), 20000.0 } });
        auto *page = s.push<RiwayatPenjualanPage>(QStringLiteral("RiwayatPenjualanPage"));
        QVERIFY(page);
        // The first load has to be finished before readers are held back, otherwise the page could
        // not show its starting rows.
        QCOMPARE(page->model()->rowCount(), 2);

        // From here until releaseReaders, a search can start but cannot finish reading. That makes
        // the overlap of two searches certain instead of a matter of timing.
        zt::holdFromReaders(d);
        auto *search = ui::need<QLineEdit>(page, "riwayatSearch");
        // Set directly on the field, so the test itself decides when to wait and for what.
        search->setText(QStringLiteral("siti"));
        // The page delays a search by this timer. Once it is no longer active the delay has run
        // out, and the search for "siti" has been handed on.
        auto *delay = page->findChild<QTimer *>(QStringLiteral("riwayatSearchDelay"));
        QVERIFY(ui::waitUntil([delay] { return !delay->isActive(); }));
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        // At 10 ms a free event loop could tick about twenty times within the 200 ms wait. Asking
        // for five leaves room for a slow machine, while a blocked window would give none.
        tick.start(10);
        QTest::qWait(200);
        QVERIFY2(ticks >= 5, "the window's events stopped while the history read");
        // Confirms that the reading is really still held back; without this the tick count would
        // prove nothing.
        QVERIFY(page->isBusy());
        // The second search begins while the first is still held, and its delay also runs out
        // before the release. Both are then waiting for the same file.
        search->setText(QStringLiteral("budi"));
        QVERIFY(ui::waitUntil([delay] { return !delay->isActive(); }));
        zt::releaseReaders(d);
        QVERIFY(ui::loaded(page));
        // The page may be ready while the outdated reading for "siti" is still finishing. Waiting
        // for every job and then settling makes sure its result has had the chance to arrive and
        // be ignored.
        QVERIFY(ui::waitUntil([] { return !ReadJob::anyRunning(); }));
        ShellSession::settle();
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(
            page->model()->index(0).data(RiwayatModel::NoFakturRole).toString(), QStringLiteral("INV-20261201-00001"));
        // The summary is checked along with the rows, because it must come from the same reading
        // as the list.
        QCOMPARE(labelText(page, "riwayatSummary"), QStringLiteral("1 transaksi • Total Rp 10.000"));
    }

    // Header figures of a cash sale and a credit sale; deleting is for the
    // administrator role only.
    void detailHeader_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<int>("hutang");
        QTest::addColumn<QString>("bayarText");
        QTest::addColumn<QString>("sisaText"); // empty: no line
        QTest::addColumn<bool>("canDelete");
        // The sale stores 85000 as paid and 15000 as change. The header shows the money handed
        // over, 85000 + 15000 = 100000.
        QTest::newRow("cash sale, admin") << QStringLiteral("admin") << 85000.0 << 85000.0 << 15000.0 << 0
                                          << QStringLiteral("Bayar: Rp 100.000") << QString() << true;
        // 50000 less the 20000 paid leaves 30000. The owner role gets no delete button either,
        // since that belongs to "admin".
        QTest::newRow("credit sale, owner")
            << QStringLiteral("owner") << 50000.0 << 20000.0 << 0.0 << 1 << QStringLiteral("Bayar: Rp 20.000")
            << QStringLiteral("SISA HUTANG: Rp 30.000") << false;
        // With is_hutang at 0 and the full amount paid, no debt line is expected.
        QTest::newRow("paid off credit sale, cashier") << QStringLiteral("kasir") << 50000.0 << 50000.0 << 0.0 << 0
                                                       << QStringLiteral("Bayar: Rp 50.000") << QString() << false;
    }
    void detailHeader()
    {
        QFETCH(QString, role);
        QFETCH(double, total);
        QFETCH(double, bayar);
        QFETCH(double, kembalian);
        QFETCH(int, hutang);
        QFETCH(QString, bayarText);
        QFETCH(QString, sisaText);
        QFETCH(bool, canDelete);
        // The role is given when the session starts, before the page is built, because the page
        // decides on its delete button from it.
        Session s(role);
        // The name is two blanks. The detail page is expected to print it unchanged, so the label
        // below ends in three spaces: one after the colon and two from the name.
        const qint64 id = addSale(Session::db(),
            { { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar },
                { QStringLiteral("kembalian"), kembalian }, { QStringLiteral("is_hutang"), hutang },
                { QStringLiteral("nama"), QStringLiteral("  ") } });
        // A fractional quantity shows the Indonesian decimal comma: 1.5 becomes "1,5".
        addLine(Session::db(), id, QStringLiteral("Kopi"), 1.5, 10000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        QVERIFY(page);
        QCOMPARE(labelText(page, "detailBayar"), bayarText);
        QCOMPARE(labelText(page, "detailKembalian"), QStringLiteral("Kembalian: ") + Rupiah::format(kembalian));
        // An expected empty text is met here by a label that is absent, as labelText returns the
        // same for both.
        QCOMPARE(labelText(page, "detailSisaHutang"), sisaText);
        QCOMPARE(labelText(page, "detailPelanggan"), QStringLiteral("Pelanggan:   "));
        QCOMPARE(labelText(page, "detailLineQty"), QStringLiteral("1,5 PCS × Rp 10.000"));
        // Without the right to delete, the button must be missing altogether and not merely
        // disabled.
        QCOMPARE(ui::find<QToolButton>(page, "detailHapus") != nullptr, canDelete);
        if (hutang)
            zt::saveScreenshot(page, QStringLiteral("detail_penjualan_hutang"));
    }

    // A reprint says it printed only when it did; without a printer it stops.
    void reprint_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("toast");
        // The jobs column counts receipts handed to the fake printer, whatever the fake then
        // answers.
        QTest::newRow("printed") << QStringLiteral("127.0.0.1:9100") << true << 1
                                 << QStringLiteral("Struk berhasil dicetak ulang.");
        // The receipt is still handed over once, but printing fails. An empty toast column means
        // that no exact message is required, just that none claims success.
        QTest::newRow("printer failed") << QStringLiteral("127.0.0.1:9100") << false << 1 << QString();
        // The fake would report success here, yet no job may reach it: the missing address has to
        // stop the reprint beforehand.
        QTest::newRow("no printer") << QString() << true << 0 << QStringLiteral("Printer belum dipilih.");
    }
    void reprint()
    {
        QFETCH(QString, printer);
        QFETCH(bool, printed);
        QFETCH(int, jobs);
        QFETCH(QString, toast);
        Session s;
        // Stands in for the real printer and records each receipt. Its printed flag is the answer
        // the page gets back.
        FakeOutputs outputs;
        outputs.printed = printed;
        // The setting is left out entirely for the "no printer" row, instead of being stored as an
        // empty text.
        if (!printer.isEmpty())
            QSettings().setValue(QStringLiteral("printer_address"), printer);
        const qint64 id = addSale(Session::db(),
            { { QStringLiteral("total"), 85000.0 }, { QStringLiteral("bayar"), 85000.0 },
                { QStringLiteral("kembalian"), 15000.0 } });
        addLine(Session::db(), id, QStringLiteral("Kopi"), 1, 85000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailCetak"));
        QCOMPARE(outputs.receipts.size(), jobs);
        if (jobs) {
            // The receipt must carry the cash handed over, 85000 + 15000, in line with the header
            // of the detail page.
            QCOMPARE(outputs.receipts.first().amountPaid, 100000.0);
            QCOMPARE(outputs.receipts.first().change, 15000.0);
        }
        // Read once into a variable so that the check and its failure message speak of the same
        // text.
        const QString shown = s.toast();
        if (toast.isEmpty())
            QVERIFY2(!shown.contains(QStringLiteral("berhasil")), qPrintable(shown));
        else
            QCOMPARE(shown, toast);
    }

    void copiesChoice_data()
    {
        // The sheets column is a QVariant so that a row can leave the setting out: an invalid
        // value means the key is not written.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("sheets");
        QTest::addColumn<QString>("third");
        // Four sheets are one for the customer and 4 - 1 = 3 copies, and the button text has to
        // say so.
        QTest::newRow("lengkap 4") << QStringLiteral("lengkap") << QVariant(4)
                                   << QStringLiteral(
                                          "Cetak Rangkap (4 Lembar)\n1 lembar nota konsumen & 3 lembar salinan arsip");
        // With no number stored the page falls back to two sheets, one for the customer and one
        // copy.
        QTest::newRow("lengkap absent")
            << QStringLiteral("lengkap") << QVariant()
            << QStringLiteral("Cetak Rangkap (2 Lembar)\n1 lembar nota konsumen & 1 lembar salinan arsip");
        // In this format the stored 5 must not appear: the button offers the fixed pair of notes.
        QTest::newRow("dapur") << QStringLiteral("dapur") << QVariant(5)
                               << QStringLiteral("Cetak Rangkap 2 (Keduanya)\nCetak nota konsumen & nota internal");
    }
    void copiesChoice()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, sheets);
        QFETCH(QString, third);
        Session s;
        FakeOutputs outputs;
        QSettings set;
        set.setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1:9100"));
        // Turning on multiple copies is what makes the print button ask first instead of printing
        // straight away.
        set.setValue(QStringLiteral("printer_cetak_rangkap"), true);
        set.setValue(QStringLiteral("printer_format_rangkap"), format);
        if (sheets.isValid())
            set.setValue(QStringLiteral("printer_jumlah_copy_lengkap"), sheets);
        // No fields are given, so the sale consists of the fixture's defaults; its amounts do not
        // matter here.
        const qint64 id = addSale(Session::db(), {});
        addLine(Session::db(), id, QStringLiteral("Kopi"), 1, 10000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailCetak"));
        // Nothing may be printed before the user has chosen in the sheet.
        QCOMPARE(outputs.receipts.size(), 0);
        auto *sheet = ShellSession::openDialog(QStringLiteral("detailChoiceSheet"));
        QVERIFY(sheet);
        QCOMPARE(ui::need<QPushButton>(sheet, "detailChoiceRangkap")->text(), third);
        ui::tap(ui::need<QPushButton>(sheet, "detailChoiceRangkap"));
        QCOMPARE(outputs.receipts.size(), 1);
        // The choice has to travel with the receipt. Printing one without this flag would look the
        // same to the job count.
        QVERIFY(outputs.receipts.first().forceRangkap);
    }

    // Sharing and labels hand the sale on; a sale without lines refuses.
    void shareAndLabels()
    {
        Session s;
        // Two fakes are needed: this one records receipts, labels and images, the other one
        // sharing and printing through the platform.
        FakeOutputs outputs;
        zt_export::FakePlatform platform;
        const qint64 id = addSale(Session::db(), { { QStringLiteral("no_faktur"), QStringLiteral("INV-9") } });
        addLine(Session::db(), id, QStringLiteral("Es Teh"), 2, 5000);
        addLine(Session::db(), id, QStringLiteral("Kopi"), 0.5, 10000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        zt::saveScreenshot(page, QStringLiteral("detail_penjualan"));
        ui::tap(ui::need<QToolButton>(page, "detailTeks"));
        // Just the opening of the text is compared, so lines further down can change without
        // breaking this test.
        QVERIFY(platform.share->text.startsWith(QStringLiteral("🧾 Struk Penjualan\nNo Faktur : INV-9\n")));
        ui::tap(ui::need<QToolButton>(page, "detailLabelCup"));
        QCOMPARE(outputs.cupLabels.size(), 1);
        // Adds up the labels per line: 2 cups for the tea and 1 for the half portion of coffee, so
        // 3. A fraction counts as a whole cup.
        int cups = 0;
        for (const QVariantMap &l : outputs.cupLabels.first())
            cups += CetakLabelHelper::cupsOf(l);
        QCOMPARE(cups, 3);
        // Makes the image fail first. The reason must reach the user in the toast, after the
        // page's own sentence.
        outputs.imageError = QStringLiteral("desain rusak");
        ui::tap(ui::need<QToolButton>(page, "detailGambar"));
        QCOMPARE(s.toast(), QStringLiteral("Gagal membuat gambar struk.\ndesain rusak"));
        // The error is cleared and a path set, so the same button now succeeds on the same page.
        // This shows that the earlier failure left nothing behind.
        outputs.imageError.clear();
        // The path is passed on as it is, so no file has to exist behind it.
        outputs.imagePath = QStringLiteral("/tmp/struk_1.png");
        ui::tap(ui::need<QToolButton>(page, "detailGambar"));
        QCOMPARE(platform.share->paths, QStringList { QStringLiteral("/tmp/struk_1.png") });
        // Replaces the receipt text shared earlier in this test, so the image goes out with its
        // own short caption.
        QCOMPARE(platform.share->text, QStringLiteral("Struk: INV-9"));
        ui::tap(ui::need<QToolButton>(page, "detailPdf"));
        QCOMPARE(platform.printing->calls, 1);

        // A sale without lines. The page must still open and say that there are none, while text
        // sharing and labels refuse with messages of their own.
        const qint64 empty = addSale(Session::db(), {});
        auto *bare = s.push<DetailPenjualanPage>(new DetailPenjualanPage(empty));
        QVERIFY(ui::find<QLabel>(bare, "detailNoLines"));
        ui::tap(ui::need<QToolButton>(bare, "detailTeks"));
        QCOMPARE(s.toast(), QStringLiteral("Data belum lengkap."));
        ui::tap(ui::need<QToolButton>(bare, "detailLabelCup"));
        QCOMPARE(s.toast(), QStringLiteral("Data tidak ditemukan."));
    }

    // Without a fake, "Gambar" draws the sale in the chosen receipt design and
    // shares that PNG.
    void imageShareUsesTheReceiptDesigns()
    {
        Session s;
        // Just the platform is faked here. FakeOutputs is left out on purpose, since it would
        // answer with a prepared path and nothing would be drawn.
        zt_export::FakePlatform platform;
        const qint64 id = addSale(Session::db(), { { QStringLiteral("no_faktur"), QStringLiteral("INV-7") } });
        addLine(Session::db(), id, QStringLiteral("Kopi"), 2, 5000);
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        ui::tap(ui::need<QToolButton>(page, "detailGambar"));
        QCOMPARE(platform.share->paths.size(), 1);
        // Reading the file back proves that a real picture was written: QImage stays null when the
        // file is missing or cannot be decoded.
        const QImage image(platform.share->paths.first());
        QVERIFY(!image.isNull());
        QVERIFY(image.height() > 0);
        QCOMPARE(platform.share->text, QStringLiteral("Struk: INV-7"));
        // The drawn file is removed by the test itself.
        QFile::remove(platform.share->paths.first());
    }

    // Guarantee photos: a badge only for a file on disk, from every stored form.
    void guaranteePhotos_data()
    {
        QTest::addColumn<QString>("form");
        // %1 is replaced by the path of the photo that exists and %2 by the one that does not, in
        // both stored forms.
        QTest::newRow("object") << QStringLiteral("{\"identitas\":\"%1\",\"penyewa\":\"%2\"}");
        QTest::newRow("joined") << QStringLiteral("%1|%2");
    }
    void guaranteePhotos()
    {
        QFETCH(QString, form);
        Session s;
        const QString ktp = home().path() + QStringLiteral("/ktp.png");
        // A real file is written for the identity photo, since the badge depends on the file being
        // on disk.
        QImage(40, 30, QImage::Format_RGB32).save(ktp);
        // This path is stored with the sale but no file is created for it, so its badge must stay
        // away.
        const QString gone = home().path() + QStringLiteral("/hilang.png");
        // The two-argument form of arg() fills both places in one pass, so a percent sign inside
        // the first path is not mistaken for a place marker.
        const qint64 id = addSale(Session::db(),
            { { QStringLiteral("is_transaksi_sewa"), 1 }, { QStringLiteral("status_sewa"), QStringLiteral("aktif") },
                { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
                { QStringLiteral("foto_jaminan_path"), form.arg(ktp, gone) } });
        auto *page = s.push<DetailPenjualanPage>(new DetailPenjualanPage(id));
        QVERIFY(ui::find<QToolButton>(page, "detailFotoIdentitas"));
        QVERIFY(!ui::find<QToolButton>(page, "detailFotoPenyewa"));
        // An active rental must also show its state and offer the button for the return.
        QCOMPARE(labelText(page, "detailSewaStatus"), QStringLiteral("SEDANG DISEWA"));
        QVERIFY(ui::find<QPushButton>(page, "detailProsesKembali"));
    }

    // One card per phone number with the total of its invoices; the
    // summary ignores the search.
    void receivablesList()
    {
        Session s;
        Database &d = Session::db();
        // Two invoices share a phone number and must become one card of 50000 + 25000 = 75000; the
        // third belongs to another number.
        creditSale(d, QStringLiteral("A1"), QStringLiteral("0812-1"), QStringLiteral("2026-12-01T10:00:00.000"), 50000,
            0, QStringLiteral("BUDI"));
        creditSale(d, QStringLiteral("A2"), QStringLiteral("0812-1"), QStringLiteral("2026-12-02T10:00:00.000"), 25000,
            0, QStringLiteral("BUDI"));
        creditSale(d, QStringLiteral("B1"), QStringLiteral("0857-2"), QStringLiteral("2026-12-02T10:00:00.000"), 10000,
            0, QStringLiteral("Siti"));
        auto *page = s.push<HutangPage>(QStringLiteral("HutangPage"));
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->index(0).data(HutangModel::SisaRole).toDouble(), 75000.0);
        // 75000 + 10000 = 85000 over both customers.
        QCOMPARE(labelText(page, "hutangSummaryTotal"), QStringLiteral("Rp 85.000"));
        zt::saveScreenshot(page, QStringLiteral("hutang"));
        // Blanks around the text and the difference in case must not matter: "  BUD " still finds
        // BUDI.
        ui::type(page, "hutangSearch", QStringLiteral("  BUD "));
        QCOMPARE(page->model()->rowCount(), 1);
        ui::type(page, "hutangSearch", QStringLiteral("Tidak Ada"));
        QCOMPARE(page->model()->rowCount(), 0);
        // The message quotes the keyword in small letters, the form in which the page searches,
        // and not as it was typed.
        QCOMPARE(
            labelText(page, "hutangEmptyText"), QStringLiteral("Tidak ada pelanggan dengan kata kunci \"tidak ada\"."));
        // The list is empty at this point, yet the summary still counts both customers, because it
        // covers every open debt.
        QCOMPARE(labelText(page, "hutangSummaryCount"), QStringLiteral("2 pelanggan memiliki tagihan"));
        zt::saveScreenshot(page, QStringLiteral("hutang_tidak_ditemukan"));
    }

    // 20,000 (older) and 25,000: 45,001 is refused, 30,000 leaves 15,000 on
    // the newer; an instalment of the whole debt closes it; a double click
    // books one payment.
    void debtPayments()
    {
        Session s;
        Database &d = Session::db();
        const qint64 older = creditSale(
            d, QStringLiteral("INV-A"), QStringLiteral("0812"), QStringLiteral("2026-12-01T10:00:00.000"), 20000, 0);
        const qint64 newer = creditSale(
            d, QStringLiteral("INV-B"), QStringLiteral("0812"), QStringLiteral("2026-12-02T10:00:00.000"), 25000, 0);
        // The name is left empty, so the invoices must be found by the phone number alone.
        auto *page = s.push<DetailHutangPage>(new DetailHutangPage(QString(), QStringLiteral("0812")));
        QVERIFY(page);
        QCOMPARE(page->listHutang().size(), 2);
        QCOMPARE(labelText(page, "detailHutangTotal"), QStringLiteral("Rp 45.000"));
        zt::saveScreenshot(page, QStringLiteral("detail_hutang"));

        // The call returns the dialog while it is still open, so the test can go on working with
        // it.
        QDialog *payoff = page->pelunasanSekaligus();
        zt::saveScreenshot(payoff, QStringLiteral("pelunasan_dialog"));
        // One rupiah above the debt of 20000 + 25000 = 45000, the smallest amount that must be
        // refused.
        confirmAmount(payoff, QStringLiteral("45001"));
        // The message is looked up on the dialog's own toast host, because it has to appear over
        // the dialog and not on the page behind it.
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(payoff))->message(),
            QStringLiteral("Nominal melebihi total hutang."));
        // After a refusal the dialog must stay open. The next two amounts are entered into the
        // same one.
        QVERIFY(payoff->isVisible());
        confirmAmount(payoff, QStringLiteral("0"));
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(payoff))->message(),
            QStringLiteral("Nominal tidak boleh 0."));
        // Both refusals must have stopped before anything was written.
        QCOMPARE(paymentCount(older) + paymentCount(newer), 0);
        // 20000 closes the older invoice and 10000 goes to the newer, which is why its paid amount
        // reads 10000 below and 15000 remains.
        confirmAmount(payoff, QStringLiteral("30000"));
        ShellSession::settle();
        QCOMPARE(saleRow(older).value(QStringLiteral("is_hutang")).toInt(), 0);
        QCOMPARE(saleRow(newer).value(QStringLiteral("bayar")).toDouble(), 10000.0);
        QCOMPARE(page->listHutang().size(), 1);
        QCOMPARE(labelText(page, "detailHutangTotal"), QStringLiteral("Rp 15.000"));

        // Above the invoice's debt, then exactly it with a double click.
        QDialog *cicil = page->bayarCicilan(page->listHutang().first());
        confirmAmount(cicil, QStringLiteral("15001"));
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(cicil))->message(),
            QStringLiteral("Nominal melebihi sisa hutang."));
        // The amount is typed without confirmAmount, because the clicks below have to be made one
        // by one.
        ui::type(cicil, "hutangDialogAmount", QStringLiteral("15000"));
        auto *confirm = ui::need<QPushButton>(cicil, "hutangDialogConfirm");
        QCOMPARE(confirm->text(), QStringLiteral("Bayar && Cetak")); // drawn as "Bayar & Cetak"
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The second click of an impatient user, sent before the event loop has settled.
        QTest::mouseDClick(confirm, Qt::LeftButton);
        // Emitting the signal directly reaches the handler even if the button has been disabled
        // meanwhile. The guard against a second booking must therefore not rest on the button's
        // state alone.
        emit confirm->clicked();
        ShellSession::settle();
        QCOMPARE(paymentCount(newer), 2); // the pay-off's part and this instalment
        QCOMPARE(saleRow(newer).value(QStringLiteral("is_hutang")).toInt(), 0);
        QVERIFY(page->listHutang().isEmpty());
        // With nothing owed the page swaps its payment bar for the empty notice, so no further
        // payment can be started.
        QVERIFY(ui::need<QLabel>(page, "detailHutangEmpty")->isVisible());
        QVERIFY(!ui::need<QWidget>(page, "detailHutangBottom")->isVisible());
        QCOMPARE(s.toast(), QStringLiteral("Cicilan berhasil dibayar."));
    }

    // The instalment receipt names the cash type chosen in the dialog, not
    // "Tunai", and stores the payment under it.
    void instalmentReceiptNamesItsCashType()
    {
        Session s;
        FakeOutputs outputs;
        Database &d = Session::db();
        // The added type is active but not the default, so it ends up on the receipt just when the
        // choice in the dialog is really used.
        d.exec(QStringLiteral("INSERT INTO jenis_kas (nama, is_active, is_default) VALUES ('QRIS Toko', 1, 0)"));
        // An address is set so that a receipt can be printed at all; in the reprint test, a
        // missing one yields no job.
        QSettings().setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        const qint64 sale = creditSale(
            d, QStringLiteral("INV-Q"), QStringLiteral("0813"), QStringLiteral("2026-12-01T10:00:00.000"), 50000, 0);
        auto *page = s.push<DetailHutangPage>(new DetailHutangPage(QStringLiteral("Bu Sri"), QStringLiteral("0813")));
        QVERIFY(page);
        QDialog *cicil = page->bayarCicilan(page->listHutang().first());
        auto *kas = ui::need<QComboBox>(cicil, "hutangDialogKas");
        // findText gives -1 for an unknown entry, which would clear the selection. The check that
        // follows catches that before a payment is made.
        kas->setCurrentIndex(kas->findText(QStringLiteral("QRIS Toko")));
        QCOMPARE(kas->currentText(), QStringLiteral("QRIS Toko"));
        confirmAmount(cicil, QStringLiteral("20000"));
        ShellSession::settle();
        QCOMPARE(paymentCount(sale), 1);
        QCOMPARE(outputs.receipts.size(), 1);
        // The receipt field is an optional, so the expected value is wrapped too. A receipt
        // without any cash type fails as well.
        QCOMPARE(outputs.receipts.first().jenisKas, std::optional<QString>(QStringLiteral("QRIS Toko")));
        // The receipt shows the instalment of 20000 and not the whole debt of 50000.
        QCOMPARE(outputs.receipts.first().amountPaid, 20000.0);
    }

    // A second receivables page left open on the same debt: the store reads
    // what is still owed, refuses what the first page already took, and the
    // stale page reads again and closes its dialog, whose limit went stale.
    void aStalePageIsRefusedAndReadsAgain_data()
    {
        QTest::addColumn<double>("paidFirst");
        QTest::addColumn<bool>("payOff"); // the stale page's dialog
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("leftShown"); // "" when nothing is owed
        // The first page pays all 20000, so the stale page's instalment meets an invoice that is
        // already settled and is refused by its number.
        QTest::newRow("instalment after the rest was paid")
            << 20000.0 << false << QStringLiteral("Faktur INV-S sudah lunas") << QString();
        // After 5000 there is 20000 - 5000 = 15000 left, so the 20000 still offered by the stale
        // page is too much. The refusal names both amounts.
        QTest::newRow("instalment above what is left")
            << 5000.0 << false << QStringLiteral("Jumlah bayar Rp 20.000 melebihi sisa hutang Rp 15.000 (faktur INV-S)")
            << QStringLiteral("Rp 15.000");
        // A pay-off covers the customer's whole debt, so its refusal speaks of Rp 0 remaining and
        // names no invoice.
        QTest::newRow("pay-off after the rest was paid")
            << 20000.0 << true << QStringLiteral("Jumlah bayar Rp 20.000 melebihi sisa hutang Rp 0") << QString();
    }
    void aStalePageIsRefusedAndReadsAgain()
    {
        QFETCH(double, paidFirst);
        QFETCH(bool, payOff);
        QFETCH(QString, refusal);
        QFETCH(QString, leftShown);
        Session s;
        Database &d = Session::db();
        const qint64 sale = creditSale(
            d, QStringLiteral("INV-S"), QStringLiteral("0814"), QStringLiteral("2026-12-01T10:00:00.000"), 20000, 0);
        // Opened first, so it reads the debt of 20000 before the other page takes its payment.
        auto *stale
            = s.push<DetailHutangPage>(new DetailHutangPage(QStringLiteral("Pak Andi"), QStringLiteral("0814")));
        QVERIFY(stale);
        QCOMPARE(stale->listHutang().size(), 1);
        auto *first
            = s.push<DetailHutangPage>(new DetailHutangPage(QStringLiteral("Pak Andi"), QStringLiteral("0814")));
        // The test is meaningless unless the second push really created a separate page.
        QVERIFY(first && first != stale);
        confirmAmount(first->bayarCicilan(first->listHutang().first()), QString::number(qint64(paidFirst)));
        ShellSession::settle();
        QCOMPARE(paymentCount(sale), 1);
        // Removes the paying page, so that the outdated one comes back to the front with its old
        // figures.
        QVERIFY(s.app.pop());
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), stale);
        QCOMPARE(labelText(stale, "detailHutangTotal"), QStringLiteral("Rp 20.000")); // as it read it

        // The refused dialog is expected to close and may be deleted with it. QPointer turns null
        // in that case, so the later check does not touch a dead object.
        QPointer<QDialog> dialog
            = payOff ? stale->pelunasanSekaligus() : stale->bayarCicilan(stale->listHutang().first());
        // 20000 still fits the limit the dialog took from the outdated page, so its own check lets
        // it through. The refusal has to come from the store, which reads the present debt.
        confirmAmount(dialog, QStringLiteral("20000"));
        ShellSession::settle();
        QVERIFY2(s.toast().contains(refusal), qPrintable(s.toast()));
        // Still one payment: the refused one must leave no row behind.
        QCOMPARE(paymentCount(sale), 1);
        QCOMPARE(saleRow(sale).value(QStringLiteral("bayar")).toDouble(), paidFirst);
        // The excess must not be accepted and recorded as change either.
        QCOMPARE(saleRow(sale).value(QStringLiteral("kembalian")).toDouble(), 0.0);
        QVERIFY(!dialog || !dialog->isVisible());
        // Both sides are empty or both are not: after reading again, the page lists the invoice
        // exactly when something is still owed.
        QCOMPARE(stale->listHutang().isEmpty(), leftShown.isEmpty());
        if (leftShown.isEmpty())
            QVERIFY(ui::need<QLabel>(stale, "detailHutangEmpty")->isVisible());
        else
            QCOMPARE(labelText(stale, "detailHutangTotal"), leftShown);
        // The row's name goes into the file name with blanks turned to underscores, so each row
        // keeps a picture of its own.
        zt::saveScreenshot(&s.app,
            QStringLiteral("detail_hutang_refused_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // The card's sheet: saved, cancelled, shared with the message, chat link.
    void billingCardSheet()
    {
        Session s;
        zt_export::FakePlatform platform;
        // The shop's details are stored before the sheet is opened, since the card and its message
        // are made from them.
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Warung Sejahtera"));
        QSettings().setValue(QStringLiteral("toko_alamat"), QStringLiteral("Jl. Merdeka 10, Bandung"));
        QSettings().setValue(QStringLiteral("toko_hp"), QStringLiteral("0812-000-111"));
        Database &d = Session::db();
        // Seventeen invoices make a long card. Six of them (i = 0, 3, 6, 9, 12, 15) already have
        // 2500 paid and owe 10000, and the other eleven owe 12500.
        for (int i = 0; i < 17; ++i)
            creditSale(d, QStringLiteral("INV-20261201-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                QStringLiteral("0812-345 678"),
                QStringLiteral("2026-12-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')), 12500, i % 3 ? 0 : 2500,
                QStringLiteral("Ani Dewi"));
        auto *page = s.push<DetailHutangPage>(
            new DetailHutangPage(QStringLiteral("Ani Dewi"), QStringLiteral("0812-345 678")));
        // The handler's result is cast, so a null here means that no billing sheet was opened.
        auto *sheet = qobject_cast<BillingCardSheet *>(page->onTapKartuTagihanWa());
        QVERIFY(sheet);
        ShellSession::settle();
        // The width is fixed; the saved file is compared with the same 950 further down.
        QCOMPARE(sheet->image().width(), 950);
        // Goes to the screenshot directory when that variable is set, and otherwise to the test's
        // home directory.
        sheet->image().save(
            qEnvironmentVariable("ZORVO_SCREENSHOT_DIR", home().path()) + QStringLiteral("/kartu_tagihan.png"));
        zt::saveScreenshot(sheet, QStringLiteral("kartu_tagihan_sheet"));

        // The fake plays a user who closes the save dialog. That must be reported as a
        // cancellation, and the sheet must stay usable.
        platform.saver->cancel = true;
        ui::tap(ui::need<QPushButton>(sheet, "kartuTagihanSimpan"));
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Penyimpanan gambar dibatalkan."));
        QVERIFY(ui::need<QPushButton>(sheet, "kartuTagihanSimpan")->isVisible());
        QCOMPARE(platform.saver->requests.size(), 1);
        // The suggestion may include a folder, so just the file name is looked at. The blank in
        // "Ani Dewi" has become an underscore.
        QVERIFY(QFileInfo(platform.saver->requests.first().suggestedName)
                    .fileName()
                    .startsWith(QStringLiteral("Kartu_Tagihan_Ani_Dewi_")));

        // The same sheet is asked again, this time with a path as the answer, which shows that
        // cancelling did not block a second try.
        platform.saver->cancel = false;
        platform.saver->answerPath = home().path() + QStringLiteral("/kartu.png");
        ui::tap(ui::need<QPushButton>(sheet, "kartuTagihanSimpan"));
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Kartu tagihan disimpan di:\n") + platform.saver->answerPath);
        // Opening the file shows that it was really written, and at the card's full width instead
        // of the size of a preview.
        QCOMPARE(QImage(platform.saver->answerPath).width(), 950);

        ui::tap(ui::need<QPushButton>(sheet, "kartuTagihanBagikan"));
        QCOMPARE(platform.share->paths.size(), 1);
        // The shared picture is a file of its own with another name than the saved one, so sharing
        // does not depend on having saved first.
        QVERIFY(QFileInfo(platform.share->paths.first()).fileName().startsWith(QStringLiteral("tagihan_Ani_Dewi_")));
        // The text sent along must be the message held by the sheet itself, including the shop
        // name between WhatsApp's asterisks for bold.
        QCOMPARE(platform.share->text, sheet->message());
        QVERIFY(sheet->message().contains(QStringLiteral("*Warung Sejahtera*")));

        // The chat link cannot be opened in this test, so the sheet has to say so instead of
        // failing silently.
        ui::tap(ui::need<QPushButton>(sheet, "kartuTagihanChat"));
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet))->message(),
            QStringLiteral("Tidak dapat membuka aplikasi WhatsApp."));
    }
};

// As the class with Q_OBJECT lives in this .cpp file, its moc output has to be included below it.
ZORVO_TEST(TstHistoryScreens)
#include "tst_history_screens.moc"
