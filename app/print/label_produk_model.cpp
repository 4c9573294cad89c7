/*
 * Presents products from a row table as a list, narrowed by a search text. m_shown maps each list
 * row to its table row, and data goes through that mapping. Replacing the table or the filter
 * rebuilds it inside a model reset, so views never see a half-built mapping.
 */
#include "label_produk_model.h"

#include "receipt_data.h"

#include "formats/rupiah.h"

LabelProdukModel::LabelProdukModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LabelProdukModel::setTable(RowTable table)
{
    beginResetModel();
    m_table = std::move(table);
    // Looked up once per table; a negative index marks a missing column, which then reads as empty
    // text or a price of 0.
    m_nama = m_table.columnIndex(QStringLiteral("nama"));
    m_barcode = m_table.columnIndex(QStringLiteral("barcode"));
    m_harga = m_table.columnIndex(QStringLiteral("harga_jual"));
    // The current filter carries over to the new table.
    refilter();
    endResetModel();
}

void LabelProdukModel::setFilter(const QString &text)
{
    beginResetModel();
    m_filter = text.toLower();
    refilter();
    endResetModel();
}

// Call only between beginResetModel and endResetModel. Name and barcode are lowercased to match
// m_filter, which is stored in lower case.
void LabelProdukModel::refilter()
{
    m_shown.clear();
    const qsizetype n = m_table.rowCount();
    m_shown.reserve(n);
    for (qsizetype r = 0; r < n; ++r) {
        if (m_filter.isEmpty()) {
            m_shown << r;
            continue;
        }
        const QString nama = m_nama >= 0 ? m_table.cell(r, m_nama).toString().toLower() : QString();
        const QString barcode = m_barcode >= 0 ? m_table.cell(r, m_barcode).toString().toLower() : QString();
        if (nama.contains(m_filter) || barcode.contains(m_filter))
            m_shown << r;
    }
}

// The list is flat, so a valid parent has no children.
int LabelProdukModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant LabelProdukModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const qsizetype r = m_shown[index.row()];
    const auto cell = [&](int column) { return column >= 0 ? m_table.cell(r, column) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole:
    case NamaRole:
        return cell(m_nama).toString();
    case BarcodeRole:
        return cell(m_barcode).isNull() ? QString() : cell(m_barcode).toString();
    case HargaRole:
        return cell(m_harga).toDouble();
    case SubtitleRole: {
        const QVariant barcode = cell(m_barcode);
        return QString(QStringLiteral("Barcode: ") + (barcode.isNull() ? QString() : barcode.toString())
            + QStringLiteral("\nHarga: ") + Rupiah::format(cell(m_harga).toDouble()));
    }
    default:
        return {};
    }
}
