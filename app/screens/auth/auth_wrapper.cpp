/*
 * Runs the start-up check and shows the page it leads to. The first show starts checkAuth(), which
 * clears the state and puts up the loading page, then runPass() does the blocking work and records
 * its outcome in m_loading, m_dbError, m_setup and m_signIn. applyView() alone turns those fields
 * into a view, so they must be set before it is called. Loading and error pages are built once and
 * kept, whereas the body is made anew after each pass that needs one.
 */
#include "auth_wrapper.h"

#include "helpers/theme_provider.h"
#include "repositories/base/base_auth_repository.h"
#include "screens/auth/login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/shell/main_navigation.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

AuthWrapper::AuthWrapper(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("authWrapper"));
    m_loadingPage = buildLoading();
    m_stack->addWidget(m_loadingPage);
}

void AuthWrapper::showEvent(QShowEvent *event)
{
    // A widget gets a show event each time it reappears; m_started lets only the first one begin a
    // pass.
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    checkAuth();
}

QWidget *AuthWrapper::buildLoading()
{
    return auth_ui::waitingPage(
        QStringLiteral("authLoading"), QStringLiteral("Memeriksa akses..."), QStringLiteral("authLoadingText"), this);
}

// Also sets m_errorText, which applyView() fills in afterwards, so the page has to be built before
// any reason is written.
QWidget *AuthWrapper::buildError()
{
    const ThemeData theme = ThemeProvider().themeData();
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("authDbError"));
    auto *icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("authDbErrorIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("dns"), QColor(0xE5, 0x39, 0x35), 80));
    auto *title = auth_ui::heading(QStringLiteral("Koneksi Database Gagal"), page, 1.6);
    title->setObjectName(QStringLiteral("authDbErrorTitle"));
    m_errorText = auth_ui::reasonText(QStringLiteral("authDbErrorText"), page);
    auto *button
        = auth_ui::mainButton(QStringLiteral("Buka Pengaturan Database"), theme.primary, theme.onPrimary, page);
    button->setObjectName(QStringLiteral("openDbSettingsButton"));
    button->setIcon(QIcon(Icons::pixmap(QStringLiteral("settings"), theme.onPrimary, 20)));
    button->setMinimumWidth(300);
    connect(button, &QPushButton::clicked, this, &AuthWrapper::openDatabaseSettings);

    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(m_errorText);
    layout->addSpacing(24);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

void AuthWrapper::checkAuth()
{
    // All four fields are reset together, as a leftover error or set-up flag from the last pass
    // would otherwise decide the next view.
    m_loading = true;
    m_setup = false;
    m_signIn = false;
    m_dbError.clear();
    applyView();
    // The checks block for a moment (a server may be slow to answer): the
    // loading screen is painted first.
    QPointer<AuthWrapper> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // repaint() draws at once; update() would only queue the painting until runPass() had
        // returned.
        self->repaint();
        self->runPass();
    });
}

void AuthWrapper::runPass()
{
    try {
        // The catalogue goes through the repository already in place; on a
        // first start there may be none yet, and it is seeded once the
        // engine below has given one.
        const bool hadRepo = AuthService::hasAuthRepo();
        if (hadRepo)
            PermissionService::initializeDefaultPermissions();
        // False has two meanings here: users already exist, or the check failed. A non-empty
        // m_dbError tells the second case, which is why it is tested before any session is
        // restored.
        const bool setup = checkIfFirstTimeSetup();
        if (!hadRepo && AuthService::hasAuthRepo() && m_dbError.isEmpty())
            PermissionService::initializeDefaultPermissions();
        if (setup) {
            m_setup = true;
            m_loading = false;
        } else if (!m_dbError.isEmpty()) {
            // The engine did not open: nobody may be restored or signed in
            // from a repository of another engine.
            m_loading = false;
        } else {
            // Restoring comes before the sign-in test because that test looks at the current user
            // the restore may have set.
            if (AuthService::isAutoLoginEnabled())
                AuthService::restoreSession();
            // A sign-in that was due but failed leaves nobody signed in: the
            // sign-in page then, never the shell without a user.
            m_signIn = AuthService::shouldShowLogin() || !AuthService::currentUser();
            m_loading = false;
        }
    } catch (const std::exception &e) {
        // An exception that gets this far leaves m_dbError empty, so the user lands on the sign-in
        // page and not on the database error page.
        qDebug().noquote() << QStringLiteral("❌ Auth check error: ") + errorText(e);
        m_loading = false;
        m_signIn = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("❌ Auth check error: unknown");
        m_loading = false;
        m_signIn = true;
    }
    applyView();
    emit passFinished(m_view);
}

