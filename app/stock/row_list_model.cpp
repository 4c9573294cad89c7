/*
 * Presents selected rows of a RowTable to Qt views by mapping each list position to a table row
 * number. value and rowMap look cells up through that mapping, and data answers views from it.
 */
#include "row_list_model.h"

RowListModel::RowListModel(QString display, QObject *parent)
    : QAbstractListModel(parent)
    , m_display(std::move(display))
{
}

void RowListModel::setRows(const RowTable *table, QList<int> rows)
{
    // Table and mapping change inside one reset, so views drop their old indexes and never pair
    // new rows with the old table.
    beginResetModel();
    m_table = table;
    m_rows = std::move(rows);
    endResetModel();
}

QVariant RowListModel::value(int listRow, const QString &column) const
{
    if (!m_table || listRow < 0 || listRow >= m_rows.size())
        return {};
    return m_table->value(m_rows.at(listRow), column);
}

QVariantMap RowListModel::rowMap(int listRow) const
{
    if (!m_table || listRow < 0 || listRow >= m_rows.size())
        return {};
    return m_table->row(m_rows.at(listRow));
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an item has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return value(index.row(), m_display);
    case TableRowRole:
        return m_rows.at(index.row());
    default:
        return {};
    }
}
