/*
 * Checks who may change, deactivate or reactivate administrator accounts, and that one active
 * administrator remains. The same rules are tried at three levels: the repository reached through
 * s.auth(), the UserAccounts functions behind the form, and the card menu of the user list page.
 * Each test opens a UsersSession, adds accounts with addAccount, signs somebody in and then tries
 * the action. Refused actions are run through refusal(), which turns the thrown DbError into its
 * message, and the stored row is read back afterwards.
 */
#include "database/row_values.h"
#include "screens/users/card_list.h"
#include "screens/users/user_list_page.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "users/card_roles.h"
#include "users/user_accounts.h"
#include "users/user_list_model.h"
#include "users_fixture.h"

#include <QMenu>

#include <functional>

using zt_users::settle;
using zt_users::UsersSession;

namespace {

// The tests rely on the fixed values: the full name is "Nama " plus the username ("bos" gives
// "Nama bos"), the sign-in PIN is 7777 and the master PIN of administrators and owners is 9999.
qint64 addAccount(UsersSession &s, const QString &username, const QString &role, int active = 1)
{
    QVariantMap row { { QStringLiteral("username"), username },
        { QStringLiteral("full_name"), QString(QStringLiteral("Nama ") + username) }, { QStringLiteral("role"), role },
        { QStringLiteral("pin"), QStringLiteral("7777") }, { QStringLiteral("is_active"), active },
        { QStringLiteral("created_at"), IsoDate::now() } };
    if (role == QLatin1String("admin") || role == QLatin1String("owner"))
        row.insert(QStringLiteral("master_pin"), QStringLiteral("9999"));
    return s.auth().insertUser(row);
}

// The result of getUserById is used without a check, so the id must belong to an existing user;
// the same holds for activeOf.
QString roleOf(UsersSession &s, qint64 id)
{
    return s.auth().getUserById(id)->value(QStringLiteral("role")).toString();
}

qint64 activeOf(UsersSession &s, qint64 id)
{
    return rowval::intOr(s.auth().getUserById(id)->value(QStringLiteral("is_active")));
}

// An empty result means the action went through, so comparing with the expected message also fails
// if nothing was refused. Exceptions other than DbError pass on to the caller.
QString refusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

// Clicks the middle of the card's menu button as a user would and lets events settle before it
// looks for the menu. The result can be null when no menu opened, so callers check it first.
QMenu *openCardMenu(UserListPage *page, int row)
{
    auto *list = zt::ui::need<CardListView>(page, "userList");
    const QRect button = list->buttonRect(row, QStringLiteral("menu"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    settle();
    return zt::ui::topLevel<QMenu>(QStringLiteral("userCardMenu"));
}

// Rows are looked up by username because their order depends on who is active. Gives -1 if the
// name is not listed.
int rowOf(const UserListPage *page, const QString &username)
{
    const RowTable &rows = page->model()->rows();
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, QStringLiteral("username")).toString() == username)
            return int(r);
    }
    return -1;
}

} // namespace

class TstOwnerAccount : public zt::TestCase {
    Q_OBJECT

private slots:
    // This slot hides the one of the base class, which therefore has to be called here. Dialogs
    // are closed before it runs.
    void cleanup()
    {
        zt_users::closeDialogs();
        zt::TestCase::cleanup();
    }

