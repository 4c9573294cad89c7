/*
 * Keeps the units that products are sold in. Lists, search and counts see only units with
 * is_active = 1, and a delete merely clears that flag, so the row and its name stay. Insert and
 * update check the name and write in one transaction. Neither delete method touches the default
 * unit, which also takes over the products of a unit that is deleted with a move.
 */
#include "sql_satuan_repository.h"

#include "database/row_values.h"
#include "repository_support.h"

#include "database/db_error.h"

SqlSatuanRepository::SqlSatuanRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

// At most 30 units come back, the default first; searchSatuan has no such limit, so a unit beyond
// the thirtieth is still found by name.
Rows SqlSatuanRepository::getSatuan()
{
    return db().query(QStringLiteral("SELECT * FROM satuan_produk WHERE is_active = 1 "
                                     "ORDER BY is_default DESC, nama ASC LIMIT 30"));
}

Rows SqlSatuanRepository::searchSatuan(const QString &text)
{
    Database &d = db();
    return d.query(QStringLiteral("SELECT * FROM satuan_produk WHERE is_active = 1 AND ")
            + repo::likeClause(d, QStringLiteral("nama")) + QStringLiteral(" ORDER BY is_default DESC, nama ASC"),
        { repo::containsPattern(text) });
}

// The literal 1 in the subquery must agree with kDefaultSatuanId.
Rows SqlSatuanRepository::getSatuanWithProductCount()
{
    // Products without a unit are sold as the default unit, so they count there.
    return db().query(QStringLiteral(
        "SELECT s.*, (SELECT COUNT(*) FROM produk p WHERE (p.is_active = 1 OR p.is_active IS NULL) "
        "AND (p.satuan_id = s.id OR (s.id = 1 AND (p.satuan_id IS NULL OR p.satuan_id = 0)))) AS product_count "
        "FROM satuan_produk s WHERE s.is_active = 1 ORDER BY s.is_default DESC, s.nama ASC"));
}

int SqlSatuanRepository::getSatuanCount()
{
    return int(rowval::intOr(db().scalar(QStringLiteral("SELECT COUNT(*) FROM satuan_produk WHERE is_active = 1"))));
}

namespace {

// The name is unique, also against deleted units (they keep their row):
// refused in words before the engine's own message.
void refuseTakenName(Database &d, const Row &row, const QVariant &exceptId)
{
    const QVariant nama = row.value(QStringLiteral("nama"));
    // An update that leaves the name out has nothing to compare.
    if (nama.isNull() || !nama.isValid())
        return;
    const auto taken = repo::rowWithName(d, QStringLiteral("satuan_produk"), nama.toString(), exceptId);
    if (!taken)
        return;
    const QString quoted = QStringLiteral("Satuan \"") + nama.toString().trimmed() + u'"';
    // A missing is_active reads as 1, so the name is then reported as in use, not as deleted.
    if (rowval::intOr(taken->value(QStringLiteral("is_active")), 1) == 0)
        throw DbError(quoted + QStringLiteral(" sudah pernah dibuat lalu dihapus; gunakan nama lain."));
    throw DbError(quoted + QStringLiteral(" sudah ada."));
}

} // namespace

qint64 SqlSatuanRepository::insertSatuan(const Row &row)
{
    Database &d = db();
    return d.transaction([&] {
        refuseTakenName(d, row, {});
        return d.insert(QStringLiteral("satuan_produk"), row);
    });
}

int SqlSatuanRepository::updateSatuan(qint64 id, const Row &row)
{
    Database &d = db();
    return d.transaction([&] {
        // The unit's own id is passed as the exception, so it can be saved with its name
        // unchanged.
        refuseTakenName(d, row, id);
        return d.update(QStringLiteral("satuan_produk"), row, QStringLiteral("id = ?"), { id });
    });
}

// Products keep pointing at the hidden unit here; deleteSatuanAndMoveProducts is the variant that
// reassigns them.
bool SqlSatuanRepository::deleteSatuan(qint64 id)
{
    if (id == kDefaultSatuanId)
        return false;
    return db().update(QStringLiteral("satuan_produk"), { { QStringLiteral("is_active"), 0 } },
               QStringLiteral("id = ?"), { id })
        > 0;
}

bool SqlSatuanRepository::deleteSatuanAndMoveProducts(qint64 id)
{
    if (id == kDefaultSatuanId)
        return false;
    Database &d = db();
    Transaction t(d);
    // Both updates share the transaction, so no product is left on a unit that was hidden without
    // it.
    d.update(QStringLiteral("produk"), { { QStringLiteral("satuan_id"), kDefaultSatuanId } },
        QStringLiteral("satuan_id = ?"), { id });
    const bool changed = d.update(QStringLiteral("satuan_produk"), { { QStringLiteral("is_active"), 0 } },
                             QStringLiteral("id = ?"), { id })
        > 0;
    t.commit();
    return changed;
}
