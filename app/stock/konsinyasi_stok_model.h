#pragma once

#include "database/row_table.h"
#include "database/write_key.h"
#include "formats/typed_number.h"

#include <QAbstractTableModel>
#include <QHash>

#include <optional>

class BasePembelianRepository;

// The consignment products of the chosen supplier with a quantity each:
// what came in (a receipt, with an editable deposit price) or what goes back
// (a return, of products in stock, at most their stock, at their cost
// price). An entry starts at quantity 0 and the product's cost price;
// entries are kept until another supplier is chosen.
class KonsinyasiStokModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Produk, Qty, HargaSetor, ColumnCount };
    enum class Kind { Terima, Retur };

    explicit KonsinyasiStokModel(Kind kind = Kind::Terima, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }

    // Every stock-tracked product; the consignment ones are kept.
    void setProducts(const RowTable &products);
    // Shows the supplier's products; a different supplier empties the entries.
    void setSupplier(std::optional<qint64> idPemasok);
    std::optional<qint64> supplier() const { return m_supplier; }

    double qty(int row) const;
    double harga(int row) const;
    qint64 idProduk(int row) const;
    // The quantity typed in its dialog, by the quantity rule of every
    // quantity field ("1,5" and "1.5" alike); a negative or unreadable text
    // is refused with its message.
    static TypedNumber::Reading readQty(const QString &text);

    // Why nothing can be received yet, or empty text.
    QString validationError() const;
    // Stores the receipt as one consignment purchase, or the return as its
    // stock-out movements ("RK" number), in one transaction; returns the
    // number. Throws with the user's text when there is nothing to store.
    QString simpan(BasePembelianRepository &repo, const QString &supplierName, const QString &catatan);
    // Forgets every typed quantity and price (after a save).
    void clearEntries();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A typed quantity or deposit price was not taken: the field message.
    void refused(const QString &message);

private:
    struct Entry {
        double qty = 0;
        double harga = 0;
        double max = 0; // a return's bound: the stock when the entry was made
    };
    QString simpanRetur(BasePembelianRepository &repo, const QString &supplierName, const QString &catatan);
    QString simpanTerima(BasePembelianRepository &repo, const QString &supplierName, const QString &catatan);
    QVariantList choiceOf(const QString &supplierName, const QString &catatan) const;
    Entry &entryAt(int row);
    void filterRows();

    Kind m_kind;
    RowTable m_products; // consignment products, newest first
    QList<int> m_rows; // of the chosen supplier
    std::optional<qint64> m_supplier;
    QHash<qint64, Entry> m_entries;
    QList<qint64> m_order; // entries in the order they were made
    HeldWriteKey m_saveKey; // the receipt or return being stored, kept across presses
};
