/*
 * Keeps the rows of the table cabang, with one statement per method and no transaction opened
 * here. Callers' values go to the handle as they come, except that an update drops the id.
 */
#include "sql_cabang_repository.h"

SqlCabangRepository::SqlCabangRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlCabangRepository::getAllCabang()
{
    // The id settles the order of branches that share a name.
    return m_source().query(QStringLiteral("SELECT * FROM cabang ORDER BY nama_cabang ASC, id ASC"));
}

std::optional<Row> SqlCabangRepository::getCabangById(qint64 id)
{
    return m_source().queryOne(QStringLiteral("SELECT * FROM cabang WHERE id = ? LIMIT 1"), { id });
}

qint64 SqlCabangRepository::insertCabang(const QVariantMap &row)
{
    return m_source().insert(QStringLiteral("cabang"), row);
}

void SqlCabangRepository::updateCabang(qint64 id, const QVariantMap &values)
{
    QVariantMap changes = values;
    changes.remove(QStringLiteral("id")); // the row is chosen by the argument, never moved
    m_source().update(QStringLiteral("cabang"), changes, QStringLiteral("id = ?"), { id });
}

void SqlCabangRepository::deleteCabang(qint64 id)
{
    // The result of remove() is dropped, so the caller is not told whether a row matched.
    m_source().remove(QStringLiteral("cabang"), QStringLiteral("id = ?"), { id });
}
