/*
 * Maps screen class names to factories and to the rights needed to open them, and creates screens
 * on request. Registration fills three tables: plain factories, factories taking an argument, and
 * guards. create() and createWithArgument() ask the guard first, so a refused screen's factory
 * never runs. They then build the screen, or a placeholder if none is registered, and tag it with
 * its class name for classNameOf().
 */
#include "screen_catalog.h"

#include "screens/shell/access_denied_page.h"
#include "screens/shell/placeholder_page.h"
#include "services/permission_service.h"

#include <QHash>

namespace {

QHash<QString, ScreenCatalog::Factory> &factories()
{
    // Built on first use, so registration works even from another file's static initialiser.
    static QHash<QString, ScreenCatalog::Factory> table;
    return table;
}

QHash<QString, ScreenCatalog::ArgumentFactory> &argumentFactories()
{
    static QHash<QString, ScreenCatalog::ArgumentFactory> table;
    return table;
}

struct Guard {
    QList<ScreenCatalog::Right> rights;
    QString refusal;
    bool checksItself = false;
};

// A registered screen nobody gave an entry: a pair no catalogue entry has, so
// only the roles that pass every check open it.
Guard withoutEntry(const QString &className)
{
    return Guard { { { className, QStringLiteral("open") } },
        QStringLiteral("Akses ditolak! Halaman ini hanya untuk admin dan pemilik toko."), false };
}

QHash<QString, Guard> &guards()
{
    static QHash<QString, Guard> table;
    return table;
}

const char *const kClassProperty = "zorvoScreenClass";

// The refusal page in place of a screen the user may not open; null when
// they may (or the screen refuses by itself).
QWidget *refusedScreen(const QString &className, QWidget *parent)
{
    const auto it = guards().constFind(className);
    // Such a screen is built whatever its rights say, though refusalFor() still evaluates them for
    // callers who ask directly.
    if (it != guards().constEnd() && it->checksItself)
        return nullptr;
    const QString refusal = ScreenCatalog::refusalFor(className);
    return refusal.isEmpty() ? nullptr : new AccessDeniedPage(className, refusal, parent);
}

} // namespace

QWidget *ScreenCatalog::create(const QString &className, QWidget *parent)
{
    // A plain factory wins when both kinds exist. With only an argument factory the screen gets an
    // empty map, which that factory must accept.
    if (!factories().contains(className) && argumentFactories().contains(className))
        return createWithArgument(className, {}, parent);
    if (QWidget *refused = refusedScreen(className, parent))
        return refused;
    const auto it = factories().constFind(className);
    QWidget *screen = it != factories().constEnd() && *it ? (*it)(parent) : new PlaceholderPage(className, {}, parent);
    // Placeholders are tagged too; a refusal page has already been returned above.
    screen->setProperty(kClassProperty, className);
    return screen;
}

void ScreenCatalog::registerScreen(const QString &className, Factory factory)
{
    // Registering a name again replaces the earlier factory.
    factories().insert(className, std::move(factory));
}

QWidget *ScreenCatalog::createWithArgument(const QString &className, const QVariantMap &argument, QWidget *parent)
{
    if (QWidget *refused = refusedScreen(className, parent))
        return refused;
    const auto it = argumentFactories().constFind(className);
    QWidget *screen = it != argumentFactories().constEnd() && *it ? (*it)(argument, parent)
                                                                  : new PlaceholderPage(className, {}, parent);
    screen->setProperty(kClassProperty, className);
    return screen;
}

void ScreenCatalog::registerScreenWithArgument(const QString &className, ArgumentFactory factory)
{
    argumentFactories().insert(className, std::move(factory));
}

bool ScreenCatalog::isRegistered(const QString &className)
{
    return factories().contains(className) || argumentFactories().contains(className);
}

QString ScreenCatalog::classNameOf(const QWidget *screen)
{
    return screen ? screen->property(kClassProperty).toString() : QString();
}

void ScreenCatalog::requireRights(
    const QString &className, const QList<Right> &rights, const QString &refusal, bool checksItself)
{
    guards().insert(className, Guard { rights, refusal, checksItself });
}

void ScreenCatalog::openToEveryone(const QString &className)
{
    // An entry with no rights differs from having no entry: a registered screen without one falls
    // back to withoutEntry() and is closed to ordinary roles.
    guards().insert(className, Guard {});
}

bool ScreenCatalog::hasRightsEntry(const QString &className)
{
    return guards().contains(className);
}

// Returns the refusal text, or an empty string when the user may open the screen. Every listed
// right is needed, and the first one missing ends the check.
QString ScreenCatalog::refusalFor(const QString &className)
{
    const auto it = guards().constFind(className);
    if (it == guards().constEnd() && !isRegistered(className))
        return {}; // the placeholder of a screen not built yet
    const Guard guard = it != guards().constEnd() ? *it : withoutEntry(className);
    for (const Right &right : guard.rights) {
        // A check that fails answers false: the screen stays closed.
        if (!PermissionService::hasPermission(right.module, right.action))
            return guard.refusal;
    }
    return {};
}

QStringList ScreenCatalog::guardedScreens()
{
    QStringList names;
    for (auto it = guards().cbegin(); it != guards().cend(); ++it) {
        // Screens open to everyone have an entry but no rights, so they are left out.
        if (!it->rights.isEmpty())
            names << it.key();
    }
    names.sort();
    return names;
}

QStringList ScreenCatalog::registeredScreens()
{
    QStringList names = factories().keys();
    for (const QString &name : argumentFactories().keys()) {
        if (!names.contains(name))
            names << name;
    }
    // Hash order is arbitrary; sorting makes the result repeatable.
    names.sort();
    return names;
}
