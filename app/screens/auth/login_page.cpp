/*
 * Shows the sign-in form and passes a filled-in username and PIN to AuthService. Success emits
 * signedIn() and replaces the page with the home route; a refusal or an exception ends in the
 * error box, and the form is unlocked again. setBusy() and setError() keep the widgets in step
 * with m_busy and m_error, so login() goes through them. Further buttons open the PIN reset and
 * the database settings through the navigator.
 */
#include "login_page.h"

#include "helpers/theme_provider.h"
#include "screens/auth/forget_pin_page.h"
#include "services/auth_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/circular_progress.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using auth_ui::FormField;

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));
    const ThemeData theme = ThemeProvider().themeData();
    auth_ui::fillBackground(this, theme.primary);

    QFrame *card = auth_ui::card(this, 400);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);

    const auth_ui::Intro intro = auth_ui::addIntro(column, QStringLiteral("person"), 80, QStringLiteral("Login"), 1.8,
        QStringLiteral("Masukkan username dan PIN"));
    intro.title->setObjectName(QStringLiteral("loginTitle"));
    intro.subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    column->addSpacing(8);

    m_username
        = new FormField(QStringLiteral("usernameField"), QStringLiteral("Username"), QStringLiteral("person"), card);
    // Tests the trimmed text, so a name of three spaces gets the message for an empty one and
    // never reaches the length rule.
    m_username->setCheck([](const QString &t) {
        if (t.trimmed().isEmpty())
            return QStringLiteral("Username tidak boleh kosong");
        return form_rules::checkUsernameLength(t);
    });
    column->addWidget(m_username);

    m_pin = new FormField(QStringLiteral("pinField"), QStringLiteral("PIN"), QStringLiteral("lock"), card);
    // Only a hint for on-screen keyboards; it does not stop other characters from a hardware
    // keyboard.
    m_pin->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->setMaskable(true);
    m_pin->setCheck(auth_ui::notEmpty(QStringLiteral("PIN tidak boleh kosong")));
    column->addWidget(m_pin);
    connect(m_username, &FormField::submitted, this, [this] { m_pin->edit()->setFocus(); });
    connect(m_pin, &FormField::submitted, this, &LoginPage::login);

    m_autoLogin = new QCheckBox(QStringLiteral("Auto Login\nMasuk otomatis saat aplikasi dibuka kembali"), card);
    m_autoLogin->setObjectName(QStringLiteral("autoLoginCheckBox"));
    // A starting value only; loadAutoLoginPreference() replaces it with the stored setting at the
    // end of construction.
    m_autoLogin->setChecked(true);
    column->addWidget(m_autoLogin);

    m_errorBox = new QFrame(card);
    m_errorBox->setObjectName(QStringLiteral("loginErrorBox"));
    // The selector names this one frame. QLabel derives from QFrame, so a bare QFrame rule would
    // draw the border around the icon and the text too.
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#loginErrorBox { background: #ffebee; border: 1px solid #ef9a9a;"
                                             " border-radius: 8px; }"));
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    auto *errorRow = new QHBoxLayout;
    auto *errorIcon = new QLabel(m_errorBox);
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error"), QColor(0xC6, 0x28, 0x28), 20));
    m_errorLabel = new QLabel(m_errorBox);
    m_errorLabel->setObjectName(QStringLiteral("loginErrorText"));
    // The text can contain an exception's message; plain format keeps any markup-like characters
    // in it from being interpreted.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c62828;"));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorLabel, 1);
    errorColumn->addLayout(errorRow);
    // A child of the error box, so it is hidden along with it; setError() decides whether a given
    // message shows it.
    m_fixDb = new QPushButton(QStringLiteral("PERBAIKI KONEKSI DATABASE"), m_errorBox);
    m_fixDb->setObjectName(QStringLiteral("fixDbButton"));
    connect(m_fixDb, &QPushButton::clicked, this, &LoginPage::openDatabaseSettings);
    errorColumn->addWidget(m_fixDb);
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    m_loginButton = auth_ui::mainButton(QStringLiteral("Login"), theme.primary, theme.onPrimary, card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    // Centred over the button by a layout on the button; setBusy() removes the caption while it
    // turns.
    m_spinner = new CircularProgress(m_loginButton);
    m_spinner->setFixedSize(24, 24);
    m_spinner->setColor(theme.onPrimary);
    m_spinner->hide();
    auto *buttonRow = new QHBoxLayout(m_loginButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_spinner);
    buttonRow->addStretch();
    connect(m_loginButton, &QPushButton::clicked, this, &LoginPage::login);
    column->addWidget(m_loginButton);

    auto *forget = new QPushButton(QStringLiteral("Lupa PIN?"), card);
    forget->setObjectName(QStringLiteral("forgetPinButton"));
    forget->setFlat(true);
    forget->setCursor(Qt::PointingHandCursor);
    connect(forget, &QPushButton::clicked, this, &LoginPage::openForgetPin);
    column->addWidget(forget, 0, Qt::AlignHCenter);

    auto *dbSettings = new QPushButton(
        QIcon(Icons::pixmap(QStringLiteral("lan"), theme.primary, 18)), QStringLiteral("Pengaturan Database"), card);
    dbSettings->setObjectName(QStringLiteral("dbSettingsButton"));
    dbSettings->setFlat(true);
    dbSettings->setCursor(Qt::PointingHandCursor);
    connect(dbSettings, &QPushButton::clicked, this, &LoginPage::openDatabaseSettings);
    column->addWidget(dbSettings, 0, Qt::AlignHCenter);
    for (QPushButton *b : { forget, dbSettings })
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 4px; }").arg(theme.primary.name()));

    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(card, 1);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();
    auth_ui::setUpButtons(this);

    loadAutoLoginPreference();
}

