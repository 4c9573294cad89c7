/*
 * Presents the controller's products to a Qt view as a flat list, switching between search results
 * and the full product list. The constructor and sync() take a snapshot of what decides the list's
 * shape, and rowCount() answers from that snapshot, not from the controller. The controller's
 * changed signal drives sync(), which either resets the model or repaints it. data() goes through
 * rowAt(), which keeps the last row fetched.
 */
#include "produk_grid_model.h"

#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "formats/rupiah.h"

using namespace rowval;

ProdukGridModel::ProdukGridModel(PenjualanController &controller, QObject *parent)
    : QAbstractListModel(parent)
    , m_c(controller)
{
    m_search = showsSearch();
    m_count = m_search ? m_c.jumlahHasilPencarian() : m_c.jumlahProduk();
    m_searchText = m_c.searchText();
    m_kategori = m_c.kategoriFilter();
    m_tableRows = m_c.produkTable().rowCount();
    connect(&m_c, &PenjualanController::changed, this, &ProdukGridModel::sync);
}

bool ProdukGridModel::showsSearch() const
{
    // A text of spaces still searches (and finds nothing).
    return !m_c.searchText().isEmpty();
}

void ProdukGridModel::sync()
{
    const bool search = showsSearch();
    const int count = search ? m_c.jumlahHasilPencarian() : m_c.jumlahProduk();
    // Equal counts don't prove an equal list: switching between two categories of 12 products each
    // must still reset, so the filters are compared too.
    if (search != m_search || count != m_count || m_c.searchText() != m_searchText || m_c.kategoriFilter() != m_kategori
        || m_c.produkTable().rowCount() != m_tableRows) {
        beginResetModel();
        m_search = search;
        m_count = count;
        m_searchText = m_c.searchText();
        m_kategori = m_c.kategoriFilter();
        m_tableRows = m_c.produkTable().rowCount();
        m_lastRow = -1;
        endResetModel();
        return;
    }
    // Drop the cached row before the signal, because views may call data() while it is emitted and
    // would get old figures.
    m_lastRow = -1;
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1));
}

int ProdukGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

Row ProdukGridModel::rowAt(int row) const
{
    if (row < 0 || row >= m_count)
        return {};
    // A view asks for several roles of one cell in turn, so one fetch serves them all.
    if (row != m_lastRow) {
        m_last = m_search ? m_c.hasilPencarianAt(row) : m_c.produkAt(row);
        m_lastRow = row;
    }
    return m_last;
}

QVariant ProdukGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const Row r = rowAt(index.row());
    const bool sewa = intOr(r.value(QStringLiteral("is_sewa")), 0) == 1;
    switch (role) {
    case Qt::DisplayRole:
    case NamaRole:
        return textOr(r.value(QStringLiteral("nama")), QStringLiteral("-"));
    case HargaRole: {
        QString text = Rupiah::format(numberOr(r.value(QStringLiteral("harga_jual")), 0));
        if (sewa)
            text += QStringLiteral(" / ")
                + textOr(r.value(QStringLiteral("satuan_durasi_sewa")), QStringLiteral("Hari"));
        return text;
    }
    case StokRole: {
        // Only a product that tracks its stock has a figure.
        if (intOr(r.value(QStringLiteral("use_stock")), 0) != 1)
            return QString();
        QVariant stok = r.value(QStringLiteral("current_stock"));
        // Falls back to stok only when current_stock is null or absent; a current_stock of 0 is
        // kept.
        if (stok.isNull() || !stok.isValid())
            stok = r.value(QStringLiteral("stok"));
        return QString(Rupiah::quantity(numberOr(stok, 0)) + QStringLiteral(" Stock"));
    }
    case SewaRole:
        return sewa;
    case FotoRole:
        return textOr(r.value(QStringLiteral("foto_path")), QString());
    case RowRole:
        return QVariant::fromValue(r);
    default:
        return {};
    }
}