bool AuthWrapper::checkIfFirstTimeSetup()
{
    try {
        // The engine is the one the registry was built for; the wrapper only
        // asks it to open and takes its sign-in repository.
        const AppNavigator *app = AppNavigator::of(this);
        AppRegistry *registry = app && app->registry() ? app->registry() : AppRegistry::current();
        if (!registry)
            throw DbError(QStringLiteral("Registri aplikasi belum siap"));
        try {
            // The inner try gives a failed opening its own message and returns before
            // setAuthRepo(), so the repository in AuthService is left as it was.
            registry->openEngine();
        } catch (const std::exception &e) {
            m_dbError = registry->isMysql() ? errorText(e)
                                            : QStringLiteral("Gagal inisialisasi database SQLite: ") + errorText(e);
            m_loading = false;
            return false;
        }
        // The repository must be handed over first, since the next line asks AuthService for it.
        AuthService::setAuthRepo(registry->shared<BaseAuthRepository>());
        return !AuthService::authRepo().hasAnyUser();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        qDebug().noquote() << QStringLiteral("❌ Error checking first-time setup: ") + text;
        // The number is looked for anywhere in the message, and a match replaces the whole text
        // with a password hint.
        m_dbError = text.contains(QLatin1String("1045"))
            ? QStringLiteral("Access Denied: Silakan cek password database Anda.")
            : text;
        m_loading = false;
        return false;
    }
}

void AuthWrapper::openDatabaseSettings()
{
    AppNavigator *app = AppNavigator::of(this);
    if (!app || !app->pushNamed(QStringLiteral("/db-settings")))
        return;
    // Back from the settings page, the whole pass runs again.
    QPointer<AuthWrapper> self(this);
    // Read after the push has succeeded, the current screen is the settings page, and its
    // destruction serves as the sign of coming back.
    connect(app->currentScreen(), &QObject::destroyed, this, [self] {
        if (self)
            self->checkAuth();
    });
}

void AuthWrapper::applyView()
{
    // The order of the tests is the precedence: with m_loading false, an error text wins even if
    // m_signIn is true, and Main is left only when nothing else applies.
    View next = View::Main;
    if (m_loading)
        next = View::Loading;
    else if (!m_dbError.isEmpty())
        next = View::Error;
    else if (m_setup)
        next = View::Setup;
    else if (m_signIn)
        next = View::SignIn;

    if (next == View::Loading) {
        m_stack->setCurrentWidget(m_loadingPage);
    } else if (next == View::Error) {
        if (!m_errorPage) {
            m_errorPage = buildError();
            m_stack->addWidget(m_errorPage);
        }
        // The page is reused, so its text is set on every visit; a second failure may have another
        // reason.
        m_errorText->setText(m_dbError);
        m_stack->setCurrentWidget(m_errorPage);
    } else if (next != m_view || !m_body) {
        if (m_body) {
            m_stack->removeWidget(m_body);
            // Taking a widget out of the layout does not delete it. deleteLater() waits for the
            // event loop, so a page whose own signal led here is not destroyed in the middle of
            // its call.
            m_body->deleteLater();
        }
        if (next == View::Setup) {
            m_body = new PinSetupPage(this);
        } else if (next == View::SignIn) {
            m_body = new LoginPage(this);
        } else {
            // The main screen is the root's "/main" route; a wrapper shown
            // outside the root (a test harness) gets the shell directly.
            const AppNavigator *app = AppNavigator::of(this);
            // Both a missing navigator and a route that yields no widget end in the fallback
            // below.
            m_body = app ? app->createRoute(QStringLiteral("/main"), this) : nullptr;
            if (!m_body)
                m_body = new MainNavigation(m_config, this);
        }
        m_stack->addWidget(m_body);
        m_stack->setCurrentWidget(m_body);
    }
    // The body is dropped even while loading, so a pass that ends in the same view as before still
    // gets a fresh page, and body() stays null in these two views.
    if (next == View::Loading || next == View::Error) {
        if (m_body) {
            m_stack->removeWidget(m_body);
            m_body->deleteLater();
            m_body = nullptr;
        }
    }
    // Stored last, because the comparison above needs the view shown until now.
    m_view = next;
}
