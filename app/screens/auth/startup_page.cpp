/*
 * Opens the local database behind a waiting screen and then switches a stacked layout to the
 * sign-in or to a failure screen. The first show calls start(), which puts the waiting screen in
 * front and queues decide(); decide() picks the next screen and emits stateChanged. Retrying and
 * returning from the database settings go through start() again, so each attempt takes the same
 * path.
 */
#include "startup_page.h"

#include "startup_chain.h"

#include "database/db_helper.h"
#include "helpers/theme_provider.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

StartupPage::StartupPage(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("startupPage"));
    m_waiting = buildWaiting();
    m_stack->addWidget(m_waiting);
}

// A widget gets a show event each time it reappears, so the flag limits the automatic start to the
// first. Later attempts call start() directly.
void StartupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    start();
}

void StartupPage::start()
{
    // Set without a signal: stateChanged comes once per attempt, at the end of decide().
    m_state = State::Waiting;
    m_stack->setCurrentWidget(m_waiting);
    // The open blocks the event loop for a moment on a first start: let the
    // waiting screen reach the window before it begins.
    QTimer::singleShot(0, this, [this] {
        // Paints at once, because decide() follows in the same call and would hold back a queued
        // paint.
        repaint();
        decide();
    });
}

QWidget *StartupPage::buildWaiting()
{
    return auth_ui::waitingPage(QStringLiteral("startupWaiting"), QStringLiteral("Menyiapkan data lokal..."),
        QStringLiteral("startupWaitingText"), this);
}

// Also sets m_error, the label that showFailed() fills, so it has to run before a reason can be
// shown.
QWidget *StartupPage::buildFailed()
{
    const ThemeData theme = ThemeProvider().themeData();
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("startupFailed"));
    auto *icon = new QLabel(page);
    icon->setPixmap(Icons::pixmap(QStringLiteral("dns"), QColor(0xE5, 0x39, 0x35), 72));
    auto *title = auth_ui::heading(QStringLiteral("Database lokal tidak dapat dibuka"), page, 1.5);
    title->setObjectName(QStringLiteral("startupFailedTitle"));
    m_error = auth_ui::reasonText(QStringLiteral("startupErrorText"), page);

    auto *retry = auth_ui::mainButton(QStringLiteral("Coba Lagi"), theme.primary, theme.onPrimary, page);
    retry->setObjectName(QStringLiteral("startupRetryButton"));
    retry->setMinimumWidth(260);
    connect(retry, &QPushButton::clicked, this, &StartupPage::start);
    auto *settings = new QPushButton(QIcon(Icons::pixmap(QStringLiteral("settings"), theme.primary, 20)),
        QStringLiteral("Buka Pengaturan Database"), page);
    settings->setObjectName(QStringLiteral("startupDbSettingsButton"));
    settings->setMinimumHeight(44);
    settings->setMinimumWidth(260);
    settings->setCursor(Qt::PointingHandCursor);
    settings->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                           " border-radius: 10px; padding: 6px 14px; }")
                                .arg(theme.primary.name()));
    connect(settings, &QPushButton::clicked, this, &StartupPage::openDatabaseSettings);

    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(title);
    layout->addWidget(m_error);
    layout->addSpacing(20);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addWidget(settings, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

// Empty until a failure was shown, as the label is built on demand. Afterwards it keeps the last
// reason, even while a new attempt runs.
QString StartupPage::errorText() const
{
    return m_error ? m_error->text() : QString();
}

void StartupPage::showFailed(const QString &reason)
{
    // Built on the first failure and reused later; only the text changes between attempts.
    if (!m_failed) {
        m_failed = buildFailed();
        m_stack->addWidget(m_failed);
    }
    m_error->setText(reason);
    m_stack->setCurrentWidget(m_failed);
    m_state = State::Failed;
}

void StartupPage::openDatabaseSettings()
{
    AppNavigator *app = AppNavigator::of(this);
    if (!app || !app->pushNamed(QStringLiteral("/db-settings")))
        return;
    // Back from the settings, the database is tried again.
    QPointer<StartupPage> self(this);
    // Right after a successful push the current screen is the settings page, so its destruction
    // marks the return.
    connect(app->currentScreen(), &QObject::destroyed, this, [self] {
        if (self)
            self->start();
    });
}

void StartupPage::decide()
{
    // Runs from the event loop: nothing may escape.
    try {
        // A database that does not open must not look like a new shop: the
        // reason is shown instead of the first set-up.
        QString error;
        // Only DbError is handled here; other exceptions go to the outer handler, which shows the
        // failure screen as well.
        try {
            DBHelper::database();
        } catch (const DbError &e) {
            error = e.message();
            qDebug().noquote() << QStringLiteral("Error checking multi-user migration: ") + error;
        }
        bool hasUsers = false;
        // Skipped when the open already failed, which keeps the first reason. A false result
        // counts as "no user table" only if `error` is still empty.
        if (error.isEmpty())
            hasUsers = StartupChain::checkMultiUserMigration(&error);
        if (!error.isEmpty()) {
            showFailed(error);
        } else {
            m_content
                = hasUsers ? StartupChain::buildAuthWrapper(m_config, this) : StartupChain::buildLegacyPinFlow(this);
            m_stack->addWidget(m_content);
            m_stack->setCurrentWidget(m_content);
            m_state = State::Ready;
        }
    } catch (const std::exception &e) {
        // The leading colons are needed: inside the class, errorText means the member function
        // without arguments.
        showFailed(::errorText(e));
    }
    // Sent after the screen has been switched, so a listener finds state(), content() and
    // errorText() up to date.
    emit stateChanged(m_state);
}
