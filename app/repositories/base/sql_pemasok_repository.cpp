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
    const QString tail = QStringLiteral(" ORDER BY nama ASC LIMIT ") + QString::number(std::max(0, limit));
    if (searchQuery.isEmpty())
        return d.query(QStringLiteral("SELECT * FROM pemasok") + tail);
    const QString pattern = repo::containsPattern(searchQuery);
    return d.query(QStringLiteral("SELECT * FROM pemasok WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" OR ") + repo::likeClause(d, QStringLiteral("no_hp")) + tail,
        { pattern, pattern });
}

qint64 SqlPemasokRepository::insertPemasok(const Row &row)
{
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
