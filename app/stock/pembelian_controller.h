#pragma once

#include "database/database.h"
#include "database/row_table.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class BasePembelianRepository;

// What a save ended with: the text to show, and the number it was stored
// under when it was stored.
struct PembelianSaveResult {
    bool ok = false;
    QString message;
    QString noFaktur;
};

// The purchase being entered, shared by the purchase screens of one
// registry: the stock-tracked products and the suppliers to pick from, the
// cart with its total, the chosen supplier and the note. It outlives the
// screens, so an unsaved cart is there again when the purchase screen opens.
class PembelianController : public QObject {
    Q_OBJECT

public:
    explicit PembelianController(std::shared_ptr<BasePembelianRepository> repo, QObject *parent = nullptr);
    ~PembelianController() override;

    BasePembelianRepository &repository() const { return *m_repo; }

    // Loads the suppliers always and the products unless they are there.
    void initIfNeeded();
    void loadProdukWithStock();
    void loadPemasok();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    double total() const { return m_total; }

    // Every product with use_stock = 1, name order.
    const RowTable &semuaProduk() const { return m_produk; }
    // The rows of semuaProduk() the product search lets through, in order.
    const QList<int> &hasilPencarian() const { return m_hasil; }
    const RowTable &daftarPemasok() const { return m_pemasok; }
    // Rows of daftarPemasok() suggested for the supplier text; empty when
    // none are shown.
    const QList<int> &saranPemasok() const { return m_saran; }
    const std::optional<QVariantMap> &pemasokTerpilih() const { return m_terpilih; }
    const QList<QVariantMap> &keranjang() const { return m_keranjang; }

    // The three text fields of the purchase screen.
    QString supplierText() const { return m_supplierText; }
    QString searchText() const { return m_searchText; }
    QString catatan() const { return m_catatan; }
    void setSupplierText(const QString &text);
    void setSearchText(const QString &text);
    void setCatatan(const QString &text);

    void cariProduk(const QString &query);
    void cariSupplier(const QString &query);
    void setSupplier(const std::optional<QVariantMap> &supplier);
    // Adds the product's line, or replaces its line at the same place: the
    // later entry wins in every key. Validates nothing.
    void tambahProdukKeKeranjang(const QVariantMap &produk, double hargaModal, double qty, const QString &catatan = {},
        double diskon = 0, const QStringList &imeis = {});
    void hapusDariKeranjang(int index);
    void hitungTotal();
    // Empties the cart (the restock screen fills it anew).
    void kosongkanKeranjang();

    // Stores the cart as one purchase in one transaction; on success the
    // cart, total, supplier and note are emptied (the search text stays).
    // A call while a save runs is refused.
    PembelianSaveResult simpanPembelian();

signals:
    void changed();

private:
    void filterProduk();

    std::shared_ptr<BasePembelianRepository> m_repo;
    bool m_loading = true;
    bool m_saving = false;
    // The key of the purchase now in the cart (WriteKey) and what it was
    // made for: saving the same purchase again sends the same key.
    QString m_saveKey;
    QByteArray m_saveKeyFor;
    double m_total = 0;
    RowTable m_produk;
    QStringList m_produkKeys; // lower-cased name and barcode per product
    QList<int> m_hasil;
    RowTable m_pemasok;
    QList<int> m_saran;
    std::optional<QVariantMap> m_terpilih;
    QList<QVariantMap> m_keranjang;
    QString m_supplierText;
    QString m_searchText;
    QString m_catatan;
};
