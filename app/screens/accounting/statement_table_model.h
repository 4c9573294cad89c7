#pragma once

#include "database/row_table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>

// A read-only grid over a RowTable: the cells are formatted when shown, so a
// year of ledger lines costs nothing until it is scrolled to.
class StatementTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using CellFn = std::function<QVariant(const RowTable &table, int row, int column, int role)>;

    StatementTableModel(const QStringList &headers, CellFn cell, QObject *parent = nullptr);

    void setTable(RowTable table);
    // A column's header text placement (default: the style's).
    void setHeaderAlignment(int section, Qt::Alignment alignment) { m_headerAlignment.insert(section, alignment); }
    const RowTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    CellFn m_cell;
    QHash<int, Qt::Alignment> m_headerAlignment;
    RowTable m_table;
};
