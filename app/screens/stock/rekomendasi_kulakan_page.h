/*
 * Declares the restock page widget, which holds one RekomendasiKulakan plan and a loading flag,
 * both readable from outside, beside pointers to its widgets and table model.
 */
#pragma once

#include "stock/rekomendasi_kulakan.h"

#include <QWidget>

// Pointers to these types are enough here; code that calls their members needs the full headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class KulakanTableModel;

// "Rekomendasi Kulakan (Smart PO)": the restock list with its suggested
// quantities, and the four ways to act on the selection.
class RekomendasiKulakanPage : public QWidget {
    Q_OBJECT

public:
    explicit RekomendasiKulakanPage(QWidget *parent = nullptr);

    // Refers to the page's own member, so copy the plan if it must outlive the page.
    const RekomendasiKulakan &plan() const { return m_plan; }
    bool isLoading() const { return m_loading; }

    void loadInitialData();
    void editQty(qint64 id);
    void showProcessSheet();
    void showWhatsAppPoDialog(const Rows &items);
    void transferToPembelian(const Rows &items);
    void exportPdf(const Rows &items, const QString &pemasokName);

private:
    void refresh();
    qint64 currentId() const;

    RekomendasiKulakan m_plan;
    // Starts true, so a page counts as loading before loadInitialData() is called.
    bool m_loading = true;
    QStackedWidget *m_body = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_pemasok = nullptr;
    QPushButton *m_tabs[3] = {};
    QPushButton *m_selectAll = nullptr;
    QTableView *m_table = nullptr;
    KulakanTableModel *m_model = nullptr;
    QLabel *m_empty = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_total = nullptr;
};
