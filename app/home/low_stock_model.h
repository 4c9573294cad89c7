#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QVariantMap>

// The low-stock rows as the sheet lists them: name, "Batas: …", stock and unit.
class LowStockModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LowStockModel(QList<QVariantMap> rows, double globalQty, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The mark drawn in front of each name.
    void setRowIcon(const QIcon &icon) { m_icon = icon; }

private:
    QList<QVariantMap> m_rows;
    double m_globalQty;
    QIcon m_icon;
};
