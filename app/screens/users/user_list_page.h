#pragma once

#include <QWidget>

class CardListView;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class UserListModel;

// "Kelola User": the users as cards (the deactivated ones last, marked), with
// adding, editing, a PIN reset after the signed-in user's own PIN,
// deactivation, bringing a user back (administrators only) and sign-out. The
// route "/user-management" and the pane "Manajemen Pengguna".
class UserListPage : public QWidget {
    Q_OBJECT

public:
    explicit UserListPage(QWidget *parent = nullptr);

    UserListModel *model() const { return m_model; }
    bool hasAccess() const { return m_access; }
    void reload();

private:
    void open();
    void openForm(qint64 id);
    void showMenu(int row);
    bool isAdministratorRow(int row) const;
    void resetPin(qint64 id, const QString &fullName);
    void deactivate(qint64 id, const QString &fullName);
    void activate(qint64 id);
    void confirmLogout();

    UserListModel *m_model = nullptr;
    CardListView *m_list = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_add = nullptr;
    bool m_access = false;
};
