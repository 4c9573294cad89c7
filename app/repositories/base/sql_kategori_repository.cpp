/*
 * Lists, searches and edits product categories in kategori_produk. Insert and update first pass
 * through refuseTakenName inside the same transaction as the write, so a taken name throws before
 * anything is stored. Both deletes refuse the default category, because the second one moves the
 * products of a removed category there.
 */
#include "sql_kategori_repository.h"

#include "repository_support.h"

#include "database/db_error.h"

SqlKategoriRepository::SqlKategoriRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlKategoriRepository::getKategori()
{
    // Only the first 30 active categories by name; searchCategories has neither the limit nor the
    // active filter.
    return db().query(QStringLiteral("SELECT * FROM kategori_produk WHERE is_active = 1 ORDER BY nama ASC LIMIT 30"));
}

Rows SqlKategoriRepository::searchCategories(const QString &text)
{
    Database &d = db();
    return d.query(QStringLiteral("SELECT * FROM kategori_produk WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" ORDER BY nama ASC"),
        { repo::containsPattern(text) });
}

std::optional<Row> SqlKategoriRepository::getKategoriById(qint64 id)
{
    return db().queryOne(QStringLiteral("SELECT * FROM kategori_produk WHERE id = ?"), { id });
}

Rows SqlKategoriRepository::getCategoriesWithProductCount()
{
    // Counting in a subquery keeps categories without active products in the list, with a
    // product_count of 0.
    return db().query(QStringLiteral("SELECT k.*, (SELECT COUNT(*) FROM produk p WHERE p.kategori_id = k.id "
                                     "AND p.is_active = 1) AS product_count FROM kategori_produk k ORDER BY k.id ASC"));
}

namespace {

// The name is unique: refused in words before the engine's own message.
void refuseTakenName(Database &d, const Row &row, const QVariant &exceptId)
{
    const QVariant nama = row.value(QStringLiteral("nama"));
    // An update that leaves the name out has nothing to compare and passes.
    if (nama.isNull() || !nama.isValid())
        return;
    // exceptId is the row being updated, so a category can be saved again under its own name; an
    // insert passes an empty value.
    if (repo::rowWithName(d, QStringLiteral("kategori_produk"), nama.toString(), exceptId))
        throw DbError(QStringLiteral("Kategori \"") + nama.toString().trimmed() + QStringLiteral("\" sudah ada."));
}

} // namespace

qint64 SqlKategoriRepository::insertKategori(const Row &row)
{
    Database &d = db();
    return d.transaction([&] {
        refuseTakenName(d, row, {});
        return d.insert(QStringLiteral("kategori_produk"), row);
    });
}

int SqlKategoriRepository::updateKategori(qint64 id, const Row &row)
{
    Database &d = db();
    return d.transaction([&] {
        refuseTakenName(d, row, id);
        return d.update(QStringLiteral("kategori_produk"), row, QStringLiteral("id = ?"), { id });
    });
}

bool SqlKategoriRepository::deleteKategori(qint64 id)
{
    if (id == kDefaultKategoriId)
        return false;
    return db().remove(QStringLiteral("kategori_produk"), QStringLiteral("id = ?"), { id }) > 0;
}

bool SqlKategoriRepository::deleteKategoriAndMoveProducts(qint64 id)
{
    if (id == kDefaultKategoriId)
        return false;
    Database &d = db();
    Transaction t(d);
    // Products move before the category goes, so none is left pointing at the removed id: deleting
    // category 7 first turns kategori_id 7 into 1.
    d.update(QStringLiteral("produk"), { { QStringLiteral("kategori_id"), kDefaultKategoriId } },
        QStringLiteral("kategori_id = ?"), { id });
    // The answer tells whether the category row was removed, not whether products were moved.
    const bool deleted = d.remove(QStringLiteral("kategori_produk"), QStringLiteral("id = ?"), { id }) > 0;
    t.commit();
    return deleted;
}
