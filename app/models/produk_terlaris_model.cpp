/*
 * Keeps the full report table and, beside it, m_shown: the table row numbers that pass the search,
 * in table order. New rows and new search text both rebuild that list inside a model reset, so
 * views never meet a half-built one. data() maps a view row through m_shown to a table row before
 * it reads a cell.
 */
#include "produk_terlaris_model.h"

#include "database/row_values.h"

ProdukTerlarisModel::ProdukTerlarisModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ProdukTerlarisModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Looked up once per table and before applySearch(), which reads the cells through these
    // positions.
    m_nama = m_rows.columnIndex(QStringLiteral("nama_produk"));
    m_barcode = m_rows.columnIndex(QStringLiteral("barcode"));
    m_qty = m_rows.columnIndex(QStringLiteral("qty_terjual"));
    m_omzet = m_rows.columnIndex(QStringLiteral("omzet"));
    applySearch();
    endResetModel();
}

void ProdukTerlarisModel::setSearch(const QString &text)
{
    beginResetModel();
    m_search = text.toLower();
    applySearch();
    endResetModel();
}

void ProdukTerlarisModel::applySearch()
{
    m_shown.clear();
    for (qsizetype r = 0; r < m_rows.rowCount(); ++r) {
        if (m_search.isEmpty() || m_rows.cell(r, m_nama).toString().toLower().contains(m_search)
            || m_rows.cell(r, m_barcode).toString().toLower().contains(m_search))
            m_shown.push_back(r);
    }
}

int ProdukTerlarisModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ProdukTerlarisModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const qsizetype r = m_shown[size_t(index.row())];
    switch (role) {
    // Counts shown positions: if only table rows 4 and 9 match, they get ranks 1 and 2.
    case RankRole:
        return index.row() + 1;
    case Qt::DisplayRole:
    case NamaRole:
        return m_rows.cell(r, m_nama).toString();
    case BarcodeRole:
        return m_rows.cell(r, m_barcode);
    case QtyRole:
        return rowval::numberOr(m_rows.cell(r, m_qty));
    case OmzetRole:
        return rowval::numberOr(m_rows.cell(r, m_omzet));
    default:
        return {};
    }
}
