/*
 * Reads and writes the pekerja table through the handle that db() fetches for each call. Both
 * listings share listSql, so the row form and the table form carry the same filter and order.
 */
#include "sql_pekerja_repository.h"

SqlPekerjaRepository::SqlPekerjaRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

namespace {

QString listSql(bool includeInactive)
{
    // id after nama keeps people of the same name in one order on both engines.
    return QStringLiteral("SELECT * FROM pekerja WHERE ")
        + (includeInactive ? QStringLiteral("1=1") : QStringLiteral("is_active = 1"))
        + QStringLiteral(" ORDER BY nama ASC, id ASC");
}

} // namespace

// Without includeInactive, a row whose is_active is NULL is left out too, since NULL = 1 is not
// true in SQL.
Rows SqlPekerjaRepository::getAllPekerja(bool includeInactive)
{
    return db().query(listSql(includeInactive));
}

RowTable SqlPekerjaRepository::getAllPekerjaTable(bool includeInactive)
{
    return db().queryTable(listSql(includeInactive));
}

qint64 SqlPekerjaRepository::insertPekerja(const QVariantMap &row)
{
    return db().insert(QStringLiteral("pekerja"), row);
}

int SqlPekerjaRepository::updatePekerja(qint64 id, const QVariantMap &row)
{
    return db().update(QStringLiteral("pekerja"), row, QStringLiteral("id = ?"), { id });
}
