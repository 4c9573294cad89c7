#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>
#include <QSet>

// The unpaid sold consignment lines of one supplier, each checkable; after a
// load every line is ticked. A line's amount is what was kept times its
// deposit price.
class KonsinyasiSetoranModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        // "Inv: <no_faktur>"
        InvoiceRole,
        // "<jumlah> laku x Rp <deposit price>"
        DetailRole,
        AmountRole,
    };

    explicit KonsinyasiSetoranModel(QObject *parent = nullptr);

    void setLines(RowTable lines);
    double total() const;
    // The ticked lines' ids, in line order.
    QList<qint64> selectedIds() const;
    void toggle(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void totalChanged();

private:
    double amount(int row) const;
    qint64 idAt(int row) const;

    RowTable m_lines;
    QSet<qint64> m_selected;
};
