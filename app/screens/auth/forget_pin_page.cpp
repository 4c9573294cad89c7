/*
 * Resets the sign-in PIN of an account whose owner cannot sign in. Two routes lead to the card for
 * the new PIN: a username lookup followed by the master PIN, or a support token entered in a
 * dialog, which opens a list of accounts. The steps share m_found, m_verified, m_supportMode and
 * m_busy; lookup, verification and saving test these flags before acting, and refresh() turns them
 * into visible cards and enabled buttons. A change to a flag must therefore be followed by
 * refresh(), directly or through setBusy(). A stored PIN ends the page with backRequested().
 */
#include "forget_pin_page.h"

#include "database/row_values.h"
#include "helpers/theme_provider.h"
#include "models/user.h"
#include "screens/auth/support_recovery_dialog.h"
#include "services/auth_service.h"
#include "services/support_recovery_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using auth_ui::FormField;

namespace {

const QString kWajib = QStringLiteral("Wajib diisi");

// Adds a row with an optional icon and a heading to column. The glyph name "check" is the one
// value that leaves the icon out.
QLabel *cardHeading(
    const QString &text, const QString &glyph, const QColor &color, QWidget *parent, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    if (glyph != QStringLiteral("check")) {
        auto *icon = new QLabel(parent);
        icon->setPixmap(Icons::pixmap(glyph, color, 24));
        row->addWidget(icon);
    }
    QLabel *label = auth_ui::heading(text, parent, 1.2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label, 1);
    column->addLayout(row);
    return label;
}

// Hands the card's layout back through column, so the caller must pass the address of a pointer;
// its old value is overwritten unread. The layout is installed on the card and is deleted with it.
QFrame *stepCard(QWidget *parent, QVBoxLayout **column)
{
    QFrame *card = auth_ui::card(parent, 560);
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(20, 18, 20, 18);
    (*column)->setSpacing(10);
    return card;
}

} // namespace

