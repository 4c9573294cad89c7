#include "sql_kategori_repository.h"

#include "repository_support.h"

SqlKategoriRepository::SqlKategoriRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

Rows SqlKategoriRepository::getKategori()
{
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
    return db().query(QStringLiteral("SELECT k.*, (SELECT COUNT(*) FROM produk p WHERE p.kategori_id = k.id "
                                     "AND p.is_active = 1) AS product_count FROM kategori_produk k ORDER BY k.id ASC"));
}

qint64 SqlKategoriRepository::insertKategori(const Row &row)
{
    return db().insert(QStringLiteral("kategori_produk"), row);
}

int SqlKategoriRepository::updateKategori(qint64 id, const Row &row)
{
    return db().update(QStringLiteral("kategori_produk"), row, QStringLiteral("id = ?"), { id });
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
    d.update(QStringLiteral("produk"), { { QStringLiteral("kategori_id"), kDefaultKategoriId } },
        QStringLiteral("kategori_id = ?"), { id });
    const bool deleted = d.remove(QStringLiteral("kategori_produk"), QStringLiteral("id = ?"), { id }) > 0;
    t.commit();
    return deleted;
}
