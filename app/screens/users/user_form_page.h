#pragma once

#include "users/user_accounts.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
namespace auth_ui {
class FormField;
}

// "Tambah User" / "Edit User": one user's names, role, PINs and contacts.
// Stored PINs are never shown: the PIN fields start empty and a blank one
// keeps what is stored. Emits saved() after a successful save and closes.
class UserFormPage : public QWidget {
    Q_OBJECT

public:
    explicit UserFormPage(std::optional<qint64> userId = std::nullopt, QWidget *parent = nullptr);

    QString selectedRole() const { return m_role; }

signals:
    void saved();

private:
    void load();
    void applyRole();
    void save();
    UserAccounts::Input input() const;
    QWidget *hinted(auth_ui::FormField *field, const QString &hint);

    std::optional<qint64> m_userId;
    QString m_role;
    bool m_hasMasterPin = false;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_form = nullptr;
    auth_ui::FormField *m_fullName = nullptr;
    auth_ui::FormField *m_username = nullptr;
    QComboBox *m_roleBox = nullptr;
    auth_ui::FormField *m_pin = nullptr;
    auth_ui::FormField *m_email = nullptr;
    QWidget *m_masterPinBox = nullptr;
    auth_ui::FormField *m_masterPin = nullptr;
    auth_ui::FormField *m_phone = nullptr;
    QPushButton *m_save = nullptr;
};
