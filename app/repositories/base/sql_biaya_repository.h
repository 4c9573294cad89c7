/*
 * Declares the expense repository, which holds a DatabaseSource instead of a Database and asks it
 * for the handle in every method.
 */
#pragma once

#include "base_biaya_repository.h"
#include "database/database_source.h"

class SqlBiayaRepository : public BaseBiayaRepository {
public:
    explicit SqlBiayaRepository(DatabaseSource source);

    RowTable getBiaya(const QString &date) override;
    qint64 insertBiaya(const QVariantMap &row, const QString &writeKey = {}) override;
    void deleteBiaya(qint64 id) override;

private:
    DatabaseSource m_source;
};
