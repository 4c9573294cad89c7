#include "screen_catalog.h"

#include "screens/shell/placeholder_page.h"

#include <QHash>

namespace {

QHash<QString, ScreenCatalog::Factory> &factories()
{
    static QHash<QString, ScreenCatalog::Factory> table;
    return table;
}

QHash<QString, ScreenCatalog::ArgumentFactory> &argumentFactories()
{
    static QHash<QString, ScreenCatalog::ArgumentFactory> table;
    return table;
}

const char *const kClassProperty = "zorvoScreenClass";

} // namespace

QWidget *ScreenCatalog::create(const QString &className, QWidget *parent)
{
    if (!factories().contains(className) && argumentFactories().contains(className))
        return createWithArgument(className, {}, parent);
    const auto it = factories().constFind(className);
    QWidget *screen = it != factories().constEnd() && *it ? (*it)(parent) : new PlaceholderPage(className, {}, parent);
    screen->setProperty(kClassProperty, className);
    return screen;
}

void ScreenCatalog::registerScreen(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

QWidget *ScreenCatalog::createWithArgument(const QString &className, const QVariantMap &argument, QWidget *parent)
{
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
