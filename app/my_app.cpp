/*
 * Runs the application's root widget: a stack of screens over a registry of shared objects, both
 * tied to the current database engine. The constructor sets up the toolkit and calls build(),
 * which creates the registry, applies its theme and places the start-up page; a later engine
 * change arrives through the notifier and runs build() again. Navigation goes through pushScreen()
 * and pop(), where the last widget of the stack is the page on show. The registry must outlive the
 * screens, so teardown goes through discard(), which removes the stack first.
 */
#include "my_app.h"

#include "database/db_helper.h"
#include "helpers/theme_provider.h"
#include "screens/auth/auth_wrapper.h"
#include "screens/auth/login_page.h"
#include "screens/auth/pin_login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/auth/startup_chain.h"
#include "screens/auth/startup_page.h"
#include "screens/screen_areas.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/placeholder_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "widgets/app_fonts.h"
#include "widgets/dialog_guard.h"
#include "widgets/file_dialog_texts.h"
#include "widgets/icons.h"
#include "widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLocale>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Escape leaves a pushed page as its back arrow does: the arrow (by
// convention the visible button named "…Back") is pressed, so a page that
// asks before leaving still asks; a page without one is popped. Escape that a
// page or a field used itself never arrives here.
class EscapeLeavesPage : public QObject {
public:
    explicit EscapeLeavesPage(MyApp *app)
        : QObject(app)
        , m_app(app)
    {
    }

protected:
    // Installed on MyApp itself, so it sees a key press only after the focused widget and its
    // parents have let it pass. Returning true ends the event here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_app || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The first page stays: with a depth of 1 there is nothing beneath it to return to.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || m_app->depth() <= 1)
            return false;
        QWidget *top = m_app->currentScreen();
        // The search covers nested children too, and hidden or disabled buttons are passed over.
        // The first match ends the handling even if the page then stays open, so a page that asks
        // first is not popped behind its question.
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
            if (b->objectName().endsWith(QLatin1String("Back")) && b->isVisible() && b->isEnabled()) {
                b->click();
                return true;
            }
        }
        m_app->pop();
        return true;
    }

private:
    MyApp *m_app;
};

// Mixes each channel, alpha included, in a straight line: red 0.2 to 0.6 at t = 0.25 gives 0.2 +
// 0.4 * 0.25 = 0.3.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    QColor out;
    out.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
        lerp(from.alphaF(), to.alphaF()));
    return out;
}

QPalette blend(const QPalette &from, const QPalette &to, qreal t)
{
    QPalette out = to;
    // All groups are mixed, so disabled and inactive widgets fade together with the active ones.
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            out.setColor(group, role, blend(from.color(group, role), to.color(group, role), t));
        }
    }
    return out;
}

// A screen not built yet: a page naming it, with a way back.
MyApp::ScreenFactory placeholder(const QString &screen)
{
    return [screen](const QString &route, const AppConfig &, QWidget *parent) -> QWidget * {
        // Asked when the route is opened, not when the table is built, so a screen registered
        // after the first call of routes() is still found.
        if (ScreenCatalog::isRegistered(screen))
            return ScreenCatalog::create(screen, parent);
        return new PlaceholderPage(screen, route, parent);
    };
}

} // namespace

void DbEngineNotifier::setValue(const QString &value)
{
    if (value == m_value)
        return;
    // Stored before the signal, because build() reads value() again instead of taking the signal's
    // argument.
    m_value = value;
    emit valueChanged(m_value);
}

DbEngineNotifier &MyApp::desktopDbEngineNotifier()
{
    static DbEngineNotifier notifier;
    return notifier;
}

MyApp::MyApp(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("myApp"));
    // The toolkit's own texts (context menus, standard buttons, calendar
    // names) stay in U.S. English, but for the file dialogs, which speak the
    // screen's language; the program's texts are Indonesian and its numbers
    // and money use an explicit Indonesian locale, so they do not depend on
    // this default.
    const QLocale toolkitLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(toolkitLocale);
    setLocale(toolkitLocale);
    FileDialogTexts::install();
    AppFonts::applyApplicationFont();
    WheelGuard::install();
    DialogGuard::install();
    installEventFilter(new EscapeLeavesPage(this));
    // An icon that is already set is kept.
    if (QApplication::windowIcon().isNull()) {
        QIcon appIcon;
        for (int size : { 16, 24, 32, 48, 64, 128, 256 })
            appIcon.addPixmap(Icons::appIcon(size));
        QApplication::setWindowIcon(appIcon);
    }
    // Runs from 0 to 1, the fraction that blend() takes. It must exist before build(), whose
    // applyTheme() uses it at once.
    m_themeAnimation = new QVariantAnimation(this);
    m_themeAnimation->setDuration(kThemeAnimationMs);
    m_themeAnimation->setStartValue(0.0);
    m_themeAnimation->setEndValue(1.0);
    registerScreenAreas();
    setWindowTitle(m_config.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&desktopDbEngineNotifier(), &DbEngineNotifier::valueChanged, this, &MyApp::build);
    build();
}

