/*
 * Builds the form for the first administrator account and turns its input into a stored, signed-in
 * user. The main button validates the fields and opens the warning dialog; only a confirming
 * answer leads on to createAdminUser(), which checks the form again, inserts the row, signs in by
 * the new row's id and moves to the main route. Whether the button can be pressed depends on two
 * things, the consent tick and m_busy, which updateMainButton() combines. The insert and the
 * sign-in run synchronously, so the busy look has to be painted before they start.
 */
#include "pin_setup_page.h"

#include "database/mysql_helper.h"
#include "formats/iso_date.h"
#include "helpers/theme_provider.h"
#include "platform/platform_plugins.h"
#include "screens/auth/privacy_policy_page.h"
#include "screens/auth/terms_page.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using auth_ui::FormField;

namespace {

// Verdict of the confirmation field when it is empty; the other fields take their messages from
// form_rules.
const QString kPinWajib = QStringLiteral("Wajib diisi");

// The colour is written into the style sheet as text, so a link keeps the theme colour it was
// built with. The parent owns the button.
QPushButton *linkButton(const QString &text, const QString &objectName, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none;"
                                         " padding: 0px; font-weight: bold; }")
                              .arg(color.name()));
    return button;
}

} // namespace

// The engine is read here, once, so the wording matches what is stored when the dialog is built.
// Both buttons end in done(), through reject() and accept(), and the answer is sent from there.
SecurityWarningDialog::SecurityWarningDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("securityWarningDialog"));
    setWindowTitle(QStringLiteral("Peringatan Keamanan"));
    setModal(true);
    setMaximumWidth(480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = auth_ui::heading(QStringLiteral("Peringatan Keamanan"), this, 1.3);
    title->setObjectName(QStringLiteral("securityWarningTitle"));
    title->setAlignment(Qt::AlignLeft);
    column->addWidget(title);
    // On a shop server the data is the server's, not this computer's.
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    auto *text = new QLabel(server
            ? QStringLiteral("ZORVO OFFLINE, MURNI MENGGUNAKAN SISTEM OFFLINE, SEHINGGA SEMUA DATA DISIMPAN DI SERVER "
                             "DATABASE (MYSQL) TOKO ANDA, BUKAN DI KOMPUTER INI, AMANKAN USERNAME DAN PIN DAN MASTER "
                             "PIN, KARENA TIDAK ADA METODE YANG BISA MENGEMBALIKAN PIN JIKA LUPA")
            : QStringLiteral(
                "ZORVO OFFLINE, MURNI MENGGUNAKAN SISTEM OFFLINE, SEHINGGA SEMUA DATA DISIMPAN DI KOMPUTER "
                "PENGGUNA MASING-MASING, AMANKAN USERNAME DAN PIN DAN MASTER PIN, KARENA TIDAK ADA "
                "METODE YANG BISA MENGEMBALIKAN PIN JIKA LUPA"),
        this);
    text->setObjectName(QStringLiteral("securityWarningText"));
    // The warning is one long sentence: unwrapped, the label would ask for far more than the 480
    // pixels the dialog allows.
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    column->addWidget(text);
    column->addSpacing(12);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("BATAL"), this);
    cancel->setObjectName(QStringLiteral("securityWarningCancel"));
    cancel->setFlat(true);
    auto *ok = new QPushButton(QStringLiteral("SAYA MENGERTI"), this);
    ok->setObjectName(QStringLiteral("securityWarningConfirm"));
    // Enter confirms; Escape goes through reject() and so counts the same as the cancel button.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The buttons get here through accept() and reject(), Escape and the window's close button through
// reject(). Sending the answer here instead of from the buttons covers those other ways out too:
// Escape gives reject(), done(Rejected), answered(false).
void SecurityWarningDialog::done(int result)
{
    QDialog::done(result);
    // One answer per dialog object: a second call still reaches QDialog::done() but emits nothing.
    // The flag is not reset, so each question needs a new dialog.
    if (m_answered)
        return;
    m_answered = true;
    emit answered(result == QDialog::Accepted);
}

