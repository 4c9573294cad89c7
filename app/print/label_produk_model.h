#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>
#include <QList>

// The products of the label page over their RowTable, with the search of
// the page: a product shows when its name or its barcode, lower-cased,
// contains the lower-cased text, in the loaded order.
class LabelProdukModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NamaRole = Qt::UserRole + 1,
        BarcodeRole, // empty when the product has none
        HargaRole, // the selling price as a real number
        // "Barcode: <barcode>\nHarga: Rp <harga_jual as plain number text>"
        SubtitleRole,
    };

    explicit LabelProdukModel(QObject *parent = nullptr);

    void setTable(RowTable table);
    void setFilter(const QString &text);
    const RowTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    RowTable m_table;
    QList<qsizetype> m_shown;
    QString m_filter;
    int m_nama = -1;
    int m_barcode = -1;
    int m_harga = -1;
};
