#include "menu_fixture.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_workspace.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Any back arrow, whichever way a page built it: its tooltip or text says
// "Kembali", or its name ends in "Back".
bool isBackArrow(const QAbstractButton *b)
{
    return b->toolTip() == QLatin1String("Kembali") || b->text() == QLatin1String("Kembali")
        || b->objectName().endsWith(QLatin1String("Back"), Qt::CaseInsensitive);
}

// What the user sees of the shell: the navigator's screen and, inside the
// shell, the destination's screen and a workspace's detail.
struct Place {
    QWidget *top = nullptr;
    QWidget *content = nullptr;
    QWidget *detail = nullptr;
    bool operator==(const Place &) const = default;
};

QWidget *detailOf(QWidget *content)
{
    if (auto *ws = qobject_cast<DesktopWorkspace *>(content))
        return ws->detailScreen();
    if (auto *ws = qobject_cast<DesktopReportsWorkspace *>(content))
        return ws->detailScreen();
    return nullptr;
}

Place placeOf(MenuSession &s)
{
    QWidget *content = s.nav()->shell()->contentScreen();
    return { s.app.currentScreen(), content, detailOf(content) };
}

// Every back arrow shown on `page` either takes the user somewhere else or is
// not shown; the ones that do nothing are listed.
QStringList deadArrows(MenuSession &s, QWidget *page, const QString &where)
{
    QStringList dead;
    if (!page)
        return dead;
    QList<QPointer<QAbstractButton>> arrows;
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        if (isBackArrow(b))
            arrows << b;
    }
    for (const QPointer<QAbstractButton> &b : arrows) {
        if (!b || !b->isVisible())
            continue;
        const QString name = b->objectName();
        const Place before = placeOf(s);
        zt::ui::tap(b.data());
        ShellSession::settle();
        if (placeOf(s) == before)
            dead << where + QStringLiteral(": ") + name;
        return dead; // the page may be gone now
    }
    return dead;
}

} // namespace

// A page shown as a destination of the rail or in a workspace pane has the
// rail or the list beside it as the way on: its back arrow is hidden there, or
// takes the user back. Pushed on its own, the same page goes back.
class TstPageBack : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void railAndWorkspacePagesHaveNoDeadBackArrow_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("owner") << QStringLiteral("owner");
        QTest::newRow("seeded cashier") << QString(PermissionService::kCashierRole);
    }
    void railAndWorkspacePagesHaveNoDeadBackArrow()
    {
        QFETCH(QString, role);
        MenuSession s(role);
        QVERIFY(s.signedIn);
        DesktopMainShell *shell = s.nav()->shell();
        QStringList dead;
        int pages = 0;
        for (int i = 0; i < DesktopMainShell::destinations().size(); ++i) {
            const QString where = DesktopMainShell::destinations().at(i).label;
            shell->select(i);
            ShellSession::settle();
            QWidget *content = shell->contentScreen();
            if (auto *ws = qobject_cast<DesktopWorkspace *>(content)) {
                for (int item = 0; item < ws->items().size(); ++item) {
                    shell->select(i); // an arrow that worked may have left
                    ShellSession::settle();
                    auto *current = qobject_cast<DesktopWorkspace *>(shell->contentScreen());
                    current->select(item);
                    ShellSession::settle();
                    dead += deadArrows(s, current->detailScreen(), where + u'/' + current->items().at(item).title);
                    ++pages;
                }
            } else if (qobject_cast<DesktopReportsWorkspace *>(content)) {
                for (int item = 0; item < DesktopReportsWorkspace::reportDefs().size(); ++item) {
                    shell->select(i);
                    ShellSession::settle();
                    auto *current = qobject_cast<DesktopReportsWorkspace *>(shell->contentScreen());
                    current->selectReport(item);
                    ShellSession::settle();
                    dead += deadArrows(s, current->detailScreen(),
                        where + u'/' + DesktopReportsWorkspace::reportDefs().at(item).title);
                    ++pages;
                }
            } else {
                dead += deadArrows(s, content, where);
                ++pages;
            }
            // Whatever an arrow did, the shell is still the screen shown.
            QCOMPARE(s.app.currentScreen(), static_cast<QWidget *>(s.nav()));
        }
        QVERIFY(pages > 11);
        QVERIFY2(dead.isEmpty(), qPrintable(dead.join(u'\n')));
        shell->select(1);
        ShellSession::settle();
        zt::saveScreenshot(shell, QStringLiteral("rail_history_without_back_") + role);
    }

    // The same pages pushed on their own show the arrow, and it goes back.
    void pushedPagesGoBack_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("sales history") << QStringLiteral("RiwayatPenjualanPage");
        QTest::newRow("store profile") << QStringLiteral("InfoTokoPage");
        QTest::newRow("price catalogue") << QStringLiteral("KatalogHargaPage");
        QTest::newRow("reports menu") << QStringLiteral("LaporanMenuPage");
        QTest::newRow("branches") << QStringLiteral("PantauCabangPage");
        QTest::newRow("backup") << QStringLiteral("BackupRestorePage");
    }
    void pushedPagesGoBack()
    {
        QFETCH(QString, screen);
        MenuSession s(QStringLiteral("owner"));
        QWidget *before = s.app.currentScreen();
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        QCOMPARE(ScreenCatalog::classNameOf(page), screen);
        QAbstractButton *arrow = nullptr;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (isBackArrow(b) && b->isVisible())
                arrow = b;
        }
        QVERIFY2(arrow, qPrintable(screen));
        zt::ui::tap(arrow);
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), before);
    }

    // The backup page pushed from the store profile's bar covers the shell:
    // it has its bar and back arrow, and the arrow brings the shell and the
    // rail back with the profile in its pane.
    void backupPushedFromTheStoreProfileGoesBack()
    {
        MenuSession s(QStringLiteral("owner"));
        DesktopMainShell *shell = s.nav()->shell();
        shell->select(10);
        ShellSession::settle();
        auto *ws = qobject_cast<DesktopWorkspace *>(shell->contentScreen());
        QVERIFY(ws);
        QCOMPARE(ScreenCatalog::classNameOf(ws->detailScreen()), QStringLiteral("InfoTokoPage"));
        zt::ui::tap(zt::ui::need<QAbstractButton>(ws->detailScreen(), "openKelolaBackup"));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        QCOMPARE(ScreenCatalog::classNameOf(page), QStringLiteral("BackupRestorePage"));
        QVERIFY(!s.nav()->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "topBarTitle")->text(), QStringLiteral("Backup & Restore"));
        auto *arrow = zt::ui::need<QAbstractButton>(page, "backupBack");
        QVERIFY(arrow->isVisible());
        zt::saveScreenshot(&s.app, QStringLiteral("backup_pushed_from_store_profile"));
        zt::ui::tap(arrow);
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), static_cast<QWidget *>(s.nav()));
        QVERIFY(zt::ui::need<QWidget>(shell, "railDestination10")->isVisible());
        QCOMPARE(shell->contentScreen(), static_cast<QWidget *>(ws));
        QCOMPARE(ScreenCatalog::classNameOf(ws->detailScreen()), QStringLiteral("InfoTokoPage"));
    }
};

ZORVO_TEST(TstPageBack)
#include "tst_page_back.moc"