// Lays out a fixed bar above a scroll area that holds the form. buildForm() must come before
// updateMainButton(), because it creates the check box and the button which that method reads.
PinSetupPage::PinSetupPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pinSetupPage"));
    const ThemeData theme = ThemeProvider().themeData();
    auth_ui::fillBackground(this, theme.background);

    // Set by topBar() through its last argument, so it can be used only after that call.
    QLabel *barTitle = nullptr;
    QFrame *bar
        = auth_ui::topBar(QStringLiteral("Setup Admin Pertama"), theme.primary, theme.onPrimary, this, &barTitle);
    barTitle->setObjectName(QStringLiteral("pinSetupTitle"));
    QToolButton *dbAction
        = auth_ui::barAction(QStringLiteral("lan"), QStringLiteral("Pengaturan Database"), theme.onPrimary, bar);
    dbAction->setObjectName(QStringLiteral("pinSetupDbSettings"));
    connect(dbAction, &QToolButton::clicked, this, &PinSetupPage::openDatabaseSettings);
    bar->layout()->addWidget(dbAction);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pinSetupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auth_ui::fillBackground(content, theme.background);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 20, 16, 20);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(buildForm(content), 1);
    centre->addStretch();
    contentColumn->addLayout(centre);
    contentColumn->addStretch();
    // Done after the content has its layout: QScrollArea does not show a widget whose layout is
    // added later. The scroll area now owns the content.
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(scroll, 1);
    // The consent box starts unticked, so this leaves the main button disabled until the user
    // ticks it.
    updateMainButton();
    auth_ui::setUpButtons(this);
}

