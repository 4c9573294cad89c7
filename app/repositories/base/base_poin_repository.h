#pragma once

#include "database/database.h"

#include <QVariant>
#include <QVariantMap>
#include <optional>

// Customers' loyalty points as two ledgers (in and out) and the point rules.
class BasePoinRepository {
public:
    struct Transfer {
        QVariant createdBy; // user id, or null
        qint64 fromKonsumenId = 0;
        qint64 points = 0;
        qint64 toKonsumenId = 0;
    };

    virtual ~BasePoinRepository() = default;

    virtual qint64 getPoinBalance(qint64 idKonsumen) = 0;
    virtual qint64 getTotalPoinIn(qint64 idKonsumen) = 0;
    virtual qint64 getTotalPoinOut(qint64 idKonsumen) = 0;
    virtual qint64 addPoinIn(const QVariantMap &row) = 0;
    virtual qint64 addPoinOut(const QVariantMap &row) = 0;
    // False, with nothing written, when the sender lacks the points (or the
    // transfer is empty or to the sender); a failed read or write throws
    // DbError, with nothing written.
    virtual bool transferPoints(const Transfer &transfer) = 0;

    virtual Rows getAllRules() = 0;
    virtual bool toggleRule(qint64 id, bool active) = 0;
    virtual bool updateRuleConfig(qint64 id, const QVariantMap &triggerConfig, double rewardValue,
        std::optional<double> newCumulativeBase = std::nullopt, std::optional<double> newMinAmount = std::nullopt)
        = 0;
};
