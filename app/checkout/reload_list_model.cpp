/*
 * Serves recorded sales to a Qt view as a read-only list. setRows copies five named values of each
 * row into a column table, and data and idAt then read that table by bare column number. The order
 * of values in setRows must therefore stay the order in which the columns of m_table are declared.
 */
#include "reload_list_model.h"

#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"

#include <QLocale>

ReloadListModel::ReloadListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ReloadListModel::setRows(const Rows &rows)
{
    // The new table is built aside and swapped in within the reset, so views let go of their old
    // indexes before the rows change.
    beginResetModel();
    RowTable table(m_table.columns());
    for (const Row &r : rows) {
        table.appendRow({ r.value(QStringLiteral("id")), r.value(QStringLiteral("no_faktur")),
            r.value(QStringLiteral("nama")), r.value(QStringLiteral("total")), r.value(QStringLiteral("tanggal")) });
    }
    m_table = std::move(table);
    endResetModel();
}

qint64 ReloadListModel::idAt(int row) const
{
    return m_table.cell(row, 0).toLongLong();
}

int ReloadListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children. Answering the full count for a valid parent would make a tree view
    // find the whole list again under each row.
    return parent.isValid() ? 0 : int(m_table.rowCount());
}

QString ReloadListModel::formatTanggal(const QString &text)
{
    const QDateTime at = IsoDate::parse(text);
    if (!at.isValid())
        return QStringLiteral("-");
    return ShownDate::locale().toString(at, QStringLiteral("dd MMM yyyy HH:mm"));
}

QVariant ReloadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount())
        return {};
    const int r = index.row();
    // Null and empty text both take the fallback, so a name stored as "" also shows as "Pelanggan
    // Umum".
    auto text = [&](int column, const QString &fallback) {
        const QVariant v = m_table.cell(r, column);
        return v.isNull() || v.toString().isEmpty() ? fallback : v.toString();
    };
    switch (role) {
    case IdRole:
        return m_table.cell(r, 0);
    case NoFakturRole:
    case Qt::DisplayRole:
        return text(1, QStringLiteral("-"));
    case NamaRole:
        return text(2, QStringLiteral("Pelanggan Umum"));
    case TotalRole:
        return Rupiah::format(m_table.cell(r, 3).toDouble());
    case TanggalRole:
        return formatTanggal(text(4, QString()));
    case Qt::ToolTipRole:
        return QString(
            text(1, QStringLiteral("-")) + QStringLiteral(" · ") + text(2, QStringLiteral("Pelanggan Umum")));
    default:
        return {};
    }
}

QHash<int, QByteArray> ReloadListModel::roleNames() const
{
    return { { IdRole, "id" }, { NoFakturRole, "no_faktur" }, { NamaRole, "nama" }, { TanggalRole, "tanggal" },
        { TotalRole, "total" } };
}
