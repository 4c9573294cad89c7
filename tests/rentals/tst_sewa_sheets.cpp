/*
 * Drives the rental return and extension sheets as a user would and checks what they show, store
 * and report. Each sheet test seeds a contract, fixes the clock, opens a sheet from the contract's
 * row and works its widgets by object name. It then compares the database, the toast text, the
 * number of reloads and the calls the sheet made on its journal. init() puts in a journal factory
 * that writes those calls to m_books, and cleanup() takes it out again. Refused or failed writes
 * are checked by equal table snapshots before and after, with the sheet still open and its input
 * kept.
 */
#include "../shell/shell_fixture.h"
#include "rentals_write_fixture.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "rentals/sewa_contract.h"
#include "screens/rentals/sewa_pengembalian_sheet.h"
#include "screens/rentals/sewa_perpanjang_sheet.h"
#include "screens/rentals/sewa_sheet_parts.h"
#include "screens/rentals/sewa_sheets.h"
#include "settings/device_settings_service.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using rw::k;
using zt_shell::ShellSession;

namespace {

// Looked up on each call rather than kept, so a test works on whatever database the provider holds
// at that moment.
Database &localDb()
{
    return DatabaseProvider::instance().database();
}

BaseTransaksiRepository &transaksi()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

// What the sheets asked of the books.
struct Books {
    // One entry for each recordReturn() call, so the size tells whether a return was booked twice.
    QList<rw::RecordingJournal::Return> returns;
    int syncs = 0;
    // Called from the journal factory, which is the one point where a test can look at a sheet in
    // the middle of its write.
    std::function<void()> onUse; // runs when a sheet takes its journal
};

// A sheet takes its journal as a unique_ptr and may destroy it at any time, so this object keeps
// nothing itself: it writes through a reference to a Books that outlives it.
struct ForwardingJournal : SewaJournal {
    Books &books;
    explicit ForwardingJournal(Books &b)
        : books(b)
    {
    }
    void recordReturn(qint64 id, const QString &kas, const QString &nf, double amount, const QString &at) override
    {
        books.returns.append({ id, kas, nf, amount, at });
    }
    void syncAll() override { ++books.syncs; }
};

// A missing label reads as an empty string, so a comparison with real text fails instead of
// dereferencing null. The same goes for fieldText().
QString text(QWidget *root, const char *name)
{
    auto *label = zt::ui::need<QLabel>(root, name);
    return label ? label->text() : QString();
}

QString fieldText(QWidget *root, const char *name)
{
    auto *edit = zt::ui::need<QLineEdit>(root, name);
    return edit ? edit->text() : QString();
}

// isVisibleTo(root) asks whether the widget would show if root did, so the answer doesn't depend
// on root being on screen. A widget that doesn't exist counts as not shown; tests that need it to
// be absent use find() instead.
bool shown(QWidget *root, const char *name)
{
    QWidget *w = zt::ui::find(root, name);
    return w && w->isVisibleTo(root);
}

// A bar that is already dismissed counts as no toast, so an old message can't satisfy a later
// check.
QString toastOn(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar && !bar->isDismissed() ? bar->text() : QString();
}

// Takes the row from the repository's rental list, so the sheets get the columns that query yields
// rather than a hand-built row. It is read once: changes made to the database afterwards don't
// reach it. An unknown id gives an empty row.
Row contractRow(qint64 id)
{
    for (const Row &r : transaksi().getDaftarSewa(k("semua")))
        if (r.value(k("id")).toLongLong() == id)
            return r;
    return {};
}

// The default is a plain string that need not occur in the list. The walk-in test relies on that
// by passing one that is not listed.
SewaSheetContext kasContext(const QString &defaultKas = k("Kas"))
{
    SewaSheetContext c;
    c.jenisKasList = transaksi().getJenisKas();
    c.defaultJenisKas = defaultKas;
    return c;
}

// Makes SQLite itself reject inserts into the table, so the failure arises inside the real write
// with "disk penuh" as its error text. The trigger's name comes from the table's name, so a call
// with false removes exactly what the call with true created; calls must come in such pairs.
void failInsertsInto(const char *table, bool on)
{
    const QString trigger = k("sewa_test_fail_") + k(table);
    if (on)
        localDb().exec(k("CREATE TRIGGER ") + trigger + k(" BEFORE INSERT ON ") + k(table)
            + k(" BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
    else
        localDb().exec(k("DROP TRIGGER ") + trigger);
}

// The folder must exist already, as QImage::save() doesn't create it. The image format follows
// from the suffix of the name.
QString writePhoto(const QString &folder, const char *name, QColor color)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(folder).filePath(k(name));
    image.save(path);
    return path;
}

} // namespace

class TstSewaSheets : public zt::TestCase {
    Q_OBJECT

private:
    std::unique_ptr<ShellSession> m_session;
    std::unique_ptr<QWidget> m_screen;
    Books m_books;
    int m_reloads = 0;

