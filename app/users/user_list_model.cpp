/*
 * Serves a table of user rows to a list view, one item for each user card. setRows() swaps in a
 * whole table together with the signed-in user's id, and data() then works out the requested part
 * of a card from the row at that moment, so no derived text or colour is stored. The static
 * helpers turn a name or role into initials, a label or a colour and depend on no model state.
 */
#include "user_list_model.h"

#include "card_roles.h"
#include "database/row_values.h"

UserListModel::UserListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void UserListModel::setRows(RowTable rows, qint64 selfId)
{
    // Both members change inside one reset, because the "Anda" tag depends on the id as much as on
    // the rows. The reset also makes views drop indexes that pointed into the old table.
    beginResetModel();
    m_rows = std::move(rows);
    m_selfId = selfId;
    endResetModel();
}

bool UserListModel::isSelf(int row) const
{
    // The range test comes first, so a row of -1 (no selection) answers false without reading the
    // table.
    return row >= 0 && row < m_rows.rowCount() && rowval::intOr(m_rows.value(row, QStringLiteral("id")), 0) == m_selfId;
}

bool UserListModel::isActive(int row) const
{
    return row >= 0 && row < m_rows.rowCount() && rowval::intOr(m_rows.value(row, QStringLiteral("is_active")), 0) == 1;
}

int UserListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a card and has no children.
    return parent.isValid() ? 0 : int(m_rows.rowCount());
}

QString UserListModel::initials(const QString &fullName)
{
    // Single spaces: "A  B" has an empty middle part, and the last part is "B".
    const QStringList parts = fullName.trimmed().split(u' ');
    // Splitting a blank name still yields one empty part, hence the second test. "budi" gives "B"
    // and "budi agus santoso" gives "BS".
    if (parts.isEmpty() || parts.first().isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return parts.first().left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

QString UserListModel::roleLabel(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QStringLiteral("Admin");
    if (role == QLatin1String("zorvo"))
        return QStringLiteral("Zorvo");
    if (role == QLatin1String("supervisor"))
        return QStringLiteral("Supervisor");
    // An unknown role is shown as stored; roleColor() paints it grey.
    return role;
}

QColor UserListModel::roleColor(const QString &role)
{
    if (role == QLatin1String("admin"))
        return QColor(0x8e, 0x24, 0xaa);
    if (role == QLatin1String("zorvo"))
        return QColor(0x19, 0x76, 0xd2);
    if (role == QLatin1String("supervisor"))
        return QColor(0xf5, 0x7c, 0x00);
    return QColor(0x9e, 0x9e, 0x9e);
}

QVariant UserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount())
        return {};
    const qsizetype r = index.row();
    const QString fullName = m_rows.value(r, QStringLiteral("full_name")).toString();
    // Trimmed because the role helpers compare exactly: "admin " would otherwise miss its label
    // and colour.
    const QString userRole = m_rows.value(r, QStringLiteral("role")).toString().trimmed();
    switch (role) {
    case Qt::DisplayRole:
        return fullName;
    case card_roles::Avatar:
        return initials(fullName);
    case card_roles::AvatarColor:
        return isActive(index.row()) ? roleColor(userRole) : QColor(0x9e, 0x9e, 0x9e);
    case card_roles::Tag:
        return isSelf(index.row()) ? QStringLiteral("Anda") : QString();
    case card_roles::Subtitle:
        return QString(QStringLiteral("@") + m_rows.value(r, QStringLiteral("username")).toString());
    case card_roles::Badges: {
        QVariantList badges { QVariantMap { { QStringLiteral("text"), roleLabel(userRole) },
            { QStringLiteral("color"), roleColor(userRole) }, { QStringLiteral("filled"), false } } };
        // Only whether a PIN is stored shows on the card; its value is not put in the badge.
        if (!m_rows.value(r, QStringLiteral("pin")).toString().isEmpty())
            badges << QVariantMap { { QStringLiteral("text"), QStringLiteral("PIN") },
                { QStringLiteral("color"), QColor(0x43, 0xa0, 0x47) }, { QStringLiteral("filled"), false } };
        if (!isActive(index.row()))
            badges << QVariantMap { { QStringLiteral("text"), QStringLiteral("Nonaktif") },
                { QStringLiteral("color"), QColor(0xd3, 0x2f, 0x2f) }, { QStringLiteral("filled"), false } };
        return badges;
    }
    case card_roles::RowId:
        return rowval::intOr(m_rows.value(r, QStringLiteral("id")), 0);
    case card_roles::RowMap: {
        // The stored PINs never leave the model.
        QVariantMap row = m_rows.row(r);
        // The map is a local copy, so m_rows keeps both columns and the PIN badge still finds its
        // value.
        row.remove(QStringLiteral("pin"));
        row.remove(QStringLiteral("master_pin"));
        return row;
    }
    default:
        return {};
    }
}
