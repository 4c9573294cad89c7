#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>

// A chosen set of rows of a RowTable, in order, as a list: the products a
// search lets through, the suppliers suggested for a text. Cells are read
// from the table when shown; nothing is copied per row.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The table's row behind a list row.
        TableRowRole = Qt::UserRole + 1,
    };

    // `display` names the column shown as the row's text.
    explicit RowListModel(QString display, QObject *parent = nullptr);

    // The table must outlive the model's use of it (the controller holds it).
    void setRows(const RowTable *table, QList<int> rows);
    const RowTable *table() const { return m_table; }
    int tableRow(int listRow) const { return m_rows.value(listRow, -1); }
    QVariant value(int listRow, const QString &column) const;
    QVariantMap rowMap(int listRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_display;
    const RowTable *m_table = nullptr;
    QList<int> m_rows;
};
