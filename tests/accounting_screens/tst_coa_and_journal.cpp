/*
 * Drives the account list page and the journal page through their widgets on a session database,
 * then checks the labels, toasts, model cells and row counts that result. Apart from the
 * table-driven amount test, each test opens its own Session, pushes a page into it, acts on
 * widgets found by object name and compares exact message texts, so renaming a widget or rewording
 * a message breaks a test here. Rows that a page must show on opening are inserted before the
 * push; rows added later need an explicit reload. The free helpers read the page's current list,
 * answer the confirm dialog and count stored vouchers.
 */
#include "books_session.h"
#include "formats/rupiah.h"
#include "screens/accounting/coa_page.h"
#include "screens/accounting/jurnal_umum_page.h"
#include "screens/accounting/statement_table_model.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace zt_books;
namespace ui = zt::ui;

namespace {

// Reads the list as the page currently filters it, in page order. Comparing it with a one-element
// list therefore proves both that the account is shown and that nothing else is.
QStringList codes(const CoaPage *page)
{
    QStringList out;
    for (const CoaModel &c : page->accounts())
        out << c.kodeAkun;
    return out;
}

// Searches only the accounts the page lists at the moment. With no match it returns a
// default-constructed record instead of failing, so callers notice a missing account through the
// field checks that follow.
CoaModel account(const CoaPage *page, const QString &kode)
{
    for (const CoaModel &c : page->accounts())
        if (c.kodeAkun == kode)
            return c;
    return {};
}

// Call it after confirmDeleteCoa has returned with the dialog still open. A missing dialog records
// a failure and leaves only this helper, and the calling test then goes on to its own checks.
void answerConfirm(bool yes)
{
    auto *dlg = ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
    QVERIFY(dlg);
    ui::click(dlg, yes ? "confirmContinueButton" : "confirmCancelButton");
    ShellSession::settle();
}

// Counts rows in the table itself, so the result does not depend on the page's filter or display
// limit. One voucher adds one row here, however many lines it has.
int journalCount()
{
    return Session::db().scalar(QStringLiteral("SELECT COUNT(*) FROM jurnal")).toInt();
}

} // namespace

