/*
 * Presents a loaded staff table as a flat list of cards, filtered by the search text. setRows()
 * and setSearch() both recompute m_shown, which maps a list row to its row in m_rows, and data()
 * goes through that map for its values. Table and map must change together inside a model reset,
 * or views would read rows that no longer exist.
 */
#include "staff_list_model.h"

#include "card_roles.h"
#include "database/row_values.h"

#include <QColor>

// The kind is held by reference and must outlive the model, as the static kinds do.
StaffListModel::StaffListModel(const StaffKind &kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
{
}

void StaffListModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The current search is applied to the new table, so a reload keeps the filter.
    m_shown = staff::matchingRows(m_rows, m_kind, m_search);
    endResetModel();
}

void StaffListModel::setSearch(const QString &text)
{
    m_search = text;
    refilter();
}

void StaffListModel::refilter()
{
    beginResetModel();
    m_shown = staff::matchingRows(m_rows, m_kind, m_search);
    endResetModel();
}

int StaffListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QString StaffListModel::initialOf(const QString &shownName)
{
    return shownName.isEmpty() ? QStringLiteral("?") : shownName.left(1).toUpper();
}

QVariant StaffListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const qsizetype r = m_shown.at(index.row());
    const QVariant nama = m_rows.value(r, QStringLiteral("nama"));
    // A null name shows as "-", which is then its avatar letter too; "?" is left for an empty
    // name.
    const QString shown = nama.isNull() ? QStringLiteral("-") : nama.toString();
    switch (role) {
    case Qt::DisplayRole:
        return shown;
    case card_roles::Avatar:
        return initialOf(shown);
    case card_roles::AvatarColor:
        return QColor(0x19, 0x76, 0xd2);
    case card_roles::Badges: {
        const QVariant percent = m_rows.value(r, QStringLiteral("persentase_komisi"));
        // Uses the same reading as badgeText(), so colour and fill agree with the text: green and
        // filled above 0, grey and unfilled otherwise.
        const bool positive = staff::storedPercent(percent) > 0;
        return QVariantList { QVariantMap { { QStringLiteral("text"), m_kind.badgeText(percent) },
            { QStringLiteral("color"), positive ? QColor(0x2e, 0x7d, 0x32) : QColor(0x75, 0x75, 0x75) },
            { QStringLiteral("filled"), positive } } };
    }
    case card_roles::Lines: {
        QVariantList lines;
        for (const StaffKind::ContactLine &line : m_kind.contactLines) {
            // Null and blank values both end up empty here, so the card gets no line with a lone
            // icon.
            const QString text = m_rows.value(r, line.column).toString().trimmed();
            if (!text.isEmpty())
                lines << QVariantMap { { QStringLiteral("icon"), line.icon }, { QStringLiteral("text"), text } };
        }
        return lines;
    }
    case card_roles::RowId:
        return rowval::intOr(m_rows.value(r, QStringLiteral("id")), 0);
    case card_roles::RowMap:
        return m_rows.row(r);
    default:
        return {};
    }
}
