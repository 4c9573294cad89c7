#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <vector>

// The product list: rows of the catalogue table as the repository ordered
// them, narrowed by a search text on the name or barcode. The rows stay in
// the table; the model keeps only the shown row numbers and the lower-case
// texts searched, so a shop of 100,000 products filters on every keystroke.
class ProdukListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NamaRole,
        BarcodeRole,
        FotoPathRole,
        KategoriNamaRole, // empty when the product has no known category
        SatuanRole, // "satuan_nama", else "satuan", else "PCS"; empty when neither key is present
        IsSewaRole,
        HargaJualRole,
        HargaJual2Role,
        HargaJual3Role,
        MinimalQty1Role,
        HargaQty1Role,
        MinimalQty2Role,
        HargaQty2Role,
        DendaRole,
        DurasiRole, // "satuan_durasi_sewa", "Hari" when missing
    };

    explicit ProdukListModel(QObject *parent = nullptr);

    // New rows; the search text stays and is applied to them.
    void setRows(RowTable rows);
    // Category names by id, looked up once per load of the categories.
    void setKategoriNames(QHash<qint64, QString> names);
    // Lower-cased, not trimmed; empty keeps every row.
    void setSearch(const QString &text);
    // Puts the loaded rows in one of the list's fixed orders without reading
    // them again, exactly as the local database orders them (texts by their
    // UTF-8 bytes, nulls first, equal keys newest first). The "most sold"
    // order takes the quantities sold by product id. False, and nothing
    // changed, for an order it does not know.
    bool sortLoaded(const QString &sortBy, const QHash<qint64, double> &terjual = {});

    QString search() const { return m_search; }
    const RowTable &rows() const { return m_rows; }
    // The table row shown at a list position.
    qsizetype sourceRow(int position) const { return m_shown.at(size_t(position)); }
    // The stored row shown at a list position, as a map.
    QVariantMap rowAt(int position) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void applySearch();

    RowTable m_rows;
    std::vector<QString> m_haystack; // per table row: name and barcode, lower case
    std::vector<qsizetype> m_order; // table rows in the order shown before the search
    std::vector<qsizetype> m_shown;
    QHash<qint64, QString> m_kategoriNames;
    QString m_search;
    struct Columns {
        int id = -1, nama = -1, barcode = -1, foto = -1, kategori = -1, satuanNama = -1, satuan = -1, isSewa = -1,
            harga = -1, harga2 = -1, harga3 = -1, minQty1 = -1, hargaQty1 = -1, minQty2 = -1, hargaQty2 = -1,
            denda = -1, durasi = -1;
    } m_col;
};
