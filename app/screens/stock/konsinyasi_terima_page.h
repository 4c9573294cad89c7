#pragma once

#include "database/row_table.h"
#include "stock/konsinyasi_stok_model.h"

#include <QWidget>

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

    KonsinyasiStokModel *model() const { return m_model; }
    void selectSupplier(qint64 id);

protected:
    KonsinyasiTerimaPage(KonsinyasiStokModel::Kind kind, QWidget *parent);

private:
    bool isRetur() const;
    void loadData();
    void showPemasokSearchDialog();
    void tambahProdukKonsinyasi();
    void simpanPenerimaan();
    void refresh();
    QString supplierName() const;

    RowTable m_pemasok;
    KonsinyasiStokModel *m_model = nullptr;
    QPushButton *m_supplier = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_empty = nullptr;
    QLineEdit *m_catatan = nullptr;
    QPushButton *m_save = nullptr;
};

// "Retur Barang Titipan": unsold consignment goods given back to their
// supplier, at most what is in stock of each, as stock-out movements under
// one "RK" number.
class KonsinyasiReturPage : public KonsinyasiTerimaPage {
    Q_OBJECT

public:
    explicit KonsinyasiReturPage(QWidget *parent = nullptr);
};
