/*
 * Drives the customer savings screens by clicks and keystrokes, then checks the outcome in label
 * texts, in the open ledger sheet and in the konsumen and tabungan_mutasi rows. A test starts a
 * MenuSession, seeds its customers and only then opens the page, so the list is built from the
 * seeded rows. From there control runs from a list row to the ledger sheet, on to the transaction
 * dialog and back to the sheet. Sheet and dialog are top-level windows found by object name at the
 * time of use. ShellSession::settle() has to run between an action and the check of its effect.
 */
#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/customers/pelanggan_hub_page.h"
#include "screens/customers/tabungan_detail_sheet.h"
#include "screens/customers/tabungan_pelanggan_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Takes the user's route from the menu over the hub to the savings page. The result is nullptr
// when either screen is not of the expected type, so callers check it with QVERIFY before using
// it.
TabunganPelangganPage *openSavings(MenuSession &s)
{
    s.tap(QStringLiteral("pelanggan"));
    ShellSession::settle();
    auto *hub = qobject_cast<PelangganHubPage *>(s.app.currentScreen());
    // QVERIFY cannot stand here: it leaves the function with a bare return, which does not compile
    // where a pointer is to be returned.
    if (!hub)
        return nullptr;
    zt::ui::click(hub, "hubTabunganPelanggan");
    ShellSession::settle();
    return qobject_cast<TabunganPelangganPage *>(s.app.currentScreen());
}

// Searches again at each call instead of keeping a pointer, because saving closes the dialog. A
// null result is how the tests recognise that the dialog is closed or was refused.
QDialog *dialog()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("tabunganTransaksiDialog"));
}

// Finds the sheet by type and name at each call, so a test sees the window that is open now, also
// after a deposit has changed its contents.
TabunganDetailSheet *sheet()
{
    return zt::ui::topLevel<TabunganDetailSheet>(QStringLiteral("tabunganDetailSheet"));
}

// Opens the ledger sheet with a real mouse click in the middle of the list row. The row is a
// position in the shown order, not a customer id, and it must be visible, since the click goes to
// coordinates inside the viewport.
void openSheetOf(TabunganPelangganPage *page, int row)
{
    auto *list = zt::ui::need<QListView>(page, "tabunganList");
    const QRect at = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    ShellSession::settle();
}

// Replaces the amount and presses save in the open dialog. Callers use it for amounts that must be
// refused and then read the toast on the dialog, so the dialog is expected to survive the call.
void enterAndSave(const QString &amount)
{
    auto *field = zt::ui::need<QLineEdit>(dialog(), "tabunganNominal");
    // The dialog keeps the last refused amount. Without clearing it, a second call would add its
    // digits to the old ones.
    field->clear();
    zt::ui::type(field, amount);
    zt::ui::click(dialog(), "tabunganTransaksiSimpan");
    ShellSession::settle();
}

// Reads the balance from the database and not from the page, so a label that merely looks right
// cannot hide a wrong stored value.
double saldoOf(qint64 id)
{
    return localDb().scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { id }).toDouble();
}

// Counts the ledger rows of one customer. Together with saldoOf() it shows whether a save was
// stored once, twice or not at all.
int movements(qint64 id)
{
    return localDb()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM tabungan_mutasi WHERE id_konsumen = ?"), { id })
        .toInt();
}

} // namespace

class TstTabunganPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each test function and each data row. Windows that a test left open, also when a
    // failed check returned early, are closed before the base class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // The summary counts balances above zero: 5000 + 0 + 5000 gives Rp 10.000 in total and two
    // active members, while the list itself still shows all three customers.
    void listSummarisesAndFilters()
    {
        MenuSession s(QStringLiteral("admin"));
        addKonsumen(QStringLiteral("beta"), QStringLiteral("0812"), 5000);
        addKonsumen(QStringLiteral("Alfa"), QStringLiteral("0813"), 0);
        addKonsumen(QStringLiteral("Beta"), QStringLiteral("0899"), 5000);
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        QCOMPARE(zt::ui::need<QLabel>(page, "tabunganTotal")->text(), QStringLiteral("Rp 10.000"));
        QCOMPARE(
            zt::ui::need<QLabel>(page, "tabunganMemberAktif")->text(), QStringLiteral("2 member memiliki saldo aktif"));
        QCOMPARE(page->shownCount(), 3);
        // Both customers with 5000 come before Alfa with 0. Between the equal balances "Beta"
        // leads although "beta" was added first: upper case sorts before lower case by character
        // code, so insertion order does not decide.
        QCOMPARE(page->shownRow(0).value(QStringLiteral("nama")).toString(), QStringLiteral("Beta"));
        QCOMPARE(page->shownRow(1).value(QStringLiteral("nama")).toString(), QStringLiteral("beta"));
        zt::saveScreenshot(&s.app, QStringLiteral("savings_list"));

        auto *punya = zt::ui::need<QPushButton>(page, "tabunganChipPunyaSaldo");
        QCOMPARE(punya->text(), QStringLiteral("Punya Saldo (2)"));
        zt::ui::click(punya);
        ShellSession::settle();
        QCOMPARE(page->shownCount(), 2);
        // Chip and search apply together. Alfa matches the text but has no balance, so nothing is
        // left and the empty-list label has to name the reason.
        zt::ui::type(page, "tabunganCari", QStringLiteral("Alfa"));
        ShellSession::settle();
        QCOMPARE(page->shownCount(), 0);
        QCOMPARE(zt::ui::need<QLabel>(page, "tabunganKosong")->text(),
            QStringLiteral("Belum ada member dengan saldo tabungan"));
        zt::ui::click(page, "tabunganChipSemua");
        ShellSession::settle();
        // Going back to the chip for all customers keeps the search text, hence one row and not
        // three.
        QCOMPARE(page->shownCount(), 1);
    }

    // Follows a single deposit from an empty balance to the stored movement, and then checks that
    // sheet and page both show it without being reopened.
    void depositThroughTheLedgerSheet()
    {
        MenuSession s(QStringLiteral("admin"));
        // No active cash type: the dialog offers the two fallbacks.
        localDb().exec(QStringLiteral("UPDATE jenis_kas SET is_active = 0"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"));
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        openSheetOf(page, 0);
        QVERIFY(sheet());
        // A customer with no savings has nothing to withdraw, so only the deposit button is usable
        // and the label for an empty ledger is visible.
        QVERIFY(!zt::ui::need<QPushButton>(sheet(), "tabunganDetailTarik")->isEnabled());
        QVERIFY(zt::ui::need<QLabel>(sheet(), "tabunganDetailKosong")->isVisible());
        zt::ui::click(sheet(), "tabunganDetailSetor");
        ShellSession::settle();
        QVERIFY(dialog());
        auto *kas = zt::ui::need<QComboBox>(dialog(), "tabunganMetodeKas");
        QCOMPARE(kas->count(), 2);
        QCOMPARE(kas->itemText(0), QStringLiteral("Kas"));
        QCOMPARE(kas->itemText(1), QStringLiteral("Transfer"));
        QCOMPARE(kas->currentText(), QStringLiteral("Kas"));

        // An empty amount is refused by a toast on the dialog itself. The dialog stays open, and
        // the same one is used for the valid deposit below.
        enterAndSave(QString());
        QCOMPARE(toastOn(dialog()), QStringLiteral("Masukkan nominal yang valid"));
        // A quick amount writes into the amount field in the grouped form, so 10000 appears as
        // 10.000. Saving must read that text back as ten thousand and not as ten.
        zt::ui::click(dialog(), "tabunganCepat_10000");
        QCOMPARE(zt::ui::need<QLineEdit>(dialog(), "tabunganNominal")->text(), QStringLiteral("10.000"));
        // The spaces around the note are there on purpose: the stored catatan is expected to be
        // just "titip".
        zt::ui::type(dialog(), "tabunganCatatan", QStringLiteral("  titip  "));
        // No printer is set up: the slip fails on its own, the deposit stands.
        zt::ui::need<QCheckBox>(dialog(), "tabunganCetak")->setChecked(true);
        zt::saveScreenshot(dialog(), QStringLiteral("savings_deposit_dialog"));
        zt::ui::click(dialog(), "tabunganTransaksiSimpan");
        ShellSession::settle();
        QVERIFY(!dialog());
        QCOMPARE(saldoOf(id), 10000.0);
        // The movement records both sides of the change. Saldo_sebelum 0 plus the deposit of 10000
        // must give saldo_sesudah 10000, the same figure as the balance on the customer row.
        const Rows m = localDb().query(QStringLiteral("SELECT * FROM tabungan_mutasi WHERE id_konsumen = ?"), { id });
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].value(QStringLiteral("jenis")).toString(), QStringLiteral("SETOR"));
        QCOMPARE(m[0].value(QStringLiteral("saldo_sebelum")).toDouble(), 0.0);
        QCOMPARE(m[0].value(QStringLiteral("saldo_sesudah")).toDouble(), 10000.0);
        QCOMPARE(m[0].value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
        QCOMPARE(m[0].value(QStringLiteral("catatan")).toString(), QStringLiteral("titip"));
        QVERIFY(!m[0].value(QStringLiteral("created_by")).isNull());
        // The page behind the sheet has to refresh its total as well, although it was not
        // reopened.
        QCOMPARE(zt::ui::need<QLabel>(page, "tabunganTotal")->text(), QStringLiteral("Rp 10.000"));

        // The sheet stays open and shows the new balance and movement.
        QVERIFY(sheet());
        QCOMPARE(sheet()->saldo(), 10000.0);
        QVERIFY(zt::ui::need<QPushButton>(sheet(), "tabunganDetailTarik")->isEnabled());
        // Index 0 is the topmost movement. The labels are looked up inside this row widget, so the
        // check is tied to this movement and not to another row with labels of the same name.
        auto *row = zt::ui::need<QWidget>(sheet(), "tabunganMutasi_0");
        QCOMPARE(zt::ui::need<QLabel>(row, "tabunganMutasiLabel")->text(), QStringLiteral("Setor Tabungan"));
        QCOMPARE(zt::ui::need<QLabel>(row, "tabunganMutasiNominal")->text(), QStringLiteral("+Rp 10.000"));
        zt::saveScreenshot(sheet(), QStringLiteral("savings_ledger_sheet"));
    }

    // Two presses of the save before the first has been shown store one
    // movement, with or without the slip (which finds no printer).
    void secondPressStoresOnce_data()
    {
        // Each case starts from a balance of 50000 and moves 20000: a deposit ends at 70000, a
        // withdrawal at 30000. A movement stored twice would give 90000 or 10000 instead. The
        // plain string literals reach the QString column because QtTest converts them.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("print");
        QTest::addColumn<double>("saldo");
        QTest::newRow("deposit") << "tabunganDetailSetor" << false << 70000.0;
        QTest::newRow("deposit with slip") << "tabunganDetailSetor" << true << 70000.0;
        QTest::newRow("withdrawal") << "tabunganDetailTarik" << false << 30000.0;
        QTest::newRow("withdrawal with slip") << "tabunganDetailTarik" << true << 30000.0;
    }
    void secondPressStoresOnce()
    {
        QFETCH(QString, button);
        QFETCH(bool, print);
        QFETCH(double, saldo);
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 50000);
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        openSheetOf(page, 0);
        QVERIFY(sheet());
        zt::ui::click(zt::ui::need<QPushButton>(sheet(), button));
        ShellSession::settle();
        QVERIFY(dialog());
        zt::ui::type(dialog(), "tabunganNominal", QStringLiteral("20000"));
        zt::ui::need<QCheckBox>(dialog(), "tabunganCetak")->setChecked(print);
        auto *save = zt::ui::need<QPushButton>(dialog(), "tabunganTransaksiSimpan");
        // The first click may close the dialog and delete its button. QPointer turns null in that
        // case, whereas the raw pointer would dangle and the second click would touch freed
        // memory.
        QPointer<QPushButton> held(save);
        // There is deliberately no settle() between the two clicks. Processing events here would
        // let the dialog finish closing, and the quick second press would no longer be tested.
        zt::ui::click(save);
        if (held && held->isVisible())
            zt::ui::click(held);
        ShellSession::settle();
        QCOMPARE(movements(id), 1);
        QCOMPARE(saldoOf(id), saldo);
        QVERIFY(!dialog());
        // The sheet must agree with the database, so its balance has to be refreshed after the one
        // stored movement.
        QCOMPARE(sheet()->saldo(), saldo);
    }

    // Enter in the amount keeps what was typed: the quick amounts are no
    // default buttons, and Enter on a focused quick amount saves too.
    void enterSavesTheTypedAmount_data()
    {
        // The start balance is 50000, so 5000 withdrawn leaves 45000 and 150000 deposited gives
        // 200000. In the last case the button for 10000 has the focus. If Enter pressed that
        // button and the dialog then saved, the balance would be 60000.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fromQuickButton"); // Enter with a quick amount focused
        QTest::addColumn<double>("saldo");
        QTest::newRow("withdrawal 5.000") << "tabunganDetailTarik"
                                          << "5000" << false << 45000.0;
        QTest::newRow("deposit 150.000") << "tabunganDetailSetor"
                                         << "150000" << false << 200000.0;
        QTest::newRow("deposit, quick amount focused") << "tabunganDetailSetor"
                                                       << "150000" << true << 200000.0;
    }
    void enterSavesTheTypedAmount()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, fromQuickButton);
        QFETCH(double, saldo);
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 50000);
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        openSheetOf(page, 0);
        QVERIFY(sheet());
        zt::ui::click(zt::ui::need<QPushButton>(sheet(), button));
        ShellSession::settle();
        QVERIFY(dialog());
        auto *field = zt::ui::need<QLineEdit>(dialog(), "tabunganNominal");
        field->setFocus();
        // Keys are sent one by one, as a user types, so any formatting the field does while typing
        // takes part in the test.
        QTest::keyClicks(field, typed);
        QWidget *target = field;
        if (fromQuickButton) {
            auto *quick = zt::ui::need<QPushButton>(dialog(), "tabunganCepat_10000");
            quick->setFocus();
            target = quick;
        }
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would
        // then press one of them instead of saving. Each button other than save is checked, and
        // the failure message carries the name of the offending one.
        for (QPushButton *b : dialog()->findChildren<QPushButton *>()) {
            if (b->objectName() != QLatin1String("tabunganTransaksiSimpan"))
                QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
        }
        QTest::keyClick(target, Qt::Key_Return);
        ShellSession::settle();
        QVERIFY(!dialog());
        QCOMPARE(movements(id), 1);
        QCOMPARE(saldoOf(id), saldo);
    }

    // Covers the two checks behind a withdrawal: the dialog compares the amount with the balance
    // it was opened with, and the transaction compares it with the balance stored at the time of
    // saving.
    void withdrawalIsRefusedAboveTheBalanceTwice()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 10000);
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        // The second argument selects the direction: false opens a withdrawal, true a deposit. The
        // row passed in carries the balance of 10000 that the dialog goes by.
        page->showTransaksiDialog(page->shownRow(0), false, {});
        ShellSession::settle();
        QVERIFY(dialog());
        // One rupiah above the balance is the smallest whole amount that must be refused, and it
        // must leave no movement behind.
        enterAndSave(QStringLiteral("10001"));
        QCOMPARE(toastOn(dialog()), QStringLiteral("Nominal melebihi saldo tabungan (Rp 10.000)"));
        QCOMPARE(movements(id), 0);
        zt::saveScreenshot(dialog(), QStringLiteral("savings_withdrawal_refused"));

        // The stored balance shrank behind the dialog: the transaction refuses.
        localDb().exec(QStringLiteral("UPDATE konsumen SET saldo_tabungan = 5000"));
        // 10000 still equals the balance the dialog knows, so its own check lets the amount pass.
        // Only the transaction sees the stored 5000 and refuses.
        enterAndSave(QStringLiteral("10000"));
        QVERIFY(dialog());
        QCOMPARE(toastOn(dialog()),
            QStringLiteral("Gagal menyimpan transaksi: Saldo tabungan tidak mencukupi untuk penarikan ini."));
        // Save must be usable again after a failure, otherwise the block against a second press
        // would leave the user with a dead dialog.
        QVERIFY(zt::ui::need<QPushButton>(dialog(), "tabunganTransaksiSimpan")->isEnabled());
        QCOMPARE(saldoOf(id), 5000.0);
        QCOMPARE(movements(id), 0);
    }

    // The amount field takes whole rupiah, so a balance of 1500.5 has to be offered rounded down.
    // 1501 would exceed the balance and be refused; 1500 goes through and leaves 0.5 in the
    // account.
    void wholeBalanceChipOffersNoMoreThanHeld()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 1500.5);
        addKonsumen(QStringLiteral("Nol"), QStringLiteral("0812"), 0);
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        // Row 1 is the customer with a zero balance. There is nothing to withdraw in full, so the
        // button for the whole balance must be absent.
        page->showTransaksiDialog(page->shownRow(1), false, {});
        ShellSession::settle();
        QVERIFY(!dialog()->findChild<QPushButton *>(QStringLiteral("tabunganSemuaSaldo")));
        // Both dialogs carry the same object name. The first has to be gone before the second
        // opens, or dialog() could return the wrong one.
        ShellSession::closeDialogs();
        page->showTransaksiDialog(page->shownRow(0), false, {});
        ShellSession::settle();
        zt::ui::click(dialog(), "tabunganSemuaSaldo");
        QCOMPARE(zt::ui::need<QLineEdit>(dialog(), "tabunganNominal")->text(), QStringLiteral("1.500"));
        zt::ui::click(dialog(), "tabunganTransaksiSimpan");
        ShellSession::settle();
        QVERIFY(!dialog());
        QCOMPARE(saldoOf(id), 0.5);
    }

    // Each direction depends on its own permission and has its own refusal text: pelanggan.update
    // for a deposit, hutang.create_payment for a withdrawal.
    void savingsNeedTheirPermissions_data()
    {
        QTest::addColumn<bool>("setor");
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("deposit") << true << QStringLiteral("pelanggan.update")
                                 << QStringLiteral("Akses ditolak! Anda tidak memiliki izin setor tabungan.");
        QTest::newRow("withdrawal") << false << QStringLiteral("hutang.create_payment")
                                    << QStringLiteral("Akses ditolak! Anda tidak memiliki izin tarik tabungan.");
    }
    void savingsNeedTheirPermissions()
    {
        QFETCH(bool, setor);
        QFETCH(QString, grant);
        QFETCH(QString, refusal);
        MenuSession s(QStringLiteral("zorvo"));
        addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 10000);
        grantToCashier({ QStringLiteral("menu.view_pelanggan") });
        auto *page = pushScreen<TabunganPelangganPage>(s, QStringLiteral("TabunganPelangganPage"));
        QVERIFY(page);
        // With the menu permission alone the page is there but the dialog must not open. The
        // refusal is shown on the page, as there is no dialog to carry it.
        page->showTransaksiDialog(page->shownRow(0), setor, {});
        ShellSession::settle();
        QVERIFY(!dialog());
        QCOMPARE(toastOn(page), refusal);
        grantToCashier({ QStringLiteral("menu.view_pelanggan"), grant });
        // The same page object is asked again after the grant, so the permission must be evaluated
        // at the time of the call and not once when the page was opened.
        page->showTransaksiDialog(page->shownRow(0), setor, {});
        ShellSession::settle();
        QVERIFY(dialog());
    }

    // Label, sign and slip button are decided separately. SETOR and KEMBALIAN add money, TARIK and
    // PAKAI_BELANJA take it, and only SETOR and TARIK offer a slip. Case does not matter. An
    // unknown kind shows the deposit label but a minus sign and no slip, which pins down each
    // fallback.
    void ledgerLabelsEachKind_data()
    {
        QTest::addColumn<QString>("jenis");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("printable");
        QTest::newRow("deposit") << QStringLiteral("SETOR") << QStringLiteral("Setor Tabungan")
                                 << QStringLiteral("+Rp 1.000") << true;
        QTest::newRow("change kept") << QStringLiteral("KEMBALIAN") << QStringLiteral("Kembalian Belanja")
                                     << QStringLiteral("+Rp 1.000") << false;
        QTest::newRow("withdrawal") << QStringLiteral("TARIK") << QStringLiteral("Tarik Tunai")
                                    << QStringLiteral("-Rp 1.000") << true;
        QTest::newRow("spent") << QStringLiteral("PAKAI_BELANJA") << QStringLiteral("Bayar Belanja")
                               << QStringLiteral("-Rp 1.000") << false;
        QTest::newRow("lower case") << QStringLiteral("tarik") << QStringLiteral("Tarik Tunai")
                                    << QStringLiteral("-Rp 1.000") << true;
        QTest::newRow("unknown") << QStringLiteral("LAIN") << QStringLiteral("Setor Tabungan")
                                 << QStringLiteral("-Rp 1.000") << false;
    }
    void ledgerLabelsEachKind()
    {
        QFETCH(QString, jenis);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(bool, printable);
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 1000);
        // The movement is inserted directly so that the ledger can be shown kinds such as LAIN or
        // a lower case "tarik" regardless of what the dialog stores.
        localDb().insert(QStringLiteral("tabungan_mutasi"),
            { { QStringLiteral("id_konsumen"), id },
                { QStringLiteral("tanggal"), QStringLiteral("2025-03-05T14:30:00") },
                { QStringLiteral("jenis"), jenis }, { QStringLiteral("nominal"), 1000.0 },
                { QStringLiteral("saldo_sebelum"), 0.0 }, { QStringLiteral("saldo_sesudah"), 1000.0 } });
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        page->showDetailCustomerSheet(page->shownRow(0));
        ShellSession::settle();
        auto *row = zt::ui::need<QWidget>(sheet(), "tabunganMutasi_0");
        QCOMPARE(zt::ui::need<QLabel>(row, "tabunganMutasiLabel")->text(), label);
        QCOMPARE(zt::ui::need<QLabel>(row, "tabunganMutasiNominal")->text(), amount);
        // Uses findChild because the button may rightly be missing: a null result is the expected
        // answer for kinds without a slip.
        QCOMPARE(row->findChild<QWidget *>(QStringLiteral("tabunganMutasiCetak")) != nullptr, printable);
    }

    // Stores 120 movements and expects the sheet to stop at 100. Saldo_sesudah equals the loop
    // counter, so it identifies each row: the first one shown must be number 120, the last
    // inserted. The rows are written in quick succession and their dates may be equal, so the
    // order has to hold in that case too.
    void ledgerShowsTheNewestHundred()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addKonsumen(QStringLiteral("Ani"), QStringLiteral("0811"), 120);
        for (int i = 1; i <= 120; ++i)
            localDb().insert(QStringLiteral("tabungan_mutasi"),
                { { QStringLiteral("id_konsumen"), id }, { QStringLiteral("tanggal"), IsoDate::now() },
                    { QStringLiteral("jenis"), QStringLiteral("SETOR") }, { QStringLiteral("nominal"), 1.0 },
                    { QStringLiteral("saldo_sebelum"), double(i - 1) },
                    { QStringLiteral("saldo_sesudah"), double(i) } });
        TabunganPelangganPage *page = openSavings(s);
        QVERIFY(page);
        page->showDetailCustomerSheet(page->shownRow(0));
        ShellSession::settle();
        QCOMPARE(sheet()->mutasi().size(), 100);
        QCOMPARE(sheet()->mutasi().first().value(QStringLiteral("saldo_sesudah")).toDouble(), 120.0);
    }
};

// The moc include belongs after the class: the class has Q_OBJECT and lives in a source file, so
// the generated code needs its full definition above it.
ZORVO_TEST(TstTabunganPage)
#include "tst_tabungan_page.moc"
