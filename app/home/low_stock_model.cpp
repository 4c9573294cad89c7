/*
 * Serves the low-stock rows as a two-column table: the name with its limit on a second line, then
 * the stock and unit in bold red, aligned right. The rows and global threshold are set at
 * construction, and the texts are built from them through HomeRules at each request.
 */
#include "low_stock_model.h"

#include "home_figures.h"

#include <QColor>
#include <QFont>

LowStockModel::LowStockModel(QList<QVariantMap> rows, double globalQty, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
    , m_globalQty(globalQty)
{
}

int LowStockModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children, so a valid parent gives 0, as Qt expects of a table model.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LowStockModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant LowStockModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == 0) {
            const QString nama = row.value(QStringLiteral("nama")).toString();
            return QString((nama.isEmpty() ? QStringLiteral("-") : nama) + QStringLiteral("\nBatas: ")
                + HomeRules::lowStockLimit(row, m_globalQty));
        }
        // A stock of 2.5 in a row without a unit reads "2,5 PCS".
        return QString(
            HomeRules::plainReal(row.value(QStringLiteral("current_stock"))) + u' ' + HomeRules::lowStockUnit(row));
    }
    if (index.column() == 0 && role == Qt::DecorationRole && !m_icon.isNull())
        return m_icon;
    if (index.column() == 1) {
        if (role == Qt::ForegroundRole)
            return QColor(0xd3, 0x2f, 0x2f);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}
