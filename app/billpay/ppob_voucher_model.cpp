/*
 * Presents a list of voucher maps as a flat, read-only table of two columns, the product text and
 * its price. Setting the vouchers replaces the list under a model reset, and cell texts are built
 * from the maps on demand.
 */
#include "ppob_voucher_model.h"

#include <QFont>

namespace billpay {

void PpobVoucherModel::setVouchers(const QVariantList &vouchers)
{
    beginResetModel();
    m_vouchers = vouchers;
    endResetModel();
}

int PpobVoucherModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_vouchers.size());
}

int PpobVoucherModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString PpobVoucherModel::priceText(const QVariant &price)
{
    bool ok = false;
    // Text such as "10250.00" or "10.250" does not parse as a whole number and shows as "Rp 0".
    const qint64 whole = price.toString().trimmed().toLongLong(&ok);
    return QStringLiteral("Rp ") + QString::number(ok ? whole : 0);
}

QString PpobVoucherModel::subtitle(const QVariantMap &voucher)
{
    const QVariant status = voucher.value(QStringLiteral("vo_status"));
    // The type is checked as well, so a numeric 1 counts as "Gangguan".
    const bool active = status.typeId() == QMetaType::QString && status.toString() == QLatin1String("1");
    return QStringLiteral("Status: ") + (active ? QStringLiteral("Aktif") : QStringLiteral("Gangguan"))
        + QStringLiteral(" | Provider: ") + voucher.value(QStringLiteral("op_nama")).toString();
}

QVariant PpobVoucherModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_vouchers.size())
        return {};
    const QVariantMap v = m_vouchers.at(index.row()).toMap();
    if (role == Qt::DisplayRole) {
        // The line feed puts status and provider on a second line of the same cell.
        if (index.column() == 0)
            return QString(v.value(QStringLiteral("vo_nominal")).toString() + QLatin1Char(0x0a) + subtitle(v));
        return priceText(v.value(QStringLiteral("vo_harga")));
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole && index.column() == 1) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

} // namespace billpay