    QWidget *screen() const { return m_screen.get(); }
    // The time is captured by value, so the contract clock stands still until the next call.
    // Lateness and new due dates are then exact, however long the test takes.
    void at(const char *iso)
    {
        const QDateTime t = rw::at(iso);
        SewaContract::setClockForTesting([t] { return t; });
    }
    // The callback handed to the sheets. Exactly one call is expected after a stored change and
    // none after a refused one.
    std::function<void()> reload()
    {
        return [this] { ++m_reloads; };
    }

private slots:
    // The session comes before the screen, and both before a test can open a sheet. Resetting
    // m_books also drops an onUse hook left by the previous test, whose references to local
    // variables are no longer valid.
    void init()
    {
        zt::TestCase::init();
        m_session = std::make_unique<ShellSession>();
        m_screen = std::make_unique<QWidget>();
        m_screen->setObjectName(k("sewaTestScreen"));
        m_screen->resize(1280, 720);
        m_screen->show();
        m_books = {};
        m_reloads = 0;
        // The factory runs each time a sheet asks for a journal. The hook is called first, so it
        // sees the sheet as it is before any booking is recorded.
        sewa_sheet::setJournalFactoryForTesting([this]() -> std::unique_ptr<SewaJournal> {
            if (m_books.onUse)
                m_books.onUse();
            return std::make_unique<ForwardingJournal>(m_books);
        });
    }
    // Also runs after a failed test, so everything global is undone here rather than in the tests.
    // The factory goes first because it captures this object. Dialogs are closed while the screen
    // they were opened on still exists, and the session outlives both.
    void cleanup()
    {
        sewa_sheet::setJournalFactoryForTesting({});
        SewaContract::setClockForTesting({});
        ShellSession::closeDialogs();
        m_screen.reset();
        m_session.reset();
        zt::TestCase::cleanup();
    }

