#pragma once

#include "database/database.h"

// Salesmen, credited with commission on whole sales; nobody is deleted, removal sets
// `is_active` to 0 so earlier sales keep their names in the reports.
class BaseSalesmanRepository {
public:
    virtual ~BaseSalesmanRepository() = default;

    virtual Rows getAllSalesman(bool includeInactive) = 0; // by nama
    // The same rows as a table, for the list screens.
    virtual RowTable getAllSalesmanTable(bool includeInactive) = 0;
    virtual qint64 insertSalesman(const QVariantMap &row) = 0;
    virtual int updateSalesman(qint64 id, const QVariantMap &row) = 0;
};
