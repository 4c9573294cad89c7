#pragma once

#include "database/database.h"
#include "models/produk_list_model.h"

#include <QWidget>

#include <optional>

class ProdukItemDelegate;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// One product list: the shop's physical products or its rental units.
// Loads the rows of the chosen status, category and sort in one query and
// narrows them by the search text as it is typed.
class ProdukPage : public QWidget {
    Q_OBJECT

public:
    explicit ProdukPage(bool isSewa, QWidget *parent = nullptr);

    bool isSewa() const { return m_isSewa; }
    // Reloads the rows; a failure keeps the rows shown.
    void loadProduk();
    // Opens the editor for a new product (none) or for `produkEdit`.
    void showFormTambahProduk(const std::optional<Row> &produkEdit = std::nullopt);
    void showFormEditProduk(const Row &row) { showFormTambahProduk(row); }
    void scanBarcodeForSearch();
    void showImportDialog();
    // A sort chip: stored in the preferences, then the list reloads.
    void changeSorting(const QString &value);
    // A category chip (none for every category); not stored.
    void setKategori(std::optional<qint64> id);

    ProdukListModel *model() const { return m_model; }
    ProdukItemDelegate *delegate() const { return m_delegate; }
    QListView *listView() const { return m_list; }
    QString sortBy() const { return m_sortBy; }
    int statusAktif() const { return m_statusAktif; }
    std::optional<qint64> selectedKategoriId() const { return m_selectedKategoriId; }
    bool canCreate() const { return m_canCreate; }
    bool canUpdate() const { return m_canUpdate; }
    bool canImport() const { return m_canImport; }
    bool canDelete() const { return m_canDelete; }

    // The sort values in chip order, with their chip texts.
    static const QList<std::pair<QString, QString>> &sortChips();

private:
    void loadConfigDanProduk();
    void checkPermissions();
    void loadKategori();
    void setStatus(int status);
    void showFilterSheet();
    void handleDeleteOrArchive(const Row &row);
    void handleRestore(const Row &row);
    void refreshStatusSwitch();
    void refreshEmpty();

    bool m_isSewa;
    QString m_hargaTingkatMode = QStringLiteral("pelanggan");
    bool m_canCreate = false;
    bool m_canUpdate = false;
    bool m_canImport = false;
    bool m_canDelete = false;
    QString m_sortBy = QStringLiteral("newest");
    int m_statusAktif = 1;
    Rows m_kategoriList;
    std::optional<qint64> m_selectedKategoriId;
    bool m_fiturImei = false;
    bool m_stokAlertEnabled = false;
    QString m_stokAlertMode = QStringLiteral("global");

    ProdukListModel *m_model = nullptr;
    ProdukItemDelegate *m_delegate = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_aktif = nullptr;
    QPushButton *m_arsip = nullptr;
};