    void returnSheetCollectsAndCloses()
    {
        const rw::Contract c = rw::addContract(localDb());
        // The contract is due on 3 December at 09:00, so 4 December 10:30 is 24 h plus 1 h 30 min
        // late. The sheet shows whole hours only: 1 day 1 hour.
        at("2026-12-04T10:30:00.000"); // 25 h 30 min late
        showPengembalianSheet(screen(), contractRow(c.id), kasContext(), reload());
        auto *sheet = ShellSession::openDialog<SewaPengembalianSheet>(k("sewaPengembalianSheet"));
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(text(sheet, "sewaKembaliSubjudul"), k("INV-SEWA-1 • Budi"));
        QCOMPARE(text(sheet, "sewaKembaliUnit_0"), k("Kamera (+2 UNIT) [SN: S1, S2]"));
        QCOMPARE(text(sheet, "sewaKembaliUnit_1"), k("Tenda (+1 PCS)"));
        QVERIFY(!zt::ui::find(sheet, "sewaKembaliUnit_2")); // the plain item is not listed
        QCOMPARE(text(sheet, "sewaKembaliJaminan"), k("Kembalikan Jaminan Penyewa: KTP (3201)"));
        QCOMPARE(text(sheet, "sewaKembaliTelatInfo"), k("Terlambat 1 Hari 1 Jam"));
        QCOMPARE(fieldText(sheet, "sewaKembaliDenda"), k("100.000"));
        QCOMPARE(text(sheet, "sewaKembaliRekomendasi"), k("Rekomendasi denda sesuai tarif: Rp 100.000"));
        QCOMPARE(text(sheet, "sewaKembaliSisaNilai"), k("Rp 200.000"));
        // 200,000 still owed plus the suggested fine of 100,000.
        QCOMPARE(text(sheet, "sewaKembaliTotalNilai"), k("Rp 300.000"));
        QVERIFY(shown(sheet, "sewaKembaliKas"));
        // The extra cost has no line in the summary until an amount is entered; the same line is
        // checked again after typing 15,000.
        QVERIFY(!shown(sheet, "sewaKembaliSumEkstra"));

        // Amount fields take digits only and group them.
        auto *fee = zt::ui::need<QLineEdit>(sheet, "sewaKembaliDenda");
        // The minus sign, the letter and the typed dot are dropped, which leaves 75000, and the
        // field puts its own dot back in. This also replaces the suggested fine, so the sums below
        // use 75,000.
        zt::ui::type(fee, k("-7x5.000"));
        QCOMPARE(fee->text(), k("75.000"));
        zt::ui::click(sheet, "sewaKembaliChipListrik");
        QCOMPARE(fieldText(sheet, "sewaKembaliEkstraKeterangan"), k("Biaya Listrik"));
        zt::ui::type(sheet, "sewaKembaliEkstraNominal", k("15000"));
        QCOMPARE(fieldText(sheet, "sewaKembaliEkstraNominal"), k("15.000"));
        QVERIFY(shown(sheet, "sewaKembaliSumEkstra"));
        QCOMPARE(text(sheet, "sewaKembaliSumEkstraLabel"), k("Biaya Listrik:"));
        QCOMPARE(text(sheet, "sewaKembaliSumDendaNilai"), k("Rp 75.000"));
        // 200,000 owed + 75,000 fine + 15,000 extra = 290,000.
        QCOMPARE(text(sheet, "sewaKembaliTotalNilai"), k("Rp 290.000"));
        zt::ui::type(sheet, "sewaKembaliCatatan", k("Lengkap"));
        auto *kas = zt::ui::need<QComboBox>(sheet, "sewaKembaliKas");
        QCOMPARE(kas->currentText(), k("Kas"));
        kas->setCurrentIndex(kas->findText(k("BCA")));
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it to stand for one.
        emit kas->activated(kas->currentIndex());
        zt::saveScreenshot(sheet, k("rentals_return_sheet"));

        // The button is off while the write runs.
        bool enabledWhileWriting = true;
        m_books.onUse
            = [&] { enabledWhileWriting = zt::ui::need<QPushButton>(sheet, "sewaKembaliKonfirmasi")->isEnabled(); };
        // Called directly and twice before events are processed: a click on a disabled button
        // would be ignored, so it would not show that confirm() itself turns away a repeated call.
        sheet->confirm();
        sheet->confirm(); // a second confirmation stores nothing more
        ShellSession::settle();
        QVERIFY(!enabledWhileWriting);
        QCOMPARE(m_reloads, 1);
        QVERIFY(!ShellSession::openDialog(k("sewaPengembalianSheet")));
        const Row sale = rw::saleRow(localDb(), c.id);
        QCOMPARE(sale.value(k("status_sewa")).toString(), k("selesai"));
        QCOMPARE(sale.value(k("denda_sewa")).toDouble(), 75000.0);
        // The whole 290,000 must be booked under the chosen cash type, and the next query shows
        // that no part went to another one.
        QCOMPARE(localDb().scalar(k("SELECT SUM(jumlah) FROM pembayaran_hutang WHERE jenis_kas = 'BCA'")).toDouble(),
            290000.0);
        QCOMPARE(localDb().scalar(k("SELECT COUNT(*) FROM pembayaran_hutang WHERE jenis_kas <> 'BCA'")).toInt(), 0);
        QCOMPARE(m_books.returns.size(), 1);
        // The journal gets the fine and the extra cost, 75,000 + 15,000. The 200,000 of rent still
        // owed is not part of this amount, though it is part of the payments above.
        QCOMPARE(m_books.returns[0].amount, 90000.0);

        auto *done = ShellSession::openDialog(k("sewaKembaliBerhasil"));
        QVERIFY(done);
        QCOMPARE(text(done, "sewaKembaliBerhasilTeks"),
            k("Stok unit untuk faktur INV-SEWA-1 telah dikembalikan ke gudang dan kontrak sewa ditandai SELESAI.\n\n"
              "Apakah Anda ingin mencetak Bukti Pengembalian Sewa?"));
        zt::saveScreenshot(done, k("rentals_return_done"));
        zt::ui::click(done, "sewaKembaliBerhasilTutup");
        ShellSession::settle();
        QVERIFY(!ShellSession::openDialog(k("sewaKembaliBerhasil")));
    }

