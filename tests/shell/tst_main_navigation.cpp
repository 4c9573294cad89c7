/*
 * Shows the main navigation window with different stored settings and checks when the notice about
 * the new login appears. The settings hold two flags, whether the shop was migrated and whether
 * the notice was already shown, and each test writes them before it builds a window. Events must
 * be settled after show() before looking for the notice, as it comes later than the first frame.
 * The last test checks that two windows keep separate selections.
 */
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/shell_dialog.h"
#include "screenshot_ui.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>

using zt_shell::ShellSession;

class TstMainNavigation : public zt::TestCase {
    Q_OBJECT

private:
    // Null while no such dialog is open, so it serves as the test for presence too. Ask again
    // after anything that may close the notice instead of keeping the pointer.
    static ShellDialog *notice()
    {
        return ShellSession::openDialog<ShellDialog>(QStringLiteral("migrationNoticeDialog"));
    }

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // An invalid QVariant stands for a key that is not written at all, which differs from a stored
    // false. Both a missing and a false "shown" flag let the notice appear, but a missing
    // "migrated" flag does not.
    void migrationNoticeOnlyForShopsFromTheSinglePin_data()
    {
        QTest::addColumn<QVariant>("migrated");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("expected");
        QTest::newRow("migrated, never shown") << QVariant(true) << QVariant() << true;
        QTest::newRow("migrated, shown false") << QVariant(true) << QVariant(false) << true;
        QTest::newRow("migrated, already shown") << QVariant(true) << QVariant(true) << false;
        QTest::newRow("not migrated") << QVariant(false) << QVariant() << false;
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false;
    }

    void migrationNoticeOnlyForShopsFromTheSinglePin()
    {
        QFETCH(QVariant, migrated);
        QFETCH(QVariant, shown);
        QFETCH(bool, expected);
        ShellSession session;
        QSettings settings;
        if (migrated.isValid())
            settings.setValue(QStringLiteral("migrated_from_old_pin"), migrated);
        if (shown.isValid())
            settings.setValue(QStringLiteral("migration_notification_shown"), shown);
        MainNavigation nav { AppConfig {} };
        nav.resize(1280, 720);
        // Nothing before the first frame.
        QVERIFY(!notice());
        nav.show();
        ShellSession::settle();
        QCOMPARE(notice() != nullptr, expected);
        if (!expected)
            return;
        ShellDialog *d = notice();
        QCOMPARE(d->titleText(), QStringLiteral("Sistem Login Baru"));
        QCOMPARE(d->messageText(),
            QStringLiteral("Kini zorvo offline menerapkan login user, anda bisa logout lewat Menu >> Logout, "
                           "kemudian login ulang dengan username admin, dan password sesuai PIN anda"));
        zt::saveScreenshot(d, QStringLiteral("migration_notice"));
        // Only its button closes it.
        QTest::keyClick(d, Qt::Key_Escape);
        ShellSession::settle();
        QVERIFY(notice());
        // Both forms of "not shown yet" are accepted, since one row starts with the key missing
        // and another with a stored false.
        QVERIFY(!QSettings().contains(QStringLiteral("migration_notification_shown"))
            || !QSettings().value(QStringLiteral("migration_notification_shown")).toBool());
        // The pointer is still good because Escape left the dialog open; it is not used after this
        // click.
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("migrationNoticeOk")), Qt::LeftButton);
        ShellSession::settle();
        QVERIFY(!notice());
        QCOMPARE(QSettings().value(QStringLiteral("migration_notification_shown")).toBool(), true);

        // Never again, not in this screen nor in the next one.
        nav.hide();
        nav.show();
        ShellSession::settle();
        QVERIFY(!notice());
        MainNavigation next { AppConfig {} };
        next.show();
        ShellSession::settle();
        QVERIFY(!notice());
    }

    void closedWhileOpenTheNoticeComesBack()
    {
        ShellSession session;
        QSettings().setValue(QStringLiteral("migrated_from_old_pin"), true);
        {
            MainNavigation nav { AppConfig {} };
            nav.show();
            ShellSession::settle();
            QVERIFY(notice());
        }
        // Leaving the block destroyed the window while its notice was open and its button
        // unpressed. The shown flag was therefore not set, and the next window must ask again.
        ShellSession::settle();
        QVERIFY(!notice());
        MainNavigation again { AppConfig {} };
        again.show();
        ShellSession::settle();
        QVERIFY(notice());
    }

    void eachNavigationStartsAtTheSalesScreen()
    {
        ShellSession session;
        MainNavigation first { AppConfig {} };
        first.show();
        // Moves the first window off index 0, so that a selection shared between windows would
        // show up as 4 in the second.
        first.shell()->select(4);
        MainNavigation second { AppConfig {} };
        QCOMPARE(second.shell()->selectedIndex(), 0);
        QCOMPARE(first.shell()->selectedIndex(), 4);
        zt::saveScreenshot(&first, QStringLiteral("main_navigation"));
    }
};

ZORVO_TEST(TstMainNavigation)
#include "tst_main_navigation.moc"