MyApp::~MyApp()
{
    // Left to the QObject destructor, the children would go in the order they were added, the
    // registry before the screens that may still use it.
    discard();
}

AppRegistry *MyApp::registry() const
{
    return m_registry.data();
}

QString MyApp::registryKey() const
{
    return m_registry ? m_registry->key() : QString();
}

const QList<MyApp::Route> &MyApp::routes()
{
    // "/home" and "/main" share one factory: they are the same screen.
    static const ScreenFactory mainNavigation
        = [](const QString &, const AppConfig &config, QWidget *parent) -> QWidget * {
        return new MainNavigation(config, parent);
    };
    static const QList<Route> table = {
        { QStringLiteral("/main"), QStringLiteral("MainNavigation"), mainNavigation },
        { QStringLiteral("/home"), QStringLiteral("MainNavigation"), mainNavigation },
        { QStringLiteral("/info-toko"), QStringLiteral("InfoTokoPage"), placeholder(QStringLiteral("InfoTokoPage")) },
        { QStringLiteral("/backup"), QStringLiteral("BackupRestorePage"),
            placeholder(QStringLiteral("BackupRestorePage")) },
        { QStringLiteral("/hutang"), QStringLiteral("HutangPage"), placeholder(QStringLiteral("HutangPage")) },
        { QStringLiteral("/login"), QStringLiteral("LoginPage"),
            [](const QString &, const AppConfig &, QWidget *parent) -> QWidget * { return new LoginPage(parent); } },
        { QStringLiteral("/user-management"), QStringLiteral("UserListPage"),
            [](const QString &, const AppConfig &, QWidget *parent) -> QWidget * {
                return ScreenCatalog::create(QStringLiteral("UserListPage"), parent);
            } },
        { QStringLiteral("/db-settings"), QStringLiteral("DbSettingsPage"),
            placeholder(QStringLiteral("DbSettingsPage")) },
    };
    return table;
}