ForgetPinPage::ForgetPinPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("forgetPinPage"));
    const ThemeData theme = ThemeProvider().themeData();
    auth_ui::fillBackground(this, theme.background);

    QFrame *bar = auth_ui::topBar(QStringLiteral("Lupa PIN (Master Recovery)"), theme.primary, theme.onPrimary, this);
    // The cast is unchecked: it holds only as long as topBar() lays its bar out with a
    // QHBoxLayout.
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    QToolButton *back
        = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), theme.onPrimary, bar);
    back->setObjectName(QStringLiteral("forgetPinBack"));
    connect(back, &QToolButton::clicked, this, &ForgetPinPage::backRequested);
    // Index 0 puts the button ahead of what topBar() already placed; the support button is
    // appended at the other end.
    barRow->insertWidget(0, back);
    QToolButton *support
        = auth_ui::barAction(QStringLiteral("support_agent"), QStringLiteral("Hubungi CS"), theme.onPrimary, bar);
    support->setObjectName(QStringLiteral("supportRecoveryButton"));
    connect(support, &QToolButton::clicked, this, &ForgetPinPage::showSupportRecoveryDialog);
    barRow->addWidget(support);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auth_ui::fillBackground(content, theme.background);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 20, 16, 20);
    cards->setSpacing(16);
    cards->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Identification.
    QVBoxLayout *c1 = nullptr;
    QFrame *identify = stepCard(content, &c1);
    identify->setObjectName(QStringLiteral("identifyCard"));
    cardHeading(QStringLiteral("Langkah 1: Identifikasi Admin"), QStringLiteral("person"), theme.primary, identify, c1);
    m_username = new FormField(
        QStringLiteral("adminUsernameField"), QStringLiteral("Username Admin"), QStringLiteral("person"), identify);
    // A check returns the message to show, or an empty string when the text is accepted. The empty
    // case comes first so that it gets its own message instead of the length rule's.
    m_username->setCheck([](const QString &t) { return t.isEmpty() ? kWajib : form_rules::checkUsernameLength(t); });
    connect(m_username, &FormField::submitted, this, &ForgetPinPage::checkUser);
    c1->addWidget(m_username);
    m_checkButton = auth_ui::mainButton(QStringLiteral("Cek Username"), theme.primary, theme.onPrimary, identify);
    m_checkButton->setObjectName(QStringLiteral("checkUserButton"));
    // The spinner sits inside the button, centred by a layout on the button itself. refresh()
    // blanks the caption while it shows, so the two do not overlap.
    m_checkSpinner = new CircularProgress(m_checkButton);
    m_checkSpinner->setFixedSize(22, 22);
    m_checkSpinner->setColor(theme.onPrimary);
    m_checkSpinner->hide();
    auto *spinRow = new QHBoxLayout(m_checkButton);
    spinRow->addStretch();
    spinRow->addWidget(m_checkSpinner);
    spinRow->addStretch();
    connect(m_checkButton, &QPushButton::clicked, this, &ForgetPinPage::checkUser);
    c1->addWidget(m_checkButton);
    cards->addWidget(identify);

    // Master-PIN verification.
    QVBoxLayout *c2 = nullptr;
    m_verifyCard = stepCard(content, &c2);
    m_verifyCard->setObjectName(QStringLiteral("verifyCard"));
    cardHeading(QStringLiteral("Verifikasi Master PIN"), QStringLiteral("shield"), theme.primary, m_verifyCard, c2);
    // Starts empty; refresh() fills in the account's name once the lookup has found one.
    m_verifyLine = auth_ui::line(QString(), m_verifyCard);
    m_verifyLine->setObjectName(QStringLiteral("verifyLine"));
    m_verifyLine->setAlignment(Qt::AlignLeft);
    c2->addWidget(m_verifyLine);
    m_masterPin = new FormField(
        QStringLiteral("masterPinField"), QStringLiteral("Master PIN"), QStringLiteral("key"), m_verifyCard);
    m_masterPin->edit()->setEchoMode(QLineEdit::Password);
    m_masterPin->setDigitsOnly();
    m_masterPin->setCheck(auth_ui::notEmpty(kWajib));
    connect(m_masterPin, &FormField::submitted, this, &ForgetPinPage::verifyMasterPin);
    c2->addWidget(m_masterPin);
    m_verifyButton = auth_ui::mainButton(QStringLiteral("VERIFIKASI"), theme.primary, theme.onPrimary, m_verifyCard);
    m_verifyButton->setObjectName(QStringLiteral("verifyMasterPinButton"));
    connect(m_verifyButton, &QPushButton::clicked, this, &ForgetPinPage::verifyMasterPin);
    c2->addWidget(m_verifyButton);
    cards->addWidget(m_verifyCard);

    // New PIN.
    QVBoxLayout *c3 = nullptr;
    m_newPinCard = stepCard(content, &c3);
    m_newPinCard->setObjectName(QStringLiteral("newPinCard"));
    cardHeading(
        QStringLiteral("Langkah Akhir: Buat PIN Baru"), QStringLiteral("lock"), theme.primary, m_newPinCard, c3);
    m_supportNote = auth_ui::line(QStringLiteral("Recovery via CS aktif. Pilih akun admin yang ingin direset."),
        m_newPinCard, QColor(0xE6, 0x51, 0x00));
    m_supportNote->setObjectName(QStringLiteral("supportModeNote"));
    m_supportNote->setAlignment(Qt::AlignLeft);
    c3->addWidget(m_supportNote);
    m_adminCombo = new QComboBox(m_newPinCard);
    m_adminCombo->setObjectName(QStringLiteral("adminCombo"));
    m_adminCombo->setPlaceholderText(QStringLiteral("Pilih Admin"));
    m_adminCombo->setMinimumHeight(36);
    // Combo rows and m_admins are filled in the same order, so the index serves both. Clearing a
    // combo reports -1, which must not touch the stored choice. The id conversion has no try here
    // because loadAdminUsers() has already run it on each row it keeps.
    connect(m_adminCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_adminError->clear();
        if (index >= 0 && index < m_admins.size())
            m_selectedAdmin
                = rowval::strictIntOrText(m_admins.at(index).value(QStringLiteral("id")), QStringLiteral("id"));
    });
    c3->addWidget(m_adminCombo);
    m_adminError = new QLabel(m_newPinCard);
    m_adminError->setObjectName(QStringLiteral("adminComboError"));
    m_adminError->setStyleSheet(QStringLiteral("color: #c62828;"));
    // Its line stays with the drop-down, so the card does not move when the
    // message comes or goes.
    m_adminError->setFixedHeight(m_adminError->fontMetrics().height());
    m_adminError->hide();
    c3->addWidget(m_adminError);
    m_newPin = new FormField(
        QStringLiteral("newPinField"), QStringLiteral("PIN Utama Baru"), QStringLiteral("lock"), m_newPinCard);
    m_newPin->edit()->setEchoMode(QLineEdit::Password);
    m_newPin->setDigitsOnly();
    // The same lower bound as every PIN set elsewhere.
    m_newPin->setCheck(form_rules::checkNewPin);
    c3->addWidget(m_newPin);
    m_repeatPin = new FormField(
        QStringLiteral("repeatPinField"), QStringLiteral("Ulangi PIN Utama"), QStringLiteral("lock"), m_newPinCard);
    m_repeatPin->edit()->setEchoMode(QLineEdit::Password);
    m_repeatPin->setDigitsOnly();
    // Reads the first field at the time of the check, so it compares with what is typed there now.
    m_repeatPin->setCheck([this](const QString &t) {
        if (t.isEmpty())
            return kWajib;
        return t != m_newPin->text() ? QStringLiteral("PIN tidak sama") : QString();
    });
    // Editing the first PIN can break a match: with 1234 in both fields, adding a 5 to the first
    // makes the repeat wrong. The second field is therefore checked again on each change.
    connect(m_newPin->edit(), &QLineEdit::textChanged, m_repeatPin, &FormField::revalidate);
    // setFocus() is overloaded; qOverload<> picks the form without arguments.
    connect(m_newPin, &FormField::submitted, m_repeatPin->edit(), qOverload<>(&QWidget::setFocus));
    connect(m_repeatPin, &FormField::submitted, this, &ForgetPinPage::saveNewPin);
    c3->addWidget(m_repeatPin);
    m_saveButton
        = auth_ui::mainButton(QStringLiteral("SIMPAN PIN BARU"), QColor(0x2E, 0x7D, 0x32), Qt::white, m_newPinCard);
    m_saveButton->setObjectName(QStringLiteral("saveNewPinButton"));
    connect(m_saveButton, &QPushButton::clicked, this, &ForgetPinPage::saveNewPin);
    c3->addWidget(m_saveButton);
    cards->addWidget(m_newPinCard);
    cards->addStretch();
    for (QFrame *card : { identify, m_verifyCard, m_newPinCard })
        card->setMinimumWidth(360);
    // The content goes in after its layout is filled, and the scroll area takes ownership of it.
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(scroll, 1);
    auth_ui::setUpButtons(this);
    // With no flag set yet, this hides the verification and new-PIN cards and leaves the
    // identification step.
    refresh();
}