    // The contract is fully paid and has no planned return time. Without one there is nothing to
    // be late against, so the fine is 0 even days after the usual due date.
    void returnOnTimeWithNothingToCollect()
    {
        const rw::Contract c
            = rw::addContract(localDb(), { { k("bayar"), 300000.0 }, { k("waktu_kembali_rencana"), QVariant() } });
        at("2026-12-09T10:00:00.000");
        // No cash types loaded yet: the page's default stands.
        showPengembalianSheet(screen(), contractRow(c.id), SewaSheetContext {}, reload());
        auto *sheet = ShellSession::openDialog<SewaPengembalianSheet>(k("sewaPengembalianSheet"));
        QVERIFY(sheet);
        QCOMPARE(text(sheet, "sewaKembaliTelatInfo"), k("Tepat Waktu (Tidak ada keterlambatan)"));
        QCOMPARE(fieldText(sheet, "sewaKembaliDenda"), k("0"));
        QVERIFY(!zt::ui::find(sheet, "sewaKembaliRekomendasi"));
        QCOMPARE(text(sheet, "sewaKembaliTotalNilai"), k("Rp 0"));
        QVERIFY(!shown(sheet, "sewaKembaliKas"));
        zt::ui::type(sheet, "sewaKembaliEkstraNominal", k("5000"));
        QCOMPARE(text(sheet, "sewaKembaliSumEkstraLabel"), k("Biaya Utilitas / Ekstra:"));
        // Now 5,000 is due, so the picker stays hidden for lack of choices and not for lack of an
        // amount.
        QVERIFY(!shown(sheet, "sewaKembaliKas")); // still no cash types to choose from
        // The "&" of the button's text is shown, not taken for a shortcut.
        QCOMPARE(zt::ui::need<QPushButton>(sheet, "sewaKembaliKonfirmasi")->text(),
            k("Konfirmasi Barang Kembali && Selesai"));
        zt::saveScreenshot(sheet, k("rentals_return_on_time"));
        sheet->confirm();
        ShellSession::settle();
        const Rows paid = localDb().query(k("SELECT jumlah, jenis_kas FROM pembayaran_hutang"));
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid[0].value(k("jumlah")).toDouble(), 5000.0);
        // With no picker to choose from, the payment still gets a cash type, the one a
        // default-built context carries.
        QCOMPARE(paid[0].value(k("jenis_kas")).toString(), k("Tunai"));
    }

    // A LAN client's return and extension would change stock and money that
    // no push carries: both sheets leave them to the master and store nothing.
    void aLanClientLeavesReturnAndExtensionToTheMaster_data()
    {
        QTest::addColumn<bool>("extension");
        QTest::newRow("return") << false;
        QTest::newRow("extension") << true;
    }

    void aLanClientLeavesReturnAndExtensionToTheMaster()
    {
        QFETCH(bool, extension);
        const rw::Contract c = rw::addContract(localDb());
        at("2026-12-03T10:00:00.000");
        // Set only after the contract is seeded, and before the sheet opens and writes.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::client);
        const char *name = extension ? "sewaPerpanjangSheet" : "sewaPengembalianSheet";
        if (extension)
            showPerpanjangSheet(screen(), contractRow(c.id), kasContext(), reload());
        else
            showPengembalianSheet(screen(), contractRow(c.id), kasContext(), reload());
        QDialog *sheet = ShellSession::openDialog(k(name));
        QVERIFY(sheet);
        // Taken with the sheet already open, so the comparison covers only what the confirm or
        // save button does.
        const ct::Snapshot before = ct::snapshot(localDb(), rw::kWriteTables);
        zt::ui::click(sheet, extension ? "sewaPerpanjangSimpan" : "sewaKembaliKonfirmasi");
        ShellSession::settle();
        // Put back before the checks that follow, because a failing QVERIFY or QCOMPARE leaves the
        // function at once.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::master);
        QVERIFY(ShellSession::openDialog(k(name)));
        QCOMPARE(toastOn(sheet),
            (extension ? k("Perpanjangan sewa") : k("Pengembalian sewa"))
                + k(" tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut terkirim ke Master. "
                    "Catat di perangkat Master."));
        QCOMPARE(ct::snapshot(localDb(), rw::kWriteTables), before);
        QCOMPARE(m_reloads, 0);
    }

    // Enter in the return sheet's last field records the return, as its
    // confirm button does.
    void enterConfirmsTheReturn()
    {
        const rw::Contract c = rw::addContract(localDb());
        at("2026-12-03T10:00:00.000");
        showPengembalianSheet(screen(), contractRow(c.id), kasContext(), reload());
        auto *sheet = ShellSession::openDialog<SewaPengembalianSheet>(k("sewaPengembalianSheet"));
        QVERIFY(sheet);
        auto *note = zt::ui::need<QLineEdit>(sheet, "sewaKembaliCatatan");
        // The keys go to the line edit itself, so it is the Enter key in this field that has to
        // lead to the confirmation. The counts of one show that a single key press doesn't confirm
        // twice.
        note->setFocus();
        QTest::keyClicks(note, k("Lengkap"));
        QTest::keyClick(note, Qt::Key_Return);
        ShellSession::settle();
        QCOMPARE(m_reloads, 1);
        QCOMPARE(m_books.returns.size(), 1);
    }

