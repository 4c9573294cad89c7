/*
 * Each method gets its handle through db(), which asks m_source again on every call; a method that
 * needs the handle more than once holds the reference for its own run. Calls share no other state.
 */
#pragma once

#include "base_pemasok_repository.h"
#include "database/database_source.h"

// The supplier repository over either engine's handle.
class SqlPemasokRepository : public BasePemasokRepository {
public:
    explicit SqlPemasokRepository(DatabaseSource source);

    Rows getPemasok(int limit = 30, const QString &searchQuery = {}) override;
    RowTable cariPemasok(const QString &searchQuery) override;
    std::optional<Row> getPemasokByHp(const QString &noHp) override;
    qint64 insertPemasok(const Row &row) override;
    int updatePemasok(qint64 id, const Row &row) override;
    int deletePemasok(qint64 id) override;

protected:
    Database &db() { return m_source(); }

private:
    DatabaseSource m_source;
};
