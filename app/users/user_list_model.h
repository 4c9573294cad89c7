#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>
#include <QColor>

// The users as cards (card_roles): initials in the role's colour, the
// "Anda" tag on the signed-in user's own card, "@" + user name, the role
// badge, a "PIN" badge when a PIN is stored and a "Nonaktif" badge on a
// deactivated user (whose initials turn grey).
class UserListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit UserListModel(QObject *parent = nullptr);

    void setRows(RowTable rows, qint64 selfId);
    const RowTable &rows() const { return m_rows; }
    bool isSelf(int row) const;
    bool isActive(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The first letters of the first and last words of the trimmed full name
    // (split at each single space), upper-cased; "?" for none.
    static QString initials(const QString &fullName);
    static QString roleLabel(const QString &role);
    static QColor roleColor(const QString &role);

private:
    RowTable m_rows;
    qint64 m_selfId = -1;
};
