/*
 * Drives the rentals screen through the running application and checks what a user sees: tabs,
 * counters, cards, the unit board, the sheets, reprints and reminders. A typical case fixes the
 * clock, starts a Session, stores contracts, pushes the page and waits for isLoading() to end
 * before it looks at widgets. The helpers at the top read cards and tiles in the order shown on
 * screen. Several cases store another contract while a second screen covers the page, so that a
 * changed list proves the reload on return. Dates are chosen around one fixed moment, from which
 * the expected badge texts follow.
 */
#include "../printing/loopback_printer.h"
#include "rentals/unit_board.h"
#include "rentals_page_fixture.h"
#include "screens/rentals/sewa_aktif_page.h"
#include "screens/sales/detail_penjualan_page.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QToolButton>
#include <QUrlQuery>

using namespace zt_rentals;
namespace ui = zt::ui;

namespace {

// Thursday 5 March 2026, 14:30.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 30));

// Returns the cards shown in the selected tab, not every contract the page holds. Cards that a
// long list has not created yet are missing as well.
QList<QWidget *> cards(const SewaAktifPage *page)
{
    QList<QWidget *> out;
    for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("sewaCard"))) {
        // isVisibleTo() asks whether the card would show if the page did, so the result does not
        // depend on the window itself being on screen.
        if (w->isVisibleTo(page))
            out << w;
    }
    // In the list's order, top to bottom.
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return out;
}

QString cardText(QWidget *card, const char *name)
{
    auto *l = ui::find<QLabel>(card, name);
    // The marker separates a label that does not exist from one that exists with empty text.
    return l ? l->text() : QStringLiteral("<none>");
}

// Looks through the visible cards only, so the tab holding the contract must be selected first.
// Otherwise the result is null.
QWidget *cardOf(const SewaAktifPage *page, const QString &noFaktur)
{
    for (QWidget *c : cards(page)) {
        if (cardText(c, "sewaCardFaktur") == noFaktur)
            return c;
    }
    return nullptr;
}

QStringList buttonsOf(QWidget *card)
{
    QStringList out;
    QList<QPushButton *> bs = card->findChildren<QPushButton *>();
    // Child order need not be screen order, so the buttons are sorted by x to compare them from
    // left to right.
    std::sort(bs.begin(), bs.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *b : bs)
        out << b->text();
    return out;
}

// A moment in March 2026 in the text form the database columns take. at(5, 13, 25), for example,
// lies 65 minutes before kNow.
QString at(int day, int h, int m)
{
    return IsoDate::toText(QDateTime(QDate(2026, 3, day), QTime(h, m)));
}

// The tile of the unit on the board.
QModelIndex tileOf(SewaAktifPage *page, const QString &nama)
{
    // Matches the full display name exactly, and searches the model as currently filtered. A unit
    // hidden by the search gives an invalid index.
    UnitBoardModel *m = page->boardModel();
    for (int i = 0; i < m->rowCount(); ++i) {
        if (m->index(i).data().toString() == nama)
            return m->index(i);
    }
    return {};
}

void tapTile(SewaAktifPage *page, const QModelIndex &index)
{
    QListView *view = page->boardView();
    const QRect r = view->visualRect(index);
    // The click goes to the viewport because visualRect() is given in the viewport's coordinates,
    // not those of the view's frame.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    ui::settle();
}

} // namespace

class TstSewaAktifPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // QtTest runs this after each case and each data row, failed ones included, so a sheet left
    // open by an early return does not reach the next one.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Tabs, counters, cards and their badges at a fixed moment; the search
    // narrows the selected tab.
    void contractsTabsAndCards()
    {
        // Created before the Session and therefore destroyed after it, so the page has the fixed
        // time for its whole life.
        FixedClock clock(kNow);
        Session s;
        const qint64 tenda = addUnit(QStringLiteral("Tenda Dome"), 5, 50000);
        // Due 13:25 against 14:30 now gives the badge its 1 hour 5 minutes. 300000 less 100000
        // paid gives the 200000 still open.
        addContract({ .noFaktur = QStringLiteral("SW-LATE"),
            .nama = QStringLiteral("Andi"),
            .due = at(5, 13, 25),
            .total = 300000,
            .bayar = 100000,
            .unit = tenda });
        // The sale line is named differently from its product, Tenda Dome. The search for "kamera"
        // further down can thus only match the name stored on the line.
        addContract({ .noFaktur = QStringLiteral("SW-TODAY"),
            .nama = QStringLiteral("Sari"),
            .due = at(5, 18, 0),
            .unit = tenda,
            .unitName = QStringLiteral("Kamera Canon") });
        // A null status has to count as running, just like "aktif".
        addContract(
            { .noFaktur = QStringLiteral("SW-LATER"), .due = at(7, 16, 30), .status = QVariant(), .unit = tenda });
        // Without a planned return there is nothing to be late against, so this contract appears
        // in the first tab but not in the due one.
        addContract({ .noFaktur = QStringLiteral("SW-OPEN"), .due = QVariant(), .unit = tenda });
        const qint64 done = addContract({ .noFaktur = QStringLiteral("SW-DONE"),
            .due = at(2, 10, 0),
            .status = QStringLiteral("selesai"),
            .unit = tenda });
        // addContract() has no fields for the fine and the actual return, so both are written
        // straight into the finished sale.
        Session::db().exec(QStringLiteral("UPDATE penjualan SET denda_sewa = 25000, waktu_kembali_aktual = "
                                          "'2026-03-03T08:15:00.000' WHERE id = ?"),
            { done });
        // The spaces around the serials must not reach the card, which is expected to show "[SN:
        // SN-1, SN-2]".
        Session::db().exec(
            QStringLiteral("UPDATE penjualan_detail SET serial_number = ' SN-1, SN-2 ' WHERE id_penjualan = ?"),
            { done });
        // An extension sale listed on its own (of a contract not on this list:
        // an extension of a listed one adds its days to that card).
        addContract({ .noFaktur = QStringLiteral("EXT-99-123456"),
            .due = at(1, 10, 0),
            .status = QStringLiteral("perpanjangan"),
            .unit = tenda });

        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(page);
        // The load may still be running after push(), so the widgets are read only once it has
        // ended.
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        // Six are loaded: four running contracts, the finished one and the extension sale. The
        // extension shows up in none of the tab counts.
        QCOMPARE(page->daftarSewa().size(), 6);
        auto *tabs = ui::need<QTabBar>(page, "sewaTabs");
        QCOMPARE(tabs->tabText(0), QStringLiteral("Sedang Disewa (4)"));
        // The due tab holds the late contract and the one due today, 1 + 1. The summary below
        // counts these two separately.
        QCOMPARE(tabs->tabText(1), QStringLiteral("Jatuh Tempo (2)"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Riwayat Selesai"));
        QCOMPARE(ui::need<QLabel>(page, "sewaSummaryAktifCount")->text(), QStringLiteral("4"));
        QCOMPARE(ui::need<QLabel>(page, "sewaSummaryTempoCount")->text(), QStringLiteral("1"));
        QCOMPARE(ui::need<QLabel>(page, "sewaSummaryTerlambatCount")->text(), QStringLiteral("1"));
        // The default cash type comes first.
        QCOMPARE(
            page->defaultJenisKas(), Session::repo().getJenisKas().first().value(QStringLiteral("nama")).toString());

        // Tab 0: the active ones in the repository's order.
        QStringList shown;
        for (QWidget *c : cards(page))
            shown << cardText(c, "sewaCardFaktur");
        // The contract without a due time comes first, then the others by rising due time: 13:25
        // and 18:00 today, then the 7th.
        QCOMPARE(shown,
            (QStringList { QStringLiteral("SW-OPEN"), QStringLiteral("SW-LATE"), QStringLiteral("SW-TODAY"),
                QStringLiteral("SW-LATER") }));
        QWidget *late = cardOf(page, QStringLiteral("SW-LATE"));
        QCOMPARE(cardText(late, "sewaCardBadgeText"), QStringLiteral("TERLAMBAT 1 JAM 5 MNT"));
        QCOMPARE(cardText(late, "sewaCardBayar"), QStringLiteral("SISA DP: Rp 200.000"));
        QCOMPARE(cardText(late, "sewaCardPenyewa"), QStringLiteral("Andi \u2022 081234567"));
        QCOMPARE(cardText(late, "sewaCardJaminan"), QStringLiteral("Jaminan: KTP (3201)"));
        // The stored amounts 2.0 and 3.0 are shown without decimals.
        QCOMPARE(cardText(late, "sewaCardItem"), QStringLiteral("Tenda Dome (2 Unit \u00D7 3 Hari)"));
        QCOMPARE(cardText(late, "sewaCardItemSubtotal"), QStringLiteral("Rp 300.000"));
        QCOMPARE(cardText(late, "sewaCardAmbil"), QStringLiteral("04 Mar 2026, 09:00"));
        QCOMPARE(cardText(late, "sewaCardBatas"), QStringLiteral("05 Mar 2026, 13:25"));
        // A running contract has no return time, so its card must not carry that label at all.
        QCOMPARE(cardText(late, "sewaCardKembali"), QStringLiteral("<none>"));
        QCOMPARE(buttonsOf(late),
            (QStringList { QStringLiteral("Ingatkan WA"), QStringLiteral("Cetak Struk"), QStringLiteral("Perpanjang"),
                QStringLiteral("Kembali") }));
        QCOMPARE(cardText(cardOf(page, QStringLiteral("SW-TODAY")), "sewaCardBayar"), QStringLiteral("LUNAS"));
        // From 14:30 to 18:00 is 3 hours 30 minutes.
        QCOMPARE(cardText(cardOf(page, QStringLiteral("SW-TODAY")), "sewaCardBadgeText"),
            QStringLiteral("JATUH TEMPO HARI INI (3j 30m lagi)"));
        // From 5 March 14:30 to 7 March 16:30 is two days and two hours.
        QCOMPARE(cardText(cardOf(page, QStringLiteral("SW-LATER")), "sewaCardBadgeText"),
            QStringLiteral("SISA WAKTU: 2 Hari 2 Jam"));
        QCOMPARE(
            cardText(cardOf(page, QStringLiteral("SW-OPEN")), "sewaCardBadgeText"), QStringLiteral("SEDANG DISEWA"));
        zt::saveScreenshot(page, QStringLiteral("sewa_aktif_tab0"));

        // The summary rows select the tabs.
        ui::click(page, "sewaSummaryTerlambat");
        // Late contracts have no tab of their own: the summary row opens the due tab, which is why
        // SW-TODAY is listed there too.
        QCOMPARE(page->selectedTab(), 1);
        shown.clear();
        for (QWidget *c : cards(page))
            shown << cardText(c, "sewaCardFaktur");
        // QVERIFY2 prints the invoice numbers actually shown, which makes a wrong order readable
        // in the failure message.
        QVERIFY2(shown == (QStringList { QStringLiteral("SW-LATE"), QStringLiteral("SW-TODAY") }),
            qPrintable(shown.join(u',')));

        tabs->setCurrentIndex(2);
        ui::settle();
        // Only SW-DONE: the extension sale does not count as a finished contract.
        QCOMPARE(cards(page).size(), 1);
        QWidget *doneCard = cards(page).first();
        QCOMPARE(cardText(doneCard, "sewaCardBadgeText"), QStringLiteral("SELESAI DIKEMBALIKAN"));
        // Once returned, a contract can no longer be extended or returned again, so only the
        // message and print buttons remain.
        QCOMPARE(buttonsOf(doneCard), (QStringList { QStringLiteral("WA Bukti"), QStringLiteral("Cetak Bukti") }));
        QCOMPARE(cardText(doneCard, "sewaCardKembali"), QStringLiteral("03 Mar 2026, 08:15"));
        QCOMPARE(cardText(doneCard, "sewaCardDenda"), QStringLiteral("Rp 25.000"));
        QCOMPARE(
            cardText(doneCard, "sewaCardItem"), QStringLiteral("Tenda Dome (2 Unit \u00D7 3 Hari) [SN: SN-1, SN-2]"));
        zt::saveScreenshot(page, QStringLiteral("sewa_aktif_tab2"));

        // A product name finds the contract in its tab; the clear button empties the field.
        ui::click(page, "sewaSummaryAktif");
        ui::type(page, "sewaSearch", QStringLiteral("kamera"));
        // The lower-case input finds "Kamera Canon", so the search ignores case.
        QCOMPARE(cards(page).size(), 1);
        QCOMPARE(cardText(cards(page).first(), "sewaCardFaktur"), QStringLiteral("SW-TODAY"));
        QVERIFY(ui::need<QWidget>(page, "sewaSearchClear")->isVisible());
        ui::type(page, "sewaSearch", QStringLiteral("tidak ada"));
        // A search without a hit shows the same text as a tab without contracts.
        QVERIFY(ui::need<QWidget>(page, "sewaEmpty")->isVisible());
        QCOMPARE(
            ui::need<QLabel>(page, "sewaEmptyText")->text(), QStringLiteral("Tidak ada barang yang sedang disewa"));
        ui::click(page, "sewaSearchClear");
        QCOMPARE(ui::need<QLineEdit>(page, "sewaSearch")->text(), QString());
        // All four running contracts are back, so clearing the field also lifts the filter and not
        // just the text.
        QCOMPARE(cards(page).size(), 4);
    }

    // One row per tab, with the tab index and the text it shows when it has nothing to list.
    void emptyTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::newRow("active") << 0 << "Tidak ada barang yang sedang disewa";
        QTest::newRow("due") << 1 << "Tidak ada sewa yang jatuh tempo / terlambat";
        QTest::newRow("finished") << 2 << "Belum ada riwayat sewa yang selesai";
    }
    void emptyTabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        FixedClock clock(kNow);
        Session s;
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        ui::need<QTabBar>(page, "sewaTabs")->setCurrentIndex(tab);
        ui::settle();
        QCOMPARE(ui::need<QLabel>(page, "sewaEmptyText")->text(), text);
        // The text alone would not prove much, since a hidden label keeps its text.
        QVERIFY(ui::need<QWidget>(page, "sewaEmptyText")->isVisible());
        // One picture is enough, so only the first row takes it.
        if (tab == 0)
            zt::saveScreenshot(page, QStringLiteral("sewa_aktif_empty"));
    }

    // A failed load leaves what the last one showed and ends the spinner.
    void failedLoadKeepsTheList()
    {
        FixedClock clock(kNow);
        Session s;
        // addUnit() runs while the argument is being built, so the product exists before the sale
        // that refers to it.
        addContract(
            { .noFaktur = QStringLiteral("SW-1"), .due = at(6, 10, 0), .unit = addUnit(QStringLiteral("A"), 1, 1) });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        QCOMPARE(cards(page).size(), 1);
        // Removing the table makes the next load fail, while the sales table can still take a new
        // row.
        Session::db().exec(QStringLiteral("DROP TABLE produk"));
        // Has no unit, so addContract() skips its update of the table just dropped. A load that
        // succeeded would show this contract and raise the counts below to 2.
        addContract({ .noFaktur = QStringLiteral("SW-2"), .due = at(6, 10, 0) });
        ui::click(page, "sewaRefresh");
        // Checked straight after the click: the failed load must have cleared its loading state by
        // then.
        QVERIFY(!page->isLoading());
        QCOMPARE(page->daftarSewa().size(), 1);
        QCOMPARE(cards(page).size(), 1);
        // The counter in the tab title must keep its old value together with the list.
        QCOMPARE(ui::need<QTabBar>(page, "sewaTabs")->tabText(0), QStringLiteral("Sedang Disewa (1)"));
    }

    // A card tap opens the sale; the list reloads when it closes.
    void cardOpensTheSaleAndReloads()
    {
        FixedClock clock(kNow);
        Session s;
        addContract({ .noFaktur = QStringLiteral("SW-1"), .due = at(6, 10, 0) });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        QWidget *card = cards(page).first();
        // Clicks 8 pixels below the top edge, half way across, so that the card itself receives
        // the press and not one of its buttons.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
        ui::settle();
        auto *detail = qobject_cast<DetailPenjualanPage *>(s.app.currentScreen());
        QVERIFY(detail);
        // Stored while the detail page covers the list, so the second card can only come from a
        // reload after pop().
        addContract({ .noFaktur = QStringLiteral("SW-2"), .due = at(6, 11, 0) });
        s.app.pop();
        ui::settle();
        QCOMPARE(s.app.currentScreen(), page);
        QCOMPARE(page->daftarSewa().size(), 2);
        QCOMPARE(cards(page).size(), 2);
    }

    // The card's two write buttons open their sheets over the screen; a
    // finished check-out moves the contract to the finished tab.
    void cardButtonsOpenTheSheetsAndTheReturnReloads()
    {
        FixedClock clock(kNow);
        Session s;
        addContract({ .noFaktur = QStringLiteral("SW-1"), .due = at(6, 10, 0) });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));

        ui::click(ui::need<QPushButton>(cards(page).first(), "sewaPerpanjangButton"));
        ui::settle();
        QDialog *extend = ShellSession::openDialog(QStringLiteral("sewaPerpanjangSheet"));
        QVERIFY(extend && extend->isVisible());
        // Cancelling must leave the contract running, because the next step needs its return
        // button.
        extend->reject();
        ui::settle();

        ui::click(ui::need<QPushButton>(cards(page).first(), "sewaKembaliButton"));
        ui::settle();
        QDialog *sheet = ShellSession::openDialog(QStringLiteral("sewaPengembalianSheet"));
        QVERIFY(sheet && sheet->isVisible());
        // Confirmed with the sheet's own initial values. The contract is due the next morning, so
        // this return is not late.
        ui::click(ui::need<QPushButton>(sheet, "sewaKembaliKonfirmasi"));
        ui::settle();
        QDialog *done = ShellSession::openDialog(QStringLiteral("sewaKembaliBerhasil"));
        QVERIFY(done);
        ui::click(done, "sewaKembaliBerhasilTutup");
        ui::settle();
        // Reads the status from the database, so the check does not rest on what the page happens
        // to display.
        QCOMPARE(Session::db()
                     .scalar(QStringLiteral("SELECT status_sewa FROM penjualan WHERE no_faktur = 'SW-1'"))
                     .toString(),
            QStringLiteral("selesai"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        // The page's own count has to drop to 0 without a press on refresh, which shows that
        // closing the last dialog led to a reload.
        QCOMPARE(page->counts().aktif, 0);
        ui::need<QTabBar>(page, "sewaTabs")->setCurrentIndex(2);
        ui::settle();
        QCOMPARE(cards(page).size(), 1);
        zt::saveScreenshot(&s.app, QStringLiteral("sewa_aktif_after_return"));
    }

    // The sale detail page of a running rental opens this screen.
    void openedFromTheSaleDetail()
    {
        FixedClock clock(kNow);
        Session s;
        const qint64 id = addContract({ .noFaktur = QStringLiteral("SW-1"), .due = at(6, 10, 0) });
        // Built by hand because this page needs the sale's id, which Session::push() has no way to
        // pass on.
        auto *detail = new DetailPenjualanPage(id);
        s.app.push(detail);
        ShellSession::settle();
        // The button appears only once the sale is loaded, so the wait is for the button itself.
        QVERIFY(ui::waitUntil([&] { return ui::find<QPushButton>(detail, "detailProsesKembali") != nullptr; }));
        ui::click(ui::need<QPushButton>(detail, "detailProsesKembali"));
        auto *page = qobject_cast<SewaAktifPage *>(s.app.currentScreen());
        QVERIFY(page);
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        QCOMPARE(cards(page).size(), 1);
        s.app.pop();
        ui::settle();
        // Leaving the rentals screen must lead back to the same detail page object, not to a new
        // one.
        QCOMPARE(s.app.currentScreen(), detail);
    }

    // Five tile states; a free tile opens the sales page and the board
    // reloads when it closes; an empty one does nothing; a taken one offers
    // its contract's actions.
    void unitBoard()
    {
        FixedClock clock(kNow);
        Session s;
        // The fake launcher has to be installed before the WhatsApp action is used below. It is
        // removed again before the Session ends.
        Plugins plugins;
        const qint64 free = addUnit(QStringLiteral("Kamar 101"), 5, 150000, QStringLiteral("Malam"));
        // No stock and no contract, which makes it the one empty tile.
        addUnit(QStringLiteral("Kamar 102"), 0, 150000, QStringLiteral("Malam"));
        // Stock 1 is raised to 2 by addContract() and then rented out. The tile must still show
        // the contract's state, not that of an empty unit.
        const qint64 late = addUnit(QStringLiteral("Kamar 103"), 1, 150000, QStringLiteral("Malam"));
        const qint64 due = addUnit(QStringLiteral("Kamar 104"), 1, 150000, QStringLiteral("Malam"));
        const qint64 taken
            = addUnit(QStringLiteral("Kamar 105 Suite Keluarga Besar"), 3, 450000, QStringLiteral("Malam"));
        // Due at 12:00, two and a half hours before now, so the unit counts as late.
        addContract({ .noFaktur = QStringLiteral("K-103"),
            .nama = QStringLiteral("Andi"),
            .due = at(5, 12, 0),
            .unit = late,
            .unitName = QStringLiteral("Kamar 103"),
            .satuanDurasi = QStringLiteral("Malam") });
        // Due at 23:59 of the same day: not late yet, but already due.
        addContract({ .noFaktur = QStringLiteral("K-104"),
            .nama = QStringLiteral("Sari"),
            .due = at(5, 23, 59),
            .unit = due,
            .unitName = QStringLiteral("Kamar 104"),
            .satuanDurasi = QStringLiteral("Malam") });
        addContract({ .noFaktur = QStringLiteral("K-105"),
            .nama = QStringLiteral("Dewi"),
            .due = at(8, 12, 0),
            .unit = taken,
            .unitName = QStringLiteral("Kamar 105"),
            .satuanDurasi = QStringLiteral("Malam") });
        // A finished contract must not keep its unit taken, so Kamar 101 stays free although its
        // due date has passed.
        addContract({ .noFaktur = QStringLiteral("K-101-OLD"),
            .due = at(1, 12, 0),
            .status = QStringLiteral("selesai"),
            .unit = free,
            .unitName = QStringLiteral("Kamar 101") });

        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        auto *toggle = ui::need<QToolButton>(page, "sewaViewSwitch");
        // The tooltip names the view that a press leads to, so it changes together with the view.
        QCOMPARE(toggle->toolTip(), QStringLiteral("Papan Kamar / Unit"));
        ui::click(toggle);
        QVERIFY(page->showRoomBoard());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Tampilan Daftar Kontrak"));
        // The tabs sort contracts, not units, so they are hidden while the board shows.
        QVERIFY(!ui::need<QTabBar>(page, "sewaTabs")->isVisible());
        QVERIFY(page->boardView()->isVisible());
        QStringList states;
        QStringList details;
        for (int i = 0; i < page->boardModel()->rowCount(); ++i) {
            states << page->boardModel()->index(i).data(UnitBoardModel::StatusTextRole).toString();
            details << page->boardModel()->index(i).data(UnitBoardModel::DetailRole).toString();
        }
        // The tiles follow the order in which the units were added, and a contract's state takes
        // precedence over the stock.
        QCOMPARE(states,
            (QStringList { QStringLiteral("Tersedia"), QStringLiteral("Kosong / Habis"), QStringLiteral("Terlambat"),
                QStringLiteral("Jatuh Tempo"), QStringLiteral("Terisi") }));
        // A tile without a contract shows the price per rental period, one with a contract the
        // renter's name.
        QCOMPARE(details,
            (QStringList { QStringLiteral("Rp 150.000 / Malam"), QStringLiteral("Rp 150.000 / Malam"),
                QStringLiteral("Andi"), QStringLiteral("Sari"), QStringLiteral("Dewi") }));
        // Tiles are at most 210 px wide, 1.05 times as wide as high.
        const QRect tile = page->boardView()->visualRect(page->boardModel()->index(0));
        QVERIFY(tile.width() <= 210);
        // Pixel sizes are whole numbers, so the ratio is rarely exact: 209 by 200 gives 1.045,
        // which is within the 0.02 allowed.
        QVERIFY(qAbs(tile.width() / double(tile.height()) - 1.05) < 0.02);
        zt::saveScreenshot(page, QStringLiteral("sewa_papan_unit"));

        // The empty unit does nothing.
        tapTile(page, tileOf(page, QStringLiteral("Kamar 102")));
        // Neither a new screen nor a sheet may follow the tap on a unit that has nothing to rent
        // out.
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(!ShellSession::openDialog(QStringLiteral("sewaTileSheet")));

        // A taken unit offers its contract's three actions, even with stock left.
        QVERIFY(
            page->boardModel()->tile(tileOf(page, QStringLiteral("Kamar 105 Suite Keluarga Besar")).row()).stock > 0);
        // Three in stock less the two rented leaves one, so this tap shows that the running
        // contract decides what happens, not the remaining stock.
        tapTile(page, tileOf(page, QStringLiteral("Kamar 105 Suite Keluarga Besar")));
        auto *sheet = ShellSession::openDialog(QStringLiteral("sewaTileSheet"));
        QVERIFY(sheet);
        QCOMPARE(ui::need<QPushButton>(sheet, "sewaTilePerpanjang")->text(), QStringLiteral("Perpanjang Sewa"));
        QCOMPARE(ui::need<QPushButton>(sheet, "sewaTileCheckout")->text(), QStringLiteral("Selesaikan / Check-out"));
        zt::saveScreenshot(sheet, QStringLiteral("sewa_papan_sheet"));
        ui::click(ui::need<QPushButton>(sheet, "sewaTileWa"));
        // The sheet has to be closed by the press itself, before anything else is tapped.
        QVERIFY(!ShellSession::openDialog(QStringLiteral("sewaTileSheet")));
        QCOMPARE(plugins.launcher->launched.size(), 1);
        // The leading 0 of 081234567 is replaced by the country code 62.
        QVERIFY(plugins.launcher->launched.first().toString().startsWith(QStringLiteral("https://wa.me/6281234567?")));
        // The message is percent-encoded inside the link, so it is decoded before the contract
        // number is looked for.
        QVERIFY(QUrlQuery(plugins.launcher->launched.first())
                    .queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("No. Kontrak: *K-105*")));

        // The board's search looks at unit names only.
        ui::type(page, "sewaSearch", QStringLiteral("Dewi"));
        // Dewi appears on a tile as the renter, yet the board finds nothing, because that name
        // belongs to the contract and not to the unit.
        QVERIFY(ui::need<QLabel>(page, "sewaBoardEmpty")->isVisible());
        QCOMPARE(
            ui::need<QLabel>(page, "sewaBoardEmpty")->text(), QStringLiteral("Belum ada unit / kamar sewa terdaftar"));
        ui::type(page, "sewaSearch", QStringLiteral("kamar 101"));
        // The filter works on the model, so its row count falls to one. The row of a tile can
        // change with every search.
        QCOMPARE(page->boardModel()->rowCount(), 1);

        // The free unit opens the sales page; closing it reloads.
        tapTile(page, tileOf(page, QStringLiteral("Kamar 101")));
        QWidget *sales = s.app.currentScreen();
        QVERIFY(sales != page);
        QCOMPARE(ScreenCatalog::classNameOf(sales), QStringLiteral("PenjualanLandscapePage"));
        // Stored while the sales page is open. The tile can change from free to taken only if the
        // board loads again afterwards.
        addContract({ .noFaktur = QStringLiteral("K-101"),
            .due = at(6, 12, 0),
            .unit = free,
            .unitName = QStringLiteral("Kamar 101") });
        s.app.pop();
        ui::settle();
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(page->showRoomBoard());
        // The search is still "kamar 101" and the board is still showing, so the reload has kept
        // both the view and the filter.
        QCOMPARE(tileOf(page, QStringLiteral("Kamar 101")).data(UnitBoardModel::StatusTextRole).toString(),
            QStringLiteral("Terisi"));
    }

    // Cards are made as the list scrolls: all of a long list can be reached.
    void longListGrowsAsItScrolls()
    {
        FixedClock clock(kNow);
        Session s;
        // The numbers are padded to two digits, SW-00 to SW-34, and all contracts share one due
        // time, so only the order of storing can separate them.
        for (int i = 0; i < 35; ++i)
            addContract({ .noFaktur = QStringLiteral("SW-%1").arg(i, 2, 10, QLatin1Char('0')), .due = at(6, 10, 0) });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        const int first = int(cards(page).size());
        // Fewer than 35 at first, which shows that the cards are created in portions.
        QVERIFY(first < 35);
        QScrollBar *bar = ui::need<QScrollArea>(page, "sewaList")->verticalScrollBar();
        // Each jump to the end asks for another portion. Settling first lets the scroll range grow
        // to its new maximum, and the limit of five rounds ends the loop if the list stops
        // growing.
        for (int round = 0; round < 5 && cards(page).size() < 35; ++round) {
            ui::settle();
            bar->setValue(bar->maximum());
            ui::settle();
        }
        QCOMPARE(cards(page).size(), 35);
        // Contracts with equal due times are listed newest first, so the one stored first stands
        // at the very end.
        QCOMPARE(cardText(cards(page).last(), "sewaCardFaktur"), QStringLiteral("SW-00"));
    }

    // The card's print button reprints through the receipt printer: the
    // sale receipt while the contract runs, the return proof once finished.
    void reprintFromTheCard_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("printed");
        // The running contract is recognised on paper by its invoice number, the finished one by
        // the heading of the return proof.
        QTest::newRow("active") << "aktif"
                                << "Cetak Struk" << QByteArray("SW-1");
        QTest::newRow("finished") << "selesai"
                                  << "Cetak Bukti" << QByteArray("BUKTI PENGEMBALIAN SEWA");
    }
    void reprintFromTheCard()
    {
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QByteArray, printed);
        FixedClock clock(kNow);
        Session s;
        LoopbackPrinter printer;
        // The application reads its printer settings from the same QSettings store, so they are
        // written before the print button is pressed.
        QSettings prefs;
        prefs.setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("printer_type"), QStringLiteral("tcp"));
        // The port is taken from the printer that is already listening, not from a fixed number.
        prefs.setValue(QStringLiteral("printer_port"), printer.port());
        addContract({ .noFaktur = QStringLiteral("SW-1"), .due = at(6, 10, 0), .status = status });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        // A finished contract has a card only in the third tab, a running one in the first.
        ui::need<QTabBar>(page, "sewaTabs")->setCurrentIndex(status == QLatin1String("selesai") ? 2 : 0);
        ui::settle();
        auto *cetak = ui::need<QPushButton>(cards(page).first(), "sewaCetakButton");
        QCOMPARE(cetak->text(), button);
        ui::click(cetak);
        // The bytes arrive over a socket, so the test waits for the expected text instead of
        // reading once.
        QVERIFY(ui::waitUntil([&] { return printer.received().contains(printed); }));
        QVERIFY(printer.received().contains("Tenda Dome"));
        // Nothing stored changed.
        QCOMPARE(Session::db().scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toInt(), 1);
    }

    // The reprinted return proof names the cash type that took the fine at
    // the return, not the one the rent was paid with.
    void reprintedReturnNamesTheReturnsCashType()
    {
        FixedClock clock(kNow);
        Session s;
        LoopbackPrinter printer;
        QSettings prefs;
        prefs.setValue(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("printer_type"), QStringLiteral("tcp"));
        prefs.setValue(QStringLiteral("printer_port"), printer.port());
        // addContract() always records "Tunai" as the cash type of the rent, which is what the
        // return's "QRIS" is told apart from.
        const qint64 id = addContract({ .noFaktur = QStringLiteral("SW-2"), .due = at(6, 10, 0) });
        PengembalianSewaInput in;
        in.idPenjualan = id;
        in.denda = 15000;
        in.jenisKas = QStringLiteral("QRIS");
        // The return goes straight through the repository, without the sheet, so that this case
        // depends only on what is stored and on the reprint.
        Session::repo().prosesPengembalianSewa(in);
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        ui::need<QTabBar>(page, "sewaTabs")->setCurrentIndex(2);
        ui::settle();
        ui::click(ui::need<QPushButton>(cards(page).first(), "sewaCetakButton"));
        QVERIFY(ui::waitUntil([&] { return printer.received().contains("Status Kontrak"); }));
        QVERIFY2(printer.received().contains("Metode Kas: QRIS"), printer.received().constData());
        // Also rules out that the rent's cash type is printed next to the right one.
        QVERIFY(!printer.received().contains("Metode Kas: Tunai"));
    }

    // The reminder from a card: the renter's number and the message go into
    // the link; no number or no way to open it ends in a short message.
    void reminderFromTheCard_data()
    {
        QTest::addColumn<QString>("noHp");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // The dash is dropped and the leading 0 becomes 62, so 0812-3456 turns into 628123456. The
        // empty message means that no snack bar may appear.
        QTest::newRow("sent") << "0812-3456" << true << "628123456"
                              << "";
        // A number made only of zeros counts as no number and ends in the same message as an empty
        // one.
        QTest::newRow("placeholder phone") << "00000" << true << ""
                                           << "Nomor HP penyewa tidak tersedia";
        QTest::newRow("no phone") << "" << true << ""
                                  << "Nomor HP penyewa tidak tersedia";
        // The phone number is usable here; the refusal comes from the launcher's canOpen.
        QTest::newRow("cannot open") << "0812" << false << ""
                                     << "Gagal membuka WhatsApp";
    }
    void reminderFromTheCard()
    {
        QFETCH(QString, noHp);
        QFETCH(bool, canOpen);
        QFETCH(QString, number);
        QFETCH(QString, message);
        FixedClock clock(kNow);
        Session s;
        Plugins plugins;
        plugins.launcher->canOpen = canOpen;
        // The shop name in the greeting comes from the settings, so it is set before the message
        // is built.
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Rental Jaya"));
        addContract({ .noFaktur = QStringLiteral("SW-1"), .noHp = noHp, .due = at(6, 10, 0) });
        auto *page = s.push<SewaAktifPage>(QStringLiteral("SewaAktifPage"));
        QVERIFY(ui::waitUntil([&] { return !page->isLoading(); }));
        ui::click(ui::need<QPushButton>(cards(page).first(), "sewaWaButton"));
        // snack() is empty when no bar shows, so the same comparison serves the successful row as
        // well.
        QCOMPARE(s.snack(), message);
        // The rows without a number are the failing ones, and for them no link may have been
        // opened.
        if (number.isEmpty()) {
            QVERIFY(plugins.launcher->launched.isEmpty());
            return;
        }
        QCOMPARE(plugins.launcher->launched.size(), 1);
        const QUrl url = plugins.launcher->launched.first();
        QCOMPARE(url.path(), QLatin1Char('/') + number);
        // Fully decoded, so that line breaks and the bullet can be compared as plain characters.
        const QString text = QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QVERIFY(text.startsWith(QStringLiteral("Halo Kak *Budi*,\nKami dari *Rental Jaya* ingin menginformasikan")));
        QVERIFY2(text.contains(QStringLiteral("\u2022 Tenda Dome (2 Unit \u00D7 3 Hari)\n")), qPrintable(text));
        // Spaces must be sent as %20: a plus sign would not be decoded to a space by every reader
        // of a query.
        QVERIFY(url.toEncoded().contains("%20"));
        QVERIFY(url.toEncoded().contains("%0A"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below for its
// slots to be built.
ZORVO_TEST(TstSewaAktifPage)
#include "tst_sewa_aktif_page.moc"
