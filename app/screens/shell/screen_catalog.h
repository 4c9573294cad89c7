#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

// The screens the shell, the workspaces and the all-menu page open, by class
// name. A screen not built yet shows as a placeholder page naming its class;
// the area that builds it registers its factory under the same name.
//
// A screen that needs rights is registered with them once here, so every way
// into it (rail, workspace, all-menu, a route, another screen) asks the same
// question when it opens: a user without them gets a refusal page in its place.
// Every registered screen has an entry, its rights or open to everyone; one
// without opens only for administrators and owners.
class ScreenCatalog {
public:
    struct Right {
        QString module;
        QString action;
    };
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

    // The rights the signed-in user needs for the screen, every one of them.
    // Without them create() makes an AccessDeniedPage showing `refusal`,
    // unless the screen shows its own refusal (`checksItself`): then only the
    // entries that lead to it are marked.
    static void requireRights(
        const QString &className, const QList<Right> &rights, const QString &refusal, bool checksItself = false);
    // The screen needs no right: any signed-in user opens it.
    static void openToEveryone(const QString &className);
    static bool hasRightsEntry(const QString &className);
    // Why the signed-in user may not open the screen; empty text when they may.
    static QString refusalFor(const QString &className);
    static bool mayOpen(const QString &className) { return refusalFor(className).isEmpty(); }
    // Every screen registered with rights, for the shell's checks and tests.
    static QStringList guardedScreens();
    // Every screen with a factory, sorted.
    static QStringList registeredScreens();
    // The class name of a screen made by create(), or empty text.
    static QString classNameOf(const QWidget *screen);
};
