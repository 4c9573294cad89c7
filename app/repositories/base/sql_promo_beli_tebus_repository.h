#pragma once

#include "database/database_source.h"
#include "repositories/base/base_promo_beli_tebus_repository.h"

// The buy-and-redeem rules over the database handle, shared by both engines:
// on a shop server every PC reads the rules the server holds.
class SqlPromoBeliTebusRepository : public BasePromoBeliTebusRepository {
public:
    explicit SqlPromoBeliTebusRepository(DatabaseSource source);

    Rows getActiveRules() override;
    Rows getAllRules() override;
    int countRules() override;
    qint64 insertRule(const QVariantMap &row) override;
    int updateRule(qint64 id, const QVariantMap &row) override;
    void toggleActive(qint64 id, bool active) override;
    int deleteRule(qint64 id) override;

private:
    DatabaseSource m_source;
};