    void returnFailureKeepsTheSheet()
    {
        const rw::Contract c = rw::addContract(localDb());
        at("2026-12-03T10:00:00.000");
        showPengembalianSheet(screen(), contractRow(c.id), kasContext(), reload());
        auto *sheet = ShellSession::openDialog<SewaPengembalianSheet>(k("sewaPengembalianSheet"));
        QVERIFY(sheet);
        zt::ui::type(sheet, "sewaKembaliEkstraKeterangan", k("Air"));
        zt::ui::type(sheet, "sewaKembaliEkstraNominal", k("2500"));
        zt::ui::type(sheet, "sewaKembaliCatatan", k("Lecet"));
        // Taken before the trigger exists and compared after it is gone. Equality shows that the
        // steps of the return which came before the failing insert were undone as well.
        const ct::Snapshot before = ct::snapshot(localDb(), rw::kWriteTables);
        failInsertsInto("pembayaran_hutang", true);
        zt::ui::click(sheet, "sewaKembaliKonfirmasi");
        ShellSession::settle();
        // No check stands between setting and removing the trigger, so a failed assertion can't
        // leave it in place for the second attempt.
        failInsertsInto("pembayaran_hutang", false);
        QVERIFY(ShellSession::openDialog(k("sewaPengembalianSheet")));
        QVERIFY(toastOn(sheet).startsWith(k("Terjadi kesalahan: ")));
        QVERIFY(toastOn(sheet).contains(k("disk penuh")));
        zt::saveScreenshot(sheet, k("rentals_return_failed"));
        // The button is off during a write, so after a failure it must be on again or the user
        // could not retry.
        QVERIFY(zt::ui::need<QPushButton>(sheet, "sewaKembaliKonfirmasi")->isEnabled());
        QCOMPARE(fieldText(sheet, "sewaKembaliEkstraNominal"), k("2.500"));
        QCOMPARE(fieldText(sheet, "sewaKembaliCatatan"), k("Lecet"));
        QCOMPARE(ct::snapshot(localDb(), rw::kWriteTables), before);
        QCOMPARE(m_reloads, 0);
        QVERIFY(m_books.returns.isEmpty());

        zt::ui::click(sheet, "sewaKembaliKonfirmasi"); // a fresh attempt
        ShellSession::settle();
        QCOMPARE(m_reloads, 1);
        // 200,000 owed + 2,500 extra + 50,000 fine for being one hour late. A leftover from the
        // failed attempt would raise the sum.
        QCOMPARE(localDb().scalar(k("SELECT SUM(jumlah) FROM pembayaran_hutang")).toDouble(), 252500.0);
    }

