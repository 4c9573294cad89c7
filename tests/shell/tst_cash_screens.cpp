/*
 * Drives the cash-type and expense screens with simulated clicks and typing, then checks the
 * toast, the widgets and what the repositories stored. Each test opens a MenuSession for a role,
 * reaches a page through the menu or ScreenCatalog, and lets events settle before reading results.
 * Repositories come from AppRegistry::current(), so a session must be alive whenever a helper here
 * is called. Access rules are tested next to the data rules: what a role may not do must show a
 * message and store nothing.
 */
#include "cash/biaya_table_model.h"
#include "menu_fixture.h"
#include "repositories/base/base_biaya_repository.h"
#include "screens/cash/biaya_page.h"
#include "screens/cash/jenis_kas_page.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/awesome_toast.h"
#include "widgets/confirm_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QToolButton>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Looks for the toast on the host that belongs to the given widget, so a message over an open form
// is found by passing the form, not the page behind it. With no toast it returns an empty string,
// and a comparison then fails with readable output instead of crashing.
QString toastOver(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Looks the repository up on every call instead of keeping it, because each test has a session of
// its own. The reference must not be held beyond that session.
BaseTransaksiRepository &kasRepo()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

// Finds a cash type by its exact name, case and spaces included, which lets the tests prove that a
// name was trimmed before it was stored.
qint64 kasId(const QString &nama)
{
    // Passing false lists switched-off types too; passing true leaves them out.
    for (const QVariantMap &r : kasRepo().getJenisKasList(false)) {
        if (r.value(QStringLiteral("nama")).toString() == nama)
            return r.value(QStringLiteral("id")).toLongLong();
    }
    // No stored type has this id, so callers can test for a result above 0.
    return -1;
}

// Pushes the named screen on the application and waits for it to settle.
template<class T> T *pushScreen(MenuSession &s, const QString &name)
{
    // Goes around the menu, so a screen can be opened for a role whatever its menu offers.
    s.app.push(ScreenCatalog::create(name));
    ShellSession::settle();
    // Read after settling, so a page that refused the user and left is no longer current. The cast
    // then gives null, which callers check with QVERIFY.
    return qobject_cast<T *>(s.app.currentScreen());
}

// Fills the cash-type form that is open and presses "Simpan".
void submitForm(const QString &text)
{
    // The form is a separate top-level window, so it is searched for by object name and not among
    // the page's children. A failed QVERIFY returns from this helper alone; callers check the
    // outcome themselves.
    auto *form = zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm"));
    QVERIFY(form);
    auto *edit = zt::ui::need<QLineEdit>(form, "jenisKasNama");
    // Renaming opens the form with the current name filled in. Without clearing, submitting an
    // empty text would send that old name.
    edit->clear();
    zt::ui::type(edit, text);
    zt::ui::click(form, "jenisKasFormSimpan");
    // Gives the form time to close or to show its warning before the caller looks.
    ShellSession::settle();
}

// Gives the cashier role the permissions named as "module.action", for example "biaya.read". Keys
// that match no permission are skipped without an error, so a misspelt key shows up later as a
// refused action.
void grantToCashier(const QStringList &keys)
{
    // Maps permission ids to granted; permissions that were not named are not put in the map at
    // all.
    QMap<qint64, bool> grants;
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole)) {
        if (keys.contains(p.module + u'.' + p.action))
            grants.insert(p.id, true);
    }
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    // The permission service caches, so the cache is dropped to let the next check see the new
    // grants, including checks by a page that is already open.
    PermissionService::clearCache();
}

} // namespace

