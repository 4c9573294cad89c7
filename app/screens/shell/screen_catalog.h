#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

// The screens the shell, the workspaces and the all-menu page open, by class
// name. A screen not built yet shows as a placeholder page naming its class;
// the area that builds it registers its factory under the same name.
class ScreenCatalog {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    // A screen made for one record handed on by the screen that opens it.
    using ArgumentFactory = std::function<QWidget *(const QVariantMap &argument, QWidget *parent)>;

    ScreenCatalog() = delete;

    // A new screen of that class; a placeholder for one without a factory.
    static QWidget *create(const QString &className, QWidget *parent = nullptr);
    static void registerScreen(const QString &className, Factory factory);
    // A screen of that class for the record; a placeholder for a class
    // without an argument factory. create() gives it an empty record.
    static QWidget *createWithArgument(
        const QString &className, const QVariantMap &argument, QWidget *parent = nullptr);
    static void registerScreenWithArgument(const QString &className, ArgumentFactory factory);
    static bool isRegistered(const QString &className);
    // The class name of a screen made by create(), or empty text.
    static QString classNameOf(const QWidget *screen);
};