    // Follows one extension through the form, the slip and the stored rows. The clock stands an
    // hour before the contract is due.
    void extensionSheetSavesWithSavings()
    {
        const rw::Contract c = rw::addContract(localDb());
        rw::addCustomer(localDb(), k("0812345"), 100000);
        at("2026-12-03T08:00:00.000");
        showPerpanjangSheet(screen(), contractRow(c.id), kasContext(), reload());
        auto *sheet = ShellSession::openDialog<SewaPerpanjangSheet>(k("sewaPerpanjangSheet"));
        QVERIFY(sheet);
        QVERIFY(sheet->isModal());
        QCOMPARE(text(sheet, "sewaPerpanjangSubjudul"), k("Budi • Kamera"));
        QCOMPARE(text(sheet, "sewaPerpanjangDurasiJudul"), k("Tambah Durasi (Hari)"));
        // The added day counts from the planned return, 3 December 09:00, and not from the current
        // time of 08:00.
        QCOMPARE(text(sheet, "sewaPerpanjangJatuhTempo"), k("Jatuh tempo baru: 04 Des 2026, 09:00"));
        QCOMPARE(fieldText(sheet, "sewaPerpanjangBayar"), k("300.000"));
        QCOMPARE(text(sheet, "sewaPerpanjangSaldo"), k("Saldo: Rp 100.000"));
        auto *minus = zt::ui::need<QToolButton>(sheet, "sewaPerpanjangKurang");
        // One day is the least that can be added, so minus is off at 1 and comes on at 2.
        QVERIFY(!minus->isEnabled());

        zt::ui::click(sheet, "sewaPerpanjangTambah");
        QCOMPARE(text(sheet, "sewaPerpanjangJumlah"), k("2"));
        QCOMPARE(text(sheet, "sewaPerpanjangJatuhTempo"), k("Jatuh tempo baru: 05 Des 2026, 09:00"));
        QCOMPARE(fieldText(sheet, "sewaPerpanjangBayar"), k("600.000"));
        QCOMPARE(text(sheet, "sewaPerpanjangSumSewaLabel"), k("Sewa +2 Hari:"));
        QVERIFY(minus->isEnabled());
        zt::ui::click(minus);
        QCOMPARE(text(sheet, "sewaPerpanjangJumlah"), k("1"));

        zt::ui::click(sheet, "sewaPerpanjangPakaiTabungan");
        // Savings are used first: 300,000 rent - 100,000 savings leaves 200,000 to pay in cash.
        QCOMPARE(fieldText(sheet, "sewaPerpanjangBayar"), k("200.000"));
        zt::ui::type(sheet, "sewaPerpanjangBayar", k("150000"));
        // 150,000 in cash against the 200,000 needed leaves 50,000 as a receivable.
        QCOMPARE(text(sheet, "sewaPerpanjangPiutangNilai"), k("Rp 50.000"));
        QVERIFY(shown(sheet, "sewaPerpanjangPiutang"));
        zt::ui::click(sheet, "sewaPerpanjangChipAir");
        zt::ui::type(sheet, "sewaPerpanjangEkstraNominal", k("10000"));
        // The extra amount refills the cash field: a typed cash amount goes.
        QCOMPARE(fieldText(sheet, "sewaPerpanjangBayar"), k("210.000"));
        QVERIFY(!shown(sheet, "sewaPerpanjangPiutang"));
        QCOMPARE(text(sheet, "sewaPerpanjangSumEkstraLabel"), k("Biaya Air:"));
        zt::ui::type(sheet, "sewaPerpanjangBayar", k("150000"));
        // 310,000 total - 100,000 savings - 150,000 cash = 60,000.
        QCOMPARE(text(sheet, "sewaPerpanjangPiutangNilai"), k("Rp 60.000"));
        QCOMPARE(text(sheet, "sewaPerpanjangTotalNilai"), k("Rp 310.000"));
        zt::ui::type(sheet, "sewaPerpanjangCatatan", k("Tambah sehari"));
        auto *kas = zt::ui::need<QComboBox>(sheet, "sewaPerpanjangKas");
        kas->setCurrentIndex(kas->findText(k("BCA")));
        emit kas->activated(kas->currentIndex());
        zt::ui::click(sheet, "sewaPerpanjangCetak");
        zt::saveScreenshot(sheet, k("rentals_extension_sheet"));

        // The slip joins the form's values with the result of a save. It is checked with a made-up
        // result before saving, while the sheet is still open and its fields can be read.
        SewaExtension::Saved stored;
        stored.noFaktur = k("EXT-9-123456");
        stored.sisaSaldoTabungan = 0.0;
        const PrinterHelper::PerpanjanganSlip slip = sheet->proofSlip(stored);
        QCOMPARE(slip.catatan, k("Tambah sehari"));
        QCOMPARE(slip.jatuhTempoBaru, k("04/12/2026 09:00"));
        QCOMPARE(slip.jenisKas, k("BCA"));
        QCOMPARE(slip.labelBiayaTambahan, k("Biaya Air"));
        QCOMPARE(slip.namaPenyewa, k("Budi"));
        QCOMPARE(slip.namaUnit, k("Kamera"));
        QCOMPARE(slip.bayarTabungan, 100000.0);
        QCOMPARE(slip.bayarTunai, 150000.0);
        QCOMPARE(slip.biayaTambahan, 10000.0);
        QCOMPARE(slip.biayaPerpanjangan, 300000.0);
        QCOMPARE(slip.durasiTambah, 1.0);
        QCOMPARE(slip.noFakturPerpanjangan, k("EXT-9-123456"));
        QCOMPARE(slip.noFakturKontrak, k("INV-SEWA-1"));
        QCOMPARE(slip.noHp, k("0812345"));
        QCOMPARE(slip.satuanDurasi, k("Hari"));
        // A balance of 0 is a real value and must stay distinct from no balance at all, which is
        // what an empty result gives on the next line.
        QCOMPARE(slip.saldoTabungan, std::optional<double>(0.0));
        QCOMPARE(sheet->proofSlip({}).saldoTabungan, std::optional<double>());
        QCOMPARE(sheet->proofSlip({}).noFakturPerpanjangan, k("-"));

        bool enabledWhileWriting = true;
        m_books.onUse
            = [&] { enabledWhileWriting = zt::ui::need<QPushButton>(sheet, "sewaPerpanjangSimpan")->isEnabled(); };
        // As with the return, the second direct call must store nothing, even though the sheet has
        // not been cleaned up by the event loop yet.
        sheet->save();
        sheet->save();
        ShellSession::settle();
        QVERIFY(!enabledWhileWriting);
        QVERIFY(!ShellSession::openDialog(k("sewaPerpanjangSheet")));
        // The sheet is gone by now, so success is reported on the screen behind it. Refusals are
        // reported on the sheet, which stays open.
        QCOMPARE(toastOn(screen()), k("✅ Perpanjangan sewa berhasil disimpan"));
        zt::saveScreenshot(screen(), k("rentals_extension_saved"));
        QCOMPARE(m_reloads, 1);
        // An extension reaches the journal through syncAll(), where a return uses recordReturn().
        QCOMPARE(m_books.syncs, 1);
        QCOMPARE(
            rw::saleRow(localDb(), c.id).value(k("waktu_kembali_rencana")).toString(), k("2026-12-04T09:00:00.000"));
        // The extension is a sales row of its own beside the contract, whose planned return is
        // moved on. Its bayar is cash plus savings, 150,000 + 100,000, and the 60,000 left open
        // makes it a debt.
        const Rows ext = localDb().query(k("SELECT * FROM penjualan WHERE status_sewa = 'perpanjangan'"));
        QCOMPARE(ext.size(), 1);
        QCOMPARE(ext[0].value(k("total")).toDouble(), 310000.0);
        QCOMPARE(ext[0].value(k("bayar")).toDouble(), 250000.0);
        QCOMPARE(ext[0].value(k("bayar_tabungan")).toDouble(), 100000.0);
        QCOMPARE(ext[0].value(k("is_hutang")).toInt(), 1);
        QCOMPARE(ext[0].value(k("jenis_kas")).toString(), k("BCA"));
        QCOMPARE(ext[0].value(k("catatan_nota")).toString(), k("Perpanjang #INV-SEWA-1: Tambah sehari"));
        QCOMPARE(localDb().scalar(k("SELECT saldo_tabungan FROM konsumen")).toDouble(), 0.0);
    }

