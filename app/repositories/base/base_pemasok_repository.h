#pragma once

#include "database/database.h"

// Suppliers. Errors throw DbError.
class BasePemasokRepository {
public:
    virtual ~BasePemasokRepository() = default;

    // An empty search lists every supplier; otherwise names and phone numbers
    // containing the text. Ordered by name, at most `limit` rows.
    virtual Rows getPemasok(int limit = 30, const QString &searchQuery = {}) = 0;
    virtual qint64 insertPemasok(const Row &row) = 0;
    virtual int updatePemasok(qint64 id, const Row &row) = 0;
    virtual int deletePemasok(qint64 id) = 0;
};
