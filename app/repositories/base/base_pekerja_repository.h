#pragma once

#include "database/database.h"

// Workers, credited with commission per sale line; nobody is deleted, removal sets
// `is_active` to 0 so earlier sales keep their names in the reports.
class BasePekerjaRepository {
public:
    virtual ~BasePekerjaRepository() = default;

    virtual Rows getAllPekerja(bool includeInactive) = 0; // by nama
    // The same rows as a table, for the list screens.
    virtual RowTable getAllPekerjaTable(bool includeInactive) = 0;
    virtual qint64 insertPekerja(const QVariantMap &row) = 0;
    virtual int updatePekerja(qint64 id, const QVariantMap &row) = 0;
};
