#pragma once

#include "staff_kind.h"

#include <QAbstractListModel>

// The shown rows of a worker or salesman list: the loaded table filtered by
// the search text, as cards (card_roles).
class StaffListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit StaffListModel(const StaffKind &kind, QObject *parent = nullptr);

    void setRows(RowTable rows);
    void setSearch(const QString &text);
    const RowTable &rows() const { return m_rows; }
    int loadedCount() const { return int(m_rows.rowCount()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The first letter of a shown name in upper case; "?" for none.
    static QString initialOf(const QString &shownName);

private:
    void refilter();

    const StaffKind &m_kind;
    RowTable m_rows;
    QString m_search;
    QList<qsizetype> m_shown;
};