// Creates the fields, the consent row and the main button, and keeps pointers to the ones other
// methods need. The parent owns the returned card, and the members point to widgets inside it, so
// they are valid only as long as the card is.
QWidget *PinSetupPage::buildForm(QWidget *parent)
{
    const ThemeData theme = ThemeProvider().themeData();
    QFrame *card = auth_ui::card(parent, 480);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(10);

    auth_ui::addIntro(column, QStringLiteral("store"), 72, QStringLiteral("Selamat Datang!"), 1.6,
        QStringLiteral("Buat akun Admin pertama untuk memulai"))
        .title->setObjectName(QStringLiteral("pinSetupWelcome"));
    column->addSpacing(6);
    // On a server database the shop's data did not come along: said here,
    // where the owner would otherwise think it was lost.
    if (AppRegistry::storedEngine() == QLatin1String("mysql")) {
        auto *note = new QLabel(MySQLHelper::kServerIsNewText, card);
        note->setObjectName(QStringLiteral("pinSetupServerNote"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral(
            "padding:10px;border-radius:8px;background:#fff8e1;color:#5d4037;border:1px solid #ffe082;"));
        column->addWidget(note);
    }

    m_fullName = new FormField(
        QStringLiteral("fullNameField"), QStringLiteral("Nama Lengkap *"), QStringLiteral("person"), card);
    m_fullName->setCheck(form_rules::checkName);
    m_username = new FormField(
        QStringLiteral("usernameField"), QStringLiteral("Username *"), QStringLiteral("alternate_email"), card);
    m_username->setCheck(form_rules::checkNewUsername);
    m_pin = new FormField(QStringLiteral("pinField"), QStringLiteral("PIN (4 digit) *"), QStringLiteral("lock"), card);
    m_pin->setMaskable(true);
    m_pin->setDigitsOnly(4);
    m_pin->setCheck(form_rules::checkSetupPin);
    m_pinConfirm = new FormField(
        QStringLiteral("pinConfirmField"), QStringLiteral("Konfirmasi PIN *"), QStringLiteral("lock"), card);
    m_pinConfirm->setMaskable(true);
    m_pinConfirm->setDigitsOnly(4);
    // An empty string means the entry is accepted. With 1234 in the PIN field, an empty
    // confirmation gives "Wajib diisi", 1235 gives "PIN tidak cocok" and 1234 passes. The PIN is
    // read at each check, not when the check is set.
    m_pinConfirm->setCheck([this](const QString &t) {
        if (t.isEmpty())
            return kPinWajib;
        return t != m_pin->text() ? QStringLiteral("PIN tidak cocok") : QString();
    });
    m_masterPin = new FormField(
        QStringLiteral("masterPinField"), QStringLiteral("Master PIN (Recovery) *"), QStringLiteral("key"), card);
    m_masterPin->setMaskable(true);
    m_masterPin->setDigitsOnly(6);
    m_masterPin->setCheck(form_rules::checkNewPin);
    // The confirmation's verdict depends on the other field. If 1234 was confirmed and the PIN is
    // then changed to 1239, the confirmation would go on looking right without this.
    connect(m_pin->edit(), &QLineEdit::textChanged, m_pinConfirm, &FormField::revalidate);
    // Enter moves on to the next field; in the last one it submits.
    const QList<FormField *> fields { m_fullName, m_username, m_pin, m_pinConfirm, m_masterPin };
    // The list order is both the order on screen and the order Enter follows: index 0 leads to the
    // edit of index 1, and so on. Index 4 has no successor, so its signal is connected separately
    // below. The empty qOverload picks the setFocus() without a focus reason.
    for (int i = 0; i < fields.size(); ++i) {
        column->addWidget(fields.at(i));
        if (i + 1 < fields.size())
            connect(fields.at(i), &FormField::submitted, fields.at(i + 1)->edit(), qOverload<>(&QWidget::setFocus));
    }
    // Connected to submitFromKeyboard() and not to onMainButton(), since Enter can arrive while
    // the button is disabled.
    connect(m_masterPin, &FormField::submitted, this, &PinSetupPage::submitFromKeyboard);

    auto *infoBox = new QFrame(card);
    infoBox->setObjectName(QStringLiteral("pinSetupInfo"));
    // The rule is tied to the object name because QLabel derives from QFrame: a plain QFrame rule
    // would also style the icon and text labels inside the box.
    infoBox->setStyleSheet(QStringLiteral("QFrame#pinSetupInfo { background: #e3f2fd; border-radius: 8px; }"));
    auto *infoRow = new QHBoxLayout(infoBox);
    auto *infoIcon = new QLabel(infoBox);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), QColor(0x19, 0x76, 0xD2), 20));
    auto *infoText = new QLabel(
        QStringLiteral("Login menggunakan Username + PIN. Akun ini akan menjadi Admin dengan akses penuh."), infoBox);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(QStringLiteral("color: #0d47a1;"));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(infoText, 1);
    column->addWidget(infoBox);

    auto *consentRow = new QHBoxLayout;
    consentRow->setSpacing(0);
    m_consent = new QCheckBox(card);
    m_consent->setObjectName(QStringLiteral("consentCheckBox"));
    connect(m_consent, &QCheckBox::toggled, this, &PinSetupPage::updateMainButton);
    consentRow->addWidget(m_consent);
    consentRow->addSpacing(6);
    consentRow->addWidget(new QLabel(QStringLiteral("Saya menyetujui "), card));
    // The doubled ampersand shows as a single "&"; one alone would be taken as the mark of a
    // keyboard shortcut.
    QPushButton *terms
        = linkButton(QStringLiteral("Syarat && Ketentuan"), QStringLiteral("termsLink"), theme.primary, card);
    connect(terms, &QPushButton::clicked, this, &PinSetupPage::openTerms);
    consentRow->addWidget(terms);
    consentRow->addWidget(new QLabel(QStringLiteral(" dan "), card));
    QPushButton *privacy
        = linkButton(QStringLiteral("Kebijakan Privasi"), QStringLiteral("privacyLink"), theme.primary, card);
    connect(privacy, &QPushButton::clicked, this, &PinSetupPage::openPrivacy);
    consentRow->addWidget(privacy);
    consentRow->addStretch();
    column->addLayout(consentRow);

    m_mainButton = auth_ui::mainButton(QStringLiteral("Buat Akun Admin"), theme.primary, theme.onPrimary, card);
    m_mainButton->setObjectName(QStringLiteral("createAdminButton"));
    m_mainButton->setIcon(QIcon(Icons::pixmap(QStringLiteral("check"), theme.onPrimary, 20)));
    // The spinner is a child of the button and sits in a layout set on the button itself; the
    // stretch after it keeps it at the left edge. The button paints its own text apart from that
    // layout.
    m_spinner = new CircularProgress(m_mainButton);
    m_spinner->setFixedSize(20, 20);
    m_spinner->setColor(theme.onPrimary);
    m_spinner->hide();
    auto *buttonRow = new QHBoxLayout(m_mainButton);
    buttonRow->setContentsMargins(16, 0, 0, 0);
    buttonRow->addWidget(m_spinner);
    buttonRow->addStretch();
    connect(m_mainButton, &QPushButton::clicked, this, &PinSetupPage::onMainButton);
    column->addWidget(m_mainButton);

    column->addSpacing(8);
    column->addWidget(buildFooter(card));
    return card;
}

