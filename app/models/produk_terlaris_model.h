#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>
#include <vector>

// The best sellers of a day as the report query ranked them, narrowed by a
// search on the product name or code. Ranks follow the shown positions, so a
// search numbers its rows from 1.
class ProdukTerlarisModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RankRole = Qt::UserRole + 1, NamaRole, BarcodeRole, QtyRole, OmzetRole };

    explicit ProdukTerlarisModel(QObject *parent = nullptr);

    void setRows(RowTable rows);
    // Compared in lower case, not trimmed; empty shows every row.
    void setSearch(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void applySearch();

    RowTable m_rows;
    std::vector<qsizetype> m_shown;
    QString m_search;
    int m_nama = -1, m_barcode = -1, m_qty = -1, m_omzet = -1;
};
