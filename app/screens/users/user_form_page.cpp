/*
 * Builds a form that adds a user when m_userId is empty and edits that user otherwise. An edit
 * starts on a spinner while a queued load() fills the fields; an add starts on the form itself.
 * m_role holds the chosen role apart from the combo box: the combo box and load() write it,
 * applyRole() brings the widgets in line with it, and the checks and input() read it. save() runs
 * the field checks, passes input() to UserAccounts, and only after success emits saved() and
 * leaves the page.
 */
#include "user_form_page.h"

#include "database/row_values.h"
#include "services/permission_service.h"
#include "users/user_list_model.h"
#include "users_ui.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/form_rules.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

UserFormPage::UserFormPage(std::optional<qint64> userId, QWidget *parent)
    : QWidget(parent)
    , m_userId(userId)
    , m_role(PermissionService::kCashierRole)
{
    setObjectName(QStringLiteral("userFormPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    const bool editing = m_userId.has_value();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(users_ui::pageBar(
        editing ? QStringLiteral("Edit User") : QStringLiteral("Tambah User"), QStringLiteral("userFormBack"), this));

    m_stack = new QStackedWidget(this);
    auto *spinnerBox = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new CircularProgress(spinnerBox);
    spinner->setObjectName(QStringLiteral("userFormSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_spinner = spinnerBox;

    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("userFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new QWidget(scroll);
    m_form->setObjectName(QStringLiteral("userForm"));
    auto *outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(16, 16, 16, 16);
    QFrame *card = auth_ui::card(m_form, 640);
    auto *fields = new QVBoxLayout(card);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(6);

    m_fullName = new auth_ui::FormField(
        QStringLiteral("userFullName"), QStringLiteral("Nama Lengkap *"), QStringLiteral("person"), card);
    m_username = new auth_ui::FormField(
        QStringLiteral("userUsername"), QStringLiteral("Username *"), QStringLiteral("alternate_email"), card);
    // The user name is fixed once the account exists. The field still takes part in input(), so an
    // edit sends back the name that load() put there.
    m_username->edit()->setReadOnly(editing);
    auto *roleLabel = new QLabel(QStringLiteral("Role *"), card);
    m_roleBox = new QComboBox(card);
    m_roleBox->setObjectName(QStringLiteral("userRole"));
    m_roleBox->setMinimumHeight(40);
    m_roleBox->setStyleSheet(QStringLiteral("QComboBox{border:1px solid #bdbdbd;border-radius:8px;padding:4px 10px;"
                                            "background:white;color:#212121;}"
                                            "QComboBox::drop-down{border:none;width:28px;}"));
    // Only an administrator is offered the administrator's role.
    for (const QString &role : UserAccounts::offeredRoles())
        m_roleBox->addItem(UserListModel::roleLabel(role), role);
    // findData() gives -1 when the starting role is not among the offered ones, which leaves the
    // box without a selection while m_role keeps its value.
    m_roleBox->setCurrentIndex(m_roleBox->findData(m_role));
    m_pin = new auth_ui::FormField(QStringLiteral("userPin"), QStringLiteral("PIN *"), QStringLiteral("pin"), card);
    m_pin->setMaskable(true);
    m_pin->setDigitsOnly();
    m_email
        = new auth_ui::FormField(QStringLiteral("userEmail"), QStringLiteral("Email"), QStringLiteral("email"), card);
    m_masterPin = new auth_ui::FormField(
        QStringLiteral("userMasterPin"), QStringLiteral("Master PIN (Recovery) *"), QStringLiteral("security"), card);
    m_masterPin->setMaskable(true);
    m_masterPin->setDigitsOnly();
    m_phone = new auth_ui::FormField(
        QStringLiteral("userPhone"), QStringLiteral("No. HP (opsional)"), QStringLiteral("phone"), card);
    m_phone->setCheck(form_rules::checkPhone);

    fields->addWidget(m_fullName);
    fields->addWidget(m_username);
    fields->addWidget(roleLabel);
    fields->addWidget(m_roleBox);
    fields->addSpacing(8);
    fields->addWidget(hinted(m_pin, QStringLiteral("Untuk login cepat")));
    fields->addWidget(hinted(m_email, QStringLiteral("Wajib untuk Admin (reset PIN)")));
    // hinted() returns the field it was given, so m_masterPinBox and m_masterPin are the same
    // widget. Hiding the box in applyRole() therefore hides the input and its hint together.
    m_masterPinBox = hinted(m_masterPin, QStringLiteral("Digunakan jika Anda lupa PIN Utama"));
    fields->addWidget(m_masterPinBox);
    fields->addWidget(m_phone);
    fields->addSpacing(8);
    m_save = auth_ui::mainButton(editing ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah User"),
        LiveTheme::primary(), Qt::white, card);
    m_save->setObjectName(QStringLiteral("userSave"));
    fields->addWidget(m_save);
    // The stretch factors 1, 100 and 1 give the card nearly the whole row. Once the card reaches a
    // width limit, the two outer stretches share what is left and keep it in the middle.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(card, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    scroll->setWidget(m_form);
    // The order of these two calls matters: the spinner becomes index 0 and the form index 1, and
    // load() and save() return to the form by that number.
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(scroll);
    m_stack->setCurrentIndex(1);
    column->addWidget(m_stack, 1);

    // The text passed in is ignored because checkField() judges a whole Input. input() reads the
    // other fields too, so these checks are installed only after all the fields have been created.
    m_fullName->setCheck([this](const QString &) {
        return UserAccounts::checkField(QStringLiteral("full_name"), input(), m_userId.has_value(), m_hasMasterPin);
    });
    m_username->setCheck([this](const QString &) {
        return UserAccounts::checkField(QStringLiteral("username"), input(), m_userId.has_value(), m_hasMasterPin);
    });
    // An empty result means the text is accepted. Spaces count as blank: "  " gives an error for a
    // new user but passes for an edit. Anything else must satisfy the rule for new PINs, also on
    // an edit.
    m_pin->setCheck([this](const QString &text) {
        if (text.trimmed().isEmpty())
            return m_userId ? QString() : QStringLiteral("PIN wajib diisi");
        return form_rules::checkNewPin(text.trimmed());
    });
    // Other roles pass at once, because their field is hidden and an error in it could not be seen
    // or corrected. For an administrator, blank is accepted only if load() found a stored master
    // PIN; m_hasMasterPin is read when the check runs, not when it is installed.
    m_masterPin->setCheck([this](const QString &text) {
        if (m_role != UserAccounts::kAdmin)
            return QString();
        if (text.trimmed().isEmpty())
            return m_hasMasterPin ? QString() : QStringLiteral("Master PIN wajib diisi untuk Admin");
        return form_rules::checkNewPin(text.trimmed());
    });

    // activated fires only when the user picks an entry, so the setCurrentIndex() call inside
    // applyRole() does not come back here.
    connect(m_roleBox, &QComboBox::activated, this, ScreenGuard::slot(this, [this](int index) {
        m_role = m_roleBox->itemData(index).toString();
        applyRole();
    }));
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    // Enter in any field saves, as the button does.
    for (auth_ui::FormField *field : { m_fullName, m_username, m_pin, m_email, m_masterPin, m_phone })
        connect(field, &auth_ui::FormField::submitted, this, ScreenGuard::slot(this, [this] {
            // Enter reaches save() without going through the button, so the button's disabled
            // state, as left by a failed load, has to be tested here.
            if (m_save->isEnabled())
                save();
        }));
    applyRole();
    if (editing) {
        // The zero timer lets the constructor return before the load runs from the event loop.
        // Until then m_hasMasterPin is false and the role is still the default one.
        m_stack->setCurrentWidget(m_spinner);
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { load(); }));
    }
    auth_ui::setUpButtons(this);
}

QWidget *UserFormPage::hinted(auth_ui::FormField *field, const QString &hint)
{
    // Right under the field, above the line kept for its message.
    auto *label = new QLabel(hint, field);
    label->setObjectName(field->edit()->objectName() + QStringLiteral("Hint"));
    label->setStyleSheet(QStringLiteral("color:#757575;"));
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    // The cast relies on the field's own layout being a vertical box. Index 2 places the hint
    // after the first two items, so a change in the order of that layout moves the hint.
    static_cast<QVBoxLayout *>(field->layout())->insertWidget(2, label);
    return field;
}

// Must run after each change of m_role made in code or by a pick. For a role missing from the box
// the index is -1: the selection is cleared and the placeholder shows the role's label, while
// input() still sends m_role unchanged.
void UserFormPage::applyRole()
{
    m_masterPinBox->setVisible(m_role == UserAccounts::kAdmin);
    const int index = m_roleBox->findData(m_role);
    m_roleBox->setCurrentIndex(index);
    // A stored role the form does not offer stays until another is picked.
    m_roleBox->setPlaceholderText(index < 0 ? UserListModel::roleLabel(m_role) : QString());
}

// Only called for an edit, since it dereferences m_userId. Besides the row, the call to
// UserAccounts::user() fills m_hasMasterPin, which the master PIN check depends on.
void UserFormPage::load()
{
    try {
        const std::optional<Row> row = UserAccounts::user(*m_userId, &m_hasMasterPin);
        m_stack->setCurrentIndex(1);
        if (!row) {
            AwesomeHelper::error(this, QStringLiteral("Gagal memuat data: User tidak ditemukan"));
            // Without a loaded row the fields are blank, so saving is blocked rather than letting
            // them be sent for this id.
            m_save->setEnabled(false);
            return;
        }
        m_fullName->edit()->setText(row->value(QStringLiteral("full_name")).toString());
        m_username->edit()->setText(row->value(QStringLiteral("username")).toString());
        m_phone->edit()->setText(row->value(QStringLiteral("phone")).toString());
        m_email->edit()->setText(row->value(QStringLiteral("email")).toString());
        // The role is trimmed because the comparison with kAdmin and the search in the box need an
        // exact match; " admin" would match neither.
        m_role = row->value(QStringLiteral("role")).toString().trimmed();
        applyRole();
    } catch (...) {
        // The error may have come before the form was brought back, so the spinner is replaced
        // here as well.
        m_stack->setCurrentIndex(1);
        m_save->setEnabled(false);
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal memuat data: "));
    }
}

// The values follow the order of the members of UserAccounts::Input. A master PIN typed before
// switching to another role is dropped here, since its field is then hidden but keeps its text.
UserAccounts::Input UserFormPage::input() const
{
    return { m_fullName->text(), m_username->text(), m_role, m_pin->text(), m_email->text(),
        m_role == UserAccounts::kAdmin ? m_masterPin->text() : QString(), m_phone->text() };
}

void UserFormPage::save()
{
    if (!auth_ui::validateAll({ m_fullName, m_username, m_pin, m_masterPin, m_phone }))
        return;
    m_stack->setCurrentWidget(m_spinner);
    m_save->setEnabled(false);
    // run() yields false when the save throws. The form and the button are restored before that
    // result is looked at, so a failed save leaves the typed values in place for another try.
    const bool ok = ScreenGuard::run(
        this, [this] { UserAccounts::save(m_userId, input()); }, QStringLiteral("Gagal menyimpan: "));
    m_stack->setCurrentIndex(1);
    m_save->setEnabled(true);
    if (!ok)
        return;
    AwesomeHelper::success(
        this, m_userId ? QStringLiteral("User berhasil diupdate") : QStringLiteral("User berhasil ditambahkan"));
    // Emitted while the page still exists, so the list can reload before the form closes. Leaving
    // comes last because the page may be on its way out afterwards.
    emit saved();
    PageBack::leave(this);
}
