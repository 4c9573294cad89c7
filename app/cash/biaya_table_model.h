#pragma once

#include "database/row_table.h"

#include <QAbstractTableModel>

// The day's expenses (rows of `biaya`) as a table read straight from the
// repository's RowTable: category, description, amount and cash type, and
// per row the two lines of its card.
class BiayaTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Kategori, Deskripsi, Nominal, JenisKas, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,
        // "<kategori> - Rp <nominal>"
        TitleRole,
        // The description ("-" for a NULL one), then "Kas: <jenis_kas>".
        DetailRole,
    };

    explicit BiayaTableModel(QObject *parent = nullptr);

    void setTable(RowTable table);
    const RowTable &table() const { return m_table; }
    qint64 idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RowTable m_table;
    int m_id = -1;
    int m_kategori = -1;
    int m_deskripsi = -1;
    int m_nominal = -1;
    int m_jenisKas = -1;
};