// Derives the view from the flags and changes none of them, so it can be called at any time. After
// a successful lookup m_found is set and m_verified is not: the check button goes and the master
// PIN card appears. Once m_verified is set, that card gives way to the new-PIN card.
void ForgetPinPage::refresh()
{
    m_checkButton->setVisible(!m_found && !m_verified);
    m_checkButton->setEnabled(!m_busy);
    m_checkButton->setText(m_busy ? QString() : QStringLiteral("Cek Username"));
    m_checkSpinner->setVisible(m_busy);
    m_username->edit()->setEnabled(!m_verified);
    m_username->setTrailingIcon(
        m_found ? Icons::pixmap(QStringLiteral("check"), QColor(0x2E, 0x7D, 0x32), 20) : QPixmap());

    m_verifyCard->setVisible(m_found && !m_verified && !m_supportMode);
    if (m_found)
        m_verifyLine->setText(
            QStringLiteral("Masukkan Master PIN untuk user ") + m_found->value(QStringLiteral("full_name")).toString());
    m_verifyButton->setEnabled(!m_busy);

    m_newPinCard->setVisible(m_verified);
    m_supportNote->setVisible(m_supportMode);
    // The list is needed only when no username lookup has fixed the account. If one succeeded
    // before the token was accepted, saving uses that account and the list stays hidden.
    m_adminCombo->setVisible(m_supportMode && !m_found);
    // isVisible() would be false whenever the card or page is not on screen, as during
    // construction. isVisibleTo() ignores that and reports the state set on the line above, so the
    // order of the two matters.
    m_adminError->setVisible(m_adminCombo->isVisibleTo(m_newPinCard));
    m_saveButton->setEnabled(!m_busy);
}

