/*
 * Signs in as the seeded cashier and walks every rail destination and workspace entry, comparing
 * what each page shows with what ScreenCatalog::mayOpen says about its screen. entriesOf supplies
 * the entries as (title, screen) pairs, and the position of a pair is also the index used to
 * select it in the workspace. The helpers look only at what is visible, so a hidden refusal or a
 * hidden control counts as absent. The walk collects its findings and reports them together, while
 * a second test pins the rights of some screens by name.
 */
#include "menu_fixture.h"
#include "screens/shell/access_denied_page.h"
#include "screens/shell/desktop_master_data_workspace.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/shell/desktop_stok_workspace.h"
#include "screens/shell/desktop_workspace.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_toast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The workspace entries of a rail destination, as (title, screen) pairs;
// empty for a destination that shows one screen.
QList<std::pair<QString, QString>> entriesOf(const QString &destinationScreen)
{
    // Stays empty for a screen that matches none of the names below, which callers take as the
    // sign of a destination without entries.
    QList<WorkspaceItemDef> items;
    if (destinationScreen == QLatin1String("DesktopMasterDataWorkspace"))
        items = DesktopMasterDataWorkspace::itemDefs();
    else if (destinationScreen == QLatin1String("DesktopStokWorkspace"))
        items = DesktopStokWorkspace::itemDefs();
    else if (destinationScreen == QLatin1String("DesktopSettingsWorkspace"))
        items = DesktopSettingsWorkspace::itemDefs();
    QList<std::pair<QString, QString>> list;
    for (const WorkspaceItemDef &item : items)
        list.append({ item.title, item.screen });
    // Report definitions are a type of their own, so they are appended here rather than passing
    // through the WorkspaceItemDef list.
    if (destinationScreen == QLatin1String("DesktopReportsWorkspace")) {
        for (const DesktopReportsWorkspace::ReportItemDef &r : DesktopReportsWorkspace::reportDefs())
            list.append({ r.title, r.screen });
    }
    return list;
}

// The controls a user could work with: shown and enabled.
QStringList usableControls(QWidget *page)
{
    QStringList found;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // The casts also match subclasses, so a push button or check box counts as
        // QAbstractButton. Labels match none of them, which lets a refusal page show its title and
        // reason and still yield an empty list.
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w)
            || qobject_cast<QTabBar *>(w);
        // Both flags take the parents into account: a button inside a hidden or disabled container
        // is left out even if it was never hidden or disabled itself.
        if (control && w->isVisible() && w->isEnabled())
            found << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    }
    return found;
}

// Returns null both when no label has the name and when all that have it are hidden.
QLabel *shownLabel(QWidget *page, const char *name)
{
    for (QLabel *l : page->findChildren<QLabel *>(QString::fromLatin1(name))) {
        if (l->isVisible())
            return l;
    }
    return nullptr;
}

// Takes every toast down as its time running out does.
void letToastsExpire()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (AwesomeToast *toast : top->findChildren<AwesomeToast *>())
            toast->retire();
    }
    ShellSession::settle();
}

} // namespace

