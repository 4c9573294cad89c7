#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/customers/poin_settings_page.h"

#include <QCheckBox>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

QDialog *ruleDialog()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("poinRuleDialog"));
}

QString configOf(qint64 id)
{
    return localDb().scalar(QStringLiteral("SELECT trigger_config FROM poin_rules WHERE id = ?"), { id }).toString();
}

void setText(const char *name, const QString &text)
{
    auto *e = zt::ui::need<QLineEdit>(ruleDialog(), name);
    e->clear();
    zt::ui::type(e, text);
}

PoinSettingsPage *open(MenuSession &s)
{
    return pushScreen<PoinSettingsPage>(s, QStringLiteral("PoinSettingsPage"));
}

} // namespace

class TstPoinSettingsPage : public zt::TestCase {
    Q_OBJECT

private slots:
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
        QStringList shown;
        for (const QVariantMap &r : page->rules())
            shown << r.value(QStringLiteral("nama_rule")).toString() + QStringLiteral(" = ")
                    + PoinSettingsPage::rewardLabel(r);
        QCOMPARE(shown.join(u'|'),
            QStringLiteral("Program Loyalitas Dasar = 1 poin (kelipatan)|Bonus Weekend = 20 poin|"
                           "Bonus Belanja Besar = 100 poin|Happy Hour 2x Poin = 2.0x poin|"
                           "Privilege VIP 1.5x = 1.5x poin"));
        QVERIFY(zt::ui::need<QWidget>(page, "poinRule_1")->findChild<QLabel *>(QStringLiteral("poinRuleBadge")));
        QVERIFY(!zt::ui::need<QWidget>(page, "poinRule_2")->findChild<QLabel *>(QStringLiteral("poinRuleBadge")));
        QVERIFY(zt::ui::need<QCheckBox>(page, "poinRuleAktif_1")->isChecked());
        zt::saveScreenshot(&s.app, QStringLiteral("point_rules"));

        zt::ui::click(page, "poinRuleAktif_2");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Rule diaktifkan"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT is_active FROM poin_rules WHERE id = 2")).toInt(), 1);
        QVERIFY(zt::ui::need<QCheckBox>(page, "poinRuleAktif_2")->isChecked());
    }

    void timeDialogChecksTheHours_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::newRow("till midnight") << QStringLiteral("17") << QStringLiteral("24") << QString()
                                       << QStringLiteral(R"({"hour_end":24,"hour_start":17,"min_amount":0})");
        QTest::newRow("empty end counts as 24") << QStringLiteral("20") << QString() << QString()
                                                << QStringLiteral(R"({"hour_end":24,"hour_start":20,"min_amount":0})");
        QTest::newRow("start 24") << QStringLiteral("24") << QStringLiteral("24")
                                  << QStringLiteral("Jam harus antara 0-23") << QString();
        QTest::newRow("start equals end")
            << QStringLiteral("19") << QStringLiteral("19")
            << QStringLiteral("Jam selesai harus lebih besar dari jam mulai") << QString();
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
        const QString before = configOf(3);
        zt::ui::click(page, "poinRuleEdit_3");
        ShellSession::settle();
        QVERIFY(ruleDialog());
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
        sabtu->click();
        sabtu->click();
        setText("poinRuleMinimal", QStringLiteral("0"));
        zt::saveScreenshot(ruleDialog(), QStringLiteral("point_rule_day_dialog"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(configOf(2), QStringLiteral(R"({"days":["sunday","saturday"],"min_amount":0})"));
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
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleKelipatan")->text(), QStringLiteral("10000.0"));
        QCOMPARE(zt::ui::need<QLineEdit>(ruleDialog(), "poinRuleMinimal")->text(), QStringLiteral("10000"));
        setText("poinRuleKelipatan", QStringLiteral("0"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(toastOn(ruleDialog()), QStringLiteral("Kelipatan harus lebih dari 0"));
        ShellSession::closeDialogs();

        zt::ui::click(page, "poinRuleEdit_4");
        ShellSession::settle();
        QVERIFY(!ruleDialog()->findChild<QLineEdit *>(QStringLiteral("poinRuleKelipatan")));
        setText("poinRuleMinimal", QStringLiteral("250000"));
        zt::ui::click(ruleDialog(), "poinRuleSimpan");
        ShellSession::settle();
        QCOMPARE(configOf(4), QStringLiteral(R"({"min_amount":250000})"));
        QVERIFY(localDb().scalar(QStringLiteral("SELECT cumulative_base FROM poin_rules WHERE id = 4")).isNull());
    }

    void withoutThePermissionOnlyTheNoticeShows()
    {
        MenuSession s(QStringLiteral("zorvo"));
        grantToCashier({});
        PoinSettingsPage *page = open(s);
        QVERIFY(page);
        QVERIFY(!page->hasPermission());
        QVERIFY(page->rules().isEmpty());
        QVERIFY(zt::ui::need<QWidget>(page, "poinTidakAdaIzin")->isVisible());
        zt::saveScreenshot(&s.app, QStringLiteral("point_rules_no_permission"));
    }
};

ZORVO_TEST(TstPoinSettingsPage)
#include "tst_poin_settings_page.moc"
