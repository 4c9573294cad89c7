#pragma once

#include "database/database.h"

#include <optional>

// The branches a head office watches (`cabang`), with their import and
// cloud-sync state.
class BaseCabangRepository {
public:
    virtual ~BaseCabangRepository() = default;

    virtual Rows getAllCabang() = 0; // by nama_cabang
    virtual std::optional<Row> getCabangById(qint64 id) = 0;
    virtual qint64 insertCabang(const QVariantMap &row) = 0;
    virtual void updateCabang(qint64 id, const QVariantMap &values) = 0;
    virtual void deleteCabang(qint64 id) = 0;
};
