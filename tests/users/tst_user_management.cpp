/*
 * Drives the user management screens through their real widgets and checks what the user sees and
 * what ends up stored. A typical test builds a UsersSession, signs a role in, pushes UserListPage,
 * then taps buttons, types into fields and answers dialogs found by object name. Results are read
 * back through the session's auth() and the static AuthService rather than from the widgets alone.
 * The signed-in user is shared state behind both screens and services, so signing in, granting
 * rights and signing out have to happen in the order written. Two scenarios repeat per database
 * engine, and the last test checks a plain function without a session.
 */
#include "database/row_values.h"
#include "screens/users/card_list.h"
#include "screens/users/pin_prompt_dialog.h"
#include "screens/users/user_form_page.h"
#include "screens/users/user_list_page.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "users/card_roles.h"
#include "users/user_accounts.h"
#include "users/user_list_model.h"
#include "users_fixture.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using zt_users::settle;
using zt_users::UsersSession;

namespace {

// Scans the model's rows from the top and gives -1 when no row has the user name. A result holds
// only until the list is reloaded or reordered, so the tests look the row up again after such a
// change.
int rowOfUserManagement(const UserListPage *page, const QString &username)
{
    const RowTable &rows = page->model()->rows();
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, QStringLiteral("username")).toString() == username)
            return int(r);
    }
    return -1;
}

// Reads the stored row instead of the page's model, so a check on it covers what was really saved.
// An empty optional means there is no such user, which is how the tests show that a refused save
// wrote nothing.
std::optional<Row> storedUser(UsersSession &s, const QString &username)
{
    return s.auth().getUserByUsername(username);
}

