#pragma once

#include "users/role_permission_editor.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// "Permission Role": switches each catalogue permission on or off for the
// cashier role or "admin", grouped by category with a search and counters;
// the switches are saved together, or every permission is reset to the
// built-in defaults.
class RolePermissionSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit RolePermissionSettingsPage(QWidget *parent = nullptr);

    const RolePermissionEditor &editor() const { return m_editor; }
    bool hasAccess() const { return m_access; }

private:
    void open();
    void load();
    void rebuild();
    QFrame *categoryCard(const RolePermissionEditor::Group &group);
    QFrame *permissionRow(const PermissionItem &item);
    void toggle(qint64 id, bool granted);
    void refreshCounters();
    void refreshPending();
    void save();
    void confirmReset();

    RolePermissionEditor m_editor;
    bool m_access = false;
    QComboBox *m_roleBox = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_saveIcon = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QPushButton *m_saveButton = nullptr;
    QHash<qint64, QFrame *> m_rows;
    QHash<QString, QLabel *> m_counters;
};
