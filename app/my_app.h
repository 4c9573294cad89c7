#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/app_navigator.h"

class AppRegistry;
class QStackedWidget;
class QVariantAnimation;

// The active database engine ("sqlite" or "mysql"), process-wide. Setting the
// value it already holds notifies nobody.
class DbEngineNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)

public:
    QString value() const { return m_value; }
    void setValue(const QString &value);

signals:
    void valueChanged(const QString &value);

private:
    QString m_value = QStringLiteral("sqlite");
};

// The root of the screen tree. It follows the engine notifier: for each engine
// value it places the registry of shared objects and beneath it the shell, a
// navigation stack whose first page is the start-up chain. A change of engine
// discards both, with every open screen, and builds them anew.
class MyApp : public QWidget, public AppNavigator {
    Q_OBJECT

public:
    using ScreenFactory = std::function<QWidget *(const QString &route, const AppConfig &config, QWidget *parent)>;
    struct Route {
        QString name;
        QString screen; // class name of the screen it shows
        ScreenFactory factory;
    };

    static DbEngineNotifier &desktopDbEngineNotifier();

    explicit MyApp(const AppConfig &config, QWidget *parent = nullptr);
    ~MyApp() override;

    const AppConfig &config() const override { return m_config; }
    AppRegistry *registry() const override;
    QString registryKey() const;

    // The named routes, in table order.
    static const QList<Route> &routes();
    static const Route *findRoute(const QString &name);
    // A new screen for the route, or null for an unknown route.
    QWidget *createRoute(const QString &name, QWidget *parent = nullptr) const override;

    // Navigation within the shell. False for an unknown route or nothing to pop.
    // A pushed screen with a backRequested() signal is popped by it.
    bool pushNamed(const QString &route) override;
    void push(QWidget *screen) override;
    bool pushReplacementNamed(const QString &route) override;
    // Pushes the route and removes every screen below it.
    bool pushNamedAndRemoveAll(const QString &route) override;
    bool pop() override;
    void switchEngine(const QString &engine) override;

    QWidget *homeScreen() const;
    QWidget *currentScreen() const override;
    int depth() const;

    // The MyApp that `widget` is shown in, or null.
    static MyApp *of(const QWidget *widget);

    // Start-up chain. Whether the local database has the multi-user table
    // `users`; false on any error, whose text goes to `error` when given.
    static bool checkMultiUserMigration(QString *error = nullptr);
    // Whether the preference store holds the single PIN of early versions.
    static bool isPinTersimpan();
    static QWidget *buildLegacyPinFlow(QWidget *parent);
    static QWidget *buildAuthWrapper(const AppConfig &config, QWidget *parent);

    // A change of theme blends the shell's colours from the old theme to the
    // new one over this time.
    static constexpr int kThemeAnimationMs = 200;
    bool isThemeAnimating() const;

public slots:
    // Places the registry and the shell for the current engine value; keeps
    // them when the registry key is unchanged.
    void build();

signals:
    void shellRebuilt();

private slots:
    void popScreen();

private:
    void discard();
    void placeShell();
    void pushScreen(QWidget *screen);
    // The registry's theme on this widget (and so on every screen below it);
    // animated from the colours shown now unless `animate` is false.
    void applyTheme(bool animate);

    AppConfig m_config;
    QPointer<AppRegistry> m_registry;
    QPointer<QStackedWidget> m_navigator;
    QVariantAnimation *m_themeAnimation = nullptr;
};
