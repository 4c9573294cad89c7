#pragma once

#include <QWidget>

namespace auth_ui {
class FormField;
}

// Sign-in of the single shop-wide PIN of early versions (preference
// `user_pin`), for data that has no user accounts yet.
class PinLoginPage : public QWidget {
    Q_OBJECT

public:
    explicit PinLoginPage(QWidget *parent = nullptr);

signals:
    void signedIn();

private:
    void cekPIN();
    void openForgetPin();

    auth_ui::FormField *m_pin;
};
