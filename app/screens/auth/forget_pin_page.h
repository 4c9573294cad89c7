#pragma once

#include "database/database.h"
#include "screens/auth/support_recovery_dialog.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class CircularProgress;

namespace auth_ui {
class FormField;
}

// Sets a new sign-in PIN for an administrator without signing in: proven by
// the master PIN, or by a recovery token from support for any active admin
// or owner account. Closes itself once the PIN is stored.
class ForgetPinPage : public QWidget {
    Q_OBJECT

public:
    explicit ForgetPinPage(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isVerified() const { return m_verified; }
    bool isSupportMode() const { return m_supportMode; }
    std::optional<Row> foundAccount() const { return m_found; }
    SupportRecoveryDialog *recoveryDialog() const { return m_dialog; }

signals:
    // Leaves the page: the back button, or the new PIN stored.
    void backRequested();

private:
    void checkUser();
    void verifyMasterPin();
    void saveNewPin();
    void showSupportRecoveryDialog();
    void verifyToken(const QString &token);
    void loadAdminUsers();
    void setBusy(bool busy);
    void refresh();

    auth_ui::FormField *m_username;
    auth_ui::FormField *m_masterPin;
    auth_ui::FormField *m_newPin;
    auth_ui::FormField *m_repeatPin;
    QFrame *m_verifyCard;
    QFrame *m_newPinCard;
    QLabel *m_verifyLine;
    QLabel *m_supportNote;
    QComboBox *m_adminCombo;
    QLabel *m_adminError;
    QPushButton *m_checkButton;
    CircularProgress *m_checkSpinner;
    QPushButton *m_verifyButton;
    QPushButton *m_saveButton;

    bool m_busy = false;
    std::optional<Row> m_found;
    bool m_verified = false;
    bool m_supportMode = false;
    Rows m_admins;
    std::optional<qint64> m_selectedAdmin;
    QString m_tokenText;
    QPointer<SupportRecoveryDialog> m_dialog;
};
