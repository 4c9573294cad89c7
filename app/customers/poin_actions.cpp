/*
 * Changes loyalty points by hand through the repository that PointsHelper gives. Each function
 * catches std::exception, logs it and returns a plain value, so a false may mean refused input or
 * a failed write, and only the log tells which. Redeeming checks the balance here first, while a
 * transfer hands its amount to the repository unchecked.
 */
#include "poin_actions.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "helpers/points_helper.h"
#include "repositories/base/base_poin_repository.h"

#include <QDebug>

namespace PoinActions {

qint64 getCustomerPoints(qint64 idKonsumen)
{
    try {
        return PointsHelper::repo().getPoinBalance(idKonsumen);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error getting customer points:" << errorText(e);
        // A failed read looks like an empty balance. In redeemPoints this refuses the redemption,
        // since the amount there is at least 1.
        return 0;
    }
}

bool addPoints(qint64 idKonsumen, const QString &jenis, qint64 amount, const QString &note)
{
    if (amount < 1)
        return false;
    try {
        // Read once, so that tanggal and created_at of the row carry the same moment.
        const QString now = IsoDate::now();
        PointsHelper::repo().addPoinIn(
            { { QStringLiteral("id_konsumen"), idKonsumen }, { QStringLiteral("id_penjualan"), QVariant() },
                { QStringLiteral("tanggal"), now }, { QStringLiteral("jumlah_poin"), amount },
                { QStringLiteral("keterangan"), note }, { QStringLiteral("jenis"), jenis },
                { QStringLiteral("created_at"), now }, { QStringLiteral("created_by"), QVariant() } });
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error adding points:" << errorText(e);
        return false;
    }
}

bool redeemPoints(qint64 idKonsumen, qint64 amount, const QString &note)
{
    if (amount <= 0)
        return false;
    try {
        // An amount equal to the balance passes: with 50 points held, 50 can be redeemed and 51
        // cannot.
        if (getCustomerPoints(idKonsumen) < amount)
            return false;
        const QString now = IsoDate::now();
        PointsHelper::repo().addPoinOut({ { QStringLiteral("id_konsumen"), idKonsumen },
            { QStringLiteral("id_penjualan"), QVariant() }, { QStringLiteral("tanggal"), now },
            { QStringLiteral("jumlah_poin"), amount }, { QStringLiteral("nilai_rupiah"), 0.0 },
            { QStringLiteral("keterangan"), note }, { QStringLiteral("jenis"), QStringLiteral("REDEEM") },
            { QStringLiteral("created_at"), now }, { QStringLiteral("created_by"), QVariant() } });
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error redeeming points:" << errorText(e);
        return false;
    }
}

bool transferPoints(qint64 fromId, qint64 amount, qint64 toId)
{
    if (fromId == toId)
        return false;
    try {
        // Both ids and the amount are qint64, so swapped arguments would still compile. Setting
        // the fields by name keeps each value's meaning visible.
        BasePoinRepository::Transfer t;
        t.fromKonsumenId = fromId;
        t.points = amount;
        t.toKonsumenId = toId;
        return PointsHelper::repo().transferPoints(t);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error transferring points:" << errorText(e);
        return false;
    }
}

} // namespace PoinActions
