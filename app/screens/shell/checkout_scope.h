#pragma once

#include <QWidget>

#include <memory>

class PenjualanController;
class AppRegistry;

// Destination 0 of the shell: the sales screen under a checkout controller of
// its own, made from the registry's repositories when the destination is
// shown and disposed with it.
class CheckoutScope : public QWidget {
    Q_OBJECT

public:
    explicit CheckoutScope(AppRegistry &registry, QWidget *parent = nullptr);
    ~CheckoutScope() override;

    PenjualanController *controller() const { return m_controller.get(); }
    QWidget *page() const { return m_page; }

    // The controller the sales screen inside `widget` works with: the nearest
    // scope's, else the registry's own.
    static PenjualanController *controllerFor(const QWidget *widget);

private:
    std::unique_ptr<PenjualanController> m_controller;
    QWidget *m_page;
};
