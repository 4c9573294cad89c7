/*
 * Runs one statement per method on the promo_beli_tebus table, asking the stored source for the
 * database handle on each call.
 */
#include "sql_promo_beli_tebus_repository.h"

#include "database/row_values.h"

namespace {
const QString kPromoRulesTable = QStringLiteral("promo_beli_tebus");
}

SqlPromoBeliTebusRepository::SqlPromoBeliTebusRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlPromoBeliTebusRepository::getActiveRules()
{
    // Rules with equal urutan fall back to id, so their order stays fixed between reads.
    return m_source().query(
        QStringLiteral("SELECT * FROM promo_beli_tebus WHERE is_active = 1 ORDER BY urutan ASC, id ASC"));
}

Rows SqlPromoBeliTebusRepository::getAllRules()
{
    return m_source().query(QStringLiteral("SELECT * FROM promo_beli_tebus ORDER BY urutan ASC, id ASC"));
}

int SqlPromoBeliTebusRepository::countRules()
{
    // Inactive rules count too, so this matches getAllRules, not getActiveRules.
    return int(rowval::textform::integer(m_source().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus"))));
}

qint64 SqlPromoBeliTebusRepository::insertRule(const QVariantMap &row)
{
    return m_source().insert(kPromoRulesTable, row);
}

int SqlPromoBeliTebusRepository::updateRule(qint64 id, const QVariantMap &row)
{
    return m_source().update(kPromoRulesTable, row, QStringLiteral("id = ?"), { id });
}

void SqlPromoBeliTebusRepository::toggleActive(qint64 id, bool active)
{
    // Stores 1 or 0 because getActiveRules filters on is_active = 1; the rule's other columns are
    // not written.
    m_source().update(
        kPromoRulesTable, { { QStringLiteral("is_active"), active ? 1 : 0 } }, QStringLiteral("id = ?"), { id });
}

int SqlPromoBeliTebusRepository::deleteRule(qint64 id)
{
    // Removes the row itself, while switching a rule off keeps it in getAllRules.
    return m_source().remove(kPromoRulesTable, QStringLiteral("id = ?"), { id });
}
