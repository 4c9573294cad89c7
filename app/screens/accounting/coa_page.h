#pragma once

#include <QWidget>

#include "models/coa_model.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class StatementTableModel;

// "Bagan Akun (COA)": the chart of accounts by code, filtered by type and a
// search text; user accounts can be added and, while unused, deleted.
class CoaPage : public QWidget {
    Q_OBJECT

public:
    explicit CoaPage(QWidget *parent = nullptr);

    void loadData();
    QDialog *showAddCoaDialog();
    void confirmDeleteCoa(const CoaModel &coa);
    const QList<CoaModel> &accounts() const { return m_list; }
    StatementTableModel *model() const { return m_model; }

    // The longest code the chart takes.
    static constexpr int kMaxKodeLength = 50;

private:
    void refreshState();

    QList<CoaModel> m_list;
    QString m_tipe = QStringLiteral("SEMUA");
    bool m_loading = true;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_stack = nullptr;
    QTableView *m_table = nullptr;
    StatementTableModel *m_model = nullptr;
};
