/*
 * Searches, looks up and changes rows of the pemasok table. The two searches match the same text
 * against nama or no_hp and differ in the result form and in the row limit. Writes pass the
 * caller's columns through, except that an insert fills in a missing created_at.
 */
#include "sql_pemasok_repository.h"

#include "formats/iso_date.h"
#include "repository_support.h"

SqlPemasokRepository::SqlPemasokRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlPemasokRepository::getPemasok(int limit, const QString &searchQuery)
{
    Database &d = db();
    // LIMIT is joined in as text, which an int can only fill with digits. A negative limit becomes
    // 0 and gives no rows; SQLite would read it as no limit at all.
    const QString tail = QStringLiteral(" ORDER BY nama ASC LIMIT ") + QString::number(std::max(0, limit));
    if (searchQuery.isEmpty())
        return d.query(QStringLiteral("SELECT * FROM pemasok") + tail);
    const QString pattern = repo::containsPattern(searchQuery);
    // The pattern is bound twice, once for each column's placeholder.
    return d.query(QStringLiteral("SELECT * FROM pemasok WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" OR ") + repo::likeClause(d, QStringLiteral("no_hp")) + tail,
        { pattern, pattern });
}

RowTable SqlPemasokRepository::cariPemasok(const QString &searchQuery)
{
    Database &d = db();
    if (searchQuery.isEmpty())
        return d.queryTable(QStringLiteral("SELECT * FROM pemasok ORDER BY nama ASC"));
    const QString pattern = repo::containsPattern(searchQuery);
    return d.queryTable(QStringLiteral("SELECT * FROM pemasok WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" OR ") + repo::likeClause(d, QStringLiteral("no_hp"))
            + QStringLiteral(" ORDER BY nama ASC"),
        { pattern, pattern });
}

std::optional<Row> SqlPemasokRepository::getPemasokByHp(const QString &noHp)
{
    // When several suppliers share a number, the lowest id wins, so repeated lookups give the same
    // one.
    return db().queryOne(QStringLiteral("SELECT * FROM pemasok WHERE no_hp = ? ORDER BY id LIMIT 1"), { noHp });
}

qint64 SqlPemasokRepository::insertPemasok(const Row &row)
{
    // Works on a copy because the caller's row is const. A created_at the caller gave is kept.
    Row r = row;
    if (!r.contains(QStringLiteral("created_at")))
        r.insert(QStringLiteral("created_at"), IsoDate::now());
    return db().insert(QStringLiteral("pemasok"), r);
}

int SqlPemasokRepository::updatePemasok(qint64 id, const Row &row)
{
    return db().update(QStringLiteral("pemasok"), row, QStringLiteral("id = ?"), { id });
}

int SqlPemasokRepository::deletePemasok(qint64 id)
{
    return db().remove(QStringLiteral("pemasok"), QStringLiteral("id = ?"), { id });
}
