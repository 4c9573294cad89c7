#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class PembelianController;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RowListModel;

// "Pembelian": a purchase from a supplier (stock in). The cart lives in the
// shared PembelianController, so it is still there when the screen opens
// again; a successful save empties it and closes the screen.
class PembelianPage : public QWidget {
    Q_OBJECT

public:
    explicit PembelianPage(QWidget *parent = nullptr);
    ~PembelianPage() override;

    // Values of a cart line being edited in the product dialog.
    struct LineValues {
        double qty = 1;
        double harga = 0;
        double diskon = 0;
        QString catatan;
    };

    // The product dialog for a new line, or for editing one.
    void openScanned();
    void showProductInputDialog(const QVariantMap &produk, const std::optional<LineValues> &existing = {});
    void showKeranjangModal();

private:
    void refresh();
    void placeSuggestions();
    void showImeiInput(const QVariantMap &produk, double qty, double harga, double diskon, const QString &catatan,
        QDialog *productDialog);
    void save();
    void rebuildCartSheet();

    PembelianController &m_controller;
    RowListModel *m_produkModel = nullptr;
    RowListModel *m_saranModel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_supplier = nullptr;
    QToolButton *m_supplierClear = nullptr;
    QLineEdit *m_catatan = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_searchClear = nullptr;
    QListView *m_produk = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_saran = nullptr;
    QFrame *m_cartBar = nullptr;
    QPushButton *m_cartOpen = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<QDialog> m_cartSheet;
};