    // Each row is an SQL change made behind the open sheet, and the message expected from it. In
    // the first, the savings fall to 1,000 while the form still counts on 100,000.
    void extensionRefusedKeepsTheSheet_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("savings spent meanwhile") << "UPDATE konsumen SET saldo_tabungan = 1000"
                                                 << "❌ Gagal perpanjang: Saldo tabungan pelanggan tidak mencukupi";
        QTest::newRow("customer gone meanwhile") << "DELETE FROM konsumen"
                                                 << "❌ Gagal perpanjang: Pelanggan tidak ditemukan";
        QTest::newRow("contract gone meanwhile") << "DELETE FROM penjualan"
                                                 << "❌ Gagal perpanjang: Kontrak sewa tidak ditemukan";
    }
    void extensionRefusedKeepsTheSheet()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const rw::Contract c = rw::addContract(localDb());
        rw::addCustomer(localDb(), k("0812345"), 100000);
        at("2026-12-03T08:00:00.000");
        showPerpanjangSheet(screen(), contractRow(c.id), kasContext(), reload());
        auto *sheet = ShellSession::openDialog<SewaPerpanjangSheet>(k("sewaPerpanjangSheet"));
        QVERIFY(sheet);
        zt::ui::click(sheet, "sewaPerpanjangPakaiTabungan");
        zt::ui::type(sheet, "sewaPerpanjangCatatan", k("coba"));
        // Runs after the savings box is ticked, so the form holds outdated values and the save has
        // to check against the database. The snapshot follows the change, so it measures the save
        // alone.
        localDb().exec(change);
        const ct::Snapshot before = ct::snapshot(localDb(), rw::kWriteTables);
        zt::ui::click(sheet, "sewaPerpanjangSimpan");
        ShellSession::settle();
        QVERIFY(ShellSession::openDialog(k("sewaPerpanjangSheet")));
        QCOMPARE(toastOn(sheet), message);
        QVERIFY(zt::ui::need<QPushButton>(sheet, "sewaPerpanjangSimpan")->isEnabled());
        // The form still shows 300,000 - 100,000, as entered before the refusal; it is not
        // recalculated from the changed data.
        QCOMPARE(fieldText(sheet, "sewaPerpanjangBayar"), k("200.000"));
        QCOMPARE(fieldText(sheet, "sewaPerpanjangCatatan"), k("coba"));
        QCOMPARE(ct::snapshot(localDb(), rw::kWriteTables), before);
        QCOMPARE(m_reloads, 0);
        // All rows would write to the same screenshot name, so just one of them takes it.
        if (qstrcmp(QTest::currentDataTag(), "savings spent meanwhile") == 0)
            zt::saveScreenshot(sheet, k("rentals_extension_refused"));
    }

    // Without a phone number there is no customer to look up, so the savings box is not built and
    // the title falls back to a general word. Without a planned return the new due date counts
    // from now: 10 December 07:00 plus one day.
    void extensionWalkInWithUnlistedKas()
    {
        const rw::Contract c = rw::addContract(localDb(),
            { { k("no_hp"), QVariant() }, { k("nama"), QVariant() }, { k("waktu_kembali_rencana"), QVariant() } });
        rw::addCustomer(localDb(), k("00000"), 50000); // never looked up
        at("2026-12-10T07:00:00.000");
        showPerpanjangSheet(screen(), contractRow(c.id), kasContext(k("Tunai")), reload());
        auto *sheet = ShellSession::openDialog<SewaPerpanjangSheet>(k("sewaPerpanjangSheet"));
        QVERIFY(sheet);
        QVERIFY(!zt::ui::find(sheet, "sewaPerpanjangTabunganBox"));
        QCOMPARE(text(sheet, "sewaPerpanjangSubjudul"), k("Penyewa • Kamera"));
        QCOMPARE(text(sheet, "sewaPerpanjangJatuhTempo"), k("Jatuh tempo baru: 11 Des 2026, 07:00"));
        // "Tunai" is not in the list, so nothing is selected. The save must still store it rather
        // than an empty text or the first entry.
        QCOMPARE(zt::ui::need<QComboBox>(sheet, "sewaPerpanjangKas")->currentIndex(), -1);
        zt::ui::click(sheet, "sewaPerpanjangCetak");
        sheet->save();
        ShellSession::settle();
        QCOMPARE(localDb().scalar(k("SELECT jenis_kas FROM penjualan WHERE status_sewa = 'perpanjangan'")).toString(),
            k("Tunai"));
    }

    void iconsOfTheSheetsExist()
    {
        // Icons are requested by name at run time, so a misspelt one would not fail the build. The
        // message names the first icon without a glyph.
        for (const char *name : { "assignment_return", "update", "check_circle", "hourglass_top", "verified", "warning",
                 "savings", "badge", "person_pin", "zoom_in", "chat", "print", "add", "remove" })
            QVERIFY2(Icons::hasGlyph(k(name)), name);
    }

    // Covers the accepted forms of the stored value: JSON with two keys, two paths joined by a
    // pipe, a single bare path and no value. A path whose file is missing gives no chip, and with
    // no chip left there is no row.
    void photoRow_data()
    {
        QTest::addColumn<QString>("stored"); // %1 the guarantee photo, %2 the renter's, %3 a missing file
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("none") << "" << QStringList();
        QTest::newRow("files gone") << "{\"identitas\":\"%3\",\"penyewa\":\"%3\"}" << QStringList();
        QTest::newRow("renter only") << "{\"identitas\":\"%3\",\"penyewa\":\"%2\"}"
                                     << QStringList { k("sewaFotoPenyewa") };
        QTest::newRow("both, pipe form") << "%1|%2" << QStringList { k("sewaFotoIdentitas"), k("sewaFotoPenyewa") };
        QTest::newRow("bare path") << "%1" << QStringList { k("sewaFotoIdentitas") };
    }
    void photoRow()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, chips);
        const QString folder = home().documentsPath();
        QDir().mkpath(folder);
        const QString ktp = writePhoto(folder, "ktp.png", QColor(0x42, 0x85, 0xf4));
        const QString orang = writePhoto(folder, "orang.png", QColor(0xfb, 0xbc, 0x05));
        QString value = stored;
        // hilang.png is never written, so its path is well formed but leads to no file.
        value.replace(k("%1"), ktp).replace(k("%2"), orang).replace(k("%3"), QDir(folder).filePath(k("hilang.png")));
        // An empty text is turned into a null value, as a contract without photos would have in
        // the database.
        const Row contract { { k("foto_jaminan_path"), value.isEmpty() ? QVariant() : QVariant(value) } };
        std::unique_ptr<QWidget> row(buildFotoDokumentasiRow(contract, nullptr));
        if (chips.isEmpty()) {
            QVERIFY(!row);
            return;
        }
        QVERIFY(row);
        QStringList found;
        for (QPushButton *b : row->findChildren<QPushButton *>())
            found << b->objectName();
        // Compares the order too: the guarantee photo comes before the renter's.
        QCOMPARE(found, chips);
        if (chips.size() == 2) {
            // The row needs a visible parent for the click. Screen and unique_ptr both hold it
            // from here until release(). If a check fails in between, the unique_ptr deletes it
            // first and Qt takes it off the screen's children, so it isn't deleted twice.
            row->setParent(screen());
            row->show();
            zt::saveScreenshot(row.get(), k("rentals_photo_row"));
            zt::ui::click(row.get(), "sewaFotoPenyewa");
            ShellSession::settle();
            auto *viewer = ShellSession::openDialog(k("sewaFotoDialog"));
            QVERIFY(viewer);
            QCOMPARE(text(viewer, "sewaFotoDialogTitle"), k("Lihat Foto Penyewa"));
            zt::saveScreenshot(viewer, k("rentals_photo_viewer"));
            zt::ui::click(viewer, "sewaFotoDialogTutup");
            ShellSession::settle();
            QVERIFY(!ShellSession::openDialog(k("sewaFotoDialog")));
            row.release(); // owned by the screen now
        }
    }
};

ZORVO_TEST(TstSewaSheets)
#include "tst_sewa_sheets.moc"
