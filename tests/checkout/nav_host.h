#pragma once

#include "services/app_registry.h"
#include "widgets/app_navigator.h"

#include <QStackedLayout>
#include <QWidget>

namespace till {

// A window with a stack of pages, as the shell gives the sales screen: a page
// (the scanner, a second sales screen) is pushed over it and popped when done.
class NavHost : public QWidget, public AppNavigator {
public:
    NavHost()
        : m_stack(new QStackedLayout(this))
    {
        setObjectName(QStringLiteral("navHost"));
    }
    const AppConfig &config() const override { return m_config; }
    AppRegistry *registry() const override { return AppRegistry::current(); }
    QWidget *createRoute(const QString &, QWidget *) const override { return nullptr; }
    bool pushNamed(const QString &) override { return false; }
    void push(QWidget *screen) override
    {
        m_stack->addWidget(screen);
        m_stack->setCurrentWidget(screen);
    }
    bool pushReplacementNamed(const QString &) override { return false; }
    bool pushNamedAndRemoveAll(const QString &) override { return false; }
    bool pop() override
    {
        if (m_stack->count() < 2)
            return false;
        QWidget *top = m_stack->currentWidget();
        m_stack->removeWidget(top);
        top->hide();
        top->deleteLater();
        m_stack->setCurrentIndex(m_stack->count() - 1);
        return true;
    }
    QWidget *currentScreen() const override { return m_stack->currentWidget(); }

private:
    QStackedLayout *m_stack;
    AppConfig m_config;
};

} // namespace till
