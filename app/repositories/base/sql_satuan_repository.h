/*
 * Declares the unit repository, whose methods all reach the database through db().
 */
#pragma once

#include "base_satuan_repository.h"
#include "database/database_source.h"

// The unit repository over either engine's handle.
class SqlSatuanRepository : public BaseSatuanRepository {
public:
    // Neither delete method removes this unit. The product count query repeats the id as a
    // literal, so a change here must be made there too.
    static constexpr qint64 kDefaultSatuanId = 1;

    explicit SqlSatuanRepository(DatabaseSource source);

    Rows getSatuan() override;
    Rows searchSatuan(const QString &text) override;
    Rows getSatuanWithProductCount() override;
    int getSatuanCount() override;
    qint64 insertSatuan(const Row &row) override;
    int updateSatuan(qint64 id, const Row &row) override;
    bool deleteSatuan(qint64 id) override;
    bool deleteSatuanAndMoveProducts(qint64 id) override;

protected:
    Database &db() { return m_source(); }

private:
    DatabaseSource m_source;
};
