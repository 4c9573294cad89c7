#pragma once

#include "database/database.h"
#include "database/row_table.h"

#include <optional>

// Suppliers. Errors throw DbError.
class BasePemasokRepository {
public:
    virtual ~BasePemasokRepository() = default;

    // An empty search lists every supplier; otherwise names and phone numbers
    // containing the text. Ordered by name, at most `limit` rows.
    virtual Rows getPemasok(int limit = 30, const QString &searchQuery = {}) = 0;
    // Every supplier whose name or phone contains the text (all for an empty
    // text), by name; no cap, so every supplier can be reached.
    virtual RowTable cariPemasok(const QString &searchQuery) = 0;
    // The supplier whose phone is exactly `noHp`, if any.
    virtual std::optional<Row> getPemasokByHp(const QString &noHp) = 0;
    virtual qint64 insertPemasok(const Row &row) = 0;
    virtual int updatePemasok(qint64 id, const Row &row) = 0;
    virtual int deletePemasok(qint64 id) = 0;
};