// Opens the card menu of a row as a user does: a click on its menu button.
QMenu *openCardMenuUserManagement(UserListPage *page, int row)
{
    auto *list = zt::ui::need<CardListView>(page, "userList");
    // The null travels on to the caller, where a QVERIFY on the menu reports it, in trigger() or
    // in the test itself.
    if (!list)
        return nullptr;
    // The list is asked for the button's rectangle, and the click goes to the viewport because
    // that is where an item view receives its mouse events.
    const QRect button = list->buttonRect(row, QStringLiteral("menu"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    settle();
    return zt::ui::topLevel<QMenu>(QStringLiteral("userCardMenu"));
}

// Runs a menu entry by object name. A failed QVERIFY returns from this helper alone: the failure
// is recorded, but the calling test carries on with its next line.
void trigger(QMenu *menu, const char *action)
{
    QVERIFY(menu);
    auto *a = menu->findChild<QAction *>(QString::fromLatin1(action));
    // Passing the name as the message tells which entry was missing.
    QVERIFY2(a, action);
    // The action is a child of the menu, so nothing that processes events may come between close()
    // and trigger(): a menu that deletes itself on closing would take the action with it.
    menu->close();
    a->trigger();
    settle();
}

// Gives null when another kind of screen is on top, so it serves both to check that a form opened
// and to check that a refused save left it open.
UserFormPage *currentForm(UsersSession &s)
{
    return qobject_cast<UserFormPage *>(s.app->currentScreen());
}

// The tests count on new text replacing the old: after "12" and then "2468" the PIN has to be
// "2468", not "122468".
void fill(UserFormPage *form, const char *field, const QString &text)
{
    zt::ui::type(form, field, text);
}

// A field's error label is named after the field, so "userPin" is looked up as "userPinError". A
// missing label gives a text that no expectation uses, so the comparison fails readably and is not
// mistaken for an empty error.
QString fieldError(QWidget *form, const char *field)
{
    auto *label = form->findChild<QLabel *>(QString::fromLatin1(field) + QStringLiteral("Error"));
    return label ? label->text() : QStringLiteral("<no field>");
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test except initials() makes its own UsersSession, so no users
// carry over by way of a C++ object from one test to the next.
class TstUserManagement : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // This runs after each row, also when a check failed and the test returned early with a
        // dialog open. Such dialogs go first, before the shared cleanup. The test's session was a
        // local and is already destroyed here.
        zt_users::closeDialogs();
        zt::TestCase::cleanup();
    }

    void addEditAndDuplicateThenTheNewUserSignsIn_data() { zt_users::addEngines(); }
    // One continuous story about the user "siti": created, edited, refused as a duplicate, then
    // signed in. Later steps rest on the row and PIN left by the earlier ones, so they cannot be
    // reordered or run alone.
    void addEditAndDuplicateThenTheNewUserSignsIn()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin"), QStringLiteral("Pak Admin")));
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page && page->hasAccess());
        // The signed-in admin is the only user so far, which is why row 0 can be taken as the own
        // card.
        QCOMPARE(page->model()->rowCount(), 1);
        const QModelIndex own = page->model()->index(0, 0);
        QCOMPARE(own.data(card_roles::Tag).toString(), QStringLiteral("Anda"));
        QCOMPARE(own.data(card_roles::Avatar).toString(), QStringLiteral("PA"));
        // The own card offers no deactivation.
        QMenu *menu = openCardMenuUserManagement(page, 0);
        QVERIFY(menu);
        // The reset entry is looked for first: it proves the menu was filled, so the missing
        // deactivation entry means it was left out on purpose.
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("userMenuResetPin")));
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("userMenuNonaktifkan")));
        menu->close();
        settle();

        // Add: the rules stop an empty form and a short PIN.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "userAdd"));
        UserFormPage *form = currentForm(s);
        QVERIFY(form);
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        // One save has to report all three fields together instead of stopping at the first empty
        // one.
        QCOMPARE(fieldError(form, "userFullName"), QStringLiteral("Wajib diisi"));
        QCOMPARE(fieldError(form, "userUsername"), QStringLiteral("Wajib diisi"));
        QCOMPARE(fieldError(form, "userPin"), QStringLiteral("PIN wajib diisi"));
        // The surrounding spaces are deliberate. The stored name is expected without them further
        // down.
        fill(form, "userFullName", QStringLiteral("  Siti Aminah "));
        fill(form, "userUsername", QStringLiteral("siti"));
        fill(form, "userPin", QStringLiteral("12"));
        fill(form, "userPhone", QStringLiteral("0812 345"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(fieldError(form, "userPin"), QStringLiteral("Minimal 4 digit"));
        // A refused save must not leave a partly filled user behind.
        QVERIFY(!storedUser(s, QStringLiteral("siti")));
        // The PIN is made valid first, so that the phone alone can stop the next save.
        fill(form, "userPin", QStringLiteral("2468"));
        // A phone with letters is refused by its field.
        fill(form, "userPhone", QStringLiteral("08ab"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(fieldError(form, "userPhone"), QStringLiteral("No. HP hanya boleh berisi angka"));
        QVERIFY(!storedUser(s, QStringLiteral("siti")));
        // A space is accepted in a phone number and is stored as typed.
        fill(form, "userPhone", QStringLiteral("0812 345"));
        // The engine is part of the file name, so one row's picture does not overwrite the
        // other's.
        zt::saveScreenshot(s.app.get(), QStringLiteral("users_form_add_") + engine);
        // Enter in a field saves, as the button does.
        QTest::keyClick(zt::ui::need<QLineEdit>(form, "userPhone"), Qt::Key_Return);
        settle();
        QCOMPARE(s.toast(), QStringLiteral("User berhasil ditambahkan"));
        // Saving returns to the list, so the old form pointer is not used again until
        // currentForm() renews it.
        QCOMPARE(s.app->currentScreen(), page);
        // No reload() is called here: the list has to pick up the new user by itself.
        QCOMPARE(page->model()->rowCount(), 2);
        std::optional<Row> siti = storedUser(s, QStringLiteral("siti"));
        QVERIFY(siti);
        QCOMPARE(siti->value(QStringLiteral("full_name")).toString(), QStringLiteral("Siti Aminah"));
        // The role box was not touched, so this is the role a new user gets by default.
        QCOMPARE(siti->value(QStringLiteral("role")).toString(), QStringLiteral("zorvo"));
        QCOMPARE(siti->value(QStringLiteral("phone")).toString(), QStringLiteral("0812 345"));
        // The email was left blank and is stored as null, not as an empty string. The master PIN
        // is null because the role is not admin.
        QVERIFY(siti->value(QStringLiteral("email")).isNull());
        QVERIFY(siti->value(QStringLiteral("master_pin")).isNull());
        // Kept for the edit below, where the stored text must come out unchanged.
        const QString storedPin = siti->value(QStringLiteral("pin")).toString();
        QVERIFY(User::isHashed(storedPin));
        QVERIFY(!storedPin.contains(QLatin1String("2468")));
        if (s.isMysql()) {
            // Written to the server the sign-in reads, not to the local file.
            QCOMPARE(DBHelper::database()
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'siti'"))
                         .toLongLong(),
                0);
        }
        zt::saveScreenshot(s.app.get(), QStringLiteral("users_list_") + engine);

        // Edit: the stored PIN is not shown and a blank PIN keeps it.
        const int row = rowOfUserManagement(page, QStringLiteral("siti"));
        QVERIFY(row >= 0);
        auto *list = zt::ui::need<CardListView>(page, "userList");
        // A click on the middle of the card, away from its menu button, opens the user for
        // editing.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(row, 0)).center());
        settle();
        form = currentForm(s);
        QVERIFY(form);
        QCOMPARE(zt::ui::need<QLineEdit>(form, "userFullName")->text(), QStringLiteral("Siti Aminah"));
        // The user name is fixed once the account exists.
        QVERIFY(zt::ui::need<QLineEdit>(form, "userUsername")->isReadOnly());
        QCOMPARE(zt::ui::need<QLineEdit>(form, "userPin")->text(), QString());
        fill(form, "userFullName", QStringLiteral("Siti A"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(s.toast(), QStringLiteral("User berhasil diupdate"));
        siti = storedUser(s, QStringLiteral("siti"));
        QCOMPARE(siti->value(QStringLiteral("full_name")).toString(), QStringLiteral("Siti A"));
        // Comparing the stored text itself shows that the PIN was not written again, which is
        // stricter than checking that the old PIN still matches.
        QCOMPARE(siti->value(QStringLiteral("pin")).toString(), storedPin);

        // A taken user name: the error, and the form keeps what was typed.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "userAdd"));
        form = currentForm(s);
        QVERIFY(form);
        fill(form, "userFullName", QStringLiteral("Siti Kedua"));
        fill(form, "userUsername", QStringLiteral("siti"));
        fill(form, "userPin", QStringLiteral("9999"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        // Every field passes the form's own rules, so the refusal comes from the save itself and
        // appears as a toast instead of under a field.
        QCOMPARE(s.toast(), QStringLiteral("Gagal menyimpan: Username \"siti\" sudah dipakai user lain"));
        QCOMPARE(currentForm(s), form);
        QCOMPARE(zt::ui::need<QLineEdit>(form, "userFullName")->text(), QStringLiteral("Siti Kedua"));
        QCOMPARE(zt::ui::need<QLineEdit>(form, "userPin")->text(), QStringLiteral("9999"));
        // The button must be usable again, or the user could not correct the name and retry.
        QVERIFY(zt::ui::need<QPushButton>(form, "userSave")->isEnabled());
        zt::saveScreenshot(s.app.get(), QStringLiteral("users_form_duplicate_") + engine);
        zt::ui::tap(zt::ui::need<QWidget>(form, "userFormBack"));
        // The admin and "siti" make two: the refused duplicate added nobody.
        QCOMPARE(s.auth().getActiveUsers().size(), 2);

        // The new user signs in on this engine with the PIN given here.
        AuthService::logout();
        // "2468" was given when the user was created, so this also proves that the edit with a
        // blank PIN did not break it.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("siti"), QStringLiteral("2468")));
        QCOMPARE(AuthService::currentUser()->fullName, QStringLiteral("Siti A"));
    }

    void resetPinAndDeactivate_data() { zt_users::addEngines(); }
    // Follows "budi" through a PIN reset and then a deactivation. The reset takes two dialogs in
    // turn: pinAuthDialog asks for the admin's own PIN, and pinResetDialog takes the new one for
    // the chosen user.
    void resetPinAndDeactivate()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin"), QStringLiteral("Pak Admin")));
        // Inserted before the page opens, so the first load already lists the admin and "budi".
        // The returned id is used to read the row back later.
        const qint64 budi = s.auth().insertUser({ { QStringLiteral("username"), QStringLiteral("budi") },
            { QStringLiteral("full_name"), QStringLiteral("Budi Santoso") },
            { QStringLiteral("role"), QStringLiteral("zorvo") }, { QStringLiteral("pin"), QStringLiteral("1111") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 2);
        int row = rowOfUserManagement(page, QStringLiteral("budi"));

        // "Batal" in the first dialog changes nothing.
        trigger(openCardMenuUserManagement(page, row), "userMenuResetPin");
        auto *auth = zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinAuthDialog"));
        QVERIFY(auth);
        zt::ui::tap(zt::ui::need<QPushButton>(auth, "pinAuthDialogBatal"));
        QVERIFY(!zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinAuthDialog")));
        QVERIFY(!zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinResetDialog")));

        // A wrong own PIN keeps the dialog open; the right one goes on.
        trigger(openCardMenuUserManagement(page, row), "userMenuResetPin");
        // The cancelled dialog is gone, so the pointer has to be fetched again.
        auth = zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinAuthDialog"));
        QVERIFY(auth);
        // The admin of this session has the PIN "4321", so "0000" is wrong.
        zt::ui::type(auth, "pinAuthDialogField", QStringLiteral("0000"));
        zt::ui::tap(zt::ui::need<QPushButton>(auth, "pinAuthDialogAction"));
        QCOMPARE(auth->errorText(), QStringLiteral("PIN Admin salah!"));
        QVERIFY(auth->isVisible());
        QVERIFY(!zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinResetDialog")));
        zt::ui::type(auth, "pinAuthDialogField", QStringLiteral("4321"));
        zt::ui::tap(zt::ui::need<QPushButton>(auth, "pinAuthDialogAction"));
        auto *reset = zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinResetDialog"));
        QVERIFY(reset);
        // The title names the user whose PIN changes, not the admin who just confirmed.
        QCOMPARE(reset->windowTitle(), QStringLiteral("Reset PIN: Budi Santoso"));
        zt::ui::tap(zt::ui::need<QPushButton>(reset, "pinResetDialogAction"));
        QCOMPARE(reset->errorText(), QStringLiteral("PIN tidak boleh kosong"));
        // The form's minimum of four digits holds here too: "12" is refused and "1357" passes.
        zt::ui::type(reset, "pinResetDialogField", QStringLiteral("12"));
        zt::ui::tap(zt::ui::need<QPushButton>(reset, "pinResetDialogAction"));
        QCOMPARE(reset->errorText(), QStringLiteral("Minimal 4 digit"));
        zt::saveScreenshot(reset, QStringLiteral("users_reset_pin_") + engine);
        zt::ui::type(reset, "pinResetDialogField", QStringLiteral("1357"));
        zt::ui::tap(zt::ui::need<QPushButton>(reset, "pinResetDialogAction"));
        QVERIFY(!zt::ui::topLevel<PinPromptDialog>(QStringLiteral("pinResetDialog")));
        QCOMPARE(s.toast(), QStringLiteral("PIN berhasil direset!"));
        const QString stored = s.auth().getUserById(budi)->value(QStringLiteral("pin")).toString();
        QVERIFY(User::isHashed(stored));
        QVERIFY(AuthService::verifyPin(QStringLiteral("1357"), stored));

        // The reset PIN signs in on this engine; then the admin comes back.
        AuthService::logout();
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("budi"), QStringLiteral("1357")));
        AuthService::logout();
        // The session's admin is stored as "user_admin", the role with a "user_" prefix. The
        // cashier's name "user_zorvo" is built the same way.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("user_admin"), QStringLiteral("4321")));
        // The sign-ins above went past the page, so it is reloaded under the returned admin before
        // its rows are used again.
        page->reload();

        // Deactivate: "Batal" keeps the user; "Nonaktifkan" marks them, last in the list.
        row = rowOfUserManagement(page, QStringLiteral("budi"));
        trigger(openCardMenuUserManagement(page, row), "userMenuNonaktifkan");
        auto *confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "confirmMessage")->text(),
            QStringLiteral("Yakin ingin menonaktifkan user \"Budi Santoso\"?"));
        QCOMPARE(zt::ui::need<QPushButton>(confirm, "confirmContinueButton")->text(), QStringLiteral("Nonaktifkan"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmCancelButton"));
        QCOMPARE(page->model()->rowCount(), 2);
        trigger(openCardMenuUserManagement(page, row), "userMenuNonaktifkan");
        confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmContinueButton"));
        QCOMPARE(s.toast(), QStringLiteral("User berhasil dinonaktifkan"));
        // A deactivated user stays listed, so the count is still two, with "budi" at row 1 below
        // the admin at row 0.
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(rowOfUserManagement(page, QStringLiteral("budi")), 1);
        QVERIFY(!page->model()->isActive(1));
        // The account is marked, not deleted: its row can still be read by id.
        QCOMPARE(rowval::intOr(s.auth().getUserById(budi)->value(QStringLiteral("is_active"))), 0);
        AuthService::logout();
        // The same name and PIN signed in earlier in this test, so the refusal comes from the
        // deactivation.
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("budi"), QStringLiteral("1357")));
    }

    // Takes "ani" through the life of a master PIN: required when an admin is created, kept by an
    // edit that leaves it blank, and removed when the role changes to one without it.
    void adminRoleNeedsAMasterPinAndLosesItAsCashier()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("admin")));
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "userAdd"));
        UserFormPage *form = currentForm(s);
        QVERIFY(form);
        auto *role = zt::ui::need<QComboBox>(form, "userRole");
        // An admin may choose between two roles. A cashier is offered one, as
        // cashierCannotMakeAnAdmin() checks.
        QCOMPARE(role->count(), 2);
        QVERIFY(!zt::ui::need<QLineEdit>(form, "userMasterPin")->isVisible());
        fill(form, "userFullName", QStringLiteral("Ani"));
        fill(form, "userUsername", QStringLiteral("ani"));
        fill(form, "userPin", QStringLiteral("5555"));
        role->setCurrentIndex(role->findData(QStringLiteral("admin")));
        // QComboBox sends activated() for a choice made by the user, not for setCurrentIndex(), so
        // it is sent by hand to let the form react as it would to a real pick.
        emit role->activated(role->currentIndex());
        settle();
        QVERIFY(zt::ui::need<QLineEdit>(form, "userMasterPin")->isVisible());
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(fieldError(form, "userMasterPin"), QStringLiteral("Master PIN wajib diisi untuk Admin"));
        fill(form, "userMasterPin", QStringLiteral("86"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(fieldError(form, "userMasterPin"), QStringLiteral("Minimal 4 digit"));
        fill(form, "userMasterPin", QStringLiteral("8642"));
        zt::saveScreenshot(s.app.get(), QStringLiteral("users_form_admin"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        std::optional<Row> ani = s.auth().getUserByUsername(QStringLiteral("ani"));
        QVERIFY(ani);
        QCOMPARE(ani->value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
        // Kept to show below that an untouched edit leaves the stored text as it is.
        const QString master = ani->value(QStringLiteral("master_pin")).toString();
        QVERIFY(User::isHashed(master));
        QVERIFY(AuthService::verifyPin(QStringLiteral("8642"), master));

        // Editing without typing a PIN keeps both; made a cashier, the master PIN goes.
        const qint64 id = rowval::intOr(ani->value(QStringLiteral("id")));
        // The form is built with the user's id and pushed directly, without going through the
        // list's card.
        auto *edit = new UserFormPage(id);
        s.app->push(edit);
        settle();
        QCOMPARE(edit->selectedRole(), QStringLiteral("admin"));
        zt::ui::tap(zt::ui::need<QPushButton>(edit, "userSave"));
        ani = s.auth().getUserById(id);
        QCOMPARE(ani->value(QStringLiteral("master_pin")).toString(), master);
        // A new form loads the row as it is stored now, so the second edit starts from saved data.
        edit = new UserFormPage(id);
        s.app->push(edit);
        settle();
        // The earlier pointer belongs to the box of the add form, so it is looked up again in this
        // one.
        role = zt::ui::need<QComboBox>(edit, "userRole");
        role->setCurrentIndex(role->findData(QStringLiteral("zorvo")));
        emit role->activated(role->currentIndex());
        zt::ui::tap(zt::ui::need<QPushButton>(edit, "userSave"));
        ani = s.auth().getUserById(id);
        QCOMPARE(ani->value(QStringLiteral("role")).toString(), QStringLiteral("zorvo"));
        // Nobody cleared the master PIN field: the change of role alone has to remove the stored
        // value.
        QVERIFY(ani->value(QStringLiteral("master_pin")).isNull());
        // The sign-in PIN is separate from the master PIN and survives the change of role.
        QVERIFY(AuthService::verifyPin(QStringLiteral("5555"), ani->value(QStringLiteral("pin")).toString()));
    }

    void aRoleTheFormDoesNotOfferIsKeptUnlessAnotherIsPicked_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        // "owner" is shown under its raw role name, while "supervisor" has a label of its own.
        QTest::newRow("owner") << QStringLiteral("owner") << QStringLiteral("owner");
        QTest::newRow("supervisor") << QStringLiteral("supervisor") << QStringLiteral("Supervisor");
    }
    // Opens and saves a user whose role is missing from the form's box. The save must not quietly
    // turn that role into one of the two on offer.
    void aRoleTheFormDoesNotOfferIsKeptUnlessAnotherIsPicked()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("admin")));
        const qint64 id = s.auth().insertUser({ { QStringLiteral("username"), QStringLiteral("lain") },
            { QStringLiteral("full_name"), QStringLiteral("Orang Lain") }, { QStringLiteral("role"), role },
            { QStringLiteral("pin"), QStringLiteral("3333") }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), IsoDate::now() } });
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        const int row = rowOfUserManagement(page, QStringLiteral("lain"));
        // The first badge on a card carries the role's label.
        QCOMPARE(page->model()
                     ->index(row, 0)
                     .data(card_roles::Badges)
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("text")),
            QVariant(label));
        auto *form = new UserFormPage(id);
        s.app->push(form);
        settle();
        auto *box = zt::ui::need<QComboBox>(form, "userRole");
        QCOMPARE(box->count(), 2);
        // No entry is selected and the placeholder shows the present role instead. If the box fell
        // back to index 0, a plain save would change the role.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), label);
        zt::ui::tap(zt::ui::need<QPushButton>(form, "userSave"));
        QCOMPARE(s.auth().getUserById(id)->value(QStringLiteral("role")).toString(), role);
    }

    // A cashier who was given the right to manage users still cannot hand
    // out the administrator's rights, through the form or any other save.
    void cashierCannotMakeAnAdmin_data()
    {
        // With promote false the save adds a new user; with true it changes the cashier's own
        // account.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("promote");
        QTest::newRow("new admin") << QStringLiteral("admin") << false;
        QTest::newRow("new owner") << QStringLiteral("owner") << false;
        QTest::newRow("cashier promoted to admin") << QStringLiteral("admin") << true;
    }
    // Checks the rule at two levels: the form does not offer the admin role, and UserAccounts,
    // called directly, refuses it as well.
    void cashierCannotMakeAnAdmin()
    {
        QFETCH(QString, role);
        QFETCH(bool, promote);
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("zorvo")));
        // The right has to be in place before the page is pushed, because a page opened without it
        // closes again.
        UsersSession::grantToCashier(QStringLiteral("settings"), QStringLiteral("manage_roles"));
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page && page->hasAccess());
        zt::ui::tap(zt::ui::need<QPushButton>(page, "userAdd"));
        UserFormPage *form = currentForm(s);
        QVERIFY(form);
        auto *roleBox = zt::ui::need<QComboBox>(form, "userRole");
        QCOMPARE(roleBox->count(), 1);
        QCOMPARE(roleBox->itemData(0).toString(), QStringLiteral("zorvo"));

        const qint64 self = AuthService::currentUser()->id;
        // The role is the reason for the refusal: at the end the same input is saved after only
        // its role and user name are set anew.
        UserAccounts::Input input { QStringLiteral("Orang Baru"), QStringLiteral("baru"), role, QStringLiteral("2580"),
            {}, QStringLiteral("2580"), {} };
        // An empty id makes save() add a user, while a set id changes that user.
        std::optional<qint64> id;
        if (promote) {
            id = self;
            // The own user name is kept, so the promotion differs from a normal edit in its role.
            input.username = QStringLiteral("user_zorvo");
        }
        // The exception is caught by hand because its message matters: any other DbError would
        // also count as a throw but would not prove this rule.
        try {
            UserAccounts::save(id, input);
            QFAIL("the save went through");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), UserAccounts::kAdminOnlyRole);
        }
        // Both checks hold for every row: nothing was added under "baru", and the cashier's own
        // role is what it was.
        QVERIFY(!s.auth().getUserByUsername(QStringLiteral("baru")));
        QCOMPARE(s.auth().getUserById(self)->value(QStringLiteral("role")).toString(), QStringLiteral("zorvo"));

        // Nor may the cashier take over an administrator by changing their PIN.
        const qint64 admin = s.auth().insertUser({ { QStringLiteral("username"), QStringLiteral("bos") },
            { QStringLiteral("full_name"), QStringLiteral("Bos") }, { QStringLiteral("role"), QStringLiteral("admin") },
            { QStringLiteral("pin"), QStringLiteral("7777") }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), IsoDate::now() } });
        QVERIFY_THROWS_EXCEPTION(
            DbError, UserAccounts::resetPin(admin, QStringLiteral("4321"), QStringLiteral("1212")));
        // The name, user name and role match the stored ones and just the PIN differs, so the rule
        // has to cover editing an existing administrator, not only granting the role.
        QVERIFY_THROWS_EXCEPTION(DbError,
            UserAccounts::save(admin,
                { QStringLiteral("Bos"), QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("1212"), {}, {},
                    {} }));
        // The old PIN still matches, so neither attempt wrote anything before it was refused.
        QVERIFY(AuthService::verifyPin(
            QStringLiteral("7777"), s.auth().getUserById(admin)->value(QStringLiteral("pin")).toString()));

        // A cashier made by the cashier is fine.
        input.role = QStringLiteral("zorvo");
        // In the promotion row the input still holds "user_zorvo", which is taken, so the name is
        // set again.
        input.username = QStringLiteral("baru");
        UserAccounts::save(std::nullopt, input);
        QVERIFY(s.auth().getUserByUsername(QStringLiteral("baru")));
    }

    // Signing out is confirmed first: cancelling keeps both the user and the page, and confirming
    // clears the user and takes the app to the sign-in page.
    void signOutAsksThenLeavesForTheSignInPage()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("admin")));
        auto *page = s.push<UserListPage>(QStringLiteral("UserListPage"));
        QVERIFY(page);
        zt::ui::tap(zt::ui::need<QWidget>(page, "userLogout"));
        auto *confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "confirmMessage")->text(),
            QStringLiteral("Yakin ingin keluar dari akun ini?"));
        QCOMPARE(zt::ui::need<QPushButton>(confirm, "confirmContinueButton")->text(), QStringLiteral("Logout"));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmCancelButton"));
        QVERIFY(AuthService::currentUser());
        QCOMPARE(s.app->currentScreen(), page);
        zt::ui::tap(zt::ui::need<QWidget>(page, "userLogout"));
        confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmContinueButton"));
        QVERIFY(!AuthService::currentUser());
        // A depth of 1 means the list was removed from the stack and not merely covered, so there
        // is no page to go back to.
        QCOMPARE(s.app->depth(), 1);
        // The page is compared by its class name, which needs no LoginPage type here.
        QCOMPARE(QString::fromLatin1(s.app->currentScreen()->metaObject()->className()), QStringLiteral("LoginPage"));
    }

    void withoutTheRightNothingIsShown_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("cashier") << QStringLiteral("zorvo");
        // An empty role makes the test skip signIn(), so this row runs with no current user.
        QTest::newRow("nobody signed in") << QString();
    }
    // The page is allowed to open and then has to leave by itself with a message. The service
    // functions are tried as well, so hiding the screen is not the only protection.
    void withoutTheRightNothingIsShown()
    {
        QFETCH(QString, role);
        UsersSession s;
        if (!role.isEmpty())
            QVERIFY(s.signIn(role));
        // Taken before the push, so that the final comparison shows the page was removed again.
        const int depth = s.app->depth();
        QVERIFY(s.app->pushNamed(QStringLiteral("/user-management")));
        // This must come before settle(): until then the page is still on top, and afterwards it
        // is gone.
        QVERIFY(qobject_cast<UserListPage *>(s.app->currentScreen()));
        settle();
        QCOMPARE(s.toast(), QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user."));
        QCOMPARE(s.app->depth(), depth);
        // The calls below go past the page, so the right has to be checked inside UserAccounts
        // too.
        QVERIFY_THROWS_EXCEPTION(DbError, UserAccounts::users());
        QVERIFY_THROWS_EXCEPTION(DbError, UserAccounts::deactivate(1));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << QStringLiteral("siti") << QStringLiteral("S");
        // The double space must not count as an empty word in between: "budi" and "santoso" give
        // "BS".
        QTest::newRow("two spaces between") << QStringLiteral("budi  santoso") << QStringLiteral("BS");
        // The first and last words count and the middle one is dropped: "Ani" and "Lestari" give
        // "AL". The outer spaces are ignored.
        QTest::newRow("three words") << QStringLiteral(" Ani Dwi Lestari ") << QStringLiteral("AL");
        // A name without any letters still gets a visible sign in place of an empty avatar.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("?");
    }
    void initials()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, initials);
        QCOMPARE(UserListModel::initials(fullName), initials);
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same file, after the class. Qt Test finds the slots through it.
ZORVO_TEST(TstUserManagement)
#include "tst_user_management.moc"