    // A user who may manage users but is not an administrator can neither
    // demote, rename nor deactivate an administrator or owner.
    void onlyAnAdministratorChangesAnAdministrator_data()
    {
        // Two engines, two target roles and three actions make 12 rows, named like "sqlite demote
        // admin".
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("action");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *target : { "admin", "owner" }) {
                for (const char *action : { "demote", "rename", "deactivate" })
                    QTest::addRow("%s %s %s", engine, action, target)
                        << QString::fromLatin1(engine) << QString::fromLatin1(target) << QString::fromLatin1(action);
            }
        }
    }
    void onlyAnAdministratorChangesAnAdministrator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, target);
        QFETCH(QString, action);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        const qint64 boss = addAccount(s, QStringLiteral("bos"), target);
        // A second active administrator, so that the refusal below cannot come from the rule about
        // the last one. Later this account makes the allowed change.
        addAccount(s, QStringLiteral("wakil"), QStringLiteral("admin"));
        QVERIFY(s.signIn(PermissionService::kCashierRole));
        UsersSession::grantToCashier(QStringLiteral("settings"), QStringLiteral("manage_roles"));
        // The signed-in cashier does hold the right to manage users; what stops the change must be
        // the target's role.
        QVERIFY(UserAccounts::canManage());

        // Differs from the stored account in one field at most: the name for "rename", the role
        // for "demote". For "deactivate" it is not used.
        const UserAccounts::Input input { action == QLatin1String("rename") ? QStringLiteral("Bukan Bos")
                                                                            : QStringLiteral("Nama bos"),
            QStringLiteral("bos"),
            action == QLatin1String("demote") ? QString(PermissionService::kCashierRole) : target, {}, {}, {}, {} };
        const QString message = refusal([&] {
            if (action == QLatin1String("deactivate"))
                UserAccounts::deactivate(boss);
            else
                UserAccounts::save(boss, input);
        });
        QCOMPARE(message, UserAccounts::kAdminAccountOnly);
        // A refused change must leave nothing half written, so role, name, active flag and master
        // PIN are all read back.
        const Row stored = *s.auth().getUserById(boss);
        QCOMPARE(stored.value(QStringLiteral("role")).toString(), target);
        QCOMPARE(stored.value(QStringLiteral("full_name")).toString(), QStringLiteral("Nama bos"));
        QCOMPARE(rowval::intOr(stored.value(QStringLiteral("is_active"))), 1);
        QVERIFY(AuthService::verifyPin(QStringLiteral("9999"), stored.value(QStringLiteral("master_pin")).toString()));

        // An administrator may, while another active one remains.
        AuthService::logout();
        // The same call with the same input as before; just the signed-in user differs.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("wakil"), QStringLiteral("7777")));
        if (action == QLatin1String("deactivate"))
            UserAccounts::deactivate(boss);
        else
            UserAccounts::save(boss, input);
        if (action == QLatin1String("deactivate"))
            QCOMPARE(activeOf(s, boss), 0);
        else if (action == QLatin1String("demote"))
            QCOMPARE(roleOf(s, boss), QString(PermissionService::kCashierRole));
        else
            QCOMPARE(
                s.auth().getUserById(boss)->value(QStringLiteral("full_name")).toString(), QStringLiteral("Bukan Bos"));
    }

    // The repository itself keeps the last active administrator, whoever
    // asks: a deactivated one does not count as another.
    void theLastActiveAdministratorStays_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("role");
        // `change` is passed to updateUser as it stands and holds a single column, either role or
        // is_active.
        QTest::addColumn<QVariantMap>("change");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *role : { "admin", "owner" }) {
                QTest::addRow("%s demote %s", engine, role)
                    << QString::fromLatin1(engine) << QString::fromLatin1(role)
                    << QVariantMap { { QStringLiteral("role"), PermissionService::kCashierRole } };
                QTest::addRow("%s deactivate %s", engine, role) << QString::fromLatin1(
                    engine) << QString::fromLatin1(role) << QVariantMap { { QStringLiteral("is_active"), 0 } };
            }
        }
    }
    void theLastActiveAdministratorStays()
    {
        QFETCH(QString, engine);
        QFETCH(QString, role);
        QFETCH(QVariantMap, change);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        // One active administrator, one deactivated and one active cashier. The count of 1 below
        // shows that neither of the other two is taken for an active administrator, and that the
        // session brings none along.
        const qint64 last = addAccount(s, QStringLiteral("bos"), role);
        addAccount(s, QStringLiteral("lama"), QStringLiteral("admin"), 0);
        addAccount(s, QStringLiteral("kasir"), PermissionService::kCashierRole);
        QCOMPARE(s.auth().countActiveAdmins(), 1);

        // Called on the repository directly, so no check in UserAccounts can be the one that
        // refuses.
        QCOMPARE(refusal([&] { s.auth().updateUser(last, change); }), BaseAuthRepository::kLastAdministrator);
        QCOMPARE(roleOf(s, last), role);
        QCOMPARE(activeOf(s, last), 1);
        // Other changes to the last administrator still go through.
        s.auth().updateUser(last, { { QStringLiteral("full_name"), QStringLiteral("Bos Baru") } });
        // From owner to admin the account remains an administrator, so this is allowed. From here
        // on its role is admin in every row, which the check after the form relies on.
        s.auth().updateUser(last, { { QStringLiteral("role"), QStringLiteral("admin") } });

        // Through the form too, even by that administrator.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("bos"), QStringLiteral("7777")));
        // Rows that demote go through the form as well; the is_active rows have no counterpart
        // here.
        if (change.contains(QStringLiteral("role")))
            QCOMPARE(refusal([&] {
                UserAccounts::save(last,
                    { QStringLiteral("Bos Baru"), QStringLiteral("bos"), PermissionService::kCashierRole, {}, {}, {},
                        {} });
            }),
                BaseAuthRepository::kLastAdministrator);
        QCOMPARE(roleOf(s, last), QStringLiteral("admin"));

        // With a second active administrator the change is allowed.
        addAccount(s, QStringLiteral("wakil"), QStringLiteral("owner"));
        // With "wakil" there are two active administrators; the change that was refused above now
        // takes "bos" out and leaves one.
        s.auth().updateUser(last, change);
        QCOMPARE(s.auth().countActiveAdmins(), 1);
    }

    void inactiveUsersAreListedAndAnAdministratorBringsThemBack_data() { zt_users::addEngines(); }
    void inactiveUsersAreListedAndAnAdministratorBringsThemBack()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin"), QStringLiteral("Pak Admin")));
        const qint64 budi = addAccount(s, QStringLiteral("budi"), PermissionService::kCashierRole, 0);
        addAccount(s, QStringLiteral("ani"), PermissionService::kCashierRole);
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page && page->hasAccess());
        // The signed-in administrator, budi and ani: the deactivated account is listed too.
        QCOMPARE(page->model()->rowCount(), 3);
        // Active users first; the deactivated one last, marked.
        const int row = rowOf(page, QStringLiteral("budi"));
        QCOMPARE(row, 2);
        QVERIFY(!page->model()->isActive(row));
        // The mark for a deactivated user is expected as the last badge on the card.
        const QVariantList badges = page->model()->index(row, 0).data(card_roles::Badges).toList();
        QCOMPARE(badges.last().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Nonaktif"));
        zt::saveScreenshot(s.app.get(), QStringLiteral("users_inactive_listed_") + engine);

        QMenu *menu = openCardMenu(page, row);
        QVERIFY(menu);
        // The menu offers one of the two actions depending on the user's state: for a deactivated
        // user "activate" must be there and "deactivate" must not.
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("userMenuNonaktifkan")));
        QAction *activate = menu->findChild<QAction *>(QStringLiteral("userMenuAktifkan"));
        QVERIFY(activate);
        menu->close();
        // Triggered directly after the menu is closed, so the menu, which owns the action, must
        // still exist after close().
        activate->trigger();
        settle();
        QCOMPARE(s.toast(), QStringLiteral("User berhasil diaktifkan kembali"));
        QCOMPARE(activeOf(s, budi), 1);
        // The row is looked up again, since an active user is sorted before the deactivated ones
        // and may have moved.
        QVERIFY(page->model()->isActive(rowOf(page, QStringLiteral("budi"))));
        AuthService::logout();
        // The account is usable again with the PIN it had before.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("budi"), QStringLiteral("7777")));
    }

    // A manager who is not an administrator neither brings users back nor
    // sees the administrator's card offered for deactivation.
    void onlyAnAdministratorBringsAUserBack()
    {
        UsersSession s;
        addAccount(s, QStringLiteral("bos"), QStringLiteral("admin"));
        const qint64 budi = addAccount(s, QStringLiteral("budi"), PermissionService::kCashierRole, 0);
        QVERIFY(s.signIn(PermissionService::kCashierRole));
        // With this right the cashier may open the page; what the menu leaves out is then due to
        // not being an administrator.
        UsersSession::grantToCashier(QStringLiteral("settings"), QStringLiteral("manage_roles"));
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page && page->hasAccess());
        QMenu *menu = openCardMenu(page, rowOf(page, QStringLiteral("budi")));
        QVERIFY(menu);
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("userMenuAktifkan")));
        menu->close();
        // Hiding the menu entry is not enough: the call itself must refuse too and leave the
        // account deactivated.
        QCOMPARE(refusal([&] { UserAccounts::activate(budi); }), UserAccounts::kActivateAdminOnly);
        QCOMPARE(activeOf(s, budi), 0);
        // Nor is the administrator's card offered for deactivation.
        menu = openCardMenu(page, rowOf(page, QStringLiteral("bos")));
        QVERIFY(menu);
        // The edit entry shows that the card's menu was filled, so the missing deactivate entry is
        // a real result and not an empty menu.
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("userMenuEdit")));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("userMenuNonaktifkan")));
        menu->close();
    }
};

ZORVO_TEST(TstOwnerAccount)
#include "tst_owner_account.moc"
