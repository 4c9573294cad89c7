/*
 * Declares the branch repository, which reaches its table through the stored DatabaseSource and
 * looks up, updates and deletes single branches by id.
 */
#pragma once

#include "base_cabang_repository.h"
#include "database/database_source.h"

class SqlCabangRepository : public BaseCabangRepository {
public:
    explicit SqlCabangRepository(DatabaseSource source);

    Rows getAllCabang() override;
    std::optional<Row> getCabangById(qint64 id) override;
    qint64 insertCabang(const QVariantMap &row) override;
    void updateCabang(qint64 id, const QVariantMap &values) override;
    void deleteCabang(qint64 id) override;

private:
    DatabaseSource m_source;
};
