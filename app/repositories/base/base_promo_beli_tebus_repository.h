#pragma once

#include "database/database.h"

// Rules of the buy-and-redeem promotions, kept where the shop's data is (the
// server on the server engine), so every PC of the shop prices alike.
class BasePromoBeliTebusRepository {
public:
    virtual ~BasePromoBeliTebusRepository() = default;

    virtual Rows getActiveRules() = 0; // by urutan, then id
    virtual Rows getAllRules() = 0;
    virtual int countRules() = 0;
    virtual qint64 insertRule(const QVariantMap &row) = 0;
    virtual int updateRule(qint64 id, const QVariantMap &row) = 0;
    virtual void toggleActive(qint64 id, bool active) = 0;
    virtual int deleteRule(qint64 id) = 0;
};
