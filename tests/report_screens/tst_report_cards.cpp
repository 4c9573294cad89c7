/*
 * Drives the report pages as a user would, through clicks and typing, and checks the cards they
 * show, the sheets they open and the printed best-seller list. Apart from the plain-figure test,
 * each test starts a MenuSession, inserts its rows straight into the database and only then opens
 * a page, because the page's model is read as soon as it has loaded. Helpers turn a model row into
 * a ReportCard, so the texts, colours and icons are compared as data while the mouse clicks go
 * through the real list view. Sheets are separate top-level windows and are found by object name.
 * PDF output is turned back into text and compared with the whitespace taken out.
 */
#include "../export/export_fakes.h"
#include "../shell/menu_fixture.h"
#include "page_load_ui.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "export/pdf_helper.h"
#include "formats/iso_date.h"
#include "reports/report_data.h"
#include "screens/reports/report_card_delegate.h"
#include "screens/reports/report_pages.h"
#include "screens/reports/report_sheet.h"
#include "widgets/icons.h"

#include "formats/shown_date.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Asks the provider on every call instead of keeping the reference, so a test works on whichever
// database the provider holds at that moment. The tests call it only after their session has been
// set up.
Database &db()
{
    return DatabaseProvider::instance().database();
}

// No test here picks a period, so the rows must fall in the one a page opens with. The cash shift
// test shows that period as today to today. The same value builds the expected date texts.
QDate today()
{
    return QDate::currentDate();
}

// Gives a time on day `d` as the text stored in the date columns. `h` must be 0 to 23 and `m` 0 to
// 59, since QTime is invalid outside those ranges.
QString at(const QDate &d, int h, int m = 0)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m)));
}

// Inserts a sale of today that is paid in full in cash: `bayar` takes the same amount as `total`.
// Without `nama` the column is left out of the insert instead of being set to an empty text; the
// pages then show "Nama: -" or "Tanpa Nama".
void sale(const QString &faktur, int hour, double total, const QString &status = QStringLiteral("completed"),
    const QString &nama = {})
{
    QVariantMap row { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), at(today(), hour) },
        { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total }, { QStringLiteral("status"), status },
        { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") } };
    if (!nama.isEmpty())
        row.insert(QStringLiteral("nama"), nama);
    db().insert(QStringLiteral("penjualan"), row);
}

// Inserts a stock-keeping product and returns its row id, which the movement, serial and sale
// detail rows need as `id_produk`. The selling price is twice `modal`, so a modal of 2000 sells at
// 4000. No unit or category is set, so the "PCS" and "Non Kategori" expected further down are what
// a product without them shows.
qint64 product(const QString &nama, double stock, double modal, bool serial = false, const QString &barcode = {})
{
    QVariantMap row { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
        { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
        { QStringLiteral("use_serial_number"), serial ? 1 : 0 }, { QStringLiteral("current_stock"), stock } };
    if (!barcode.isEmpty())
        row.insert(QStringLiteral("barcode"), barcode);
    return db().insert(QStringLiteral("produk"), row);
}

// Opens a page of the given type and returns it once it has loaded. Rows the page should show must
// be in the database before this call, because the tests read the model straight afterwards
// without a reload.
template<class Page> Page *open(MenuSession &s)
{
    auto *page = new Page;
    s.app.push(page);
    ShellSession::settle();
    zt::ui::loaded(page);
    return page;
}

// Reads the card through the model the view uses, so `row` is a position in the shown list: after
// a search, row 0 is the first match and not the first record.
ReportCard card(ReportPage *page, int row)
{
    return page->model()->index(row, 0).data(ReportRowsModel::CardRole).value<ReportCard>();
}

// Only the texts of the body lines; colours and right-hand texts are dropped. Tests that care
// about those walk the lines themselves.
QStringList lines(const ReportCard &c)
{
    QStringList out;
    for (const ReportCard::Line &l : c.lines)
        out << l.text;
    return out;
}

QListView *cards(ReportPage *page)
{
    return zt::ui::need<QListView>(page, "reportCards");
}

// Clicks the card at `row` at a point the delegate gives (its action button,
// its detail button), or on its title when `where` is empty.
void clickCard(ReportPage *page, int row, const std::function<QRect(const QRect &, const QModelIndex &)> &where = {})
{
    QListView *view = cards(page);
    const QModelIndex i = page->model()->index(row, 0);
    // Scrolling has to come before the rectangle is read: visualRect is in viewport coordinates,
    // and a card scrolled out of view would give a point that the click cannot reach.
    view->scrollTo(i);
    const QRect item = view->visualRect(i);
    // The title point is fixed at 80 px right and 18 px down from the card's corner, so a card at
    // (0, 100) is clicked at (80, 118). A `where` that returns a null rectangle has no usable
    // centre, so a button must be on show before it is clicked.
    const QPoint p = where ? where(item, i).center() : item.topLeft() + QPoint(80, 18);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    ShellSession::settle();
}

// Searches the top-level windows, as a sheet is not looked for among the page's children. The
// visibility test makes a closed sheet count as gone even while its object still exists. Returns
// null when none is open, which the tests use to prove that a sheet was closed or never opened.
ReportSheet *sheet(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<ReportSheet *>(w); s && s->objectName() == name && s->isVisible())
            return s;
    return nullptr;
}

