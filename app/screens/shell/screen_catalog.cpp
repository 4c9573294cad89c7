#include "screen_catalog.h"

#include "screens/shell/placeholder_page.h"

#include <QHash>

namespace {

QHash<QString, ScreenCatalog::Factory> &factories()
{
    static QHash<QString, ScreenCatalog::Factory> table;
    return table;
}

const char *const kClassProperty = "zorvoScreenClass";

} // namespace

QWidget *ScreenCatalog::create(const QString &className, QWidget *parent)
{
    const auto it = factories().constFind(className);
    QWidget *screen = it != factories().constEnd() && *it ? (*it)(parent) : new PlaceholderPage(className, {}, parent);
    screen->setProperty(kClassProperty, className);
    return screen;
}

void ScreenCatalog::registerScreen(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

bool ScreenCatalog::isRegistered(const QString &className)
{
    return factories().contains(className);
}

QString ScreenCatalog::classNameOf(const QWidget *screen)
{
    return screen ? screen->property(kClassProperty).toString() : QString();
}