// Every page the rail and the workspaces lead to, for the seeded cashier: a
// page the rights refuse shows the lock, "Akses ditolak" and the reason, and
// none of its own controls, also once the refusal's toast has gone; a page
// the cashier may open shows no refusal and stays usable.
class TstRefusedPages : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after each data row, also one that a failed QVERIFY ended early, so a dialog left
        // open does not reach the next row.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void everyEntryForTheSeededCashier_data()
    {
        QTest::addColumn<int>("destination");
        const QList<DesktopMainShell::Destination> &destinations = DesktopMainShell::destinations();
        // Each destination is a row of its own with a fresh session. The label goes through "%s"
        // because addRow takes a format string.
        for (int i = 0; i < destinations.size(); ++i)
            QTest::addRow("%s", qPrintable(destinations.at(i).label)) << i;
    }
    void everyEntryForTheSeededCashier()
    {
        QFETCH(int, destination);
        MenuSession s(PermissionService::kCashierRole);
        QVERIFY(s.signedIn);
        DesktopMainShell *shell = s.nav()->shell();
        const DesktopMainShell::Destination &d = DesktopMainShell::destinations().at(destination);
        QList<std::pair<QString, QString>> entries = entriesOf(d.screen);
        // Must be read before the fallback pair is added, since after that the list is never
        // empty.
        const bool workspace = !entries.isEmpty();
        if (!workspace)
            entries.append({ d.label, d.screen });
        shell->select(destination);
        ShellSession::settle();
        QStringList faults;
        for (int item = 0; item < entries.size(); ++item) {
            // Item 2, for example, selects the third entry and is judged by the third pair's
            // screen, so the definitions and the workspace must keep the same order.
            const auto &[where, screen] = entries.at(item);
            // Starts from the destination's content for each item; a workspace then narrows it to
            // the detail screen, which is read only after the selection has settled.
            QWidget *page = shell->contentScreen();
            if (auto *ws = qobject_cast<DesktopWorkspace *>(page)) {
                ws->select(item);
                ShellSession::settle();
                page = ws->detailScreen();
            } else if (auto *reports = qobject_cast<DesktopReportsWorkspace *>(page)) {
                reports->selectReport(item);
                ShellSession::settle();
                page = reports->detailScreen();
            }
            QVERIFY2(page, qPrintable(where));
            const bool refused = !ScreenCatalog::mayOpen(screen);
            // The order matters: a retired toast does not come back, so the state on opening has
            // to be checked first.
            for (const bool toastGone : { false, true }) {
                if (toastGone)
                    letToastsExpire();
                const QString at = where + (toastGone ? u" (after the toast)"_s : u" (on opening)"_s) + u": "_s;
                QCOMPARE(s.app.currentScreen(), static_cast<QWidget *>(s.nav()));
                QLabel *title = shownLabel(page, "accessDeniedTitle");
                if (!refused) {
                    if (title)
                        faults << at + u"refused although open"_s;
                    else if (usableControls(page).isEmpty())
                        faults << at + u"nothing to use"_s;
                    // Goes on to the second toast state of the same page, not to the next entry.
                    continue;
                }
                QLabel *reason = shownLabel(page, "accessDeniedText");
                if (!title || title->text() != u"Akses ditolak"_s || !shownLabel(page, "accessDeniedIcon"))
                    faults << at + u"no lock and \"Akses ditolak\""_s;
                else if (!reason || reason->text().isEmpty())
                    faults << at + u"no reason"_s;
                // Checked apart from the lock and the reason, so one page can report both a
                // missing refusal and the controls it offers.
                if (const QStringList offered = usableControls(page); !offered.isEmpty())
                    faults << at + u"offers "_s + offered.join(u", ");
            }
            // The pages that draw their own refusal, and the rail's.
            if (refused && (!workspace || !qobject_cast<AccessDeniedPage *>(page)))
                zt::saveScreenshot(shell, u"refused_"_s + screen);
        }
        // Fails only after the last entry, so one run lists the faults of the whole destination.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The seeded cashier meets refused pages in several workspaces and on
    // the rail, so the walk above covers both kinds of refusal.
    void theWalkMeetsBothKindsOfRefusal()
    {
        // Stays in scope for the whole test, as mayOpen is given only a screen name and no user.
        MenuSession s(PermissionService::kCashierRole);
        QVERIFY(s.signedIn);
        QStringList refused;
        for (const DesktopMainShell::Destination &d : DesktopMainShell::destinations()) {
            const QList<std::pair<QString, QString>> entries = entriesOf(d.screen);
            // A destination with entries is judged by those entries alone; its own workspace
            // screen is not looked up.
            if (entries.isEmpty() && !ScreenCatalog::mayOpen(d.screen))
                refused << d.screen;
            for (const auto &[title, screen] : entries) {
                if (!ScreenCatalog::mayOpen(screen))
                    refused << screen;
            }
        }
        // The walk takes its expectation from mayOpen itself, so these fixed names are what
        // notices a change in the cashier's rights.
        for (const char *screen : { "HutangPage", "InfoTokoPage", "UserListPage", "RolePermissionSettingsPage",
                 "PoinSettingsPage", "PromoBeliTebusSettingsPage", "PenyesuaianStokPage", "LaporanPenjualanPage" })
            QVERIFY2(refused.contains(QString::fromLatin1(screen)), screen);
        for (const char *screen : { "PrinterPage", "BackupRestorePage", "KategoriPage", "HomePage" })
            QVERIFY2(!refused.contains(QString::fromLatin1(screen)), screen);
    }
};

ZORVO_TEST(TstRefusedPages)
#include "tst_refused_pages.moc"