// Titles of a sheet's list from top to bottom. It takes a view because card() needs a ReportPage;
// sheet lists give their cards under the same role.
QStringList cardTitles(QListView *view)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data(ReportRowsModel::CardRole).value<ReportCard>().title;
    return out;
}

// A tick box reacts to its box and label, not to the blank at its right.
void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ShellSession::settle();
}

// Removes every kind of whitespace, line breaks included, so column gaps and wrapped cells in the
// PDF text do not matter. Both sides of a comparison must go through it: "3 PCS" becomes "3PCS".
QString squeezed(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Feeds the PDF to the pdftotext tool on standard input and reads the text from standard output,
// which is what the two "-" arguments mean. "-layout" keeps the cells of a table row side by side,
// so a whole row can be searched for as one string. The tool must be installed where the tests
// run.
QString pdfText(const QByteArray &pdf)
{
    return QString::fromUtf8(zt_export::runTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") }, pdf));
}

} // namespace

// Qt Test runs each private slot as a test by itself, except `cleanup`, which follows every test,
// and the `_data` slot, which only fills a table. No slot relies on rows left by another.
class TstReportCards : public zt::TestCase {
    Q_OBJECT

private slots:
    // A failing QCOMPARE or QVERIFY returns from the test at once and skips the lines that close
    // its sheets. Closing them here keeps them from staying open into the next test, where sheet()
    // could find them.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // The badge counts the shown cards, so a search renumbers them; a held
    // bill says so on its card.
    void salesCardsNumberTheShownList()
    {
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("INV-001"), 8, 15000, QStringLiteral("completed"), QStringLiteral("Budi"));
        sale(QStringLiteral("INV-002"), 9, 5000);
        sale(QStringLiteral("TRX-003"), 10, 7000, QStringLiteral("pending"));
        auto *page = open<LaporanPenjualanPage>(s);
        QVERIFY(cards(page)->isVisible());
        QVERIFY(!zt::ui::need(page, "reportTable")->isVisible());
        QCOMPARE(page->model()->rowCount(), 3);
        // Sales come newest first: the 10:00 bill was inserted last and leads with number 1, and
        // the 08:00 one ends up at row 2.
        const ReportCard first = card(page, 0);
        QCOMPARE(first.lead, ReportCard::Lead::Number);
        QCOMPARE(first.leadText, QStringLiteral("1"));
        QCOMPARE(first.title, QStringLiteral("Faktur: TRX-003"));
        QCOMPARE(lines(first),
            (QStringList { QStringLiteral("Tanggal: ") + today().toString(Qt::ISODate), QStringLiteral("Nama: -"),
                QStringLiteral("Open bill (ditahan)") }));
        QCOMPARE(first.trailing, QStringLiteral("Rp 7.000"));
        QCOMPARE(card(page, 2).title, QStringLiteral("Faktur: INV-001"));
        QCOMPARE(lines(card(page, 2)).at(1), QStringLiteral("Nama: Budi"));
        zt::saveScreenshot(page->window(), QStringLiteral("report_cards_sales"));

        // Typed in lower case on purpose: the search ignores case, finds INV-001 and INV-002 and
        // drops TRX-003. The 9:00 sale moves up from number 2 to number 1.
        zt::ui::type(page, "reportSearch", QStringLiteral("inv"));
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(card(page, 0).leadText, QStringLiteral("1"));
        QCOMPARE(card(page, 0).title, QStringLiteral("Faktur: INV-002"));
        QCOMPARE(card(page, 1).leadText, QStringLiteral("2"));
    }

    // Unlike the sales page, this one lists the oldest movement first, so the expected rows follow
    // the order of the inserts at 8, 9 and 10.
    void movementCardsCarryArrowAndKindBadges()
    {
        MenuSession s(QStringLiteral("owner"));
        const qint64 p = product(QStringLiteral("Gula"), 10, 10000);
        // `ket` is the optional note. When it is empty the column is left out, and the card must
        // then have two lines and not a blank third one.
        const auto move = [&](const QString &jenis, double qty, int hour, const QString &ket) {
            QVariantMap row { { QStringLiteral("id_produk"), p },
                { QStringLiteral("nama_produk"), QStringLiteral("Gula") }, { QStringLiteral("jenis"), jenis },
                { QStringLiteral("qty"), qty }, { QStringLiteral("harga_modal"), 10000.0 },
                { QStringLiteral("no_faktur"), QStringLiteral("MV") },
                { QStringLiteral("timestamp"), at(today(), hour) } };
            if (!ket.isEmpty())
                row.insert(QStringLiteral("keterangan"), ket);
            db().insert(QStringLiteral("inventory"), row);
        };
        move(QStringLiteral("IN"), 5, 8, {});
        move(QStringLiteral("IN"), 2.5, 9, QStringLiteral("restok"));
        move(QStringLiteral("OUT"), 3, 10, {});
        auto *page = open<LaporanMutasiStokPage>(s);
        QCOMPARE(page->model()->rowCount(), 3);
        // The month name depends on the locale, so the expected day is built with the locale the
        // program shows dates in and not with the system's.
        const QString stamp = ShownDate::locale().toString(today(), QStringLiteral("dd MMM yyyy"));
        struct Want {
            QString arrow;
            QColor fill;
            QStringList lines;
            QString badge;
        };
        const QColor green(0x2e, 0x7d, 0x32);
        const QColor red(0xc6, 0x28, 0x28);
        // Incoming stock has a "+" before its quantity, outgoing stock has no sign, and only the
        // arrow, the colour and the badge mark it as going out. The 2.5 also covers the decimal
        // comma, "2,5". The badge takes the same colour as the arrow's background, hence the
        // single `fill`.
        const QList<Want> want {
            { QStringLiteral("arrow_downward"), green,
                { stamp + QStringLiteral(" 08:00"), QStringLiteral("+5 PCS @ Rp 10.000") }, QStringLiteral("IN") },
            { QStringLiteral("arrow_downward"), green,
                { stamp + QStringLiteral(" 09:00"), QStringLiteral("+2,5 PCS @ Rp 10.000"), QStringLiteral("restok") },
                QStringLiteral("IN") },
            { QStringLiteral("arrow_upward"), red,
                { stamp + QStringLiteral(" 10:00"), QStringLiteral("3 PCS @ Rp 10.000") }, QStringLiteral("OUT") },
        };
        for (int r = 0; r < want.size(); ++r) {
            const ReportCard c = card(page, r);
            QCOMPARE(c.lead, ReportCard::Lead::Icon);
            QVERIFY(!c.leadRound);
            QCOMPARE(c.leadText, want[r].arrow);
            QCOMPARE(c.leadFill, want[r].fill);
            QCOMPARE(c.title, QStringLiteral("Gula"));
            QCOMPARE(lines(c), want[r].lines);
            QCOMPARE(c.trailing, want[r].badge);
            QCOMPARE(c.trailingColor, want[r].fill);
            QVERIFY(c.trailingBadge);
        }
        QVERIFY2(Icons::unknownNames().isEmpty(), qPrintable(Icons::unknownNames().join(u',')));
        zt::saveScreenshot(page->window(), QStringLiteral("report_cards_stock_movement"));
    }

    // The turnover page picks its cash types on a sheet: each tick shows in
    // the filter box at once and loads nothing; "Selesai" closes the sheet.
    void turnoverCashTypeSheet()
    {
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("O1"), 9, 12000);
        for (const QString &nama : { QStringLiteral("Transfer BCA"), QStringLiteral("QRIS") })
            db().insert(
                QStringLiteral("jenis_kas"), { { QStringLiteral("nama"), nama }, { QStringLiteral("is_active"), 1 } });
        db().insert(QStringLiteral("jenis_kas"),
            { { QStringLiteral("nama"), QStringLiteral("Lama") }, { QStringLiteral("is_active"), 0 } });
        auto *page = open<LaporanOmzetPage>(s);
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(zt::ui::need<QPushButton>(page, "reportExportExcel")->text(), QStringLiteral("Excel / CSV"));
        auto *filter = zt::ui::need<QPushButton>(page, "reportKasFilter");
        QCOMPARE(filter->text(), QStringLiteral("Semua Kas"));
        zt::ui::click(filter);
        ReportSheet *kas = sheet(QStringLiteral("reportKasSheet"));
        QVERIFY(kas);
        QCOMPARE(kas->height(), 380);
        QCOMPARE(zt::ui::need<QLabel>(kas, "reportKasSheetTitle")->text(), QStringLiteral("Pilih Jenis Kas"));
        const QList<QCheckBox *> boxes = kas->findChildren<QCheckBox *>();
        // Two active types were added above; the third box must come from a type the session's
        // database already has.
        QVERIFY(boxes.size() >= 3);
        for (QCheckBox *b : boxes)
            QVERIFY(b->text() != QLatin1String("Lama")); // an inactive cash type is not offered
        for (QCheckBox *b : boxes)
            QVERIFY(!b->isChecked());
        // Ticked in reverse order on purpose. The filter text and chosenKas() must follow the
        // order of ticking, second box first, and not the order of the boxes on the sheet.
        // Unticking the second one later leaves just the first.
        tick(boxes[1]);
        tick(boxes[0]);
        QCOMPARE(filter->text(), boxes[1]->text() + QStringLiteral(", ") + boxes[0]->text());
        QCOMPARE(page->chosenKas(), (QStringList { boxes[1]->text(), boxes[0]->text() }));
        zt::saveScreenshot(kas, QStringLiteral("report_turnover_cash_sheet"));
        tick(boxes[1]);
        QCOMPARE(filter->text(), boxes[0]->text());
        zt::ui::click(kas, "reportKasDone");
        QVERIFY(!sheet(QStringLiteral("reportKasSheet")));
        QCOMPARE(page->model()->rowCount(), 1); // nothing reloaded

        // Opened again, the sheet ticks what is chosen.
        zt::ui::click(filter);
        kas = sheet(QStringLiteral("reportKasSheet"));
        QVERIFY(kas);
        QVERIFY(zt::ui::need<QCheckBox>(kas, qPrintable(QStringLiteral("reportKas_") + boxes[0]->text()))->isChecked());
    }

    // The balance page sorts by name, not by insertion: Beras is row 0, Charger row 1 and HP
    // Android row 2. The three products cover one without serial numbers, one with serial numbers
    // but no stock, and one with both a barcode and serials.
    void stockCardsAndSerialNumberSheet()
    {
        MenuSession s(QStringLiteral("owner"));
        const qint64 hp = product(QStringLiteral("HP Android"), 3, 1500000, true, QStringLiteral("899001"));
        product(QStringLiteral("Beras"), 12, 12000);
        product(QStringLiteral("Charger"), 0, 50000, true);
        for (int i = 0; i < 3; ++i)
            db().insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("IMEI-%1").arg(i) },
                    { QStringLiteral("created_at"), at(today(), 8 + i) } });
        auto *page = open<LaporanSaldoStokPage>(s);
        QCOMPARE(page->model()->rowCount(), 3);
        const ReportCard beras = card(page, 0);
        QCOMPARE(beras.title, QStringLiteral("Beras"));
        // The stock value is quantity times cost: 12 x 12,000 = 144,000. The product has no
        // barcode, so there is no barcode line, and without serial numbers it gets no action
        // button either.
        QCOMPARE(lines(beras),
            (QStringList { QStringLiteral("Harga Modal: Rp 12.000"), QStringLiteral("Nilai Stok: Rp 144.000") }));
        QCOMPARE(beras.trailing, QStringLiteral("12 PCS"));
        QVERIFY(beras.actionIcon.isEmpty());
        const ReportCard charger = card(page, 1);
        // A stock of zero turns the quantity red. The serial button stays on the card even so,
        // which the last step of this test relies on.
        QCOMPARE(charger.trailingColor, QColor(0xc6, 0x28, 0x28));
        QCOMPARE(charger.actionTip, QStringLiteral("Lihat Daftar IMEI"));
        QCOMPARE(lines(card(page, 2)).first(), QStringLiteral("Barcode: 899001"));
        zt::saveScreenshot(page->window(), QStringLiteral("report_cards_stock_balance"));

        // A serial sold after the page loaded is gone from the sheet: it reads afresh.
        db().exec(QStringLiteral("DELETE FROM produk_imei WHERE imei = 'IMEI-1'"));
        clickCard(
            page, 2, [page](const QRect &r, const QModelIndex &i) { return page->cardDelegate()->actionRect(r, i); });
        ReportSheet *imei = sheet(QStringLiteral("reportImeiSheet"));
        QVERIFY(imei);
        QCOMPARE(zt::ui::need<QLabel>(imei, "reportImeiSheetTitle")->text(), QStringLiteral("Daftar IMEI: HP Android"));
        auto *list = zt::ui::need<QListView>(imei, "reportImeiList");
        // Serials are listed newest first. They were entered at 08:00, 09:00 and 10:00; with the
        // middle one deleted, IMEI-2 from 10:00 stands above IMEI-0 from 08:00.
        QCOMPARE(cardTitles(list), (QStringList { QStringLiteral("IMEI-2"), QStringLiteral("IMEI-0") }));
        const ReportCard newest = list->model()->index(0, 0).data(ReportRowsModel::CardRole).value<ReportCard>();
        QCOMPARE(lines(newest),
            QStringList { QStringLiteral("Masuk: ")
                + ShownDate::locale().toString(today(), QStringLiteral("dd MMM yyyy")) + QStringLiteral(" 10:00") });
        zt::saveScreenshot(imei, QStringLiteral("report_stock_imei_sheet"));
        imei->close();
        ShellSession::settle();

        // A click beside the button opens nothing; the button of a product
        // with no serial in stock says so.
        clickCard(page, 1);
        QVERIFY(!sheet(QStringLiteral("reportImeiSheet")));
        clickCard(
            page, 1, [page](const QRect &r, const QModelIndex &i) { return page->cardDelegate()->actionRect(r, i); });
        imei = sheet(QStringLiteral("reportImeiSheet"));
        QVERIFY(imei);
        QCOMPARE(
            zt::ui::need<QLabel>(imei, "reportImeiEmpty")->text(), QStringLiteral("Tidak ada data IMEI tersedia."));
    }

    // Groups sales by customer name, then checks the product ranking in the same session. The
    // first page is popped before the second is opened.
    void topCustomerAndBestSellerCards()
    {
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("K1"), 9, 10000.4, QStringLiteral("completed"), QStringLiteral("Ani"));
        sale(QStringLiteral("K2"), 10, 5000.2, QStringLiteral("completed"), QStringLiteral("Ani"));
        sale(QStringLiteral("K3"), 11, 2000);
        auto *top = open<LaporanKonsumenPage>(s);
        QCOMPARE(top->model()->rowCount(), 2);
        QCOMPARE(card(top, 0).title, QStringLiteral("Ani"));
        // Both of Ani's sales are added before rounding: 10000.4 + 5000.2 = 15000.6, shown as
        // 15001. This card writes the amount without the thousands dots that the other cards have.
        QCOMPARE(lines(card(top, 0)),
            (QStringList { QStringLiteral("No HP: -"), QStringLiteral("Transaksi: 2"),
                QStringLiteral("Total Belanja: Rp 15001") }));
        QCOMPARE(card(top, 1).title, QStringLiteral("Tanpa Nama"));
        zt::saveScreenshot(top->window(), QStringLiteral("report_cards_top_customers"));
        s.app.pop();

        const qint64 p = product(QStringLiteral("Teh"), 10, 2000);
        const qint64 id = db().scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'K1'")).toLongLong();
        // The ranking is fed by the detail rows, and only K1 gets one. That is why a single
        // product is listed although three sales exist: 3 pieces at 4,000 give 12,000.
        db().insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), p },
                { QStringLiteral("nama_produk"), QStringLiteral("Teh") }, { QStringLiteral("jumlah"), 3.0 },
                { QStringLiteral("harga"), 4000.0 }, { QStringLiteral("subtotal"), 12000.0 } });
        auto *best = open<LaporanProdukTerlarisPage>(s);
        QCOMPARE(best->model()->rowCount(), 1);
        QCOMPARE(card(best, 0).title, QStringLiteral("Teh"));
        QCOMPARE(lines(card(best, 0)), QStringList { QStringLiteral("Qty: 3 PCS | Omzet: Rp 12.000") });
        zt::saveScreenshot(best->window(), QStringLiteral("report_cards_best_sellers"));
    }

    // A shift card opens on a tap to its balances and note; its button lists
    // the shift's movements on a sheet: a sale in green with the cart, an
    // expense with its minus sign in red.
    void cashShiftCardExpandsAndListsMovements()
    {
        MenuSession s(QStringLiteral("owner"));
        const qint64 user = db().scalar(QStringLiteral("SELECT id FROM users LIMIT 1")).toLongLong();
        // Inserts a shift that opens today at `h` and returns its id. `minutes` counts only when
        // `closed` is true; an open shift gets no closing time. Each pair in `balances` is the
        // counted amount and its difference, matched by position to Tunai, Transfer and QRIS, so
        // at most three pairs may be given.
        const auto shift = [&](int h, int minutes, bool closed, const QString &note,
                               const QList<std::pair<double, double>> &balances) {
            const QDateTime open(today(), QTime(h, 0));
            QVariantMap row { { QStringLiteral("user_id"), user },
                { QStringLiteral("waktu_buka"), IsoDate::toText(open) },
                { QStringLiteral("status"), closed ? QStringLiteral("CLOSED") : QStringLiteral("OPEN") },
                { QStringLiteral("created_at"), IsoDate::toText(open) } };
            if (closed)
                row.insert(QStringLiteral("waktu_tutup"), IsoDate::toText(open.addSecs(minutes * 60)));
            if (!note.isEmpty())
                row.insert(QStringLiteral("keterangan"), note);
            const qint64 id = db().insert(QStringLiteral("kas_sesi"), row);
            const QStringList names { QStringLiteral("Tunai"), QStringLiteral("Transfer"), QStringLiteral("QRIS") };
            for (int i = 0; i < balances.size(); ++i)
                db().insert(QStringLiteral("kas_sesi_pembayaran"),
                    { { QStringLiteral("id_kas_sesi"), id }, { QStringLiteral("jenis_kas"), names[i] },
                        { QStringLiteral("saldo_akhir_aktual"), balances[i].first },
                        { QStringLiteral("selisih"), balances[i].second } });
            return id;
        };
        // Runs from 00:00 to 02:05, since 125 minutes are 2 hours and 5 minutes; the card must
        // show "2j 5m". The three differences cover a shortage, a surplus and an exact count.
        const qint64 closed = shift(
            0, 125, true, QStringLiteral("kurang lima ribu"), { { 95000, -5000 }, { 20000, 1500 }, { 10000, 0 } });
        shift(1, 0, false, {}, { { 0, 0 } });
        db().insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("S-01") },
                { QStringLiteral("tanggal"), at(today(), 0, 30) }, { QStringLiteral("total"), 25000.0 },
                { QStringLiteral("bayar"), 25000.0 }, { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") }, { QStringLiteral("session_id"), closed } });
        // The sale above names its shift by `session_id`, but an expense row has no such value
        // here. Its time has to place it: 00:45 lies between 00:00 and 02:05, and before the
        // second shift opens at 01:00, so only the first shift may list it.
        db().insert(QStringLiteral("biaya"),
            { { QStringLiteral("tanggal"), at(today(), 0, 45) },
                { QStringLiteral("deskripsi"), QStringLiteral("Es batu") },
                { QStringLiteral("kategori"), QStringLiteral("Operasional") }, { QStringLiteral("nominal"), 7000.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") } });

        auto *page = open<LaporanBukuBesarZorvo>(s);
        QCOMPARE(page->model()->rowCount(), 2);
        const QString d = today().toString(QStringLiteral("dd/MM/yy"));
        // QString::arg fills every place marked %1, so one argument gives both ends of the period.
        QCOMPARE(zt::ui::need<QLabel>(page, "reportSesiPeriode")->text(), QStringLiteral("Periode: %1 - %1").arg(d));
        QCOMPARE(zt::ui::need<QLabel>(page, "reportSesiCount")->text(), QStringLiteral("2 Sesi"));
        const ReportCard running = card(page, 0);
        QCOMPARE(running.leadText, QStringLiteral("lock_open"));
        // Just the end of the line is compared. This shift has no closing time, so the test leaves
        // its duration open.
        QVERIFY(lines(running).first().endsWith(QStringLiteral("| Status: OPEN")));
        const ReportCard done = card(page, 1);
        QCOMPARE(done.leadText, QStringLiteral("lock"));
        QCOMPARE(lines(done), QStringList { QStringLiteral("Durasi: 2j 5m | Status: CLOSED") });
        QVERIFY(done.expandable);
        // Each balance with its difference under it: a shortage red with its
        // sign, a surplus blue with "+", none without a line.
        QStringList details;
        // Packs each detail line into "text|right|colour" so that one list comparison covers all
        // three. A line without a colour of its own ends in a bare "|", and an empty spacer line
        // becomes "||".
        for (const ReportCard::Line &l : done.details)
            details << (l.text + u'|' + l.right + u'|' + (l.rightColor.isValid() ? l.rightColor.name() : QString()));
        QCOMPARE(details,
            (QStringList { QStringLiteral("Rekapitulasi Saldo:||"), QStringLiteral("||"),
                QStringLiteral("Tunai|Aktual: Rp 95.000|"), QStringLiteral("|Selisih: -Rp 5.000|#c62828"),
                QStringLiteral("Transfer|Aktual: Rp 20.000|"), QStringLiteral("|Selisih: +Rp 1.500|#1565c0"),
                QStringLiteral("QRIS|Aktual: Rp 10.000|"), QStringLiteral("Catatan: kurang lima ribu||") }));

        QListView *view = cards(page);
        // The height of the closed card is kept to compare with later. The detail button has a
        // null rectangle while the card is closed, so it can't be clicked until the card has been
        // opened.
        const int shut = view->visualRect(page->model()->index(1, 0)).height();
        QVERIFY(page->cardDelegate()
                    ->detailButtonRect(view->visualRect(page->model()->index(1, 0)), page->model()->index(1, 0))
                    .isNull());
        clickCard(page, 1);
        QVERIFY(page->model()->isExpanded(1));
        QVERIFY(!page->model()->isExpanded(0));
        // The row may grow only after the click has been handled, so the rectangle is asked for
        // again until it is more than 100 px taller or the wait runs out.
        QTRY_VERIFY(view->visualRect(page->model()->index(1, 0)).height() > shut + 100);
        zt::saveScreenshot(page->window(), QStringLiteral("report_cash_shift_open_card"));

        clickCard(page, 1,
            [page](const QRect &r, const QModelIndex &i) { return page->cardDelegate()->detailButtonRect(r, i); });
        ReportSheet *moves = sheet(QStringLiteral("reportSesiDetail"));
        QVERIFY(moves);
        QCOMPARE(zt::ui::need<QLabel>(moves, "reportSesiDetailCount")->text(), QStringLiteral("2 Item"));
        const int windowHeight = page->window()->height();
        // The sheet takes seven tenths of the window's height: 560 px for a window of 800. Two
        // pixels of slack allow for rounding.
        QVERIFY(qAbs(moves->height() - windowHeight * 7 / 10) <= 2);
        auto *list = zt::ui::need<QListView>(moves, "reportSesiDetailList");
        QCOMPARE(cardTitles(list), (QStringList { QStringLiteral("S-01"), QStringLiteral("Es batu") }));
        const auto move
            = [list](int r) { return list->model()->index(r, 0).data(ReportRowsModel::CardRole).value<ReportCard>(); };
        QCOMPARE(move(0).leadText, QStringLiteral("shopping_cart"));
        QCOMPARE(move(0).trailing, QStringLiteral("Rp 25.000"));
        QCOMPARE(move(0).trailingColor, QColor(0x2e, 0x7d, 0x32));
        QCOMPARE(lines(move(0)), QStringList { QStringLiteral("00:30 | Tunai") });
        QCOMPARE(move(1).leadText, QStringLiteral("money_off"));
        QCOMPARE(move(1).trailing, QStringLiteral("-Rp 7.000"));
        QCOMPARE(move(1).trailingColor, QColor(0xc6, 0x28, 0x28));
        zt::saveScreenshot(moves, QStringLiteral("report_cash_shift_movements"));
        moves->close();
        ShellSession::settle();

        // The running shift has nothing yet.
        clickCard(page, 0);
        clickCard(page, 0,
            [page](const QRect &r, const QModelIndex &i) { return page->cardDelegate()->detailButtonRect(r, i); });
        moves = sheet(QStringLiteral("reportSesiDetail"));
        QVERIFY(moves);
        QCOMPARE(zt::ui::need<QLabel>(moves, "reportSesiDetailEmpty")->text(),
            QStringLiteral("Belum ada transaksi di sesi ini"));
        moves->close();
        ShellSession::settle();

        // A second tap closes the card again.
        clickCard(page, 1);
        QVERIFY(!page->model()->isExpanded(1));
    }

    // Qt Test calls this before plainFigures and runs that test once per row. A real number keeps
    // a decimal place even when whole, an integer has none, numeric text is treated as a real, and
    // a null value becomes "0". The large value must be written out in full, without an exponent
    // or thousands separators.
    void plainFigures_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("real whole") << QVariant(3.0) << QStringLiteral("3.0");
        QTest::newRow("real fraction") << QVariant(2.5) << QStringLiteral("2.5");
        QTest::newRow("integer") << QVariant(qint64(7)) << QStringLiteral("7");
        QTest::newRow("server text") << QVariant(QStringLiteral("12000.00")) << QStringLiteral("12000.0");
        QTest::newRow("missing") << QVariant() << QStringLiteral("0");
        QTest::newRow("large") << QVariant(1250000.0) << QStringLiteral("1250000.0");
    }
    void plainFigures()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(ReportData::plain(value), shown);
    }

    // The ranking prints in its own layout: the mixed-case title, "s.d"
    // between the days, no summary, whole rupiah cut toward zero, and a new
    // table (with its header) after every 150 rows.
    void bestSellerPdfHasItsOwnLayout()
    {
        // Declared before the session so that it outlives it: locals are destroyed in reverse
        // order. It records the print call and keeps the PDF bytes for the checks below.
        zt_export::FakePlatform platform;
        MenuSession s(QStringLiteral("owner"));
        sale(QStringLiteral("P1"), 9, 12999.9);
        const qint64 p = product(QStringLiteral("Kopi Bubuk"), 10, 2000);
        const qint64 id = db().scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'P1'")).toLongLong();
        // Three pieces at 4333.3 give a subtotal of 12999.9, which the printed row further down is
        // expected to show as "Rp 13.000".
        db().insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), id }, { QStringLiteral("id_produk"), p },
                { QStringLiteral("nama_produk"), QStringLiteral("Kopi Bubuk") }, { QStringLiteral("jumlah"), 3.0 },
                { QStringLiteral("harga"), 4333.3 }, { QStringLiteral("subtotal"), 12999.9 } });
        auto *page = open<LaporanProdukTerlarisPage>(s);
        QCOMPARE(page->model()->rowCount(), 1);
        zt::ui::click(page, "reportExportPdf");
        QVERIFY(zt_export::chooseOnExportSheet("exportPrintCard"));
        // The document is built off the window's thread.
        QTRY_COMPARE(platform.printing->calls, 1);
        // When the variable is set, the PDF is also written to that folder to be looked at. The
        // checks do not depend on it, and a file that can't be opened is passed over.
        if (const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QFile out(dir + QStringLiteral("/report_best_sellers.pdf"));
            if (out.open(QIODevice::WriteOnly))
                out.write(platform.printing->pdf);
        }
        const QString text = squeezed(pdfText(platform.printing->pdf));
        const QString d = today().toString(Qt::ISODate);
        // The footer is checked only up to its colon, as the print time after it changes with each
        // run.
        for (const QString &line :
            { QStringLiteral("Laporan Produk Terlaris"), QStringLiteral("Periode: %1 s.d %1").arg(d),
                QStringLiteral("Nama Produk Kategori Qty Terjual Total Omzet"),
                QStringLiteral("Kopi Bubuk Non Kategori 3 PCS Rp 13.000"), QStringLiteral("Dicetak pada: ") })
            QVERIFY2(text.contains(squeezed(line)), qPrintable(line + QStringLiteral(" missing in ") + text));
        QVERIFY(!text.contains(QStringLiteral("Ringkasan")));
        // The title in capitals must be absent as well. The search for the mixed-case title is
        // case-sensitive but would still pass if both were printed.
        QVERIFY(!text.contains(QStringLiteral("LAPORANPRODUKTERLARIS")));

        // 151 rows give one header more than 150 rows: a second table.
        const auto headers = [](int n) {
            QList<QStringList> rows;
            for (int i = 0; i < n; ++i)
                rows << QStringList { QStringLiteral("P%1").arg(i), QStringLiteral("-"), QStringLiteral("1"),
                    QStringLiteral("Rp 1") };
            return squeezed(pdfText(PDFHelper::generateLaporanProdukTerlaris(rows, QStringLiteral("x"))))
                .count(QStringLiteral("NamaProdukKategoriQtyTerjualTotalOmzet"));
        };
        // Only the difference between the two counts is fixed, not how many headers 150 rows give
        // by themselves. An empty list must still print its header once.
        QCOMPARE(headers(151), headers(150) + 1);
        QCOMPARE(headers(0), 1);
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc file has to be included below, after the
// complete class; without it the class would not link.
ZORVO_TEST(TstReportCards)
#include "tst_report_cards.moc"
