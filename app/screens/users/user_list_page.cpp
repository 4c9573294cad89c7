/*
 * Lists the users as cards and offers adding, editing, PIN reset, deactivation, reactivation and
 * logout. The constructor shows a spinner and queues open(), which checks the rights and sets
 * m_access; until then reload() does nothing. Changes to users go through UserAccounts and are
 * followed by reload(), which fills the model again and picks the list or the empty state.
 * reload() passes its errors on, so its callers run it under ScreenGuard. The dialogs do not
 * block, so their callbacks hold the page through a QPointer.
 */
#include "user_list_page.h"

#include "card_list.h"
#include "pin_prompt_dialog.h"
#include "services/auth_service.h"
#include "user_form_page.h"
#include "users/card_roles.h"
#include "users/user_accounts.h"
#include "users/user_list_model.h"
#include "users_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

UserListPage::UserListPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("userListPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = users_ui::pageBar(QStringLiteral("Kelola User"), QStringLiteral("userListBack"), this);
    QToolButton *logout = auth_ui::barAction(QStringLiteral("logout"), QStringLiteral("Logout"), Qt::white, bar);
    logout->setObjectName(QStringLiteral("userLogout"));
    bar->layout()->addWidget(logout);
    column->addWidget(bar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("userListBody"));
    auto *spinnerBox = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new CircularProgress(spinnerBox);
    spinner->setObjectName(QStringLiteral("userListSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_spinner = spinnerBox;
    QLabel *emptyText = nullptr;
    QLabel *emptyHint = nullptr;
    // emptyState() hands back its two labels through the pointers, so the texts can be set only
    // after this call.
    m_empty = users_ui::emptyState(
        QStringLiteral("userListEmpty"), QStringLiteral("people"), &emptyText, &emptyHint, m_body);
    emptyText->setText(QStringLiteral("Belum ada user"));
    emptyHint->setText(QStringLiteral("Tap tombol + untuk menambah user"));
    m_model = new UserListModel(this);
    // The name "menu" identifies the card's button; showMenu() asks for the button's rectangle by
    // the same name, so the two must stay equal.
    m_list = new CardListView(QStringLiteral("userList"),
        { { QStringLiteral("menu"), QStringLiteral("more_vert"), QColor(0x61, 0x61, 0x61), QStringLiteral("Menu") } },
        m_body);
    m_list->setModel(m_model);
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    m_add = users_ui::addButton(QStringLiteral("userAdd"), QStringLiteral("Tambah User"), this);
    // Stays hidden until open() has confirmed the right to manage users.
    m_add->hide();
    bottom->addWidget(m_add);
    column->addLayout(bottom);

    // Id 0 belongs to no user and makes openForm() start an empty form.
    connect(m_add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm(0); }));
    connect(logout, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { confirmLogout(); }));
    connect(m_list, &CardListView::cardClicked, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        openForm(index.data(card_roles::RowId).toLongLong());
    }));
    // The cards have a single button, so its name is not looked at.
    connect(m_list, &CardListView::buttonClicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index, const QString &) { showMenu(index.row()); }));
    m_body->setCurrentWidget(m_spinner);
    // open() may show an error and send the page back, so it waits until the constructor has
    // returned and the event loop runs.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { open(); }));
    auth_ui::setUpButtons(this);
}

void UserListPage::open()
{
    // The signed-in user is tested first, so canManage() is asked only when there is one.
    if (!AuthService::currentUser() || !UserAccounts::canManage()) {
        // Nothing is loaded or offered; a page of its own leaves, a pane
        // shows the refusal.
        AwesomeHelper::error(this, UserAccounts::kAccessDenied);
        PageBack::turnBack(this, UserAccounts::kAccessDenied);
        return;
    }
    // Has to be set before reload(), which returns at once without it and would leave the spinner
    // on screen.
    m_access = true;
    m_add->show();
    ScreenGuard::run(
        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: "));
}

void UserListPage::reload()
{
    if (!m_access)
        return;
    m_body->setCurrentWidget(m_spinner);
    try {
        const std::optional<User> &me = AuthService::currentUser();
        // With nobody signed in, -1 is passed instead of a user's id.
        m_model->setRows(UserAccounts::users(), me ? me->id : -1);
    } catch (...) {
        // The rows shown before stay.
        m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_empty);
        throw;
    }
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_empty);
}

