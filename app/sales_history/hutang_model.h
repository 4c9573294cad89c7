#pragma once

#include "database/database.h"

#include <QAbstractListModel>

// The receivables per phone number, in the repository's order (largest
// debt first), narrowed by a search on name and phone number.
class HutangModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NamaRole = Qt::UserRole + 1, // the stored name; "Pelanggan" when there is none
        AvatarRole, // first letter in upper case, "?" for an empty name
        NoHpRole, // "-" when there is none
        SisaRole, // double, 0 when null
    };

    explicit HutangModel(QObject *parent = nullptr);

    void setRows(const Rows &rows);
    // Trimmed and in lower case by the caller's rule; empty shows all.
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Over every loaded row, whatever the search.
    int totalCount() const { return int(m_table.rowCount()); }
    double totalSisa() const { return m_total; }

private:
    void refilter();

    RowTable m_table;
    QList<int> m_shown;
    QString m_query;
    double m_total = 0;
    int m_nama = -1, m_noHp = -1, m_sisa = -1;
};
