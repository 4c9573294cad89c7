#pragma once

#include "database/database.h"
#include "database/row_table.h"

// The shop's operating expenses (`biaya`).
class BaseBiayaRepository {
public:
    virtual ~BaseBiayaRepository() = default;

    // Every expense for an empty date, else those stored with exactly that
    // "yyyy-MM-dd"; newest first.
    virtual RowTable getBiaya(const QString &date) = 0;
    // `writeKey` (WriteKey): the page's key for this expense; a second press
    // after a lost answer throws AlreadyStored and stores nothing twice.
    virtual qint64 insertBiaya(const QVariantMap &row, const QString &writeKey = {}) = 0;
    virtual void deleteBiaya(qint64 id) = 0;
};