// Callers that set this must clear it on each path that stays on the page, or its buttons remain
// disabled.
void ForgetPinPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Looks the username up and keeps the row in m_found if the account can go on to the master PIN.
// It does nothing once an account is found or a token accepted.
void ForgetPinPage::checkUser()
{
    if (m_busy || m_found || m_verified)
        return;
    if (!m_username->validate())
        return;
    m_found.reset();
    m_verified = false;
    m_supportMode = false;
    setBusy(true);
    // Draws the busy state at once; an ordinary update would wait for the event loop, and the
    // lookup starts in this same call.
    repaint();
    ScreenGuard::run(
        this,
        [this] {
            const std::optional<Row> row = AuthService::authRepo().getUserByUsername(m_username->text().trimmed());
            // The missing row is handled first because the later tests dereference it. The role
            // must be exactly "admin" here, so an "owner" account is turned away, although the
            // support route lists it.
            if (!row) {
                AwesomeHelper::error(this, QStringLiteral("Username tidak ditemukan"));
            } else if (row->value(QStringLiteral("role")).toString() != QLatin1String("admin")) {
                AwesomeHelper::warning(
                    this, QStringLiteral("Fitur ini hanya untuk Admin.\nZorvo silakan hubungi Admin untuk reset PIN."));
            } else if (row->value(QStringLiteral("master_pin")).toString().isEmpty()) {
                AwesomeHelper::error(this,
                    QStringLiteral("Akun Admin ini belum mengatur Master PIN.\nHubungi support untuk bantuan teknis."));
            } else {
                // The later steps work from this row and do not read the account again.
                m_found = *row;
            }
        },
        QStringLiteral("Terjadi kesalahan: "));
    setBusy(false);
}

// Compares the entered master PIN with the one in the row kept by checkUser(), so it needs
// m_found.
void ForgetPinPage::verifyMasterPin()
{
    if (!m_found || m_busy)
        return;
    if (!m_masterPin->validate())
        return;
    setBusy(true);
    ScreenGuard::run(
        this,
        [this] {
            const QString entered = m_masterPin->text().trimmed();
            const QString stored = m_found->value(QStringLiteral("master_pin")).toString();
            if (User::checkPin(entered, stored)) {
                // A master PIN an earlier version kept as typed is stored hashed now.
                if (!User::isHashed(stored)) {
                    const qint64 id
                        = rowval::strictIntOrText(m_found->value(QStringLiteral("id")), QStringLiteral("id"));
                    AuthService::authRepo().updateUser(id, { { QStringLiteral("master_pin"), entered } });
                }
                AwesomeHelper::success(this, QStringLiteral("Verifikasi Master PIN Berhasil!"));
                // Set after the update, so if converting the id or storing the value throws,
                // m_verified stays false and the new-PIN card stays closed.
                m_verified = true;
            } else {
                AwesomeHelper::error(this, QStringLiteral("Master PIN salah. Silakan coba lagi."));
            }
        },
        QStringLiteral("Gagal verifikasi: "));
    setBusy(false);
}

// Stores the new PIN for the account found by username or, failing that, the one chosen in support
// mode. m_verified is the precondition both routes must have set.
void ForgetPinPage::saveNewPin()
{
    if (!m_verified || m_busy)
        return;
    // The result is kept instead of returning at once, so one press shows field errors and a
    // missing account together.
    bool ok = auth_ui::validateAll({ m_newPin, m_repeatPin });
    if (m_supportMode && !m_found) {
        // Both are required: the remembered id is what gets saved, and the index shows that the
        // list still displays a choice.
        const bool chosen = m_selectedAdmin.has_value() && m_adminCombo->currentIndex() >= 0;
        m_adminError->setText(chosen ? QString() : QStringLiteral("Pilih admin untuk direset"));
        ok = ok && chosen;
    }
    if (!ok)
        return;
    if (m_newPin->text() != m_repeatPin->text()) {
        AwesomeHelper::error(this, QStringLiteral("PIN baru tidak cocok"));
        return;
    }
    setBusy(true);
    // The looked-up account takes precedence over the list. An id that cannot be converted leaves
    // target empty, which ends in the message below instead of an update.
    std::optional<qint64> target;
    try {
        if (m_found)
            target = rowval::strictIntOrText(m_found->value(QStringLiteral("id")), QStringLiteral("id"));
        else if (m_supportMode)
            target = m_selectedAdmin;
    } catch (const std::exception &) {
        target.reset();
    }
    if (!target) {
        AwesomeHelper::error(this, QStringLiteral("Akun target belum dipilih"));
        setBusy(false);
        return;
    }
    // On failure the page stays open with the typed PINs, and busy is lifted for another try.
    const bool saved = ScreenGuard::run(
        this,
        [&] {
            AuthService::authRepo().updateUser(*target, { { QStringLiteral("pin"), m_newPin->text().trimmed() } });
        },
        QStringLiteral("Gagal menyimpan PIN: "));
    if (!saved) {
        setBusy(false);
        return;
    }
    AwesomeHelper::success(this, QStringLiteral("PIN berhasil direset! Silakan login."));
    // Busy is left on after success, so a further press on save is refused while the page is
    // closing.
    emit backRequested();
}

