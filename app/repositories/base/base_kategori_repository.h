#pragma once

#include "database/database.h"

#include <optional>

// Product categories. Category 1 is the default every product falls back to;
// it cannot be deleted. Errors throw DbError.
class BaseKategoriRepository {
public:
    virtual ~BaseKategoriRepository() = default;

    virtual Rows getKategori() = 0;
    virtual Rows searchCategories(const QString &text) = 0;
    virtual std::optional<Row> getKategoriById(qint64 id) = 0;
    virtual Rows getCategoriesWithProductCount() = 0;
    virtual qint64 insertKategori(const Row &row) = 0;
    virtual int updateKategori(qint64 id, const Row &row) = 0;
    virtual bool deleteKategori(qint64 id) = 0;
    virtual bool deleteKategoriAndMoveProducts(qint64 id) = 0;
};
