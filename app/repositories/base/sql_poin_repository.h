#pragma once

#include "base_poin_repository.h"
#include "database/database_source.h"

// The points repository over either engine.
class SqlPoinRepository : public BasePoinRepository {
public:
    explicit SqlPoinRepository(DatabaseSource source);

    qint64 getPoinBalance(qint64 idKonsumen) override;
    qint64 getTotalPoinIn(qint64 idKonsumen) override;
    qint64 getTotalPoinOut(qint64 idKonsumen) override;
    qint64 addPoinIn(const QVariantMap &row) override;
    qint64 addPoinOut(const QVariantMap &row) override;
    bool transferPoints(const Transfer &transfer) override;

    Rows getAllRules() override;
    bool toggleRule(qint64 id, bool active) override;
    bool updateRuleConfig(qint64 id, const QVariantMap &triggerConfig, double rewardValue,
        std::optional<double> newCumulativeBase = std::nullopt,
        std::optional<double> newMinAmount = std::nullopt) override;

protected:
    // Inside the transfer's transaction, before the balance is read: holds the
    // sender so that two transfers of the same points run one after the other.
    virtual void lockSender(Database &db, qint64 idKonsumen) = 0;
    Database &db() { return m_source(); }

private:
    qint64 totalOf(Database &db, const QString &table, qint64 idKonsumen);

    DatabaseSource m_source;
};
