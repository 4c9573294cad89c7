/*
 * Serves a loaded table to Qt views through a list of row positions, so a search or a new order
 * replaces only that list and leaves the cells alone. Views ask by shown position, which is turned
 * into a loaded row before a cell, card or open mark is read. Open marks are kept by loaded row,
 * so they survive setShown and are dropped when setRows brings new rows.
 */
#include "report_rows_model.h"

ReportRowsModel::ReportRowsModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void ReportRowsModel::setRows(RowTable rows)
{
    beginResetModel();
    // A new table takes the old one's place instead of changing it, so handles from sharedRows
    // keep reading the old rows.
    m_rows = std::make_shared<const RowTable>(std::move(rows));
    m_open.clear();
    m_shown.clear();
    m_shown.reserve(m_rows->rowCount());
    for (qsizetype r = 0; r < m_rows->rowCount(); ++r)
        m_shown << r;
    endResetModel();
}

// Positions must lie within the loaded rows, as data passes them on unchecked. With {4, 1}, shown
// row 0 reads loaded row 4.
void ReportRowsModel::setShown(QList<qsizetype> shown)
{
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

void ReportRowsModel::clear()
{
    setRows(RowTable());
}

qsizetype ReportRowsModel::rowAt(int shownRow) const
{
    return shownRow >= 0 && shownRow < m_shown.size() ? m_shown[shownRow] : -1;
}

bool ReportRowsModel::isExpanded(int shownRow) const
{
    const qsizetype r = rowAt(shownRow);
    return r >= 0 && m_open.contains(r);
}

void ReportRowsModel::setExpanded(int shownRow, bool open)
{
    const qsizetype r = rowAt(shownRow);
    if (r < 0 || m_open.contains(r) == open)
        return;
    if (open)
        m_open.insert(r);
    else
        m_open.remove(r);
    const QModelIndex i = index(shownRow, 0);
    emit dataChanged(i, i, { ExpandedRole, CardRole });
}

int ReportRowsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts 0, as Qt expects of a flat table.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int ReportRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size() || index.column() >= m_columns.size())
        return {};
    const Column &c = m_columns[index.column()];
    const qsizetype r = m_shown[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return c.text(*m_rows, r);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.align);
    case CardRole:
        if (m_card)
            return QVariant::fromValue(m_card(*m_rows, r, index.row()));
        return {};
    case ExpandedRole:
        return m_open.contains(r);
    case ShapeRole:
        if (m_shape)
            return m_shape(*m_rows, r);
        return {};
    case Qt::ForegroundRole:
        if (c.color)
            return c.color(*m_rows, r);
        return {};
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Numbers follow the shown position, so they run from 1 without gaps after a search.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns.size() ? m_columns[section].header : QVariant();
}
