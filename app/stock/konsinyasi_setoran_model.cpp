/*
 * Lists consignment sale lines with a tick box each and adds up the ticked ones. setLines replaces
 * the rows and ticks them all; later changes, from toggle or from a view, go through setData,
 * which updates the ticked set and announces the new total. Ticks are kept by line id rather than
 * row, so total and selectedIds walk the rows and look up each id.
 */
#include "konsinyasi_setoran_model.h"

#include "formats/rupiah.h"
#include "formats/text_key.h"

namespace {

// 2 -> "2.0", 2.5 -> "2.5".
QString withOneDecimal(double v)
{
    // Up to 15 significant digits, without trailing zeros. Exponent forms such as "1e+15" get no
    // ".0" added.
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

KonsinyasiSetoranModel::KonsinyasiSetoranModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void KonsinyasiSetoranModel::setLines(RowTable lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    // Ticks of the previous load must go, and inside the reset, so that views never read new rows
    // with old ticks.
    m_selected.clear();
    for (int r = 0; r < m_lines.rowCount(); ++r)
        m_selected.insert(idAt(r));
    endResetModel();
    emit totalChanged();
}

qint64 KonsinyasiSetoranModel::idAt(int row) const
{
    return m_lines.value(row, key("id_penjualan_detail")).toLongLong();
}

// Quantity times deposit price: 2.5 at 10000 gives 25000.
double KonsinyasiSetoranModel::amount(int row) const
{
    return m_lines.value(row, key("jumlah")).toDouble() * m_lines.value(row, key("harga_modal")).toDouble();
}

double KonsinyasiSetoranModel::total() const
{
    double sum = 0;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        if (m_selected.contains(idAt(r)))
            sum += amount(r);
    }
    return sum;
}

QList<qint64> KonsinyasiSetoranModel::selectedIds() const
{
    QList<qint64> ids;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        if (m_selected.contains(idAt(r)))
            ids << idAt(r);
    }
    return ids;
}

// A row out of range yields an invalid index, which setData rejects, so nothing changes.
void KonsinyasiSetoranModel::toggle(int row)
{
    const QModelIndex i = index(row, 0);
    setData(i, data(i, Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

int KonsinyasiSetoranModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.rowCount());
}

QVariant KonsinyasiSetoranModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.rowCount())
        return {};
    const int r = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const QString nama = m_lines.value(r, key("nama_produk")).toString();
        return nama.isEmpty() ? QStringLiteral("Produk") : nama;
    }
    case Qt::CheckStateRole:
        return m_selected.contains(idAt(r)) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return idAt(r);
    case InvoiceRole: {
        const QString faktur = m_lines.value(r, key("no_faktur")).toString();
        return QString(QStringLiteral("Inv: ") + (faktur.isEmpty() ? QStringLiteral("-") : faktur));
    }
    case DetailRole:
        return QString(withOneDecimal(m_lines.value(r, key("jumlah")).toDouble()) + QStringLiteral(" laku x ")
            + Rupiah::format(m_lines.value(r, key("harga_modal")).toDouble()));
    case AmountRole:
        return Rupiah::format(amount(r));
    default:
        return {};
    }
}

bool KonsinyasiSetoranModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const qint64 id = idAt(index.row());
    // Any value other than Checked unticks the line.
    if (value.toInt() == Qt::Checked)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    emit dataChanged(index, index, { Qt::CheckStateRole });
    // Sent after the set has changed, so a listener calling total() gets the new sum.
    emit totalChanged();
    return true;
}

Qt::ItemFlags KonsinyasiSetoranModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}
