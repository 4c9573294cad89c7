#pragma once

#include "database/database.h"

// Units of measure. Units are only ever deactivated; unit 1 is the default
// unit and cannot be removed. Errors throw DbError.
class BaseSatuanRepository {
public:
    virtual ~BaseSatuanRepository() = default;

    virtual Rows getSatuan() = 0;
    virtual Rows searchSatuan(const QString &text) = 0;
    virtual Rows getSatuanWithProductCount() = 0;
    virtual int getSatuanCount() = 0;
    virtual qint64 insertSatuan(const Row &row) = 0;
    virtual int updateSatuan(qint64 id, const Row &row) = 0;
    virtual bool deleteSatuan(qint64 id) = 0;
    virtual bool deleteSatuanAndMoveProducts(qint64 id) = 0;
};
