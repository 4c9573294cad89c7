#pragma once

#include "stock/retur_jual_controller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QStandardItemModel;

// "Retur Penjualan (Strict)": goods back from a customer against one
// completed sale, the refund paid from a chosen cash type.
class ReturJualPage : public QWidget {
    Q_OBJECT

public:
    explicit ReturJualPage(QWidget *parent = nullptr);

    ReturJualController &controller() { return m_controller; }

private:
    void checkAccess();
    void cariFaktur();
    void refresh();
    void updateSteppers();
    int currentLine() const; // -1 when no line is chosen
    void showImeiDialog(int line, const QStringList &offered);
    void prosesRetur();
    void simpan();

    ReturJualController m_controller;
    QLineEdit *m_faktur = nullptr;
    QPushButton *m_cari = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_band = nullptr;
    QLabel *m_total = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
};
