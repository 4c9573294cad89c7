/*
 * Turns a screen's class name into a widget, so that callers can open a screen knowing only a
 * string. One table of factories, shared by the whole process, backs creation, registration and
 * lookup. The created widget carries its class name as a dynamic property, which classNameOf()
 * reads back later.
 */
#include "screen_catalog.h"

#include "desktop_master_data_workspace.h"
#include "desktop_reports_workspace.h"
#include "desktop_settings_workspace.h"
#include "desktop_stok_workspace.h"
#include "screens/menu_page.h"
#include "screens/placeholder_page.h"

#include <QHash>

namespace {

// Being a function-local static, the table is built on first use, so registering is possible even
// from another file's static initialiser.
QHash<QString, ScreenCatalog::Factory> &factories()
{
    // The screens of the shell itself; every other area adds its own.
    static QHash<QString, ScreenCatalog::Factory> table = {
        { QStringLiteral("MenuPage"), [](QWidget *parent) -> QWidget * { return new MenuPage(parent); } },
        { QStringLiteral("DesktopMasterDataWorkspace"),
            [](QWidget *parent) -> QWidget * { return new DesktopMasterDataWorkspace(parent); } },
        { QStringLiteral("DesktopStokWorkspace"),
            [](QWidget *parent) -> QWidget * { return new DesktopStokWorkspace(parent); } },
        { QStringLiteral("DesktopReportsWorkspace"),
            [](QWidget *parent) -> QWidget * { return new DesktopReportsWorkspace(parent); } },
        { QStringLiteral("DesktopSettingsWorkspace"),
            [](QWidget *parent) -> QWidget * { return new DesktopSettingsWorkspace(parent); } },
    };
    return table;
}

const char *const kClassProperty = "zorvoScreenClass";

} // namespace

QWidget *ScreenCatalog::create(const QString &className, QWidget *parent)
{
    // An unknown name or an empty factory gives a PlaceholderPage. A factory must return a widget,
    // since its result is used unchecked.
    const auto it = factories().constFind(className);
    QWidget *screen = it != factories().constEnd() && *it ? (*it)(parent) : new PlaceholderPage(className, {}, parent);
    screen->setProperty(kClassProperty, className);
    return screen;
}

void ScreenCatalog::registerScreen(const QString &className, Factory factory)
{
    // Inserting under an existing name replaces that factory.
    factories().insert(className, std::move(factory));
}

bool ScreenCatalog::isRegistered(const QString &className)
{
    return factories().contains(className);
}

QString ScreenCatalog::classNameOf(const QWidget *screen)
{
    // A widget not made by create() yields an empty string.
    return screen ? screen->property(kClassProperty).toString() : QString();
}
