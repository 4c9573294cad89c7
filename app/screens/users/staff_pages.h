#pragma once

#include "users/staff_kind.h"

#include <QVariantMap>
#include <QWidget>

class CardListView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class StaffListModel;
namespace auth_ui {
class FormField;
}

// "Pekerja & Salesman": one card per list.
class PekerjaSalesmanMenuPage : public QWidget {
    Q_OBJECT

public:
    explicit PekerjaSalesmanMenuPage(QWidget *parent = nullptr);
};

// The list of one kind (workers or salesmen): search, count, cards, add,
// edit and soft delete. The kind's texts and columns come from StaffKind.
class StaffListPage : public QWidget {
    Q_OBJECT

public:
    StaffListPage(const StaffKind &kind, QWidget *parent = nullptr);

    const StaffKind &kind() const { return m_kind; }
    StaffListModel *model() const { return m_model; }
    void loadData();

private:
    void onSearchChanged();
    void openForm(const QVariantMap &row);
    void confirmDelete(const QVariantMap &row);
    void showState();

    const StaffKind &m_kind;
    StaffListModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_emptyAdd = nullptr;
    CardListView *m_list = nullptr;
    bool m_loading = true;
    bool m_manage = false;
};

// The add or edit form of one kind; closes itself after a successful save.
class StaffFormPage : public QWidget {
    Q_OBJECT

public:
    StaffFormPage(const StaffKind &kind, const QVariantMap &row = {}, QWidget *parent = nullptr);

private:
    void save();

    const StaffKind &m_kind;
    QVariantMap m_row;
    auth_ui::FormField *m_name = nullptr;
    auth_ui::FormField *m_phone = nullptr;
    auth_ui::FormField *m_address = nullptr;
    auth_ui::FormField *m_percent = nullptr;
    QPushButton *m_save = nullptr;
};
