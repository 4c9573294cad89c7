/*
 * Declares the page for returns to a supplier. It owns its controller as a plain member and
 * controller() hands that out by reference, so the reference must not outlive the page.
 */
#pragma once

#include "stock/retur_beli_controller.h"

#include <QWidget>

// Named forward because the members are mere pointers; code that includes this header needs no Qt
// headers for them.
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

// "Retur Pembelian (Flexible)": any products back to a supplier, the refund
// into a chosen cash type.
class ReturBeliPage : public QWidget {
    Q_OBJECT

public:
    explicit ReturBeliPage(QWidget *parent = nullptr);

    ReturBeliController &controller() { return m_controller; }
    void pickProduct(const Row &produk);

private:
    void checkAccess();
    void tambahProduk();
    void showImeiDialog(const Row &produk, const QStringList &offered);
    void refresh();
    void prosesRetur();
    void simpan();

    ReturBeliController m_controller;
    QLineEdit *m_keterangan = nullptr;
    QStackedWidget *m_body = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_tambahLagi = nullptr;
    QPushButton *m_hapus = nullptr;
    bool m_filling = false;
};
