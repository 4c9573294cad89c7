#include "sqlite_promo_beli_tebus_repository.h"

#include "database/row_values.h"

namespace {
const QString kTable = QStringLiteral("promo_beli_tebus");
}

SqlitePromoBeliTebusRepository::SqlitePromoBeliTebusRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlitePromoBeliTebusRepository::getActiveRules()
{
    return m_source().query(
        QStringLiteral("SELECT * FROM promo_beli_tebus WHERE is_active = 1 ORDER BY urutan ASC, id ASC"));
}

Rows SqlitePromoBeliTebusRepository::getAllRules()
{
    return m_source().query(QStringLiteral("SELECT * FROM promo_beli_tebus ORDER BY urutan ASC, id ASC"));
}

int SqlitePromoBeliTebusRepository::countRules()
{
    return int(rowval::textform::integer(m_source().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus"))));
}

qint64 SqlitePromoBeliTebusRepository::insertRule(const QVariantMap &row)
{
    return m_source().insert(kTable, row);
}

int SqlitePromoBeliTebusRepository::updateRule(qint64 id, const QVariantMap &row)
{
    return m_source().update(kTable, row, QStringLiteral("id = ?"), { id });
}

void SqlitePromoBeliTebusRepository::toggleActive(qint64 id, bool active)
{
    m_source().update(kTable, { { QStringLiteral("is_active"), active ? 1 : 0 } }, QStringLiteral("id = ?"), { id });
}

int SqlitePromoBeliTebusRepository::deleteRule(qint64 id)
{
    return m_source().remove(kTable, QStringLiteral("id = ?"), { id });
}