// Opens the support dialog with freshly built recovery data. If building it fails, a dialog
// already open is left alone.
void ForgetPinPage::showSupportRecoveryDialog()
{
    SupportRecoveryInfo info;
    if (!ScreenGuard::run(
            this, [&] { info = SupportRecoveryService::buildRecoveryInfo(); },
            QStringLiteral("Gagal menyiapkan data recovery: ")))
        return;
    // One dialog at a time: the old one holds the previous recovery data, and closing it also
    // deletes it.
    if (m_dialog)
        m_dialog->close();
    // The last typed token is passed in, so it survives closing and reopening the dialog.
    auto *dialog = new SupportRecoveryDialog(info, m_tokenText, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &SupportRecoveryDialog::tokenEdited, this, [this](const QString &t) { m_tokenText = t; });
    connect(dialog, &SupportRecoveryDialog::verifyRequested, this, &ForgetPinPage::verifyToken);
    // open() returns at once; the outcome arrives later through verifyRequested.
    dialog->open();
}

// Accepts or rejects a support token. Rejection keeps the dialog open with an error, so the user
// can correct the entry.
void ForgetPinPage::verifyToken(const QString &token)
{
    SupportRecoveryDialog *dialog = m_dialog;
    if (!dialog)
        return;
    const SupportRecoveryInfo &info = dialog->info();
    // Checked against the data held by this dialog, not newly built data, so the token must fit
    // the request the dialog was opened with.
    if (!SupportRecoveryService::verifyToken(info.deviceId, info.recoveryKey, info.requestCode, token)) {
        dialog->setErrorText(QStringLiteral("Token tidak valid atau sudah kedaluwarsa."));
        return;
    }
    // Loaded before refresh() reveals the card, so the list and its preselection are ready when it
    // appears.
    loadAdminUsers();
    m_supportMode = true;
    m_verified = true;
    // This runs inside a signal of the dialog. WA_DeleteOnClose defers the deletion to the event
    // loop, so the sender outlives the slot.
    dialog->close();
    refresh();
    AwesomeHelper::success(this, QStringLiteral("Token CS valid. Recovery mode aktif."));
}

// Refills the list with active admin and owner accounts and keeps the earlier choice if it is
// still there.
void ForgetPinPage::loadAdminUsers()
{
    Rows admins;
    try {
        for (const Row &row : AuthService::authRepo().getActiveUsers()) {
            const QString role = row.value(QStringLiteral("role")).toString();
            if (role == QLatin1String("admin") || role == QLatin1String("owner")) {
                // The result is dropped on purpose: a bad id should throw here, inside the try,
                // and not in the conversions further down. One failure empties the whole list.
                rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id"));
                admins.append(row);
            }
        }
    } catch (const std::exception &) {
        admins.clear();
    }
    m_admins = admins;
    // Without the block, refilling and preselecting would run the index handler, which writes
    // m_selectedAdmin while it is still being compared.
    const QSignalBlocker block(m_adminCombo);
    m_adminCombo->clear();
    for (const Row &row : m_admins)
        m_adminCombo->addItem(row.value(QStringLiteral("full_name")).toString() + QStringLiteral(" (@")
            + row.value(QStringLiteral("username")).toString() + u')');
    // Matched by id because positions can shift: if id 7 was third and the new list is 3, 7, index
    // 1 is selected.
    if (m_selectedAdmin) {
        for (int i = 0; i < m_admins.size(); ++i) {
            if (rowval::strictIntOrText(m_admins.at(i).value(QStringLiteral("id")), QStringLiteral("id"))
                == *m_selectedAdmin)
                m_adminCombo->setCurrentIndex(i);
        }
        // The placeholder text keeps a refilled combo at -1 until a row is set, so a negative
        // index means the earlier account is gone.
        if (m_adminCombo->currentIndex() < 0)
            m_selectedAdmin.reset();
    }
    // Falls back to the first account. Id and index are set together because saveNewPin() asks for
    // both.
    if (!m_selectedAdmin && !m_admins.isEmpty()) {
        m_selectedAdmin = rowval::strictIntOrText(m_admins.first().value(QStringLiteral("id")), QStringLiteral("id"));
        m_adminCombo->setCurrentIndex(0);
    }
}
