/*
 * Presents a query result as list rows without copying it into objects: column positions are
 * looked up once per load, and data() converts cells when a view asks. setTable() is the only way
 * in; it replaces the table, the positions and the sum together inside one model reset.
 */
#include "riwayat_model.h"

#include "database/row_values.h"
#include "repositories/base/money.h"
#include "sale_texts.h"

RiwayatModel::RiwayatModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RiwayatModel::setTable(RowTable table)
{
    beginResetModel();
    m_table = std::move(table);
    // Positions are looked up again on each load because another query may order its columns
    // differently.
    m_id = m_table.columnIndex(QStringLiteral("id"));
    m_noFaktur = m_table.columnIndex(QStringLiteral("no_faktur"));
    m_tanggal = m_table.columnIndex(QStringLiteral("tanggal"));
    m_total = m_table.columnIndex(QStringLiteral("total"));
    m_bayar = m_table.columnIndex(QStringLiteral("bayar"));
    m_nama = m_table.columnIndex(QStringLiteral("nama"));
    m_kas = m_table.columnIndex(QStringLiteral("jenis_kas"));
    m_sewa = m_table.columnIndex(QStringLiteral("is_transaksi_sewa"));
    // An optional column: when it is absent, -1 makes number() return 0, and PpobRole then reports
    // None.
    m_ppob = m_table.hasColumn(QStringLiteral("ppob")) ? m_table.columnIndex(QStringLiteral("ppob")) : -1;
    // Filtered by cash type, the sum is what those types took.
    const int counted = m_table.hasColumn(QStringLiteral("nominal_kas"))
        ? m_table.columnIndex(QStringLiteral("nominal_kas"))
        : m_total;
    m_sum = 0;
    for (qsizetype r = 0; r < m_table.rowCount(); ++r)
        m_sum += number(int(r), counted);
    endResetModel();
}

int RiwayatModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rowCount());
}

// Gives 0 for a column that isn't there as well as for a null cell, so callers need no check of
// their own.
double RiwayatModel::number(int row, int column) const
{
    return column < 0 ? 0 : rowval::numberOr(m_table.cell(row, column), 0);
}

QVariant RiwayatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int r = index.row();
    switch (role) {
    case IdRole:
        return m_table.cell(r, m_id).toLongLong();
    case Qt::DisplayRole:
    case NoFakturRole:
        return m_table.cell(r, m_noFaktur).toString();
    case TanggalRole:
        return SaleTexts::formatTanggal(m_table.cell(r, m_tanggal));
    case TotalRole:
        return number(r, m_total);
    case BayarRole:
        return number(r, m_bayar);
    case NamaRole: {
        // Null, empty and blank names all end up empty here and get the general customer's name.
        const QString nama = m_table.cell(r, m_nama).toString().trimmed();
        return nama.isEmpty() ? QStringLiteral("Pelanggan Umum") : nama;
    }
    case JenisKasRole:
        return m_table.cell(r, m_kas).toString().trimmed();
    case HutangRole:
        // Compares through Money::settled instead of with ==, so a tiny rounding difference
        // doesn't mark a paid sale as debt.
        return !Money::settled(number(r, m_total), number(r, m_bayar));
    case SewaRole:
        return number(r, m_sewa) == 1;
    case PpobRole: {
        const double state = number(r, m_ppob);
        // Any state other than 1 or 2 counts as None.
        return int(state == 2 ? PpobState::Failed : state == 1 ? PpobState::Pending : PpobState::None);
    }
    default:
        return {};
    }
}

// Replaces Qt's default names, so delegates reach cells only by these names. Renaming one here
// breaks the delegates that use it.
QHash<int, QByteArray> RiwayatModel::roleNames() const
{
    return { { IdRole, "id" }, { NoFakturRole, "no_faktur" }, { TanggalRole, "tanggal" }, { TotalRole, "total" },
        { BayarRole, "bayar" }, { NamaRole, "nama" }, { JenisKasRole, "jenis_kas" }, { HutangRole, "hutang" },
        { SewaRole, "sewa" }, { PpobRole, "ppob" } };
}