// Every test starts its own session, so no expense or cash type is expected from an earlier one,
// and counts can be exact or relative to the start.
class TstCashScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A test that fails midway can leave a form or confirmation open, and the next test's
        // search for a top-level dialog would find it. Closing comes before the base class
        // cleanup, which this slot replaces and therefore has to call itself.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void cashTypesAreForAdminsOnly_data()
    {
        QTest::addColumn<QString>("role");
        // "zorvo" signs in as the cashier, as in expensesNeedTheirPermissions().
        QTest::newRow("cashier") << QStringLiteral("zorvo");
        QTest::newRow("nobody signed in") << QString();
    }
    void cashTypesAreForAdminsOnly()
    {
        QFETCH(QString, role);
        MenuSession s(role);
        // Remembered so the test can tell that the user ends up exactly where they were.
        QWidget *before = s.app.currentScreen();
        // Pushed by hand because pushScreen() would settle at once, and the next line has to see
        // the page before it leaves.
        s.app.push(ScreenCatalog::create(QStringLiteral("JenisKasPage")));
        QVERIFY(qobject_cast<JenisKasPage *>(s.app.currentScreen()));
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), before);
        // The toast is looked up over the application, since the page that caused it is no longer
        // on screen.
        QCOMPARE(toastOver(&s.app), QStringLiteral("Akses ditolak! Hanya Admin yang bisa mengelola jenis kas."));
    }

    void adminAddsRenamesAndSwitchesCashTypes()
    {
        MenuSession s(QStringLiteral("admin"));
        QVERIFY(s.signedIn);
        s.tap(QStringLiteral("jenis_kas"));
        ShellSession::settle();
        auto *page = qobject_cast<JenisKasPage *>(s.app.currentScreen());
        QVERIFY(page);
        // The database starts with some cash types, so later counts are relative to this number.
        const int startCount = int(page->rows().size());

        // Add: blank refused, spaces trimmed, a taken name refused.
        zt::ui::click(page, "jenisKasAdd");
        ShellSession::settle();
        // Spaces alone count as blank. The form must stay open with the warning above it, so the
        // user can correct the entry.
        submitForm(QStringLiteral("   "));
        QVERIFY(zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm")));
        QCOMPARE(toastOver(zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm"))),
            QStringLiteral("Nama jenis kas wajib diisi."));
        submitForm(QStringLiteral("  Bank BCA  "));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm")));
        QCOMPARE(toastOver(page), QStringLiteral("Jenis kas berhasil ditambahkan."));
        // An exact match on the name proves that the surrounding spaces were removed before
        // storing.
        const qint64 bca = kasId(QStringLiteral("Bank BCA"));
        QVERIFY(bca > 0);
        QCOMPARE(page->rows().size(), startCount + 1);

        zt::ui::click(page, "jenisKasAdd");
        ShellSession::settle();
        // Differs from the stored name in case alone, so the duplicate check must ignore case.
        submitForm(QStringLiteral("bank bca"));
        QVERIFY(zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm")));
        QCOMPARE(toastOver(zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm"))),
            QStringLiteral("Nama jenis kas sudah ada."));
        // The refused form is still open and has to be cancelled before the page can be used
        // again.
        zt::ui::click(zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm")), "jenisKasFormBatal");
        ShellSession::settle();
        QCOMPARE(page->rows().size(), startCount + 1);

        // Edit: the current name is offered; a blank name has its own wording.
        const QString id = QString::number(bca);
        // Row buttons carry the cash type's id in their object name, which picks the right row
        // whatever its position.
        zt::ui::click(zt::ui::need<QToolButton>(page, QStringLiteral("jenisKasEdit_") + id));
        ShellSession::settle();
        auto *form = zt::ui::topLevel<QDialog>(QStringLiteral("jenisKasForm"));
        QCOMPARE(zt::ui::need<QLineEdit>(form, "jenisKasNama")->text(), QStringLiteral("Bank BCA"));
        submitForm(QString());
        // The same form object is still open after the refusal. Editing says "Nama kas", where
        // adding said "Nama jenis kas".
        QCOMPARE(toastOver(form), QStringLiteral("Nama kas wajib diisi."));
        submitForm(QStringLiteral(" Bank BRI "));
        QCOMPARE(toastOver(page), QStringLiteral("Perubahan berhasil disimpan."));
        // The id is unchanged, so renaming updated the row and did not add a new one.
        QCOMPARE(kasId(QStringLiteral("Bank BRI")), bca);

        // Switched off it stays listed, greyed, and can be switched on again.
        zt::ui::click(zt::ui::need<QCheckBox>(page, QStringLiteral("jenisKasActive_") + id));
        ShellSession::settle();
        // Looked up again after settling, as the page may have rebuilt its rows and the earlier
        // checkbox may be gone.
        auto *toggle = zt::ui::need<QCheckBox>(page, QStringLiteral("jenisKasActive_") + id);
        QVERIFY(!toggle->isChecked());
        // The total is startCount + 1, and the one switched off is missing from the active list,
        // which leaves startCount.
        QVERIFY(kasRepo().getJenisKasList(true).size() == startCount);
        zt::saveScreenshot(&s.app, QStringLiteral("cash_types_switched_off"));
        zt::ui::click(toggle);
        ShellSession::settle();
        QVERIFY(zt::ui::need<QCheckBox>(page, QStringLiteral("jenisKasActive_") + id)->isChecked());
        // Switched on again, the new type is counted too, which also shows that the types present
        // at the start were all active.
        QCOMPARE(kasRepo().getJenisKasList(true).size(), startCount + 1);

        // Made the default, it moves to the top with the star.
        zt::ui::click(zt::ui::need<QToolButton>(page, QStringLiteral("jenisKasDefault_") + id));
        ShellSession::settle();
        QCOMPARE(toastOver(page), QStringLiteral("Berhasil dijadikan default."));
        QCOMPARE(page->rows().first().value(QStringLiteral("id")).toLongLong(), bca);
        QCOMPARE(page->rows().first().value(QStringLiteral("is_default")).toInt(), 1);
        // Starts at 1 because row 0 is the new default. All others must read 0, so the former
        // default has lost its mark.
        for (qsizetype i = 1; i < page->rows().size(); ++i)
            QCOMPARE(page->rows().at(i).value(QStringLiteral("is_default")).toInt(), 0);
        zt::saveScreenshot(&s.app, QStringLiteral("cash_types_new_default"));
    }

    void cashTypeListFadesInAfterEachLoad()
    {
        MenuSession s(QStringLiteral("admin"));
        s.tap(QStringLiteral("jenis_kas"));
        ShellSession::settle();
        auto *page = qobject_cast<JenisKasPage *>(s.app.currentScreen());
        QVERIFY(page);
        // The pointer is kept for the whole test: the page must reuse one animation, since its
        // state is read again after the reload.
        const QPropertyAnimation *fade = page->fade();
        QCOMPARE(fade->duration(), 900);
        QCOMPARE(fade->easingCurve().type(), QEasingCurve::OutCubic);
        // Settling must take less than the 900 ms of the fade, or the animation would already have
        // stopped here.
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(fade->targetObject());
        QVERIFY(effect && effect->isEnabled());
        QVERIFY(effect->opacity() < 1.0);
        // Waits up to 3000 ms for a 900 ms animation, leaving room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(fade->state(), QAbstractAnimation::Stopped, 3000);
        QCOMPARE(effect->opacity(), 1.0);
        // The effect is switched off once the list is fully opaque, so it is no longer applied
        // when the list is painted.
        QVERIFY(!effect->isEnabled());
        // A reload (here: making a type the default) fades the list in again.
        const QString id = page->rows().first().value(QStringLiteral("id")).toString();
        zt::ui::click(zt::ui::need<QToolButton>(page, QStringLiteral("jenisKasDefault_") + id));
        ShellSession::settle();
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
    }

    void olderExpenseWithoutDescriptionShowsADash()
    {
        MenuSession s(QStringLiteral("admin"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        auto &expenses = AppRegistry::current()->get<BaseBiayaRepository>();
        // The expenses go straight into the repository, before the page is opened, because the
        // form stores an empty description and not a null one.
        // savedExpenseIsListedAndDeletedAfterConfirming() shows that difference.
        expenses.insertBiaya({ { QStringLiteral("tanggal"), today },
            { QStringLiteral("kategori"), QStringLiteral("Air") }, { QStringLiteral("deskripsi"), QVariant() },
            { QStringLiteral("nominal"), 7500 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        // Dated yesterday, so it must be missing from the list below.
        expenses.insertBiaya({ { QStringLiteral("tanggal"), QDate::currentDate().addDays(-1).toString(Qt::ISODate) },
            { QStringLiteral("kategori"), QStringLiteral("Kemarin") }, { QStringLiteral("nominal"), 1 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        // Inserted last and therefore expected first. The fraction tests rounding on display:
        // 21000.6 is shown as 21.001, not cut to 21.000.
        expenses.insertBiaya(
            { { QStringLiteral("tanggal"), today }, { QStringLiteral("kategori"), QStringLiteral("Gas") },
                { QStringLiteral("deskripsi"), QStringLiteral("Tabung 3 kg") }, { QStringLiteral("nominal"), 21000.6 },
                { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") } });
        s.tap(QStringLiteral("biaya"));
        ShellSession::settle();
        auto *page = qobject_cast<BiayaPage *>(s.app.currentScreen());
        QVERIFY(page);
        auto *list = zt::ui::need<QListView>(page, "biayaList");
        // Only the day's expenses, newest first.
        QCOMPARE(list->model()->rowCount(), 2);
        // Three expenses were stored and two are listed, with Gas at row 0 and Air at row 1.
        QCOMPARE(
            list->model()->index(0, 0).data(BiayaTableModel::TitleRole).toString(), QStringLiteral("Gas - Rp 21.001"));
        QCOMPARE(list->model()->index(0, 0).data(BiayaTableModel::DetailRole).toString(),
            QStringLiteral("Tabung 3 kg\nKas: QRIS"));
        // A null description becomes a dash, so the first line of the card is not left empty.
        QCOMPARE(
            list->model()->index(1, 0).data(BiayaTableModel::DetailRole).toString(), QStringLiteral("-\nKas: Kas"));
        // Every card is shown whole: the list is as tall as its cards.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(1, 0))));
        zt::saveScreenshot(&s.app, QStringLiteral("cash_expenses_list"));
    }

    void quickAmountsAddUp()
    {
        MenuSession s(QStringLiteral("admin"));
        QWidget *menu = s.app.currentScreen();
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        auto *nominal = zt::ui::need<QLineEdit>(page, "biayaNominal");
        // An empty field counts as zero, so the first press gives 50.000.
        zt::ui::click(page, "biayaQuick_50000");
        QCOMPARE(nominal->text(), QStringLiteral("50.000"));
        nominal->clear();
        zt::ui::type(nominal, QStringLiteral("5000"));
        QCOMPARE(nominal->text(), QStringLiteral("5.000"));
        // The button adds to what was typed: 5.000 + 100.000 = 105.000.
        zt::ui::click(page, "biayaQuick_100000");
        QCOMPARE(nominal->text(), QStringLiteral("105.000"));
        zt::ui::click(page, "biayaQuick_10000");
        zt::ui::click(page, "biayaQuick_10000");
        // Each press counts, even two in a row: 105.000 + 10.000 + 10.000 = 125.000.
        QCOMPARE(nominal->text(), QStringLiteral("125.000"));
        nominal->clear();
        zt::ui::type(nominal, QStringLiteral("0"));
        // A single zero leaves the field empty, which is why saving it later asks for the missing
        // field.
        QCOMPARE(nominal->text(), QString());
        zt::ui::type(nominal, QStringLiteral("1500000"));
        QCOMPARE(nominal->text(), QStringLiteral("1.500.000"));
        // A typed fraction stays after its comma and is never added to the amount.
        zt::ui::type(nominal, QStringLiteral("2.500,50"));
        QCOMPARE(nominal->text(), QStringLiteral("2.500,50"));
        zt::ui::click(page, "biayaQuick_10000");
        // The sum is 2.500 + 10.000 = 12.500; the ",50" is dropped when a button adds to the
        // amount.
        QCOMPARE(nominal->text(), QStringLiteral("12.500"));
        zt::ui::click(page, "biayaBack");
        ShellSession::settle();
        // Going back returns to the same menu object, not to a newly made one.
        QCOMPARE(s.app.currentScreen(), menu);
    }

    void savingChecksThenStoresTheDaysExpense_data()
    {
        QTest::addColumn<QString>("kategori");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("warning");
        // An empty form and a category of spaces share one message, which does not say which field
        // is missing.
        QTest::newRow("nothing typed") << QString() << QString() << QStringLiteral("Isi semua field yang wajib.");
        QTest::newRow("category of spaces")
            << QStringLiteral("   ") << QStringLiteral("5000") << QStringLiteral("Isi semua field yang wajib.");
        QTest::newRow("zero empties the field")
            << QStringLiteral("Listrik") << QStringLiteral("0") << QStringLiteral("Isi semua field yang wajib.");
        // Each refusal names its real fault, by the rupiah rule.
        QTest::newRow("letters") << QStringLiteral("Listrik") << QStringLiteral("abc")
                                 << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        // A negative amount has its own message, so the sign is judged apart from text that cannot
        // be read as an amount.
        QTest::newRow("negative") << QStringLiteral("Listrik") << QStringLiteral("-5")
                                  << QStringLiteral("Nominal tidak boleh negatif");
        // Stored in whole rupiah: a fraction is refused, never cut off.
        QTest::newRow("a fraction of a rupiah") << QStringLiteral("Listrik") << QStringLiteral("1,5")
                                                << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        QTest::newRow("grouped with a fraction") << QStringLiteral("Listrik") << QStringLiteral("2.500,50")
                                                 << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
    }
    void savingChecksThenStoresTheDaysExpense()
    {
        QFETCH(QString, kategori);
        QFETCH(QString, nominal);
        QFETCH(QString, warning);
        MenuSession s(QStringLiteral("admin"));
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        zt::ui::type(page, "biayaKategori", kategori);
        zt::ui::type(page, "biayaNominal", nominal);
        zt::ui::click(page, "biayaSimpan");
        ShellSession::settle();
        QCOMPARE(toastOver(page), warning);
        // A refusal has to happen before anything is written, so the table must still be empty.
        QVERIFY(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).isEmpty());
        // The button stays usable after a refusal, so the user can correct the entry and try
        // again.
        QVERIFY(zt::ui::need<QPushButton>(page, "biayaSimpan")->isEnabled());
    }

    // Two presses of "Simpan" before the first has been shown store one
    // expense; the success stays said and the save waits for a new entry.
    void secondPressStoresOnce()
    {
        MenuSession s(QStringLiteral("admin"));
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        zt::ui::type(page, "biayaKategori", QStringLiteral("Listrik"));
        zt::ui::type(page, "biayaNominal", QStringLiteral("25000"));
        auto *save = zt::ui::need<QPushButton>(page, "biayaSimpan");
        // Nothing settles between the two clicks, so the second arrives before the first save has
        // been shown. Settling in between would no longer test a double press.
        zt::ui::click(save);
        zt::ui::click(save);
        ShellSession::settle();
        QCOMPARE(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).size(), 1);
        QCOMPARE(toastOver(page), QStringLiteral("Biaya berhasil disimpan."));
        QVERIFY(zt::ui::need<QLineEdit>(page, "biayaNominal")->text().isEmpty());
        // The button is off until something new is entered, which is what stops the second press
        // from storing a copy.
        QVERIFY(!save->isEnabled());
        // A new entry can be saved at once.
        zt::ui::type(page, "biayaKategori", QStringLiteral("Air"));
        // Typing a category is enough to enable saving again; the amount is still empty at this
        // point and is left to the check on saving.
        QVERIFY(save->isEnabled());
        zt::ui::click(page, "biayaQuick_10000");
        zt::ui::click(save);
        ShellSession::settle();
        QCOMPARE(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).size(), 2);
    }

    // What a shop owner types, read as every rupiah field reads it.
    void typedAmountIsReadByTheRupiahRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        // Dots group thousands and the comma starts the decimals, so "2.500,00" is 2500. Zero
        // decimals are accepted, while "2.500,50" is refused in the test above.
        QTest::newRow("zero decimals") << QStringLiteral("2.500,00") << qint64(2500);
        // The amounts are wrapped in qint64 because the column has that type, and a plain int
        // would not match it.
        QTest::newRow("with Rp") << QStringLiteral("Rp 10.000") << qint64(10000);
        QTest::newRow("ungrouped with fraction") << QStringLiteral("150000,00") << qint64(150000);
    }
    void typedAmountIsReadByTheRupiahRule()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        MenuSession s(QStringLiteral("admin"));
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        zt::ui::type(page, "biayaKategori", QStringLiteral("Listrik"));
        zt::ui::type(page, "biayaNominal", typed);
        zt::ui::click(page, "biayaSimpan");
        ShellSession::settle();
        QCOMPARE(toastOver(page), QStringLiteral("Biaya berhasil disimpan."));
        const Rows rows = AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString());
        // Checked before first() is called, which needs a list with at least one row.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("nominal")).toLongLong(), stored);
    }

    void savedExpenseIsListedAndDeletedAfterConfirming()
    {
        MenuSession s(QStringLiteral("admin"));
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        auto *kas = zt::ui::need<QComboBox>(page, "biayaJenisKas");
        QVERIFY(kas->count() > 0);
        // Remembered to show that the stored row and the form after saving both keep this cash
        // type.
        const QString chosen = kas->currentText();
        QVERIFY(!kas->itemIcon(0).isNull()); // the wallet in front of each cash type
        // The selection starts at the first active cash type, the position a new default moves to
        // in adminAddsRenamesAndSwitchesCashTypes().
        QCOMPARE(chosen, kasRepo().getJenisKasList(true).first().value(QStringLiteral("nama")).toString());
        // The spaces are deliberate: unlike a cash-type name, an expense category is stored
        // untrimmed.
        zt::ui::type(page, "biayaKategori", QStringLiteral(" Es batu "));
        zt::ui::click(page, "biayaQuick_20000");
        zt::ui::click(page, "biayaSimpan");
        ShellSession::settle();
        QCOMPARE(toastOver(page), QStringLiteral("Biaya berhasil disimpan."));
        const Rows stored = AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString());
        QCOMPARE(stored.size(), 1);
        const QVariantMap row = stored.first();
        QCOMPARE(row.value(QStringLiteral("tanggal")).toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(row.value(QStringLiteral("kategori")).toString(), QStringLiteral(" Es batu ")); // as typed
        QCOMPARE(row.value(QStringLiteral("deskripsi")).toString(), QString());
        // toString() gives an empty string for null as well, so this separate check is needed to
        // prove that an empty description was stored as text.
        QVERIFY(!row.value(QStringLiteral("deskripsi")).isNull());
        QCOMPARE(row.value(QStringLiteral("nominal")).toLongLong(), 20000);
        QCOMPARE(row.value(QStringLiteral("jenis_kas")).toString(), chosen);
        QCOMPARE(zt::ui::need<QLineEdit>(page, "biayaKategori")->text(), QString());
        QCOMPARE(zt::ui::need<QLineEdit>(page, "biayaNominal")->text(), QString());
        // Saving clears the category and the amount but leaves the cash type selected for the next
        // expense.
        QCOMPARE(kas->currentText(), chosen);
        QCOMPARE(page->rows().size(), 1);
        auto *list = zt::ui::need<QListView>(page, "biayaList");
        QVERIFY(list->isVisible());
        const QModelIndex card = list->model()->index(0, 0);
        // Two spaces stand before the dash: one is the category's own trailing space, the other
        // belongs to the separator.
        QCOMPARE(card.data(BiayaTableModel::TitleRole).toString(), QStringLiteral(" Es batu  - Rp 20.000"));
        // An empty description leaves the first line blank; the dash is kept for null, as
        // olderExpenseWithoutDescriptionShowsADash() checks.
        QCOMPARE(card.data(BiayaTableModel::DetailRole).toString(), QStringLiteral("\nKas: ") + chosen);
        zt::saveScreenshot(&s.app, QStringLiteral("cash_expenses_saved"));

        // Deleting asks first; "Batal" keeps the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, page->deleteButtonRect(0).center());
        ShellSession::settle();
        auto *confirm = zt::ui::topLevel<ConfirmDialog>();
        QVERIFY(confirm);
        zt::saveScreenshot(confirm, QStringLiteral("cash_expenses_confirm_delete"));
        zt::ui::click(confirm, "confirmCancelButton");
        ShellSession::settle();
        QCOMPARE(page->rows().size(), 1);
        // A click on the card away from its button deletes nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(card).topLeft() + QPoint(20, 10));
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<ConfirmDialog>());
        // Asked for a second time, now to confirm, after cancelling has been shown to leave the
        // row alone.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, page->deleteButtonRect(0).center());
        ShellSession::settle();
        zt::ui::click(zt::ui::topLevel<ConfirmDialog>(), "confirmContinueButton");
        ShellSession::settle();
        QCOMPARE(toastOver(page), QStringLiteral("Data berhasil dihapus."));
        // The page's rows, the stored table and the label for an empty list must all agree that
        // nothing is left.
        QVERIFY(page->rows().isEmpty());
        QVERIFY(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).isEmpty());
        QVERIFY(zt::ui::need<QLabel>(page, "biayaEmpty")->isVisible());
        zt::saveScreenshot(&s.app, QStringLiteral("cash_expenses_empty"));
    }

    void expensesNeedTheirPermissions()
    {
        // The cashier starts without any permission for expenses, and the test adds them step by
        // step.
        MenuSession s(QStringLiteral("zorvo"));
        QVERIFY(s.signedIn);
        QWidget *before = s.app.currentScreen();
        // Without "biaya.read" the page is drawn once and leaves.
        s.app.push(ScreenCatalog::create(QStringLiteral("BiayaPage")));
        ShellSession::settle();
        // Compared after settling, because the page is shown briefly before it leaves.
        QCOMPARE(s.app.currentScreen(), before);
        QCOMPARE(
            toastOver(&s.app), QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola biaya operasional."));

        // Reading alone does not let the cashier store an expense.
        grantToCashier({ QStringLiteral("biaya.read") });
        // The same role can now stay on the page, so the cast succeeds where the first attempt was
        // sent back.
        auto *page = pushScreen<BiayaPage>(s, QStringLiteral("BiayaPage"));
        QVERIFY(page);
        zt::ui::type(page, "biayaKategori", QStringLiteral("Parkir"));
        zt::ui::type(page, "biayaNominal", QStringLiteral("2000"));
        zt::ui::click(page, "biayaSimpan");
        ShellSession::settle();
        QCOMPARE(
            toastOver(page), QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah biaya operasional."));
        // Along with the message, nothing may have been written for a user who lacks
        // "biaya.create".
        QVERIFY(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).isEmpty());

        // Granted while the page is open, so the permission must be checked at each save and not
        // remembered from when the page was opened.
        grantToCashier({ QStringLiteral("biaya.read"), QStringLiteral("biaya.create") });
        // Nothing is typed again: a refused save has to leave the category and amount in place, or
        // this press would fail for missing fields.
        zt::ui::click(page, "biayaSimpan");
        ShellSession::settle();
        QCOMPARE(toastOver(page), QStringLiteral("Biaya berhasil disimpan."));
        QCOMPARE(AppRegistry::current()->get<BaseBiayaRepository>().getBiaya(QString()).size(), 1);
    }
};

// As Q_OBJECT is used in this .cpp file, its moc output is included last, once the class is known.
ZORVO_TEST(TstCashScreens)
#include "tst_cash_screens.moc"
