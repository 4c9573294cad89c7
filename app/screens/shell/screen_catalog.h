#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The screens the shell, the workspaces and the all-menu page open, by class
// name. A screen not built yet shows as a placeholder page naming its class;
// the area that builds it registers its factory under the same name.
class ScreenCatalog {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    ScreenCatalog() = delete;

    // A new screen of that class; a placeholder for one without a factory.
    static QWidget *create(const QString &className, QWidget *parent = nullptr);
    static void registerScreen(const QString &className, Factory factory);
    static bool isRegistered(const QString &className);
    // The class name of a screen made by create(), or empty text.
    static QString classNameOf(const QWidget *screen);
};