// Builds the row of channel links below the form. Hidden links are still created and added, so the
// footer's own visibility is worked out from them afterwards.
QWidget *PinSetupPage::buildFooter(QWidget *parent)
{
    auto *footer = new QWidget(parent);
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(auth_ui::line(QStringLiteral("Ikuti kami untuk update terbaru!"), footer));
    auto *row = new QHBoxLayout;
    row->addStretch();
    using MakerServices::Contact;
    const std::initializer_list<QPushButton *> links {
        socialCircle(QStringLiteral("socialYoutube"), QColor(0xFF, 0x00, 0x00), QStringLiteral("play_arrow"),
            QStringLiteral("YouTube"), Contact::YouTube, footer),
        socialCircle(QStringLiteral("socialTiktok"), QColor(0x00, 0x00, 0x00), QStringLiteral("music_note"),
            QStringLiteral("TikTok"), Contact::TikTok, footer),
        socialCircle(QStringLiteral("socialWhatsapp"), QColor(0x25, 0xD3, 0x66), QStringLiteral("chat"),
            QStringLiteral("WhatsApp"), Contact::WhatsAppChannel, footer),
        socialCircle(QStringLiteral("socialThreads"), QColor(0x33, 0x33, 0x33), QStringLiteral("alternate_email"),
            QStringLiteral("Threads"), Contact::Threads, footer),
    };
    bool any = false;
    for (QPushButton *link : links) {
        row->addWidget(link);
        // isHidden() reports what socialCircle() set on the link. isVisible() would be false for
        // all of them here, as the page itself is not on screen yet.
        any = any || !link->isHidden();
    }
    // No channel set in this build: no invitation to follow one.
    footer->setVisible(any);
    row->addStretch();
    column->addLayout(row);
    return footer;
}

// Makes one round link button; the radius of 22 is half the fixed size of 44, which turns the
// square into a circle. Whether it is hidden is settled here, while the address is looked up again
// at each click.
QPushButton *PinSetupPage::socialCircle(const QString &objectName, const QColor &color, const QString &glyph,
    const QString &tooltip, MakerServices::Contact contact, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(Icons::pixmap(glyph, Qt::white, 22)));
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 22px; }").arg(color.name()));
    // A channel without an address in this build (or the preference) is hidden.
    button->setHidden(!MakerServices::hasLink(contact));
    // The tooltip and contact are captured by value because the connection outlives this call. A
    // missing launcher, or an address that is empty, invalid or cannot be launched, ends the click
    // without a message.
    connect(button, &QPushButton::clicked, this, [this, tooltip, contact] {
        const QUrl url = MakerServices::link(contact);
        auto *launcher = PlatformPlugins::get<UrlLauncherPlugin>();
        if (url.isEmpty() || !url.isValid() || !launcher || !launcher->canLaunch(url))
            return;
        // The notice depends on the result of launch(), so it does not announce a page that failed
        // to open.
        if (launcher->launch(url))
            AwesomeHelper::info(this, QStringLiteral("Membuka ") + tooltip + QStringLiteral("..."));
    });
    return button;
}

// An enabled button means consent is given and nothing is running, so Enter then acts as a click.
// Otherwise, with m_busy already ruled out, only the consent can be lacking. Field errors come
// first: with a bad PIN and no tick, the fields are marked and the reminder waits for the next
// try.
void PinSetupPage::submitFromKeyboard()
{
    if (m_busy)
        return;
    if (m_mainButton->isEnabled()) {
        onMainButton();
        return;
    }
    // The button waits for the consent: say so rather than do nothing.
    if (validateForm())
        warnConsent();
}

void PinSetupPage::warnConsent()
{
    SnackBar::Options orange;
    orange.background = QColor(0xFF, 0x98, 0x00);
    SnackBar::show(this, QStringLiteral("Anda harus menyetujui syarat & kebijakan"), orange);
}

// Shared by the click, the Enter key and createAdminUser(), so that all three apply the same
// checks. A new field has to be added here as well as in buildForm().
bool PinSetupPage::validateForm()
{
    return auth_ui::validateAll({ m_fullName, m_username, m_pin, m_pinConfirm, m_masterPin });
}

// Must be called after each change of either condition: the check box does so through its signal,
// m_busy through setBusy(). Ticking the box during a running creation therefore does not enable
// the button.
void PinSetupPage::updateMainButton()
{
    m_mainButton->setEnabled(m_consent->isChecked() && !m_busy);
}