// An id above 0 edits that user; 0 or less adds a new one. For example, the add button passes 0,
// which becomes nullopt. The navigator is looked up before the form is created, because the form
// has no parent and would be left without an owner if there were nowhere to push it.
void UserListPage::openForm(qint64 id)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *form = new UserFormPage(id > 0 ? std::optional<qint64>(id) : std::nullopt);
    // The form emits this only after a successful save, so going back without saving causes no
    // reload.
    connect(form, &UserFormPage::saved, this,
        ScreenGuard::slot(
            this, [this] { reload(); }, QStringLiteral("Gagal memuat data: ")));
    nav->push(form);
}

void UserListPage::showMenu(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    // The id and name are copied out now because the actions run later. By then a reload may have
    // put another user at the same row number.
    const qint64 id = index.data(card_roles::RowId).toLongLong();
    const QString fullName = index.data(Qt::DisplayRole).toString();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userCardMenu"));
    // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit
        = menu->addAction(Icons::icon(QStringLiteral("edit"), QColor(0x61, 0x61, 0x61)), QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("userMenuEdit"));
    QAction *reset = menu->addAction(
        Icons::icon(QStringLiteral("lock_reset"), QColor(0x61, 0x61, 0x61)), QStringLiteral("Reset PIN"));
    reset->setObjectName(QStringLiteral("userMenuResetPin"));
    connect(edit, &QAction::triggered, this, ScreenGuard::slot(this, [this, id] { openForm(id); }));
    connect(
        reset, &QAction::triggered, this, ScreenGuard::slot(this, [this, id, fullName] { resetPin(id, fullName); }));
    // An inactive user can only be activated and an active one only deactivated, and nobody is
    // offered to deactivate their own account. A manager who is not an administrator sees just
    // Edit and Reset PIN on an active "owner" row, but also Nonaktifkan on an active cashier.
    if (!m_model->isActive(row)) {
        // Only an administrator brings a deactivated user back.
        if (AuthService::isAdmin()) {
            QAction *on = menu->addAction(
                Icons::icon(QStringLiteral("person_add"), QColor(0x43, 0xa0, 0x47)), QStringLiteral("Aktifkan"));
            on->setObjectName(QStringLiteral("userMenuAktifkan"));
            connect(on, &QAction::triggered, this, ScreenGuard::slot(this, [this, id] { activate(id); }));
        }
    } else if (!m_model->isSelf(row) && (AuthService::isAdmin() || !isAdministratorRow(row))) {
        // An administrator's account is only an administrator's to deactivate.
        QAction *off = menu->addAction(
            Icons::icon(QStringLiteral("person_off"), QColor(0xd3, 0x2f, 0x2f)), QStringLiteral("Nonaktifkan"));
        off->setObjectName(QStringLiteral("userMenuNonaktifkan"));
        connect(off, &QAction::triggered, this,
            ScreenGuard::slot(this, [this, id, fullName] { deactivate(id, fullName); }));
    }
    // The rectangle is in the viewport's coordinates while popup() expects screen coordinates. The
    // bottom left corner makes the menu open just below the button.
    const QRect button = m_list->buttonRect(row, QStringLiteral("menu"));
    menu->popup(m_list->viewport()->mapToGlobal(button.bottomLeft()));
}

// Both "admin" and "owner" count as administrators, and surrounding spaces are ignored. A missing
// or empty role gives false.
bool UserListPage::isAdministratorRow(int row) const
{
    const QString role = m_model->rows().value(row, QStringLiteral("role")).toString().trimmed();
    return role == QLatin1String("admin") || role == QLatin1String("owner");
}

