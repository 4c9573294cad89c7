#pragma once

#include <QWidget>

class HutangModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// "Daftar Hutang Pelanggan": the customers who still owe, one per phone
// number, largest debt first; opens a customer's invoices.
class HutangPage : public QWidget {
    Q_OBJECT

public:
    explicit HutangPage(QWidget *parent = nullptr);

    HutangModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    void loadPelangganHutang();
    void openRow(int row);

private:
    void refreshState();

    HutangModel *m_model = nullptr;
    bool m_isLoading = true;
    QWidget *m_summary = nullptr;
    QLabel *m_summaryTotal = nullptr;
    QLabel *m_summaryCount = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QLabel *m_emptyIcon = nullptr;
};
