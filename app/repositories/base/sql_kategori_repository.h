/*
 * Declares the category repository, whose methods all take their handle from db(), which derived
 * classes can use too.
 */
#pragma once

#include "base_kategori_repository.h"
#include "database/database_source.h"

// The category repository over either engine's handle.
class SqlKategoriRepository : public BaseKategoriRepository {
public:
    // The id that both deletes refuse and that takes over the products of a deleted category, so
    // its row has to exist.
    static constexpr qint64 kDefaultKategoriId = 1;

    explicit SqlKategoriRepository(DatabaseSource source);

    Rows getKategori() override;
    Rows searchCategories(const QString &text) override;
    std::optional<Row> getKategoriById(qint64 id) override;
    Rows getCategoriesWithProductCount() override;
    qint64 insertKategori(const Row &row) override;
    int updateKategori(qint64 id, const Row &row) override;
    bool deleteKategori(qint64 id) override;
    bool deleteKategoriAndMoveProducts(qint64 id) override;

protected:
    Database &db() { return m_source(); }

private:
    DatabaseSource m_source;
};
