#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class CircularProgress;

namespace auth_ui {
class FormField;
}

// Sign-in with user name and PIN. The page checks nothing against the
// accounts itself: it hands both to the sign-in service.
class LoginPage : public QWidget {
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString errorText() const { return m_error; }

signals:
    // After a successful sign-in, before the page is replaced.
    void signedIn();

private:
    void loadAutoLoginPreference();
    void login();
    void setBusy(bool busy);
    void setError(const QString &text);
    void openForgetPin();
    void openDatabaseSettings();

    auth_ui::FormField *m_username;
    auth_ui::FormField *m_pin;
    QCheckBox *m_autoLogin;
    QFrame *m_errorBox;
    QLabel *m_errorLabel;
    QPushButton *m_fixDb;
    QPushButton *m_loginButton;
    CircularProgress *m_spinner;
    bool m_busy = false;
    QString m_error;
};
