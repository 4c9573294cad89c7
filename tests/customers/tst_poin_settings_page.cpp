/*
 * Drives the point rule page through its widgets as a user would and then reads the poin_rules
 * table to see what was stored. A test opens a menu session, pushes the page, clicks a rule's edit
 * button, fills the dialog and saves, letting the shell settle after the clicks so that dialogs
 * and toasts are up to date. An accepted save closes the dialog and shows its toast on the page,
 * while a refused one keeps the dialog open with the toast on it. Widgets are found by object
 * name, with the rule id at the end for those in the list. The tests rely on the seeded rules 1 to
 * 5 and their starting values.
 */
#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/customers/poin_settings_page.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Looks the dialog up anew on each call and gives null when none is open, which is how the tests
// tell that a save has closed it.
QDialog *ruleDialog()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("poinRuleDialog"));
}

// Returns the JSON exactly as stored, so the tests that compare it whole also fix its key order
// and spacing. Keys come out alphabetically, which is how QJsonObject writes them.
QString configOf(qint64 id)
{
    return localDb().scalar(QStringLiteral("SELECT trigger_config FROM poin_rules WHERE id = ?"), { id }).toString();
}

// Empties the field and then types the text key by key, so the field's live formatting and input
// limits act on each character. An empty text types nothing and leaves the field blank.
void setText(const char *name, const QString &text)
{
    auto *e = zt::ui::need<QLineEdit>(ruleDialog(), name);
    e->clear();
    zt::ui::type(e, text);
}

// Replaces the field's text with the whole text at once, as a paste does.
void paste(const char *name, const QString &text)
{
    auto *e = zt::ui::need<QLineEdit>(ruleDialog(), name);
    e->setFocus();
    // With the old text selected, insert() replaces it in one edit, so the field judges the new
    // text as a whole instead of seeing it grow character by character.
    e->selectAll();
    e->insert(text);
    ShellSession::settle();
}

// A column name cannot be bound as a placeholder, so it is joined into the statement; the callers
// pass fixed names. The id is still bound.
QVariant column(qint64 id, const char *name)
{
    return localDb().scalar(
        QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" FROM poin_rules WHERE id = ?"), { id });
}

// A config without min_amount, or one that is not valid JSON, also gives 0 here, so a 0 from this
// helper does not prove that a 0 was stored.
double minAmountOf(qint64 id)
{
    return QJsonDocument::fromJson(configOf(id).toUtf8()).object().value(QStringLiteral("min_amount")).toDouble();
}

PoinSettingsPage *open(MenuSession &s)
{
    return pushScreen<PoinSettingsPage>(s, QStringLiteral("PoinSettingsPage"));
}

} // namespace

class TstPoinSettingsPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, including those that stopped early at a failed
    // check with the dialog still open. A leftover dialog would be found by name in the next run,
    // so it is closed before the base class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void seededRulesInPriorityOrder()
    {
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        // Joining name and reward of all rules into one string checks order, count and wording in
        // a single comparison. The labels cover three shapes: points for each step, a fixed bonus,
        // and a multiplier with one decimal.
        QStringList shown;
        for (const QVariantMap &r : page->rules())
            shown << r.value(QStringLiteral("nama_rule")).toString() + QStringLiteral(" = ")
                    + PoinSettingsPage::rewardLabel(r);
        QCOMPARE(shown.join(u'|'),
            QStringLiteral("Program Loyalitas Dasar = 1 poin (kelipatan)|Bonus Weekend = 20 poin|"
                           "Bonus Belanja Besar = 100 poin|Happy Hour 2x Poin = 2.0x poin|"
                           "Privilege VIP 1.5x = 1.5x poin"));
        QVERIFY(zt::ui::need<QWidget>(page, "poinRule_1")->findChild<QLabel *>(QStringLiteral("poinRuleBadge")));
        // The badge must be missing on rule 2, so its absence is tested with findChild, which
        // simply returns null.
        QVERIFY(!zt::ui::need<QWidget>(page, "poinRule_2")->findChild<QLabel *>(QStringLiteral("poinRuleBadge")));
        QVERIFY(zt::ui::need<QCheckBox>(page, "poinRuleAktif_1")->isChecked());
        // An active rule gives no point at the till: the page says so.
        QVERIFY(zt::ui::need<QLabel>(page, "poinRulesInfoText")
                    ->text()
                    .contains(QStringLiteral("Poin tidak ditambahkan otomatis saat penjualan")));
        zt::saveScreenshot(&s.app, QStringLiteral("point_rules"));

        // Rule 2 starts switched off, as the toast about switching it on shows. The click must
        // take effect at once, without a dialog or a save button.
        zt::ui::click(page, "poinRuleAktif_2");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Rule diaktifkan"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT is_active FROM poin_rules WHERE id = 2")).toInt(), 1);
        // The box is looked up again after the save, so the check holds for the list as it stands
        // now, even if its rows were built anew.
        QVERIFY(zt::ui::need<QCheckBox>(page, "poinRuleAktif_2")->isChecked());
    }

    // An empty refusal marks input that must be saved, and stored is then the full JSON expected.
    // For a refused row stored is unused, because the config has to equal what it was before.
    void timeDialogChecksTheHours_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::newRow("till midnight") << QStringLiteral("17") << QStringLiteral("24") << QString()
                                       << QStringLiteral(R"({"hour_end":24,"hour_start":17,"min_amount":0})");
        // A blank end hour is filled in as 24 before the check and saved as a number, so the rule
        // runs from 20 to the end of the day.
        QTest::newRow("empty end counts as 24") << QStringLiteral("20") << QString() << QString()
                                                << QStringLiteral(R"({"hour_end":24,"hour_start":20,"min_amount":0})");
        // Breaks two rules at once: 24 is outside 0-23 as a start, and it is not below the end
        // either. The expected text shows that the range is checked before the order.
        QTest::newRow("start 24") << QStringLiteral("24") << QStringLiteral("24")
                                  << QStringLiteral("Jam harus antara 0-23") << QString();
        QTest::newRow("start equals end")
            << QStringLiteral("19") << QStringLiteral("19")
            << QStringLiteral("Jam selesai harus lebih besar dari jam mulai") << QString();
        // A span across midnight, such as 20 to 8, is not supported; it is refused like any other
        // end that is not after the start.
        QTest::newRow("start after end") << QStringLiteral("20") << QStringLiteral("8")
                                         << QStringLiteral("Jam selesai harus lebih besar dari jam mulai") << QString();
    }
    void timeDialogChecksTheHours()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        // Kept so that a refused save can be compared with the untouched config, not only judged
        // by its message.
        const QString before = configOf(3);
        zt::ui::click(page, "poinRuleEdit_3");
        ShellSession::settle();
        QVERIFY(ruleDialog());
        // The multiplier keeps its decimal in the field, unlike the point fields, which show whole
        // numbers.
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleMultiplier")->text(), QStringLiteral("2.0"));
        setText("poinRuleJamMulai", start);
        setText("poinRuleJamSelesai", end);
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        if (refusal.isEmpty()) {
            QVERIFY(!ruleDialog());
            QCOMPARE(toastOn(page), QStringLiteral("Rule berhasil diupdate"));
            QCOMPARE(configOf(3), stored);
        } else {
            // After a refusal the dialog stays, so the user can correct the hours, and the toast
            // has to be looked for on the dialog instead of the page.
            QVERIFY(ruleDialog());
            QCOMPARE(toastOn(ruleDialog()), refusal);
            QCOMPARE(configOf(3), before);
        }
    }

    void dayDialogKeepsTheTickOrder()
    {
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        zt::ui::click(page, "poinRuleEdit_2");
        ShellSession::settle();
        auto *sabtu = zt::ui::need<QCheckBox>(ruleDialog(), "poinRuleHari_saturday");
        QVERIFY(sabtu->isChecked());
        // Unticking and ticking again leaves the box as it was but moves Saturday to the end of
        // the list. The stored days then read sunday, saturday, which shows that they follow the
        // order of ticking and not the calendar.
        sabtu->click();
        sabtu->click();
        setText("poinRuleMinimal", QStringLiteral("0"));
        zt::saveScreenshot(ruleDialog(), QStringLiteral("point_rule_day_dialog"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(configOf(2), QStringLiteral(R"({"days":["sunday","saturday"],"min_amount":0})"));
        // The minimum is stored twice, in the JSON and in its own column, and a save has to write
        // both. Here 0 is a valid minimum.
        QCOMPARE(
            localDb().scalar(QStringLiteral("SELECT min_transaction_amount FROM poin_rules WHERE id = 2")).toDouble(),
            0.0);
    }

    void amountDialogShowsTheBaseOnlyForACumulativeRule()
    {
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        zt::ui::click(page, "poinRuleEdit_1");
        ShellSession::settle();
        // Amounts show as the rupiah field writes them, points as whole numbers.
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleKelipatan")->text(), QStringLiteral("10.000"));
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleMinimal")->text(), QStringLiteral("10.000"));
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleJumlah")->text(), QStringLiteral("1"));
        // A step of 0 is refused, although 0 is accepted as a minimum amount in the day dialog.
        setText("poinRuleKelipatan", QStringLiteral("0"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(toastOn(ruleDialog()), QStringLiteral("Kelipatan harus lebih dari 0"));
        // The refused dialog is still open and must go before the next one opens, since both have
        // the same object name and ruleDialog() could return the wrong one.
        ShellSession::closeDialogs();

        zt::ui::click(page, "poinRuleEdit_4");
        ShellSession::settle();
        // Rule 4 is not cumulative, so the step field must not exist in its dialog at all; a
        // hidden field would still be found here.
        QVERIFY(!ruleDialog()->findChild<QLineEdit *>(QStringLiteral("poinRuleKelipatan")));
        setText("poinRuleMinimal", QStringLiteral("250000"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(configOf(4), QStringLiteral(R"({"min_amount":250000})"));
        // Saving a rule without a step must leave the column NULL. Writing 0 instead would store a
        // step that the dialog itself refuses.
        QVERIFY(localDb().scalar(QStringLiteral("SELECT cumulative_base FROM poin_rules WHERE id = 4")).isNull());
    }

    // The amounts of a rule are live rupiah fields: typed, "," starts a
    // fraction that is dropped; pasted, the text is read by the rupiah rule.
    void amountFieldsReadAsRupiah_data()
    {
        QTest::addColumn<qint64>("rule");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        const QString min = QStringLiteral("poinRuleMinimal");
        const QString base = QStringLiteral("poinRuleKelipatan");
        // The typed fraction stays visible while the user works, yet the stored value is 50000.
        // Joining the digits after the comma would give 5000000, a hundred times too much.
        QTest::newRow("minimum typed with a fraction")
            << qint64(4) << min << false << QStringLiteral("50.000,00") << QStringLiteral("50.000,00") << 50000.0;
        // The same text pasted is read as a whole and rewritten, so the fraction disappears from
        // the field as well. That is why shown differs from the typed case while stored does not.
        QTest::newRow("minimum pasted with a fraction")
            << qint64(4) << min << true << QStringLiteral("50.000,00") << QStringLiteral("50.000") << 50000.0;
        // Digits typed without separators are grouped as they arrive, so 50000 shows as 50.000
        // before anything is saved.
        QTest::newRow("minimum typed plain")
            << qint64(4) << min << false << QStringLiteral("50000") << QStringLiteral("50.000") << 50000.0;
        QTest::newRow("day minimum typed with a fraction")
            << qint64(2) << min << false << QStringLiteral("50.000,00") << QStringLiteral("50.000,00") << 50000.0;
        QTest::newRow("day minimum pasted")
            << qint64(2) << min << true << QStringLiteral("Rp 75.000") << QStringLiteral("75.000") << 75000.0;
        QTest::newRow("step typed with a fraction")
            << qint64(1) << base << false << QStringLiteral("25.000,00") << QStringLiteral("25.000,00") << 25000.0;
        QTest::newRow("step pasted with a fraction")
            << qint64(1) << base << true << QStringLiteral("25.000,50") << QStringLiteral("25.000") << 25000.0;
    }
    void amountFieldsReadAsRupiah()
    {
        QFETCH(qint64, rule);
        QFETCH(QString, field);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        zt::ui::click(page, qPrintable(QStringLiteral("poinRuleEdit_") + QString::number(rule)));
        ShellSession::settle();
        QVERIFY(ruleDialog());
        // Keeps the bytes alive for the whole test, since constData() only points into this array
        // and is used in several statements below.
        const QByteArray name = field.toLatin1();
        if (pasted)
            paste(name.constData(), text);
        else
            setText(name.constData(), text);
        // Checked before saving, because the dialog and its field are gone afterwards.
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), name.constData())->text(), shown);
        zt::saveScreenshot(ruleDialog(),
            QStringLiteral("point_rule_amount_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QVERIFY(!ruleDialog());
        QCOMPARE(toastOn(page), QStringLiteral("Rule berhasil diupdate"));
        // The step lives only in its own column here, while a minimum must match in both the JSON
        // and the column; a save that updated just one of them would fail.
        if (field == QLatin1String("poinRuleKelipatan")) {
            QCOMPARE(column(rule, "cumulative_base").toDouble(), stored);
        } else {
            QCOMPARE(minAmountOf(rule), stored);
            QCOMPARE(column(rule, "min_transaction_amount").toDouble(), stored);
        }
    }

    // A paste the rupiah rule refuses leaves the amount as it was and says
    // why under the field; saving then keeps the amount shown, never 0.
    void refusedPasteShowsUnderTheField_data()
    {
        QTest::addColumn<qint64>("rule");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString shape = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        // The dot groups thousands, so 10000.50 is not a valid rupiah text. Dropping the dot would
        // turn it into 1000050, so the paste is refused instead of guessed at.
        QTest::newRow("minimum with a decimal point")
            << qint64(4) << QStringLiteral("poinRuleMinimal") << QStringLiteral("10000.50") << shape;
        QTest::newRow("negative minimum") << qint64(4) << QStringLiteral("poinRuleMinimal") << QStringLiteral("-3")
                                          << QStringLiteral("Nominal tidak boleh negatif");
        QTest::newRow("day minimum with a decimal point")
            << qint64(2) << QStringLiteral("poinRuleMinimal") << QStringLiteral("10000.50") << shape;
        QTest::newRow("step with a decimal point")
            << qint64(1) << QStringLiteral("poinRuleKelipatan") << QStringLiteral("10000.50") << shape;
    }
    void refusedPasteShowsUnderTheField()
    {
        QFETCH(qint64, rule);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        // Three values are noted before the dialog opens: the raw config, the minimum read from it
        // and the step. The raw text is compared before saving and the other two after it.
        const QString configBefore = configOf(rule);
        const double minBefore = minAmountOf(rule);
        const QVariant baseBefore = column(rule, "cumulative_base");
        zt::ui::click(page, qPrintable(QStringLiteral("poinRuleEdit_") + QString::number(rule)));
        ShellSession::settle();
        const QByteArray name = field.toLatin1();
        auto *edit = zt::ui::need<QLineEdit>(ruleDialog(), name.constData());
        const QString before = edit->text();
        paste(name.constData(), text);
        // The refused text must not replace even part of the field, although the whole content was
        // selected when it was inserted.
        QCOMPARE(edit->text(), before);
        // The message label takes the field's name with "Error" added, for example
        // poinRuleMinimalError, so each field reports under itself.
        auto *error = zt::ui::need<QLabel>(ruleDialog(), qPrintable(field + QStringLiteral("Error")));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        zt::saveScreenshot(ruleDialog(),
            QStringLiteral("point_rule_refused_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // Pasting alone must not reach the database; only the save button below may write.
        QCOMPARE(configOf(rule), configBefore);

        // Saving is still allowed after a refused paste, because the field holds its earlier valid
        // amount. The dialog closes and the same amount is stored again.
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QVERIFY(!ruleDialog());
        QCOMPARE(minAmountOf(rule), minBefore);
        QCOMPARE(column(rule, "cumulative_base").isNull(), baseBefore.isNull());
        QCOMPARE(column(rule, "cumulative_base").toDouble(), baseBefore.toDouble());
    }

    // Points and hours stay whole-number fields: digits only, and a stored
    // whole number shows without a fraction the field could not edit.
    void pointsAndHoursTakeDigitsOnly()
    {
        MenuSession s(QStringLiteral("admin"));
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        zt::ui::click(page, "poinRuleEdit_2");
        ShellSession::settle();
        auto *bonus = zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleJumlah");
        QCOMPARE(bonus->text(), QStringLiteral("20"));
        bonus->setFocus();
        // End puts the cursor behind the existing 20, so the accepted 5 is appended and makes 205.
        // The x and the comma are ignored, which leaves the field a whole number.
        QTest::keyClick(bonus, Qt::Key_End);
        QTest::keyClicks(bonus, QStringLiteral("5x,"));
        QCOMPARE(bonus->text(), QStringLiteral("205"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QVERIFY(!ruleDialog());
        // Reads the saved column to show that the stored reward is the number on screen.
        QCOMPARE(column(2, "reward_value").toDouble(), 205.0);

        zt::ui::click(page, "poinRuleEdit_3");
        ShellSession::settle();
        // The letter in the middle is dropped and the digits around it join, so 1a7 becomes 17.
        setText("poinRuleJamMulai", QStringLiteral("1a7"));
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleJamMulai")->text(), QStringLiteral("17"));
    }

    void withoutThePermissionOnlyTheNoticeShows()
    {
        MenuSession s(QStringLiteral("zorvo"));
        // An empty list takes the permission away from the cashier. It has to happen before the
        // page opens, so that the page is built without access.
        grantToCashier({});
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        QVERIFY(!page->hasPermission());
        // The rules must not be loaded at all, so the notice is more than a cover over a filled
        // list.
        QVERIFY(page->rules().isEmpty());
        QVERIFY(zt::ui::need<QWidget>(page, "poinTidakAdaIzin")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "accessDeniedTitle")->text(), QStringLiteral("Akses ditolak"));
        QCOMPARE(zt::ui::need<QLabel>(page, "accessDeniedText")->text(),
            QStringLiteral("Anda tidak memiliki izin untuk mengelola aturan poin"));
        zt::saveScreenshot(&s.app, QStringLiteral("point_rules_no_permission"));
    }
};

// The moc code for this class is included below for the same reason as in any .cpp that declares a
// Q_OBJECT class: no header exists for which it could be built separately.
ZORVO_TEST(TstPoinSettingsPage)
#include "tst_poin_settings_page.moc"
