/*
 * Keeps customers' points as two ledgers, poin_in and poin_out, and works out a balance as the sum
 * of one less the sum of the other. A transfer writes one row to each ledger in a single
 * transaction, after holding the sender and checking the balance. The rule methods edit poin_rules
 * apart from the ledgers and turn a caught exception into a logged false.
 */
#include "sql_poin_repository.h"

#include "database/row_values.h"
#include "formats/iso_date.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

SqlPoinRepository::SqlPoinRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

// The table name goes into the SQL as text, so pass only fixed names. SUM over no rows gives NULL,
// which is why the scalar goes through a conversion.
qint64 SqlPoinRepository::totalOf(Database &db, const QString &table, qint64 idKonsumen)
{
    return rowval::textform::integer(
        db.scalar(QStringLiteral("SELECT SUM(jumlah_poin) FROM ") + table + QStringLiteral(" WHERE id_konsumen = ?"),
            { idKonsumen }));
}

qint64 SqlPoinRepository::getTotalPoinIn(qint64 idKonsumen)
{
    return totalOf(db(), QStringLiteral("poin_in"), idKonsumen);
}

qint64 SqlPoinRepository::getTotalPoinOut(qint64 idKonsumen)
{
    return totalOf(db(), QStringLiteral("poin_out"), idKonsumen);
}

// The two sums are separate reads with no lock between them. A write that depends on the balance
// needs sums taken after lockSender, as in transferPoints.
qint64 SqlPoinRepository::getPoinBalance(qint64 idKonsumen)
{
    const qint64 in = getTotalPoinIn(idKonsumen);
    return in - getTotalPoinOut(idKonsumen);
}

qint64 SqlPoinRepository::addPoinIn(const QVariantMap &row)
{
    return db().insert(QStringLiteral("poin_in"), row);
}

qint64 SqlPoinRepository::addPoinOut(const QVariantMap &row)
{
    return db().insert(QStringLiteral("poin_out"), row);
}

bool SqlPoinRepository::transferPoints(const Transfer &transfer)
{
    // A negative amount would pass the balance check and move points the other way.
    if (transfer.points <= 0 || transfer.fromKonsumenId == transfer.toKonsumenId)
        return false;
    Database &d = db();
    Transaction t(d);
    // Must come before the sums, or two transfers could both see the same points as free.
    lockSender(d, transfer.fromKonsumenId);
    const qint64 balance = totalOf(d, QStringLiteral("poin_in"), transfer.fromKonsumenId)
        - totalOf(d, QStringLiteral("poin_out"), transfer.fromKonsumenId);
    // With 120 in and 50 out the balance is 70: a transfer of 80 stops here with nothing written,
    // one of 70 goes through and leaves 0.
    if (balance < transfer.points)
        return false;
    // One time for both rows, so the two halves of a transfer carry the same tanggal.
    const QString now = IsoDate::now();
    d.insert(QStringLiteral("poin_out"),
        { { QStringLiteral("id_konsumen"), transfer.fromKonsumenId }, { QStringLiteral("tanggal"), now },
            { QStringLiteral("created_at"), now }, { QStringLiteral("jumlah_poin"), transfer.points },
            { QStringLiteral("nilai_rupiah"), 0 },
            { QStringLiteral("keterangan"),
                QString(QStringLiteral("Transfer ke Customer #") + QString::number(transfer.toKonsumenId)) },
            { QStringLiteral("jenis"), QStringLiteral("TRANSFER_OUT") },
            { QStringLiteral("created_by"), transfer.createdBy } });
    d.insert(QStringLiteral("poin_in"),
        { { QStringLiteral("id_konsumen"), transfer.toKonsumenId }, { QStringLiteral("tanggal"), now },
            { QStringLiteral("created_at"), now }, { QStringLiteral("jumlah_poin"), transfer.points },
            { QStringLiteral("keterangan"),
                QString(QStringLiteral("Transfer dari Customer #") + QString::number(transfer.fromKonsumenId)) },
            { QStringLiteral("jenis"), QStringLiteral("TRANSFER_IN") },
            { QStringLiteral("created_by"), transfer.createdBy } });
    t.commit();
    return true;
}

Rows SqlPoinRepository::getAllRules()
{
    return db().query(QStringLiteral("SELECT * FROM poin_rules ORDER BY priority ASC, id ASC"));
}

// True means the statement ran without throwing; the number of rows changed is not looked at.
bool SqlPoinRepository::toggleRule(qint64 id, bool active)
{
    try {
        db().exec(QStringLiteral("UPDATE poin_rules SET is_active = ?, updated_at = ? WHERE id = ?"),
            { active ? 1 : 0, IsoDate::now(), id });
        return true;
    } catch (const std::exception &e) {
        qWarning() << "toggleRule error:" << e.what();
        return false;
    }
}

bool SqlPoinRepository::updateRuleConfig(qint64 id, const QVariantMap &triggerConfig, double rewardValue,
    std::optional<double> newCumulativeBase, std::optional<double> newMinAmount)
{
    try {
        QVariantMap values {
            { QStringLiteral("updated_at"), IsoDate::now() },
            { QStringLiteral("trigger_config"),
                QString::fromUtf8(
                    QJsonDocument(QJsonObject::fromVariantMap(triggerConfig)).toJson(QJsonDocument::Compact)) },
            { QStringLiteral("reward_value"), rewardValue },
        };
        // An amount that is not given stays out of the update, so its column keeps the stored
        // value. A given 0 is written.
        if (newCumulativeBase)
            values.insert(QStringLiteral("cumulative_base"), *newCumulativeBase);
        if (newMinAmount)
            values.insert(QStringLiteral("min_transaction_amount"), *newMinAmount);
        db().update(QStringLiteral("poin_rules"), values, QStringLiteral("id = ?"), { id });
        return true;
    } catch (const std::exception &e) {
        qWarning() << "updateRuleConfig error:" << e.what();
        return false;
    }
}
