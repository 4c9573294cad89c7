#pragma once

#include "database/row_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <functional>

// A report's rows as a table view reads them: the loaded RowTable, shown
// through a list of row positions (all rows, or those a search leaves), one
// column per report column with its own text.
class ReportRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString header;
        std::function<QVariant(const RowTable &, qsizetype)> text;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        std::function<QColor(const RowTable &, qsizetype)> color = {};
    };

    explicit ReportRowsModel(QList<Column> columns, QObject *parent = nullptr);

    // Shows every row of `rows`.
    void setRows(RowTable rows);
    // Shows the rows at `shown`, in that order.
    void setShown(QList<qsizetype> shown);
    void clear();

    const RowTable &rows() const { return m_rows; }
    const QList<qsizetype> &shown() const { return m_shown; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    RowTable m_rows;
    QList<qsizetype> m_shown;
};