class TstCoaAndJournal : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also when a check failed
    // halfway and left a dialog open. Dialogs are closed before the base class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Chips narrow by type, the search by code or name, spaces count as none.
    void coaFilters()
    {
        Session s;
        auto *page = s.push<CoaPage>(QStringLiteral("CoaPage"));
        QVERIFY(page);
        QVERIFY(codes(page).contains(QStringLiteral("1-1001")));
        zt::saveScreenshot(page, QStringLiteral("coa"));
        ui::click(page, "coaChip_HPP");
        QCOMPARE(codes(page), QStringList { QStringLiteral("5-1001") });
        QVERIFY(ui::need<QPushButton>(page, "coaChip_HPP")->isChecked());
        // The HPP chip leaves a single account, so the filter is widened again before the blank
        // search is expected to list more than ten.
        ui::click(page, "coaChip_SEMUA");
        ui::type(page, "coaSearch", QStringLiteral("   "));
        QVERIFY(codes(page).size() > 10);
        // The code 3-1002 does not contain this word, so the hit has to come from the account
        // name.
        ui::type(page, "coaSearch", QStringLiteral("prive"));
        QCOMPARE(codes(page), QStringList { QStringLiteral("3-1002") });
        ui::type(page, "coaSearch", QStringLiteral("tidak ada"));
        QCOMPARE(ui::need<QLabel>(page, "coaEmptyText")->isVisible(), true);
    }

    // A new account is listed; an empty, duplicate or over-long code is refused.
    void coaAdd()
    {
        Session s;
        auto *page = s.push<CoaPage>(QStringLiteral("CoaPage"));
        QDialog *dlg = page->showAddCoaDialog();
        ShellSession::settle();
        auto *tipe = ui::need<QComboBox>(dlg, "coaAddTipe");
        auto *saldo = ui::need<QComboBox>(dlg, "coaAddSaldoNormal");
        // Picking a type also sets the normal balance. Two types with opposite sides are tried, so
        // a fixed default could not pass both checks; BEBAN stays selected for the account saved
        // below.
        tipe->setCurrentText(QStringLiteral("PENDAPATAN"));
        QCOMPARE(saldo->currentText(), QStringLiteral("KREDIT"));
        tipe->setCurrentText(QStringLiteral("BEBAN"));
        QCOMPARE(saldo->currentText(), QStringLiteral("DEBIT"));

        ui::click(dlg, "coaAddSimpan");
        QCOMPARE(ui::need<QLabel>(dlg, "coaAddKodeError")->text(), QStringLiteral("Wajib diisi"));
        QVERIFY(ui::need<QLabel>(dlg, "coaAddNamaError")->isVisible());

        // One character over the limit of 50. The name filled in here stays for the later
        // attempts, leaving the code as the only reason for refusal.
        ui::type(dlg, "coaAddKode", QString(51, u'9'));
        ui::type(dlg, "coaAddNama", QStringLiteral("Beban Parkir"));
        ui::click(dlg, "coaAddSimpan");
        QCOMPARE(ui::need<QLabel>(dlg, "coaAddKodeError")->text(), QStringLiteral("Kode akun maksimal 50 karakter"));

        // This code passes the form's own checks and is refused on saving, so the message is a
        // toast and the dialog stays open for a correction.
        ui::type(dlg, "coaAddKode", QStringLiteral("1-1001"));
        ui::click(dlg, "coaAddSimpan");
        QCOMPARE(s.toast(), QStringLiteral("Gagal menambah akun: Kode akun sudah dipakai"));
        QVERIFY(dlg->isVisible());

        // The outer spaces must be trimmed before storing; otherwise the lookup of "6-1010" below
        // would return a blank record.
        ui::type(dlg, "coaAddKode", QStringLiteral("  6-1010  "));
        ui::click(dlg, "coaAddSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Akun baru berhasil ditambahkan"));
        const CoaModel added = account(page, QStringLiteral("6-1010"));
        QCOMPARE(added.namaAkun, QStringLiteral("Beban Parkir"));
        QCOMPARE(added.saldoNormal, QStringLiteral("DEBIT"));
        QCOMPARE(added.isSystem, 0);
    }

    // System accounts and accounts with lines stay; an unused one goes.
    void coaDelete()
    {
        Session s;
        // Two accounts are seeded from one record, the second changing only code and name. The
        // voucher then touches 6-1012 and leaves 6-1011 without lines.
        CoaModel mine;
        mine.kodeAkun = QStringLiteral("6-1011");
        mine.namaAkun = QStringLiteral("Beban Kebersihan");
        mine.tipe = QStringLiteral("BEBAN");
        Session::repo().insertCoa(mine);
        mine.kodeAkun = QStringLiteral("6-1012");
        mine.namaAkun = QStringLiteral("Beban Keamanan");
        Session::repo().insertCoa(mine);
        Session::voucher(
            QDate::currentDate().toString(Qt::ISODate), QStringLiteral("6-1012"), QStringLiteral("1-1001"), 1000);
        auto *page = s.push<CoaPage>(QStringLiteral("CoaPage"));

        // The voucher also touches 1-1001, yet the system account message wins, and it comes
        // without asking for confirmation.
        page->confirmDeleteCoa(account(page, QStringLiteral("1-1001")));
        QCOMPARE(s.toast(), QStringLiteral("Akun sistem default tidak boleh dihapus."));
        QVERIFY(!ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog")));

        // Here the question comes first and the refusal only after a yes, so the list is checked
        // as well as the toast.
        page->confirmDeleteCoa(account(page, QStringLiteral("6-1012")));
        answerConfirm(true);
        QCOMPARE(s.toast(), QStringLiteral("Akun tidak dapat dihapus karena sudah memiliki riwayat mutasi transaksi."));
        QVERIFY(codes(page).contains(QStringLiteral("6-1012")));

        page->confirmDeleteCoa(account(page, QStringLiteral("6-1011")));
        answerConfirm(true);
        QCOMPARE(s.toast(), QStringLiteral("Akun berhasil dihapus"));
        QVERIFY(!codes(page).contains(QStringLiteral("6-1011")));
    }

    // The rupiah rule of every amount field.
    void nominalRule_data()
    {
        QTest::addColumn<QString>("text");
        // No accepted amount is negative, so -1 can stand for an empty result.
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("grouped") << QStringLiteral("1.500.000") << qint64(1500000);
        QTest::newRow("plain") << QStringLiteral("50000") << qint64(50000);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        // Everything from the comma on is cut, not rounded: "1,5" gives 1.
        QTest::newRow("comma starts the fraction") << QStringLiteral("1,5") << qint64(1);
        QTest::newRow("fraction dropped") << QStringLiteral("1.500,00") << qint64(1500);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("minus") << QStringLiteral("-5000") << qint64(-1);
        QTest::newRow("letters") << QStringLiteral("5rb") << qint64(-1);
        // The middle group has two digits where a dot must be followed by three.
        QTest::newRow("bad grouping") << QStringLiteral("1.50.000") << qint64(-1);
        QTest::newRow("the largest amount") << QStringLiteral("1.000.000.000.000") << qint64(1000000000000);
        QTest::newRow("beyond it") << QStringLiteral("1.000.000.000.001") << qint64(-1);
    }
    // Runs once per row above. Zero parses successfully here; the journal form refuses it by a
    // separate rule, checked in manualJournal.
    void nominalRule()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<qint64> v = JurnalManualDialog::parseNominal(text);
        QCOMPARE(v.value_or(-1), expected);
    }

    // The form refuses what would not make a balanced two-line voucher; a
    // good one is stored and the journal list reloads with it.
    void manualJournal()
    {
        Session s;
        auto *page = s.push<JurnalUmumPage>(QStringLiteral("JurnalUmumPage"));
        QVERIFY(page);
        QCOMPARE(page->voucherCount(), 0);
        QVERIFY(ui::need<QLabel>(page, "jurnalUmumEmptyText")->isVisible());
        JurnalManualDialog *dlg = page->openManualDialog();
        ShellSession::settle();
        // Baseline for the refused attempts below, which must leave the table unchanged.
        const int before = journalCount();

        ui::click(dlg, "jurnalManualSimpan");
        QCOMPARE(ui::need<QLabel>(dlg, "jurnalManualDebitError")->text(), QStringLiteral("Wajib pilih akun debit"));
        QCOMPARE(ui::need<QLabel>(dlg, "jurnalManualNominalError")->text(), QStringLiteral("Nominal harus diisi"));
        QCOMPARE(s.toast(), QStringLiteral("Pilih akun Debit dan akun Kredit terlebih dahulu."));

        auto *debit = ui::need<QComboBox>(dlg, "jurnalManualDebit");
        auto *kredit = ui::need<QComboBox>(dlg, "jurnalManualKredit");
        // Items begin with the code in brackets, so a prefix search finds them without knowing the
        // account name. Both sides get the same account and the amount is valid, which leaves the
        // same-account rule as the one to refuse.
        debit->setCurrentIndex(debit->findText(QStringLiteral("[1-1001]"), Qt::MatchStartsWith));
        kredit->setCurrentIndex(kredit->findText(QStringLiteral("[1-1001]"), Qt::MatchStartsWith));
        ui::type(dlg, "jurnalManualNominal", QStringLiteral("5.000"));
        ui::click(dlg, "jurnalManualSimpan");
        QCOMPARE(s.toast(), QStringLiteral("Akun Debit dan Kredit tidak boleh sama."));

        // Different accounts let the form reach the amount rules. "0" parses but is not above zero
        // and gives a toast, while "-5000" does not parse and marks the field.
        kredit->setCurrentIndex(kredit->findText(QStringLiteral("[3-1001]"), Qt::MatchStartsWith));
        ui::type(dlg, "jurnalManualNominal", QStringLiteral("0"));
        ui::click(dlg, "jurnalManualSimpan");
        QCOMPARE(s.toast(), QStringLiteral("Nominal transaksi harus lebih dari 0."));
        ui::type(dlg, "jurnalManualNominal", QStringLiteral("-5000"));
        ui::click(dlg, "jurnalManualSimpan");
        QCOMPARE(ui::need<QLabel>(dlg, "jurnalManualNominalError")->text(), QStringLiteral("Nominal tidak valid"));
        QCOMPARE(journalCount(), before);
        zt::saveScreenshot(dlg, QStringLiteral("jurnal_manual"));

        ui::type(dlg, "jurnalManualNominal", QStringLiteral("1.500.000"));
        ui::need<QPlainTextEdit>(dlg, "jurnalManualKeterangan")->setPlainText(QStringLiteral("  Tambah modal  "));
        ui::click(dlg, "jurnalManualSimpan");
        ShellSession::settle();
        QCOMPARE(s.toast(), QStringLiteral("Jurnal manual berhasil disimpan"));
        QCOMPARE(journalCount(), before + 1);
        QCOMPARE(page->voucherCount(), 1);
        const StatementTableModel *m = page->model();
        // One header row plus one row for each of the two lines. The header carries the balance
        // status in column 3; below it, the debit sits in column 2 and the credit in column 3.
        QCOMPARE(m->rowCount(), 3);
        QVERIFY(m->index(0, 0).data().toString().startsWith(QStringLiteral("[MANUAL] JRN-MNL-")));
        QVERIFY(m->index(0, 0).data().toString().endsWith(QStringLiteral("Tambah modal")));
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Seimbang"));
        QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("(Dr) ") + Rupiah::format(1500000));
        QCOMPARE(m->index(2, 3).data().toString(), QStringLiteral("(Cr) ") + Rupiah::format(1500000));
        zt::saveScreenshot(page, QStringLiteral("jurnal_umum"));
    }

    // A voucher whose lines disagree is not called balanced; a full view says
    // that it shows only the newest vouchers.
    void journalStatusAndLimit()
    {
        Session s;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // A lone line of 1000 against 0 gives a voucher whose sides differ.
        Session::oneLine(today, QStringLiteral("1-1001"), 1000, 0);
        auto *page = s.push<JurnalUmumPage>(QStringLiteral("JurnalUmumPage"));
        QCOMPARE(page->model()->index(0, 3).data().toString(), QStringLiteral("Tidak seimbang"));
        QVERIFY(!ui::need<QLabel>(page, "jurnalUmumLimit")->isVisible());
        // Together with the voucher above this stores kLimit + 1, so the count must stop at
        // kLimit. The expected label spells out 150 and has to change along with the constant.
        for (int i = 0; i < JurnalUmumPage::kLimit; ++i)
            Session::voucher(today, QStringLiteral("1-1001"), QStringLiteral("4-1001"), 100);
        page->loadData();
        QCOMPARE(page->voucherCount(), JurnalUmumPage::kLimit);
        QCOMPARE(ui::need<QLabel>(page, "jurnalUmumLimit")->text(), QStringLiteral("Menampilkan 150 jurnal terbaru"));
        QVERIFY(ui::need<QLabel>(page, "jurnalUmumLimit")->isVisible());
        // None of the vouchers stored here has this type, so the count falls to 0, and the filter
        // takes effect without a call to loadData.
        ui::need<QComboBox>(page, "jurnalUmumTipe")->setCurrentText(QStringLiteral("PENJUALAN"));
        QCOMPARE(page->voucherCount(), 0);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file
// and not in a header.
ZORVO_TEST(TstCoaAndJournal)
#include "tst_coa_and_journal.moc"
