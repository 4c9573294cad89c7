/*
 * Walks the customer screens inside the shell: menu, hub and list, then the form, delete, point
 * adjustment and point transfer dialogs. Starting data is written straight to the local database,
 * and results are read back from the list rows, the toasts and the tables. The list shows the
 * newest customer first, so the order of the addKonsumen calls decides which row number a test has
 * to click. Clicks are followed by settle before anything is checked, because screens and dialogs
 * open and close through the event loop.
 */
#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/customers/pelanggan_hub_page.h"
#include "screens/customers/pelanggan_page.h"
#include "screens/shell/shell_dialog.h"

#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Goes in through the menu entry. Null when something other than the hub ended up on top, so the
// caller can stop with QVERIFY.
PelangganHubPage *openHub(MenuSession &s)
{
    s.tap(QStringLiteral("pelanggan"));
    ShellSession::settle();
    return qobject_cast<PelangganHubPage *>(s.app.currentScreen());
}

// Reaches the list through the hub, so the hub lies beneath it. pushScreen skips this path and
// suits sessions that test a single page.
PelangganPage *openList(MenuSession &s)
{
    PelangganHubPage *hub = openHub(s);
    if (!hub)
        return nullptr;
    zt::ui::click(hub, "hubDataPelanggan");
    ShellSession::settle();
    return qobject_cast<PelangganPage *>(s.app.currentScreen());
}

// Looked up anew on each call instead of being kept, since a successful save closes the form and a
// stored pointer could dangle. Null therefore also serves as the check that the form is gone.
QDialog *form()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("pelangganForm"));
}

// Needs an open form, for adding or for editing. Both fields are emptied first, because a refused
// form keeps its text and an edit form starts with the stored values. It also presses save, so
// other fields, such as the price level, must be set before the call.
void fill(const QString &nama, const QString &hp)
{
    auto *n = zt::ui::need<QLineEdit>(form(), "pelangganNama");
    auto *h = zt::ui::need<QLineEdit>(form(), "pelangganHp");
    n->clear();
    h->clear();
    zt::ui::type(n, nama);
    zt::ui::type(h, hp);
    zt::ui::click(form(), "pelangganFormSimpan");
    ShellSession::settle();
}

// The buttons on a card are painted, not widgets, so they are clicked by position. The event goes
// to the viewport, the child widget in which an item view receives its mouse input.
void clickAt(PelangganPage *page, const QPoint &at)
{
    QTest::mouseClick(zt::ui::need<QListView>(page, "pelangganList")->viewport(), Qt::LeftButton, {}, at);
    ShellSession::settle();
}

// The condition is joined to the statement as it stands and needs one ? for each entry in args. "1
// = 1" with no args counts the whole table.
int countWhere(const QString &where, const QVariantList &args)
{
    return localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE ") + where, args).toInt();
}

} // namespace

class TstPelangganPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, also after one that a failed QVERIFY left early.
    // A dialog still open would otherwise be found by name in the next test.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void hubShowsItsFiguresAndRefreshesOnReturn()
    {
        MenuSession s(QStringLiteral("admin"));
        addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 1250000);
        // Counts as a member but not in the savings total: if it were added in, the hub would show
        // 1.249.995.
        addKonsumen(QStringLiteral("Budi"), QStringLiteral("0812"), -5);
        PelangganHubPage *hub = openHub(s);
        QVERIFY(hub);
        QCOMPARE(hub->dataSubtitle(), QStringLiteral("2 Member Terdaftar • Poin & Riwayat Belanja"));
        // Only positive balances count towards what the shop holds.
        QCOMPARE(hub->tabunganSubtitle(), QStringLiteral("Total Saldo: Rp 1.250.000 • Setor & Tarik Tunai"));
        zt::saveScreenshot(&s.app, QStringLiteral("customers_hub"));

        zt::ui::click(hub, "hubDataPelanggan");
        ShellSession::settle();
        QCOMPARE(s.topScreen(), QStringLiteral("PelangganPage"));
        // Added while the list covers the hub, so the hub can learn of it only by reading its
        // figures again.
        addKonsumen(QStringLiteral("Cici"), QStringLiteral("0813"));
        zt::ui::click(s.app.currentScreen(), "pelangganBack");
        ShellSession::settle();
        // The very same object as before, so the count of 3 below comes from a refresh and not
        // from a newly built hub.
        QCOMPARE(s.app.currentScreen(), hub);
        QCOMPARE(hub->dataSubtitle(), QStringLiteral("3 Member Terdaftar • Poin & Riwayat Belanja"));
    }

    void listFiltersAsTypedAndShowsEachCard()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 ani = addKonsumen(QStringLiteral("ani wijaya"), QStringLiteral("0812345"));
        addKonsumen(QStringLiteral("Budi"), QStringLiteral("0899"));
        // The customer added first is also dated back, so the other one is the newer and this one
        // sits in row 1.
        localDb().update(QStringLiteral("konsumen"),
            { { QStringLiteral("created_at"), QStringLiteral("2025-03-05T14:22:10.123") },
                { QStringLiteral("level_harga"), 2 } },
            QStringLiteral("id = ?"), { ani });
        // Points are rows in poin_in, not a column of konsumen; the list has to bring the 40
        // together with the customer.
        localDb().insert(QStringLiteral("poin_in"),
            { { QStringLiteral("id_konsumen"), ani }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("jumlah_poin"), 40 }, { QStringLiteral("created_at"), IsoDate::now() } });
        PelangganPage *page = openList(s);
        QVERIFY(page);
        QCOMPARE(page->shownCount(), 2);
        QCOMPARE(zt::ui::need<QLabel>(page, "pelangganJumlah")->text(), QStringLiteral("2 Pelanggan Terdaftar"));
        QCOMPARE(page->shownRow(1).value(QStringLiteral("poin")).toLongLong(), 40);
        zt::saveScreenshot(&s.app, QStringLiteral("customers_list"));

        // The stored name is in lower case, so a match shows that the search ignores case.
        zt::ui::type(page, "pelangganCari", QStringLiteral("ANI"));
        ShellSession::settle();
        QCOMPARE(page->shownCount(), 1);
        QCOMPARE(zt::ui::need<QLabel>(page, "pelangganJumlah")->text(), QStringLiteral("1 Pelanggan Terdaftar"));
        // Emptied first, so the second search does not build on the first.
        zt::ui::need<QLineEdit>(page, "pelangganCari")->clear();
        zt::ui::type(page, "pelangganCari", QStringLiteral("tidak ada"));
        ShellSession::settle();
        QVERIFY(zt::ui::need<QWidget>(page, "pelangganKosong")->isVisible());
        // The empty list blames the search rather than saying that there are no customers, as two
        // are still stored.
        QCOMPARE(zt::ui::need<QLabel>(page, "pelangganKosongTeks")->text(),
            QStringLiteral("Tidak ada pelanggan yang cocok dengan pencarian."));
        zt::saveScreenshot(&s.app, QStringLiteral("customers_list_no_match"));
    }

    void datesOnTheCard_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The time is dropped and the day comes first: 2025-03-05 is 5 March, not 3 May.
        QTest::newRow("iso with millis") << QStringLiteral("2025-03-05T14:22:10.123") << QStringLiteral("05/03/2025");
        // A missing date and an unreadable one, as in the next row, look the same on the card: a
        // dash.
        QTest::newRow("empty") << QString() << QStringLiteral("-");
        QTest::newRow("no date") << QStringLiteral("kemarin") << QStringLiteral("-");
    }
    void datesOnTheCard()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // A static call, so this test needs neither a session nor a page.
        QCOMPARE(PelangganPage::formatTanggal(stored), shown);
    }

    void addAndEditRefuseAPhoneTakenByAnother()
    {
        MenuSession s(QStringLiteral("admin"));
        addKonsumen(QStringLiteral("Budi"), QStringLiteral("0812345"));
        PelangganPage *page = openList(s);
        QVERIFY(page);

        // The form is opened once for the attempts that follow, since a refused save leaves it
        // open with its toast on the form itself.
        zt::ui::click(page, "pelangganTambah");
        ShellSession::settle();
        QVERIFY(form());
        // A name of nothing but spaces counts as empty.
        fill(QStringLiteral("   "), QStringLiteral("0811"));
        QCOMPARE(toastOn(form()), QStringLiteral("Nama & No HP wajib diisi."));
        // Letters in a number are refused, not stored to never match again.
        fill(QStringLiteral("Ani"), QStringLiteral("08ab"));
        QCOMPARE(toastOn(form()), QStringLiteral("No. HP hanya boleh berisi angka"));
        QCOMPARE(countWhere(QStringLiteral("nama = ?"), { QStringLiteral("Ani") }), 0);
        // The outer spaces are cut before the lookup, which makes this the number already taken.
        fill(QStringLiteral("Ani"), QStringLiteral("  0812345  "));
        QCOMPARE(toastOn(form()), QStringLiteral("Nomor HP sudah digunakan."));
        zt::saveScreenshot(form(), QStringLiteral("customers_form_taken_phone"));
        // An inner space makes another number; the stored text is trimmed.
        fill(QStringLiteral("  Ani  "), QStringLiteral(" 0812 345 "));
        // Only a successful save closes the form, and the toast then appears on the page instead.
        QVERIFY(!form());
        QCOMPARE(toastOn(page), QStringLiteral("Pelanggan berhasil ditambahkan."));
        // A new customer starts at price level 1 and with a creation date, neither of which was
        // entered in the form.
        QCOMPARE(countWhere(QStringLiteral("nama = ? AND no_hp = ? AND level_harga = 1 AND created_at <> ''"),
                     { QStringLiteral("Ani"), QStringLiteral("0812 345") }),
            1);
        QCOMPARE(page->shownCount(), 2);

        // Row 0 is Ani (newest first): her own phone passes, Budi's does not.
        clickAt(page, page->buttonRect(0, QStringLiteral("edit")).center());
        QVERIFY(form());
        QCOMPARE(zt::ui::need<QLineEdit>(form(), "pelangganNama")->text(), QStringLiteral("Ani"));
        fill(QStringLiteral("Ani"), QStringLiteral("0812345"));
        // Editing has its own wording for a taken number, different from the one used when adding.
        QCOMPARE(toastOn(form()), QStringLiteral("No HP sudah digunakan pelanggan lain."));
        // The combo box counts from 0 and the stored level from 1, so index 2 is saved as 3. It is
        // set before fill because fill presses save.
        zt::ui::need<QComboBox>(form(), "pelangganLevel")->setCurrentIndex(2);
        fill(QStringLiteral("Ani W"), QStringLiteral("0812 345"));
        QVERIFY(!form());
        QCOMPARE(toastOn(page), QStringLiteral("Perubahan berhasil disimpan."));
        QCOMPARE(countWhere(QStringLiteral("nama = ? AND level_harga = 3"), { QStringLiteral("Ani W") }), 1);
    }

    void deleteIsRefusedWhileSavingsAreHeld()
    {
        MenuSession s(QStringLiteral("admin"));
        addKonsumen(QStringLiteral("Kosong"), QStringLiteral("0811"));
        addKonsumen(QStringLiteral("Penabung"), QStringLiteral("0812"), 10000);
        PelangganPage *page = openList(s);
        QVERIFY(page);
        // Row 0 is the saver, who was added last.
        clickAt(page, page->buttonRect(0, QStringLiteral("delete")).center());
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("pelangganHapusDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->messageText(), QStringLiteral("Yakin ingin menghapus pelanggan 'Penabung' (0812)?"));
        zt::ui::click(confirm, "pelangganHapusYa");
        ShellSession::settle();
        // The refusal comes only after the confirmation was answered with yes. contains is used
        // because just the part with the held amount matters here.
        QVERIFY(toastOn(page).contains(QStringLiteral("saldo tabungan Rp 10.000")));
        QCOMPARE(countWhere(QStringLiteral("1 = 1"), {}), 2);
        QCOMPARE(page->shownCount(), 2);
        zt::saveScreenshot(&s.app, QStringLiteral("customers_delete_refused"));

        // The other customer has the default balance of 0, so the same steps now go through.
        clickAt(page, page->buttonRect(1, QStringLiteral("delete")).center());
        zt::ui::click(zt::ui::topLevel<ShellDialog>(QStringLiteral("pelangganHapusDialog")), "pelangganHapusYa");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Pelanggan berhasil dihapus."));
        QCOMPARE(countWhere(QStringLiteral("1 = 1"), {}), 1);
        QCOMPARE(page->shownCount(), 1);
    }

    void actionsFollowThePermissions()
    {
        // Not the admin's session: what it may do follows the cashier grants set below.
        MenuSession s(QStringLiteral("zorvo"));
        addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"));
        // Viewing and editing only; adding and deleting stay denied. The grants are in place
        // before the page is built.
        grantToCashier({ QStringLiteral("menu.view_pelanggan"), QStringLiteral("pelanggan.update") });
        PelangganPage *page = pushScreen<PelangganPage>(s, QStringLiteral("PelangganPage"));
        QVERIFY(page);
        // isHidden is true when the button itself was hidden, whereas !isVisible would also hold
        // if merely a parent were out of sight.
        QVERIFY(zt::ui::need<QPushButton>(page, "pelangganTambah")->isHidden());
        // No delete button is drawn: a click there edits the card instead.
        clickAt(page, page->buttonRect(0, QStringLiteral("delete")).center());
        QVERIFY(!zt::ui::topLevel<ShellDialog>(QStringLiteral("pelangganHapusDialog")));
        QVERIFY(form());
        ShellSession::closeDialogs();
        // Calls the actions directly, past the missing buttons, to show that they check the
        // permission themselves and do not rely on the page hiding them.
        page->hapusPelanggan(page->shownRow(0));
        QCOMPARE(toastOn(page), QStringLiteral("Akses ditolak! Anda tidak memiliki izin menghapus pelanggan."));
        page->showFormTambahPelanggan();
        QCOMPARE(toastOn(page), QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah pelanggan."));
        QVERIFY(!form());
    }

    void adjustmentRedeemsUpToTheBalance()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 ani = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"));
        PelangganPage *page = openList(s);
        QVERIFY(page);
        // Opens a new dialog from row 0, fills it in and presses save, leaving whatever is open
        // afterwards to the caller. That is why closeDialogs stands between the refused attempts:
        // the next lookup by name must not meet the old dialog. A QVERIFY in here leaves only the
        // lambda, not the test.
        auto adjust = [&](bool kurangi, const QString &jumlah, const QString &ket) {
            clickAt(page, page->buttonRect(0, QStringLiteral("adjust")).center());
            auto *d = zt::ui::topLevel<QDialog>(QStringLiteral("adjustPoinDialog"));
            QVERIFY(d);
            if (kurangi)
                zt::ui::click(d, "adjustPoinKurangi");
            zt::ui::type(d, "adjustPoinJumlah", jumlah);
            zt::ui::need<QPlainTextEdit>(d, "adjustPoinKeterangan")->setPlainText(ket);
            zt::ui::click(d, "adjustPoinSimpan");
            ShellSession::settle();
        };
        // Text that is no whole number and a readable 0, tried next, get different messages: one
        // explains how to write the amount, the other names the limit.
        adjust(false, QStringLiteral("abc"), QStringLiteral("hadiah"));
        QCOMPARE(toastOn(page), QStringLiteral("Jumlah Poin: Masukkan bilangan bulat, misalnya 10 atau 1.000"));
        ShellSession::closeDialogs();
        adjust(false, QStringLiteral("0"), QStringLiteral("hadiah"));
        QCOMPARE(toastOn(page), QStringLiteral("Jumlah poin harus lebih dari 0."));
        ShellSession::closeDialogs();
        // A thousand points as a shop writes them, never one.
        adjust(false, QStringLiteral("1.000"), QStringLiteral("hadiah"));
        QVERIFY(zt::ui::topLevel<ShellDialog>(QStringLiteral("adjustPoinKonfirmasi")));
        QCOMPARE(zt::ui::topLevel<ShellDialog>(QStringLiteral("adjustPoinKonfirmasi"))->messageText(),
            QStringLiteral("Tambah 1000 poin untuk Ani?\n\nKeterangan: hadiah"));
        // Closed without an answer, so the thousand points are not booked; the balance further
        // down is 30, not 1030.
        ShellSession::closeDialogs();
        // The note is required, and spaces alone do not count as one.
        adjust(false, QStringLiteral("30"), QStringLiteral("   "));
        QCOMPARE(toastOn(page), QStringLiteral("Keterangan wajib diisi!"));
        ShellSession::closeDialogs();
        adjust(false, QStringLiteral("30"), QStringLiteral("hadiah"));
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("adjustPoinKonfirmasi"));
        QVERIFY(confirm);
        QCOMPARE(confirm->messageText(), QStringLiteral("Tambah 30 poin untuk Ani?\n\nKeterangan: hadiah"));
        // Enter answers "Ya, Lanjutkan", whichever button has the focus.
        auto *batal = zt::ui::need<QPushButton>(confirm, "adjustPoinKonfirmasiBatal");
        batal->setFocus();
        QTest::keyClick(batal, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Tambah 30 poin berhasil!"));
        QCOMPARE(page->shownRow(0).value(QStringLiteral("poin")).toLongLong(), 30);

        // One point more than the balance of 30 is refused before any confirmation; exactly 30 is
        // allowed and brings the balance to 0.
        adjust(true, QStringLiteral("31"), QStringLiteral("tukar"));
        QCOMPARE(toastOn(page), QStringLiteral("Saldo poin tidak mencukupi!"));
        ShellSession::closeDialogs();
        adjust(true, QStringLiteral("30"), QStringLiteral("tukar"));
        zt::ui::click(zt::ui::topLevel<ShellDialog>(QStringLiteral("adjustPoinKonfirmasi")), "adjustPoinKonfirmasiYa");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Kurangi 30 poin berhasil!"));
        QCOMPARE(page->shownRow(0).value(QStringLiteral("poin")).toLongLong(), 0);
        // The deduction is booked as a row in poin_out, marked REDEEM.
        QCOMPARE(
            localDb().scalar(QStringLiteral("SELECT jenis FROM poin_out WHERE id_konsumen = ?"), { ani }).toString(),
            QStringLiteral("REDEEM"));
    }

    void transferNeedsAReceiverAndPoints()
    {
        MenuSession s(QStringLiteral("admin"));
        // The receiver is added first, which puts the sender in row 0 and the receiver in row 1.
        const qint64 budi = addKonsumen(QStringLiteral("Budi"), QStringLiteral("0812"));
        const qint64 ani = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"));
        PelangganPage *page = openList(s);
        QVERIFY(page);
        clickAt(page, page->buttonRect(0, QStringLiteral("transfer")).center());
        // Without points the transfer stops on the page and its dialog does not open.
        QCOMPARE(toastOn(page), QStringLiteral("Pelanggan ini tidak memiliki poin untuk ditransfer."));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("transferPoinDialog")));
        // Added behind the open page. The test does not reload the list, so the next click has to
        // work with the current balance.
        localDb().insert(QStringLiteral("poin_in"),
            { { QStringLiteral("id_konsumen"), ani }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("jumlah_poin"), 25 }, { QStringLiteral("created_at"), IsoDate::now() } });
        clickAt(page, page->buttonRect(0, QStringLiteral("transfer")).center());
        auto *d = zt::ui::topLevel<QDialog>(QStringLiteral("transferPoinDialog"));
        QVERIFY(d);
        // Receiver and amount are both wrong at first. The receiver is checked first, so its
        // message appears, and the 0 left in the field is reported once a receiver is chosen.
        zt::ui::type(d, "transferPoinJumlah", QStringLiteral("0"));
        zt::ui::click(d, "transferPoinKirim");
        ShellSession::settle();
        QCOMPARE(toastOn(d), QStringLiteral("Pilih pelanggan tujuan."));
        auto *to = zt::ui::need<QComboBox>(d, "transferPoinTujuan");
        QCOMPARE(to->count(), 1); // never the sender himself
        // The box starts with nothing selected although it has one entry, so the receiver has to
        // be picked on purpose.
        to->setCurrentIndex(0);
        zt::ui::click(d, "transferPoinKirim");
        ShellSession::settle();
        QCOMPARE(toastOn(d), QStringLiteral("Jumlah poin harus lebih dari 0."));
        zt::saveScreenshot(d, QStringLiteral("customers_transfer_points"));
        zt::ui::need<QLineEdit>(d, "transferPoinJumlah")->clear();
        // The whole balance may be sent, which leaves the sender with 0.
        zt::ui::type(d, "transferPoinJumlah", QStringLiteral("25"));
        zt::ui::click(d, "transferPoinKirim");
        ShellSession::settle();
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("transferPoinKonfirmasi"));
        QCOMPARE(confirm->messageText(), QStringLiteral("Transfer 25 poin dari Ani ke Budi?"));
        zt::ui::click(confirm, "transferPoinKonfirmasiYa");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Transfer 25 poin berhasil!"));
        QCOMPARE(page->shownRow(0).value(QStringLiteral("poin")).toLongLong(), 0);
        QCOMPARE(page->shownRow(1).value(QStringLiteral("poin")).toLongLong(), 25);
        // Confirms that the 25 points reached the intended receiver and that the rows kept their
        // order after the transfer.
        QCOMPARE(page->shownRow(1).value(QStringLiteral("id")).toLongLong(), budi);
    }
};

ZORVO_TEST(TstPelangganPage)
#include "tst_pelanggan_page.moc"
