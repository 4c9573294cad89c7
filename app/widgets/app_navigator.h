#pragma once

#include <QString>

class AppRegistry;
class QWidget;

// The application configuration handed from the entry function down to the
// start-up chain and the shell.
struct AppConfig {
    QString title = QStringLiteral("Zorvo Offline Pro");
};

// What a screen asks of the application's root: navigation within the
// shell and the shared objects of the active engine. The root implements it;
// screens find it with of() and never include the root itself.
class AppNavigator {
public:
    virtual ~AppNavigator() = default;

    virtual const AppConfig &config() const = 0;
    virtual AppRegistry *registry() const = 0;

    // A new screen for the named route, or null for an unknown route.
    virtual QWidget *createRoute(const QString &name, QWidget *parent = nullptr) const = 0;
    // False for an unknown route or nothing to pop.
    virtual bool pushNamed(const QString &route) = 0;
    virtual void push(QWidget *screen) = 0;
    virtual bool pushReplacementNamed(const QString &route) = 0;
    // Pushes the route and removes every screen below it.
    virtual bool pushNamedAndRemoveAll(const QString &route) = 0;
    virtual bool pop() = 0;
    virtual QWidget *currentScreen() const = 0;
    // Makes the application use the database engine ("sqlite" or "mysql");
    // a change rebuilds every screen. Nothing happens by default.
    virtual void switchEngine(const QString &engine) { (void)engine; }

    // The navigator that `widget` is shown in, or null.
    static AppNavigator *of(const QWidget *widget);
};
