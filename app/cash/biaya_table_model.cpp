#include "biaya_table_model.h"

#include "formats/rupiah.h"

BiayaTableModel::BiayaTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void BiayaTableModel::setTable(RowTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_id = m_table.columnIndex(QStringLiteral("id"));
    m_kategori = m_table.columnIndex(QStringLiteral("kategori"));
    m_deskripsi = m_table.columnIndex(QStringLiteral("deskripsi"));
    m_nominal = m_table.columnIndex(QStringLiteral("nominal"));
    m_jenisKas = m_table.columnIndex(QStringLiteral("jenis_kas"));
    endResetModel();
}

qint64 BiayaTableModel::idAt(int row) const
{
    return m_table.cell(row, m_id).toLongLong();
}

int BiayaTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rowCount());
}

int BiayaTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BiayaTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount())
        return {};
    const int r = index.row();
    switch (role) {
    case IdRole:
        return idAt(r);
    case TitleRole:
        return QString(m_table.cell(r, m_kategori).toString() + QStringLiteral(" - ")
            + Rupiah::format(m_table.cell(r, m_nominal).toDouble()));
    case DetailRole: {
        const QVariant deskripsi = m_table.cell(r, m_deskripsi);
        return QString((deskripsi.isNull() ? QStringLiteral("-") : deskripsi.toString()) + u'\n'
            + QStringLiteral("Kas: ") + m_table.cell(r, m_jenisKas).toString());
    }
    case Qt::DisplayRole:
        switch (index.column()) {
        case Kategori:
            return m_table.cell(r, m_kategori).toString();
        case Deskripsi:
            return m_table.cell(r, m_deskripsi).toString();
        case Nominal:
            return Rupiah::format(m_table.cell(r, m_nominal).toDouble());
        case JenisKas:
            return m_table.cell(r, m_jenisKas).toString();
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() == Nominal ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant BiayaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Kategori:
        return QStringLiteral("Kategori");
    case Deskripsi:
        return QStringLiteral("Deskripsi");
    case Nominal:
        return QStringLiteral("Nominal");
    case JenisKas:
        return QStringLiteral("Jenis Kas");
    default:
        return {};
    }
}
