/*
 * Keeps a DatabaseSource rather than a Database, and db() calls it anew each time, so no handle is
 * stored here between calls.
 */
#pragma once

#include "base_pekerja_repository.h"
#include "database/database_source.h"

class SqlPekerjaRepository : public BasePekerjaRepository {
public:
    explicit SqlPekerjaRepository(DatabaseSource source);

    Rows getAllPekerja(bool includeInactive) override;
    RowTable getAllPekerjaTable(bool includeInactive) override;
    qint64 insertPekerja(const QVariantMap &row) override;
    int updatePekerja(qint64 id, const QVariantMap &row) override;

protected:
    Database &db() { return m_source(); }

private:
    DatabaseSource m_source;
};
