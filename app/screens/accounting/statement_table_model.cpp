/*
 * Serves table views from one RowTable and a cell callback. Counts and headers are answered here,
 * while each valid cell request goes to the callback with its role, so text, alignment and colours
 * are decided there.
 */
#include "statement_table_model.h"

StatementTableModel::StatementTableModel(const QStringList &headers, CellFn cell, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
    , m_cell(std::move(cell))
{
}

void StatementTableModel::setTable(RowTable table)
{
    // The swap must lie between the two reset calls, which make attached views drop indexes into
    // the old rows.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int StatementTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_table.rowCount());
}

int StatementTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant StatementTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount())
        return {};
    return m_cell(m_table, index.row(), index.column(), role);
}

QVariant StatementTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && m_headerAlignment.contains(section))
        return int(m_headerAlignment.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}
