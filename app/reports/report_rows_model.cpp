#include "report_rows_model.h"

ReportRowsModel::ReportRowsModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void ReportRowsModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_shown.clear();
    m_shown.reserve(m_rows.rowCount());
    for (qsizetype r = 0; r < m_rows.rowCount(); ++r)
        m_shown << r;
    endResetModel();
}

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

int ReportRowsModel::rowCount(const QModelIndex &parent) const
{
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
        return c.text(m_rows, r);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.align);
    case Qt::ForegroundRole:
        if (c.color)
            return c.color(m_rows, r);
        return {};
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns.size() ? m_columns[section].header : QVariant();
}
