/*
 * Drives the role permission page through its widgets and compares what the switches show, what
 * the database stores and what the activity log counts. The tests sign in through a UsersSession
 * of their own, open the page, click switches found by object name and read the outcome back
 * through the helpers at the top. A clicked switch is only pending in the page's editor until it
 * is saved, reset or dropped by a change of role, so the usual order is click, pending count,
 * save, toast, stored grants. Two tests sign in as a role without the right and expect refusals
 * from the page and from the editor itself.
 */
#include "database/row_values.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/users/role_permission_settings_page.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "users_fixture.h"
#include "widgets/confirm_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

using zt_users::settle;
using zt_users::UsersSession;

namespace {

// The granted "module.action" keys of a role as stored.
QSet<QString> storedGrants(const QString &role)
{
    // A row stored with its flag off and a row that is missing both leave the key out, so
    // comparisons of these sets look at effective grants and not at the number of rows.
    QSet<QString> keys;
    for (const Row &r : AuthService::authRepo().getRolePermissions(role)) {
        if (isGrantedFlag(r.value(QStringLiteral("is_granted"))))
            keys.insert(
                r.value(QStringLiteral("module")).toString() + u'.' + r.value(QStringLiteral("action")).toString());
    }
    return keys;
}

// The list comes from the service itself, so the tests follow a change of the defaults. As a set,
// it compares without regard to order.
QSet<QString> cashierDefaults()
{
    const QStringList list = PermissionService::defaultCashierGrants();
    return QSet<QString>(list.begin(), list.end());
}

// The keys whose switch is on, as the page shows them.
QSet<QString> shownGrants(QWidget *page)
{
    // It reads the checked state whether or not a box is visible, but can see just the boxes that
    // exist. Call it with the search empty, since a search takes categories out of the page.
    QSet<QString> keys;
    for (const QCheckBox *box : page->findChildren<QCheckBox *>()) {
        if (box->objectName().startsWith(QLatin1String("permSwitch_")) && box->isChecked()) {
            // The prefix "permSwitch_" has 11 characters. "permSwitch_laporan_view_omzet" becomes
            // "laporan_view_omzet", and its first underscore, at 7, becomes the dot:
            // "laporan.view_omzet". This holds as long as no module name has an underscore; the
            // action may have some.
            QString key = box->objectName().mid(11);
            const qsizetype split = key.indexOf(u'_');
            key[split] = u'.';
            keys.insert(key);
        }
    }
    return keys;
}

// Builds the object name that shownGrants() takes apart. The lookup runs on each call, so a test
// keeps no pointer to a switch while the search changes what the page contains.
QCheckBox *switchOf(QWidget *page, const QString &module, const QString &action)
{
    return zt::ui::need<QCheckBox>(page, QStringLiteral("permSwitch_") + module + u'_' + action);
}

// Counts log entries for bulk saves: one save of many switches should add a single row, and a
// failed save none.
qint64 activityRows(UsersSession &s)
{
    return rowval::intOr(s.db().scalar(
        QStringLiteral("SELECT COUNT(*) FROM user_activities WHERE action_type = 'bulk_update_role_permissions'")));
}

// Looks the id up by name, because ids are given out by the database. A pair that is not in the
// catalogue gives -1.
qint64 permissionId(const QString &module, const QString &action)
{
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole)) {
        if (p.module == module && p.action == action)
            return p.id;
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named after a test plus "_data" first,
// to fill the rows that QFETCH reads.
class TstRolePermissions : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each data row, also when a failed check has left the test early. Dialogs go
    // first, so that one left open by a failed test does not reach into the next.
    void cleanup()
    {
        zt_users::closeDialogs();
        zt::TestCase::cleanup();
    }

    void toggleSearchSaveAndRestartKeepsExactlyThoseGrants_data() { zt_users::addEngines(); }
    // Follows four changed switches through search, save and a simulated restart. Three of them
    // differ from the defaults in the end; the fourth is back where it began and still has to be
    // counted.
    void toggleSearchSaveAndRestartKeepsExactlyThoseGrants()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin")));
        auto *page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        // The pointer is tested first, so a page that did not open fails the check and is not
        // dereferenced.
        QVERIFY(page && page->hasAccess());
        QCOMPARE(page->editor().role(), QStringLiteral("zorvo"));
        QCOMPARE(zt::ui::need<QLabel>(page, "roleSubtitle")->text(), QStringLiteral("Atur hak akses untuk role ZORVO"));
        // The starting point: expected, further down, is built from these defaults, so the page
        // has to show exactly them before the first click.
        QCOMPARE(shownGrants(page), cashierDefaults());
        QCOMPARE(zt::ui::need<QLabel>(page, "roleCounter_menu_access")->text(), QStringLiteral("2 / 6 Aktif"));
        QVERIFY(!zt::ui::need<QPushButton>(page, "roleSaveButton")->isVisible());
        zt::saveScreenshot(s.app.get(), QStringLiteral("role_permissions_") + engine);

        // The search keeps names or modules containing the text; counters count what is kept.
        zt::ui::type(page, "roleSearch", QStringLiteral("OMZET"));
        settle();
        QVERIFY(zt::ui::find(page, "roleCategory_laporan"));
        QVERIFY(!zt::ui::find(page, "roleCategory_transaksi"));
        // The total shrinks with the search: view_omzet is the one entry of laporan that is kept,
        // hence "0 / 1". The capitals in the search text show that case is ignored.
        QCOMPARE(zt::ui::need<QLabel>(page, "roleCounter_laporan")->text(), QStringLiteral("0 / 1 Aktif"));
        zt::ui::click(switchOf(page, QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        settle();
        QCOMPARE(zt::ui::need<QLabel>(page, "roleCounter_laporan")->text(), QStringLiteral("1 / 1 Aktif"));
        zt::ui::type(page, "roleSearch", QStringLiteral("zzz-tidak-ada"));
        settle();
        // A search without a match removes the categories, but the roleEmpty label has to stay
        // hidden.
        QVERIFY(!zt::ui::find(page, "roleCategory_laporan"));
        QVERIFY(!zt::ui::need<QLabel>(page, "roleEmpty")->isVisible());
        zt::ui::need<QLineEdit>(page, "roleSearch")->clear();
        settle();
        // The switch was turned on during a search and then filtered away. It is still on here, so
        // a pending choice must not depend on its row being shown.
        QVERIFY(switchOf(page, QStringLiteral("laporan"), QStringLiteral("view_omzet"))->isChecked());

        // One change in each direction: penjualan.void goes on and menu.view_home goes off.
        zt::ui::click(switchOf(page, QStringLiteral("penjualan"), QStringLiteral("void")));
        zt::ui::click(switchOf(page, QStringLiteral("menu"), QStringLiteral("view_home")));
        // On and off again is still one pending change.
        zt::ui::click(switchOf(page, QStringLiteral("poin"), QStringLiteral("transfer")));
        zt::ui::click(switchOf(page, QStringLiteral("poin"), QStringLiteral("transfer")));
        settle();
        auto *save = zt::ui::need<QPushButton>(page, "roleSaveButton");
        QVERIFY(save->isVisible());
        // The four are laporan.view_omzet, penjualan.void, menu.view_home and poin.transfer. The
        // last counts although its value is the old one again.
        QCOMPARE(save->text(), QStringLiteral("Simpan (4)"));
        QVERIFY(zt::ui::need<QToolButton>(page, "roleSaveIcon")->isVisible());
        // A row with a pending change is marked by its background colour; a row that was not
        // touched must not carry it.
        QVERIFY(zt::ui::need<QWidget>(page, "permRow_penjualan_void")->styleSheet().contains(QLatin1String("#fff3e0")));
        QVERIFY(
            !zt::ui::need<QWidget>(page, "permRow_penjualan_read")->styleSheet().contains(QLatin1String("#fff3e0")));
        zt::saveScreenshot(s.app.get(), QStringLiteral("role_permissions_pending_") + engine);
        zt::ui::tap(save);
        QCOMPARE(s.toast(), QStringLiteral("Berhasil menyimpan 4 perubahan permission"));
        QVERIFY(!save->isVisible());
        // One row for the whole save, not one for each of the four permissions.
        QCOMPARE(activityRows(s), 1);

        // Three edits to the defaults, not four: poin.transfer was saved with the value it already
        // had, so it needs no line here.
        QSet<QString> expected = cashierDefaults();
        expected.remove(QStringLiteral("menu.view_home"));
        expected.insert(QStringLiteral("laporan.view_omzet"));
        expected.insert(QStringLiteral("penjualan.void"));
        QCOMPARE(storedGrants(QStringLiteral("zorvo")), expected);

        // A restart seeds the catalogue again; the choices stay.
        s.app->pop();
        settle();
        // Seeding must not put the defaults back over stored choices. The page is closed before
        // and the cache cleared after, so the new page has to take its switches from the database
        // and not from what was remembered.
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        QVERIFY(page);
        QCOMPARE(shownGrants(page), expected);
        QCOMPARE(storedGrants(QStringLiteral("zorvo")), expected);
    }

    void anInjectedFailureLeavesEveryGrantAsBefore_data() { zt_users::addEngines(); }
    // A save is all or nothing: when one write fails, the grants written before it must be undone,
    // no log row may stay, and the user keeps the pending switches.
    void anInjectedFailureLeavesEveryGrantAsBefore()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin")));
        // The write of the last of the three grants fails, as a full disk would.
        const qint64 failing = permissionId(QStringLiteral("settings"), QStringLiteral("backup"));
        // With the higher id, this grant comes after penjualan.void when the ids are written in
        // ascending order, so there is something to undo when it fails. If settings.backup were
        // missing, its -1 would fail here too.
        QVERIFY(failing > permissionId(QStringLiteral("penjualan"), QStringLiteral("void")));
        for (const char *op : { "INSERT", "UPDATE" }) {
            const QString name = QStringLiteral("uji_gagal_") + QString::fromLatin1(op).toLower();
            // MySQL triggers have no WHEN clause, so the condition goes into the body and SIGNAL
            // raises the error. In SQLite, RAISE(ABORT) undoes just the current statement, so
            // undoing the earlier grants is left to the save. There is one trigger for INSERT and
            // one for UPDATE, whichever way the grant is written.
            if (s.isMysql())
                s.db().exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON role_permissions FOR EACH ROW BEGIN "
                                           "IF NEW.permission_id = %3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT "
                                           "= 'disk penuh'; END IF; END")
                                .arg(name, QString::fromLatin1(op))
                                .arg(failing));
            else
                s.db().exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON role_permissions WHEN NEW.permission_id = "
                                           "%3 BEGIN SELECT RAISE(ABORT, 'disk penuh'); END")
                                .arg(name, QString::fromLatin1(op))
                                .arg(failing));
        }
        // Taken before the first click, as the state that the failed save has to leave in place.
        const QSet<QString> before = storedGrants(QStringLiteral("zorvo"));
        auto *page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        QVERIFY(page);
        zt::ui::click(switchOf(page, QStringLiteral("menu"), QStringLiteral("view_home")));
        zt::ui::click(switchOf(page, QStringLiteral("penjualan"), QStringLiteral("void")));
        zt::ui::click(switchOf(page, QStringLiteral("settings"), QStringLiteral("backup")));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "roleSaveButton"));
        QVERIFY2(s.toast().startsWith(QLatin1String("Gagal menyimpan: ")), qPrintable(s.toast()));
        // The text comes from the trigger, which shows that the save failed for the planned reason
        // and not for another one.
        QVERIFY2(s.toast().contains(QLatin1String("disk penuh")), qPrintable(s.toast()));
        QCOMPARE(storedGrants(QStringLiteral("zorvo")), before);
        QCOMPARE(activityRows(s), 0);
        // The switches stay pending, so the save can be tried again.
        QCOMPARE(zt::ui::need<QPushButton>(page, "roleSaveButton")->text(), QStringLiteral("Simpan (3)"));
        QVERIFY(switchOf(page, QStringLiteral("penjualan"), QStringLiteral("void"))->isChecked());
    }

    void resetRestoresTheCashierDefaults()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("owner")));
        auto *page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        QVERIFY(page);
        // Two changes are saved first, so that the reset has stored grants to undo. The switch
        // clicked after that stays unsaved, so the reset has to deal with both kinds.
        zt::ui::click(switchOf(page, QStringLiteral("menu"), QStringLiteral("view_home")));
        zt::ui::click(switchOf(page, QStringLiteral("stok"), QStringLiteral("adjustment")));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "roleSaveButton"));
        // Without this difference the later comparison with the defaults would pass even if the
        // reset did nothing.
        QVERIFY(storedGrants(QStringLiteral("zorvo")) != cashierDefaults());
        zt::ui::click(switchOf(page, QStringLiteral("produk"), QStringLiteral("create")));

        // "Batal" keeps everything, pending switch included.
        zt::ui::tap(zt::ui::need<QToolButton>(page, "roleReset"));
        auto *confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "confirmTitle")->text(), QStringLiteral("Reset Semua Permission?"));
        QCOMPARE(zt::ui::need<QLabel>(confirm, "confirmMessage")->text(),
            QStringLiteral("Ini akan menghapus semua permission dan mengembalikannya ke pengaturan awal (default). "
                           "Tindakan ini tidak dapat dibatalkan."));
        zt::saveScreenshot(confirm, QStringLiteral("role_permissions_reset_confirm"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmCancelButton"));
        // The one pending change is produk.create; the two before it were saved.
        QCOMPARE(page->editor().pendingCount(), 1);
        QVERIFY(storedGrants(QStringLiteral("zorvo")) != cashierDefaults());

        zt::ui::tap(zt::ui::need<QToolButton>(page, "roleReset"));
        // The second tap asks again, so the dialog is looked up anew and not used through the
        // pointer to the cancelled one.
        confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmContinueButton"));
        QCOMPARE(s.toast(), QStringLiteral("Permission berhasil di-reset!"));
        QCOMPARE(storedGrants(QStringLiteral("zorvo")), cashierDefaults());
        // Stored grants, switches and pending count are checked one by one, as a reset could
        // restore the database and still leave the page with its old state.
        QCOMPARE(shownGrants(page), cashierDefaults());
        QCOMPARE(page->editor().pendingCount(), 0);
        QVERIFY(!zt::ui::need<QPushButton>(page, "roleSaveButton")->isVisible());
    }

    void anotherRoleDropsPendingSwitchesAndAdminHasNoStoredGrants()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("admin")));
        auto *page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        QVERIFY(page);
        zt::ui::click(switchOf(page, QStringLiteral("penjualan"), QStringLiteral("void")));
        QCOMPARE(page->editor().pendingCount(), 1);
        auto *role = zt::ui::need<QComboBox>(page, "roleSelect");
        role->setCurrentIndex(role->findData(QStringLiteral("admin")));
        // QComboBox emits activated() on a choice by the user and not on setCurrentIndex(), so the
        // test sends it by hand. The index is found by the item's data, not by its visible text.
        emit role->activated(role->currentIndex());
        settle();
        QCOMPARE(page->editor().role(), QStringLiteral("admin"));
        QCOMPARE(page->editor().pendingCount(), 0);
        QCOMPARE(zt::ui::need<QLabel>(page, "roleSubtitle")->text(), QStringLiteral("Atur hak akses untuk role ADMIN"));
        QCOMPARE(shownGrants(page), QSet<QString>());
        // The pending penjualan.void was dropped by the change of role and not saved on the way.
        QCOMPARE(storedGrants(QStringLiteral("zorvo")), cashierDefaults());
        // A grant stored for "admin" changes no check: the role passes all.
        zt::ui::click(switchOf(page, QStringLiteral("stok"), QStringLiteral("konversi")));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "roleSaveButton"));
        QCOMPARE(storedGrants(QStringLiteral("admin")), QSet<QString> { QStringLiteral("stok.konversi") });
        // The signed-in admin has no stored grant for penjualan.void, just the one for
        // stok.konversi, and still passes.
        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("void")));
    }

    // As panes of the settings workspace the refused pages stay in place,
    // showing the refusal: leaving would take the main screen with them.
    void refusedPanesStayInTheSettingsWorkspace_data()
    {
        // The item is the id of a workspace entry. The message is expected twice, as the toast and
        // as the text inside the pane.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("users") << QStringLiteral("user_management")
                               << QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user.");
        QTest::newRow("roles") << QStringLiteral("role_permissions")
                               << QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role.");
    }
    void refusedPanesStayInTheSettingsWorkspace()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("zorvo")));
        auto *ws = new DesktopSettingsWorkspace;
        s.app->push(ws);
        settle();
        // Taken with the workspace already open, so any screen pushed or popped by the selection
        // would show as a different depth.
        const int depth = s.app->depth();
        int index = -1;
        // The entry is found by its id, so its place in the list may change. If it is not there,
        // index stays -1 and the check below stops the test.
        for (int i = 0; i < ws->items().size(); ++i) {
            if (ws->items().at(i).id == item)
                index = i;
        }
        QVERIFY(index >= 0);
        ws->select(index);
        settle();
        QCOMPARE(s.toast(), message);
        QCOMPARE(s.app->depth(), depth);
        QCOMPARE(s.app->currentScreen(), ws);
        QVERIFY(ws->detailScreen());
        // The switch must not exist at all, hidden or not, so that a refused pane has no grants in
        // it.
        QVERIFY(!zt::ui::find<QCheckBox>(ws->detailScreen(), "permSwitch_penjualan_void"));
        QVERIFY(zt::ui::need(ws->detailScreen(), "pageRefusal")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(ws->detailScreen(), "accessDeniedText")->text(), message);
        // Nothing is offered.
        for (const char *action : { "userAdd", "userLogout", "roleSaveButton", "roleReset", "roleSearch" }) {
            // The names belong to both pages, so for either row some are absent. Absent and hidden
            // both pass; the name is printed if one is visible.
            QWidget *w = zt::ui::find(ws->detailScreen(), action);
            QVERIFY2(!w || !w->isVisible(), action);
        }
        zt::saveScreenshot(s.app.get(), QStringLiteral("settings_pane_refused_") + item);
    }

    // Pushed as a screen of its own, the refused page does not stay as a pane would: the depth is
    // the same as before the push.
    void withoutTheRightTheListIsNeverShown()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("zorvo")));
        const int depth = s.app->depth();
        auto *page = s.push<RolePermissionSettingsPage>(QStringLiteral("RolePermissionSettingsPage"));
        Q_UNUSED(page);
        QCOMPARE(s.toast(), QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role."));
        QCOMPARE(s.app->depth(), depth);
        // Any other way to the save is refused as well.
        RolePermissionEditor editor;
        // The editor is used here without a page. It has to throw on its own, so the right is not
        // guarded by the screen alone.
        QVERIFY_THROWS_EXCEPTION(DbError, editor.load(QStringLiteral("zorvo")));
        QVERIFY_THROWS_EXCEPTION(DbError, editor.resetAll());
    }
};

// Registers the class with the test runner. The include below has to follow the class, since moc's
// code for a Q_OBJECT class in a .cpp file must be compiled with it.
ZORVO_TEST(TstRolePermissions)
#include "tst_role_permissions.moc"
