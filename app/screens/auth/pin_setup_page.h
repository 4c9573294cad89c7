#pragma once

#include "services/maker_services.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QPushButton;
class CircularProgress;

namespace auth_ui {
class FormField;
}

// The warning shown before the first administrator is made: "BATAL" answers
// false, "SAYA MENGERTI" true; closing it any other way answers false.
class SecurityWarningDialog : public QDialog {
    Q_OBJECT

public:
    explicit SecurityWarningDialog(QWidget *parent = nullptr);

signals:
    void answered(bool understood);

protected:
    void done(int result) override;

private:
    bool m_answered = false;
};

// Creates the first administrator of the shop (user name, PIN and master PIN)
// through the sign-in repository of the chosen engine, and signs that account
// in.
class PinSetupPage : public QWidget {
    Q_OBJECT

public:
    explicit PinSetupPage(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }

signals:
    // The new administrator is signed in; the page gives way to the shell.
    void adminCreated(qint64 userId);

private:
    QWidget *buildForm(QWidget *parent);
    QWidget *buildFooter(QWidget *parent);
    QPushButton *socialCircle(const QString &objectName, const QColor &color, const QString &glyph,
        const QString &tooltip, MakerServices::Contact contact, QWidget *parent);
    bool validateForm();
    // Enter in the last field: the main button's step, or the consent
    // reminder while the button waits for the consent.
    void submitFromKeyboard();
    void warnConsent();
    void onMainButton();
    void createAdminUser();
    // Signs in exactly the account just made, by its id.
    bool signInCreated(qint64 id, const QString &pin);
    void setBusy(bool busy);
    void updateMainButton();
    void openDatabaseSettings();
    void openTerms();
    void openPrivacy();

    auth_ui::FormField *m_fullName = nullptr;
    auth_ui::FormField *m_username = nullptr;
    auth_ui::FormField *m_pin = nullptr;
    auth_ui::FormField *m_pinConfirm = nullptr;
    auth_ui::FormField *m_masterPin = nullptr;
    QCheckBox *m_consent = nullptr;
    QPushButton *m_mainButton = nullptr;
    CircularProgress *m_spinner = nullptr;
    bool m_busy = false;
};