// Works in two steps, each in its own dialog: the person at the screen confirms their own PIN, and
// only then is asked for the user's new one. Both dialogs open without blocking, so this method
// returns before either is answered.
void UserListPage::resetPin(qint64 id, const QString &fullName)
{
    auto *auth = new PinPromptDialog(QStringLiteral("pinAuthDialog"), QStringLiteral("Otorisasi Admin"),
        QStringLiteral("Masukkan PIN Anda untuk melanjutkan."), QStringLiteral("PIN Admin"), QStringLiteral("Lanjut"),
        window());
    auth->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<UserListPage> self(this);
    connect(auth, &PinPromptDialog::submitted, this,
        ScreenGuard::slot(this, [self, auth, id, fullName](const QString &ownPin) {
            // A wrong PIN leaves the dialog open with a message, so it can be typed again.
            if (!UserAccounts::verifyOwnPin(ownPin)) {
                auth->showError(QStringLiteral("PIN Admin salah!"));
                return;
            }
            auth->accept();
            auto *reset = new PinPromptDialog(QStringLiteral("pinResetDialog"),
                QStringLiteral("Reset PIN: ") + fullName, QStringLiteral("Masukkan PIN baru untuk user ini."),
                QStringLiteral("PIN Baru"), QStringLiteral("Simpan"), self->window());
            reset->setAttribute(Qt::WA_DeleteOnClose);
            // ownPin is captured by value because the reference belongs to the first dialog's
            // signal and is gone when the second one is submitted. resetPin() needs it again
            // together with the new PIN.
            QObject::connect(reset, &PinPromptDialog::submitted, self,
                ScreenGuard::slot(self, [self, reset, id, ownPin](const QString &newPin) {
                    if (newPin.trimmed().isEmpty()) {
                        reset->showError(QStringLiteral("PIN tidak boleh kosong"));
                        return;
                    }
                    // checkNewPin() returns the text of the broken rule, or an empty string if the
                    // PIN is acceptable.
                    if (const QString rule = form_rules::checkNewPin(newPin.trimmed()); !rule.isEmpty()) {
                        reset->showError(rule);
                        return;
                    }
                    // Failures are caught here so that they appear in the dialog, which stays open
                    // for another try.
                    try {
                        UserAccounts::resetPin(id, ownPin, newPin);
                    } catch (const std::exception &e) {
                        reset->showError(QStringLiteral("Gagal reset PIN: ") + errorText(e));
                        return;
                    }
                    reset->accept();
                    AwesomeHelper::success(self, QStringLiteral("PIN berhasil direset!"));
                    self->reload();
                }));
            reset->open();
        }));
    auth->open();
}

void UserListPage::deactivate(qint64 id, const QString &fullName)
{
    const QPointer<UserListPage> self(this);
    ConfirmDialog *dialog = AwesomeHelper::confirm(this, QStringLiteral("Nonaktifkan User"),
        QStringLiteral("Yakin ingin menonaktifkan user \"") + fullName + QStringLiteral("\"?"), [self, id](bool yes) {
            if (!yes || !self)
                return;
            // The change and the reload run separately. If only the reload fails, the user is told
            // that loading failed, not that the deactivation did.
            if (!ScreenGuard::run(
                    self, [id] { UserAccounts::deactivate(id); }, QStringLiteral("Gagal menonaktifkan user: ")))
                return;
            AwesomeHelper::success(self, QStringLiteral("User berhasil dinonaktifkan"));
            ScreenGuard::run(
                self, [self] { self->reload(); }, QStringLiteral("Gagal memuat data: "));
        });
    // confirm() may give no dialog, so the button text is set only if there is one.
    if (dialog)
        dialog->setContinueText(QStringLiteral("Nonaktifkan"));
}

// Runs without a question first, unlike deactivate(). A failure ends the method before the success
// message, and the old cards stay as they are.
void UserListPage::activate(qint64 id)
{
    if (!ScreenGuard::run(
            this, [id] { UserAccounts::activate(id); }, QStringLiteral("Gagal mengaktifkan user: ")))
        return;
    AwesomeHelper::success(this, QStringLiteral("User berhasil diaktifkan kembali"));
    ScreenGuard::run(
        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: "));
}

void UserListPage::confirmLogout()
{
    const QPointer<UserListPage> self(this);
    ConfirmDialog *dialog = AwesomeHelper::confirm(
        this, QStringLiteral("Logout"), QStringLiteral("Yakin ingin keluar dari akun ini?"), [self](bool yes) {
            if (!yes || !self)
                return;
            ScreenGuard::run(
                self,
                [self] {
                    // The session ends before the navigation. If logout() throws, the login page
                    // is not opened and this page stays. Replacing all pages removes this one too,
                    // so nothing may use self after that call.
                    AuthService::logout();
                    if (AppNavigator *nav = AppNavigator::of(self))
                        nav->pushNamedAndRemoveAll(QStringLiteral("/login"));
                },
                QStringLiteral("Gagal logout: "));
        });
    if (dialog)
        dialog->setContinueText(QStringLiteral("Logout"));
}
