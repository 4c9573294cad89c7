#pragma once

#include "base_pembelian_repository.h"
#include "database/database_source.h"

// The purchase repository over either engine's handle.
class SqlPembelianRepository : public BasePembelianRepository {
public:
    explicit SqlPembelianRepository(DatabaseSource source);

    qint64 insertPembelian(const Row &header) override;
    void insertPembelianDetail(qint64 idPembelian, const Row &line) override;
    qint64 insertInventoryTransaction(const Row &movement) override;
    void updateAverageCost(qint64 idProduk, double qty, double hargaSatuan) override;
    void insertBatchImei(const QList<Row> &imeis) override;
    RowTable loadPemasok() override;
    RowTable loadProdukWithStock() override;

    qint64 simpanPembelian(const Row &header, const QList<StokMasukLine> &lines, QString *storedNumber = nullptr,
        const QString &writeKey = {}) override;
    QString simpanReturKonsinyasi(
        const QList<StokMasukLine> &lines, const QString &numberPrefix = {}, const QString &writeKey = {}) override;

protected:
    Database &db() { return m_source(); }
    // Whether a failed purchase may simply run again (the server's deadlock
    // and lock wait time-out).
    virtual bool retryable(const DbError &error) const
    {
        Q_UNUSED(error)
        return false;
    }

private:
    // What one unit of the line cost after its discount.
    static double netUnitCost(const StokMasukLine &line);
    qint64 storePurchase(Database &d, const Row &header, const QList<StokMasukLine> &lines, QString *storedNumber,
        const QString &writeKey);

    DatabaseSource m_source;
};
