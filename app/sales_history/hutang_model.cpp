/*
 * Keeps the loaded receivables in a table and shows a filtered view of it through a list of row
 * numbers. Loading rows or changing the search rebuilds that list inside a model reset, so views
 * never read half-changed data. The total is summed while loading and is unaffected by the search.
 */
#include "hutang_model.h"

#include "database/row_values.h"

HutangModel::HutangModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HutangModel::setRows(const Rows &rows)
{
    beginResetModel();
    const QStringList columns { QStringLiteral("nama"), QStringLiteral("no_hp"), QStringLiteral("sisa") };
    m_table = RowTable(columns);
    m_total = 0;
    // Only the three named columns are copied, and an amount that is null adds 0 to the total.
    for (const Row &r : rows) {
        const QVariant sisa = r.value(columns.at(2));
        m_table.appendRow({ r.value(columns.at(0)), r.value(columns.at(1)), sisa });
        m_total += rowval::numberOr(sisa, 0);
    }
    // These positions must follow the order of the columns list above.
    m_nama = 0;
    m_noHp = 1;
    m_sisa = 2;
    // The current search stays in force for the newly loaded rows.
    refilter();
    endResetModel();
}

void HutangModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    refilter();
    endResetModel();
}

// Must run between beginResetModel and endResetModel, as it changes the row count without telling
// views itself.
void HutangModel::refilter()
{
    m_shown.clear();
    for (int r = 0; r < int(m_table.rowCount()); ++r) {
        if (!m_query.isEmpty()) {
            // Only the stored text is lowered here: "toko" finds "TOKO A", but a query of "Toko"
            // would find nothing.
            const QString nama = m_table.cell(r, m_nama).toString().toLower();
            const QString hp = m_table.cell(r, m_noHp).toString().toLower();
            if (!nama.contains(m_query) && !hp.contains(m_query))
                continue;
        }
        m_shown << r;
    }
}

int HutangModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant HutangModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    // Translates the visible row to a table row: with m_shown holding 0 and 4, visible row 1 reads
    // table row 4.
    const int r = m_shown.at(index.row());
    const QVariant nama = m_table.cell(r, m_nama);
    switch (role) {
    case Qt::DisplayRole:
    case NamaRole:
        // Only a null name gets the substitute. An empty one is shown empty, and its avatar is
        // "?".
        return nama.isNull() ? QStringLiteral("Pelanggan") : nama.toString();
    case AvatarRole: {
        const QString shown = nama.isNull() ? QStringLiteral("Pelanggan") : nama.toString();
        return shown.isEmpty() ? QStringLiteral("?") : shown.left(1).toUpper();
    }
    case NoHpRole: {
        const QVariant hp = m_table.cell(r, m_noHp);
        return hp.isNull() ? QStringLiteral("-") : hp.toString();
    }
    case SisaRole:
        return rowval::numberOr(m_table.cell(r, m_sisa), 0);
    default:
        return {};
    }
}
