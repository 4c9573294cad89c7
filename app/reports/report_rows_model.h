#pragma once

#include "database/row_table.h"
#include "report_card.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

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

    // The card of a loaded row; `position` counts the shown rows from 0.
    using CardFn = std::function<ReportCard(const RowTable &, qsizetype row, int position)>;
    // What a closed card's height depends on (which of its optional lines it
    // has), as a small number read from the row's cells: cards of one shape
    // are one height, so a list of a year of rows is laid out without
    // building every card.
    using ShapeFn = std::function<int(const RowTable &, qsizetype row)>;
    // The card of a row (CardRole), whether it is open (ExpandedRole) and
    // its shape (ShapeRole; none without a shape function).
    enum Roles { CardRole = Qt::UserRole + 1, ExpandedRole, ShapeRole };

    explicit ReportRowsModel(QList<Column> columns, QObject *parent = nullptr);

    void setCard(CardFn card, ShapeFn shape = {})
    {
        m_card = std::move(card);
        m_shape = std::move(shape);
    }
    bool hasCards() const { return bool(m_card); }
    // Opens or closes the card at a shown position; a reload closes them all.
    void setExpanded(int shownRow, bool open);
    bool isExpanded(int shownRow) const;
    // The loaded row at a shown position, -1 when out of range.
    qsizetype rowAt(int shownRow) const;

    // Shows every row of `rows`.
    void setRows(RowTable rows);
    // Shows the rows at `shown`, in that order.
    void setShown(QList<qsizetype> shown);
    void clear();

    const RowTable &rows() const { return *m_rows; }
    // The loaded rows as a handle that stays as it is when new rows come:
    // what a document built off the window's thread reads.
    std::shared_ptr<const RowTable> sharedRows() const { return m_rows; }
    const QList<qsizetype> &shown() const { return m_shown; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    std::shared_ptr<const RowTable> m_rows = std::make_shared<const RowTable>();
    QList<qsizetype> m_shown;
    CardFn m_card;
    ShapeFn m_shape;
    QSet<qsizetype> m_open;
};