void LoginPage::loadAutoLoginPreference()
{
    m_autoLogin->setChecked(AuthService::isAutoLoginEnabled());
}

// Locks the inputs and swaps the caption for the spinner. login() must undo this on each path that
// stays on the page.
void LoginPage::setBusy(bool busy)
{
    m_busy = busy;
    m_username->edit()->setEnabled(!busy);
    m_pin->edit()->setEnabled(!busy);
    m_autoLogin->setEnabled(!busy);
    m_loginButton->setEnabled(!busy);
    m_loginButton->setText(busy ? QString() : QStringLiteral("Login"));
    m_spinner->setVisible(busy);
}

// An empty text hides the whole box. The database button appears when the text contains "1045" or
// "MySQL", matched case-sensitively; "Username atau PIN salah" contains neither, so that message
// stands alone.
void LoginPage::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    m_fixDb->setVisible(text.contains(QLatin1String("1045")) || text.contains(QLatin1String("MySQL")));
}

// Runs one sign-in attempt; a second trigger during it is ignored through m_busy.
void LoginPage::login()
{
    if (m_busy)
        return;
    if (!auth_ui::validateAll({ m_username, m_pin }))
        return;
    setBusy(true);
    setError(QString());
    // Draws the locked form before the sign-in call, which starts before control returns to the
    // event loop.
    repaint();
    // The page may be destroyed during the service call. The pointer then turns null, and no
    // member may be touched after that.
    QPointer<LoginPage> self(this);
    try {
        // Saved before the attempt, so the choice is kept even if the sign-in fails.
        AuthService::setAutoLoginEnabled(m_autoLogin->isChecked());
        const bool ok = AuthService::loginWithUsernameAndPIN(m_username->text().trimmed(), m_pin->text());
        if (!self)
            return;
        if (ok) {
            // Emitted while the page still stands, since the replacement may remove it. Connected
            // slots must not delete the page, because this is used on the next line. Busy stays
            // on.
            emit signedIn();
            if (AppNavigator *app = AppNavigator::of(this))
                app->pushReplacementNamed(QStringLiteral("/home"));
            return;
        }
        // The same words for an unknown name and a wrong PIN, so the message does not tell which
        // one failed.
        setError(QStringLiteral("Username atau PIN salah"));
        setBusy(false);
    } catch (const std::exception &e) {
        if (!self)
            return;
        // The leading :: is needed: the member errorText() takes no argument and would hide the
        // global function.
        setError(QStringLiteral("Terjadi kesalahan: ") + ::errorText(e));
        setBusy(false);
    }
}

// The new page is created only when a navigator exists to receive it; otherwise the click does
// nothing.
void LoginPage::openForgetPin()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->push(new ForgetPinPage);
}

// Serves both the link under the form and the repair button in the error box.
void LoginPage::openDatabaseSettings()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->pushNamed(QStringLiteral("/db-settings"));
}
