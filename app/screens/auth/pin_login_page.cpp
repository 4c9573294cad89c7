/*
 * Asks a returning user for the PIN alone and compares it with the value that QSettings holds
 * under DBHelper::kLegacyPinKey. A match emits signedIn() and replaces this page with the main
 * route; a mismatch shows a red notice and leaves the form as it is. The links to the PIN reset,
 * the terms and the privacy policy push their pages on top, so this page stays beneath them.
 */
#include "pin_login_page.h"

#include "database/db_helper.h"
#include "helpers/theme_provider.h"
#include "models/user.h"
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/privacy_policy_page.h"
#include "screens/auth/terms_page.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

using auth_ui::FormField;

PinLoginPage::PinLoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pinLoginPage"));
    const ThemeData theme = ThemeProvider().themeData();
    auth_ui::fillBackground(this, theme.background);

    QFrame *card = auth_ui::card(this, 400);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);
    // Of the parts addIntro() returns, only the title is used, to give it an object name.
    auth_ui::addIntro(column, QStringLiteral("lock"), 72, QStringLiteral("Selamat Datang Kembali!"), 1.6,
        QStringLiteral("Masukkan PIN Anda untuk melanjutkan"))
        .title->setObjectName(QStringLiteral("pinLoginHeading"));

    m_pin = new FormField(QStringLiteral("pinField"), QStringLiteral("PIN"), QStringLiteral("lock"), card);
    m_pin->edit()->setEchoMode(QLineEdit::Password);
    m_pin->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->setCheck(auth_ui::notEmpty(QStringLiteral("PIN tidak boleh kosong")));
    connect(m_pin, &FormField::submitted, this, &PinLoginPage::cekPIN);
    column->addWidget(m_pin);

    auto *enter = auth_ui::mainButton(QStringLiteral("Masuk"), theme.primary, theme.onPrimary, card);
    enter->setObjectName(QStringLiteral("pinLoginButton"));
    connect(enter, &QPushButton::clicked, this, &PinLoginPage::cekPIN);
    column->addWidget(enter);

    auto *forget = new QPushButton(QStringLiteral("Lupa PIN?"), card);
    forget->setObjectName(QStringLiteral("forgetPinButton"));
    forget->setFlat(true);
    connect(forget, &QPushButton::clicked, this, &PinLoginPage::openForgetPin);
    column->addWidget(forget, 0, Qt::AlignHCenter);

    column->addWidget(auth_ui::line(QStringLiteral("Dengan masuk, Anda menyetujui:"), card));
    auto *links = new QHBoxLayout;
    links->addStretch();
    // A button treats a single & as a shortcut marker, so it is doubled to show one. The label
    // between the links has no buddy and shows its & as written.
    auto *terms = new QPushButton(QStringLiteral("Syarat && Ketentuan"), card);
    terms->setObjectName(QStringLiteral("termsLink"));
    terms->setFlat(true);
    connect(terms, &QPushButton::clicked, this, [this] {
        if (AppNavigator *app = AppNavigator::of(this))
            app->push(new TermsPage);
    });
    auto *privacy = new QPushButton(QStringLiteral("Kebijakan Privasi"), card);
    privacy->setObjectName(QStringLiteral("privacyLink"));
    privacy->setFlat(true);
    connect(privacy, &QPushButton::clicked, this, [this] {
        if (AppNavigator *app = AppNavigator::of(this))
            app->push(new PrivacyPolicyPage);
    });
    // Runs after all three buttons exist, so they share one style in the theme's primary colour.
    for (QPushButton *b : { forget, terms, privacy })
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; font-weight: bold; }").arg(theme.primary.name()));
    links->addWidget(terms);
    links->addWidget(new QLabel(QStringLiteral("&"), card));
    links->addWidget(privacy);
    links->addStretch();
    column->addLayout(links);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(card, 1);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();
    auth_ui::setUpButtons(this);
}

// Checks the entry on both the button and the field's submit signal. An empty PIN stops at the
// field's own check and is never compared.
void PinLoginPage::cekPIN()
{
    if (!m_pin->validate())
        return;
    // A default QSettings finds its store by the application's organisation and application names,
    // so these must be set before this runs. The value is read anew on each attempt.
    const QVariant stored = QSettings().value(DBHelper::kLegacyPinKey);
    // An absent value never matches, not even an empty one.
    if (stored.isValid() && User::checkPin(m_pin->text(), stored.toString())) {
        // Sent before the page is replaced; a connected slot must not delete the page, as the
        // navigator is looked up from it next.
        emit signedIn();
        if (AppNavigator *app = AppNavigator::of(this))
            app->pushReplacementNamed(QStringLiteral("/main"));
        return;
    }
    // The typed PIN stays in the field, and attempts are not counted here.
    SnackBar::Options red;
    red.background = QColor(0xD3, 0x2F, 0x2F);
    SnackBar::show(this, QStringLiteral("PIN salah"), red);
}

// Without a navigator above this page, no reset page is created and the click has no effect.
void PinLoginPage::openForgetPin()
{
    if (AppNavigator *app = AppNavigator::of(this))
        app->push(new ForgetPinPage);
}
