#pragma once

#include "database/row_table.h"

#include <QWidget>

class KonsinyasiTerimaModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Penerimaan Titipan": goods a supplier leaves on consignment. The user
// picks the supplier, enters what came in of each of its consignment
// products and at which deposit price, and saves one consignment receipt.
class KonsinyasiTerimaPage : public QWidget {
    Q_OBJECT

public:
    explicit KonsinyasiTerimaPage(QWidget *parent = nullptr);

    KonsinyasiTerimaModel *model() const { return m_model; }
    void selectSupplier(qint64 id);

private:
    void loadData();
    void showPemasokSearchDialog();
    void tambahProdukKonsinyasi();
    void simpanPenerimaan();
    void refresh();
    QString supplierName() const;

    RowTable m_pemasok;
    KonsinyasiTerimaModel *m_model = nullptr;
    QPushButton *m_supplier = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_empty = nullptr;
    QLineEdit *m_catatan = nullptr;
    QPushButton *m_save = nullptr;
};