const MyApp::Route *MyApp::findRoute(const QString &name)
{
    for (const Route &r : routes()) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

// The notifier's signal runs build() before this returns. When the registry key changes, the
// screens that were open at the call, and possibly the calling one, are already deleted by then.
void MyApp::switchEngine(const QString &engine)
{
    desktopDbEngineNotifier().setValue(engine);
}

QWidget *MyApp::createRoute(const QString &name, QWidget *parent) const
{
    const Route *route = findRoute(name);
    if (!route) {
        qWarning().noquote() << QStringLiteral("MyApp: rute tidak dikenal: ") + name;
        return nullptr;
    }
    return route->factory(name, m_config, parent);
}

void MyApp::build()
{
    const QString engine = desktopDbEngineNotifier().value();
    const QString key = AppRegistry::keyFor(engine);
    // Compares registry keys, not engine names: two names with the same key keep the open screens.
    if (m_registry && m_navigator && m_registry->key() == key)
        return;
    discard();
    m_registry = new AppRegistry(engine, this);
    // Later theme changes are animated. The first theme is set at once and before placeShell(), so
    // the start-up page is created with its final colours.
    m_registry->watch<ThemeProvider>(this, [this] { applyTheme(true); });
    applyTheme(false);
    placeShell();
    emit shellRebuilt();
}

bool MyApp::isThemeAnimating() const
{
    return m_themeAnimation->state() == QAbstractAnimation::Running;
}

void MyApp::applyTheme(bool animate)
{
    if (!m_registry)
        return;
    const ThemeData theme = m_registry->get<ThemeProvider>().themeData();
    QFont font = QApplication::font();
    font.setFamilies(AppFonts::textFamilies());
    setFont(font);
    // Stopping and disconnecting comes first: the old handlers hold the previous pair of palettes
    // and would otherwise set them on each tick alongside the new ones.
    m_themeAnimation->stop();
    m_themeAnimation->disconnect(this);
    if (!animate) {
        setPalette(theme.palette);
        return;
    }
    // Taken from the widget, so a theme change halfway through a blend goes on from the mixed
    // colours without a jump.
    const QPalette from = palette();
    const QPalette to = theme.palette;
    connect(m_themeAnimation, &QVariantAnimation::valueChanged, this,
        [this, from, to](const QVariant &value) { setPalette(blend(from, to, value.toReal())); });
    // Ends on the exact target palette, free of rounding from the blend.
    connect(m_themeAnimation, &QVariantAnimation::finished, this, [this, to] { setPalette(to); });
    m_themeAnimation->start();
}

// Deletes at once, screens first and registry second. Both members are QPointers and turn null by
// themselves, so a second call, or one before the first build, does nothing.
void MyApp::discard()
{
    delete m_navigator;
    delete m_registry;
}

void MyApp::placeShell()
{
    m_navigator = new QStackedWidget(this);
    m_navigator->setObjectName(QStringLiteral("appNavigator"));
    layout()->addWidget(m_navigator);
    pushScreen(new StartupPage(m_config, m_navigator));
}

// Expects m_navigator to exist; the callers check it. The new screen goes to the end of the stack,
// which takes ownership of it.
void MyApp::pushScreen(QWidget *screen)
{
    m_navigator->addWidget(screen);
    m_navigator->setCurrentWidget(screen);
    if (auto *page = qobject_cast<PlaceholderPage *>(screen))
        page->setBackVisible(m_navigator->count() > 1);
    // Pages leave by their own back signal; only the page on top is taken off.
    if (screen->metaObject()->indexOfSignal("backRequested()") >= 0) {
        connect(screen, SIGNAL(backRequested()), this, SLOT(popScreen()));
    }
}

void MyApp::popScreen()
{
    // A direct call has no sender and does nothing. A page that signals twice is popped once:
    // after the first time it is no longer the current widget, so the page beneath stays.
    QWidget *screen = qobject_cast<QWidget *>(sender());
    if (screen && m_navigator && m_navigator->currentWidget() == screen)
        pop();
}

void MyApp::push(QWidget *screen)
{
    if (!screen)
        return;
    // push() takes ownership even when it cannot show the screen, so the caller never has to
    // delete it.
    if (!m_navigator) {
        screen->deleteLater();
        return;
    }
    screen->setParent(m_navigator);
    pushScreen(screen);
}

bool MyApp::pushNamed(const QString &route)
{
    if (!m_navigator)
        return false;
    QWidget *screen = createRoute(route, m_navigator);
    if (!screen)
        return false;
    pushScreen(screen);
    return true;
}

bool MyApp::pushReplacementNamed(const QString &route)
{
    if (!m_navigator)
        return false;
    // Created before the stack is touched, so an unknown route leaves the open screens as they
    // were.
    QWidget *screen = createRoute(route, m_navigator);
    if (!screen)
        return false;
    // Noted before pushScreen() makes the new screen current. From A, B the stack goes to A, B, C
    // and then to A, C.
    QWidget *old = m_navigator->currentWidget();
    pushScreen(screen);
    if (old) {
        m_navigator->removeWidget(old);
        old->deleteLater();
    }
    // pushScreen() still counted the old page. Replacing a lone page gives a count of 2 there and
    // shows the back arrow; now the count is 1 and the arrow is hidden again.
    if (auto *page = qobject_cast<PlaceholderPage *>(screen))
        page->setBackVisible(m_navigator->count() > 1);
    return true;
}

bool MyApp::pushNamedAndRemoveAll(const QString &route)
{
    if (!m_navigator)
        return false;
    QWidget *screen = createRoute(route, m_navigator);
    if (!screen)
        return false;
    // Collected before the push, so the list leaves out the new screen, and before the removals,
    // which shift the indexes.
    QList<QWidget *> below;
    for (int i = 0; i < m_navigator->count(); ++i)
        below << m_navigator->widget(i);
    pushScreen(screen);
    for (QWidget *old : below) {
        m_navigator->removeWidget(old);
        old->deleteLater();
    }
    if (auto *page = qobject_cast<PlaceholderPage *>(screen))
        page->setBackVisible(false);
    return true;
}

bool MyApp::pop()
{
    if (!m_navigator || m_navigator->count() <= 1)
        return false;
    QWidget *top = m_navigator->widget(m_navigator->count() - 1);
    m_navigator->removeWidget(top);
    // Deleted later, not here: the page may be the sender of the back signal being handled, with
    // its own code still on the call stack.
    top->deleteLater();
    // With three pages, removal leaves a count of 2, and index 1 is the page that lay beneath.
    m_navigator->setCurrentIndex(m_navigator->count() - 1);
    return true;
}

QWidget *MyApp::homeScreen() const
{
    return m_navigator && m_navigator->count() > 0 ? m_navigator->widget(0) : nullptr;
}

QWidget *MyApp::currentScreen() const
{
    return m_navigator ? m_navigator->currentWidget() : nullptr;
}

int MyApp::depth() const
{
    return m_navigator ? m_navigator->count() : 0;
}

MyApp *MyApp::of(const QWidget *widget)
{
    // Starts at the widget itself and climbs through its parents, so passing the MyApp returns it,
    // and null or an unattached widget gives null.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *app = qobject_cast<MyApp *>(const_cast<QWidget *>(w)))
            return app;
    }
    return nullptr;
}

bool MyApp::checkMultiUserMigration(QString *error)
{
    return StartupChain::checkMultiUserMigration(error);
}

bool MyApp::isPinTersimpan()
{
    return StartupChain::isPinTersimpan();
}

QWidget *MyApp::buildLegacyPinFlow(QWidget *parent)
{
    return StartupChain::buildLegacyPinFlow(parent);
}

QWidget *MyApp::buildAuthWrapper(const AppConfig &config, QWidget *parent)
{
    return StartupChain::buildAuthWrapper(config, parent);
}
