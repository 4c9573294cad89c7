#pragma once

#include <QAbstractTableModel>
#include <QVariantList>

namespace billpay {

// The price list of the service's vouchers, in the service's order: the
// product with its availability and provider, and its price in plain digits.
class PpobVoucherModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setVouchers(const QVariantList &vouchers);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // "Rp 10250": the price read as a whole number, 0 when it is not one.
    static QString priceText(const QVariant &price);
    // "Status: Aktif | Provider: X"; only the text "1" is available.
    static QString subtitle(const QVariantMap &voucher);

private:
    QVariantList m_vouchers;
};

} // namespace billpay