// Changes the flag first, because updateMainButton() at the end reads it. Writing m_busy directly
// would leave the text, spinner and button state behind.
void PinSetupPage::setBusy(bool busy)
{
    m_busy = busy;
    m_mainButton->setText(busy ? QStringLiteral("Membuat Akun...") : QStringLiteral("Buat Akun Admin"));
    m_spinner->setVisible(busy);
    updateMainButton();
}

// Only asks the question; nothing is stored until the dialog answers true. A cancelled dialog
// leaves the form as it was.
void PinSetupPage::onMainButton()
{
    if (m_busy || !validateForm())
        return;
    auto *dialog = new SecurityWarningDialog(this);
    // A new dialog is made for each click and deletes itself once closed, so they do not pile up
    // under the page.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PinSetupPage> self(this);
    connect(dialog, &SecurityWarningDialog::answered, this, [self](bool understood) {
        if (self && understood)
            self->createAdminUser();
    });
    // open() returns at once, unlike exec(), so the creation continues from the answered signal
    // and not from here.
    dialog->open();
}

// Loads the row by id, signs in with the name stored there and then compares the session's id with
// the expected one. False means that the row was not found, the sign-in was refused, or another
// account was signed in.
bool PinSetupPage::signInCreated(qint64 id, const QString &pin)
{
    const std::optional<Row> row = AuthService::authRepo().getUserById(id);
    if (!row)
        return false;
    // The user name is unique, while a PIN may also belong to an older
    // account: the sign-in goes by the new row's own name.
    const QString username = row->value(QStringLiteral("username")).toString();
    if (!AuthService::loginWithUsernameAndPIN(username, pin))
        return false;
    if (AuthService::currentUser() && AuthService::currentUser()->id == id)
        return true;
    // A session for a different id must not stay open, so it is ended before failure is reported.
    AuthService::logout();
    return false;
}

// Runs after the warning was confirmed. The form and the consent are checked again, because the
// button's own check was made before the dialog opened. Success leaves the page busy while it is
// being replaced; the other outcomes reach setBusy(false) at the end.
void PinSetupPage::createAdminUser()
{
    if (!validateForm())
        return;
    if (!m_consent->isChecked()) {
        warnConsent();
        return;
    }
    setBusy(true);
    // The calls below hold up the event loop, so an ordinary update would be painted only after
    // they finish. repaint() draws now.
    repaint();
    QPointer<PinSetupPage> self(this);
    try {
        // The trimmed PIN is kept in a variable so that the insert and the sign-in use exactly the
        // same text.
        const QString pin = m_pin->text().trimmed();
        const qint64 id = AuthService::authRepo().insertUser({
            { QStringLiteral("username"), m_username->text().trimmed() },
            { QStringLiteral("full_name"), m_fullName->text().trimmed() },
            { QStringLiteral("role"), QStringLiteral("admin") },
            { QStringLiteral("pin"), pin },
            { QStringLiteral("master_pin"), m_masterPin->text().trimmed() },
            { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), IsoDate::now() },
        });
        // The order matters: the sign-in needs a valid id, and self is tested last because the
        // page could have gone during the calls. Listeners of adminCreated are told before the
        // navigation starts.
        if (id > 0 && signInCreated(id, pin) && self) {
            emit adminCreated(id);
            if (AppNavigator *app = AppNavigator::of(this))
                app->pushReplacementNamed(QStringLiteral("/main"));
            return;
        }
    } catch (const std::exception &e) {
        if (self) {
            SnackBar::Options red;
            red.background = QColor(0xD3, 0x2F, 0x2F);
            red.durationMs = 0;
            red.actionText = QStringLiteral("PENGATURAN DATABASE");
            red.actionColor = QColor(0xFF, 0xEB, 0x3B);
            // The action is pressed later, when the page may no longer exist, so it holds the
            // guarded pointer instead of this.
            red.action = [self] {
                if (self)
                    self->openDatabaseSettings();
            };
            SnackBar::show(this, QStringLiteral("Gagal membuat user: ") + errorText(e), red);
        }
    }
    if (self)
        setBusy(false);
}

// Reached from the bar's button and from the error message's action. The settings are pushed on
// top, unlike the main route, which replaces this page. Without a navigator nothing happens.
void PinSetupPage::openDatabaseSettings()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->pushNamed(QStringLiteral("/db-settings"));
}

// The document page is created without a parent and handed to the navigator. It is built only when
// a navigator was found, so none is left without an owner.
void PinSetupPage::openTerms()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->push(new TermsPage);
}

void PinSetupPage::openPrivacy()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->push(new PrivacyPolicyPage);
}
