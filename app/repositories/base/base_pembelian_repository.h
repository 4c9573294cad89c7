#pragma once

#include "database/database.h"
#include "database/row_table.h"
#include "models/stok_masuk_line.h"

// Stock-in: purchase headers and lines, their stock movements, the serial
// numbers received, and each product's stock with its weighted average cost.
// Every write joins a transaction the caller has open. Errors throw DbError.
class BasePembelianRepository {
public:
    virtual ~BasePembelianRepository() = default;

    virtual qint64 insertPembelian(const Row &header) = 0;
    virtual void insertPembelianDetail(qint64 idPembelian, const Row &line) = 0;
    virtual qint64 insertInventoryTransaction(const Row &movement) = 0;
    virtual void updateAverageCost(qint64 idProduk, double qty, double hargaSatuan) = 0;
    virtual void insertBatchImei(const QList<Row> &imeis) = 0;
    virtual RowTable loadPemasok() = 0;
    virtual RowTable loadProdukWithStock() = 0;

    // A whole purchase or consignment receipt (header, lines, cost and stock,
    // movements, serial numbers) in one transaction; returns the purchase id.
    // A number taken meanwhile gives way to the next free one; `storedNumber`
    // receives the number the purchase was stored under. `writeKey`: the
    // page's key for this purchase (WriteKey); a second press after a lost
    // answer stores nothing twice.
    virtual qint64 simpanPembelian(const Row &header, const QList<StokMasukLine> &lines,
        QString *storedNumber = nullptr, const QString &writeKey = {})
        = 0;
    // Consignment goods given back (movements and stock, negative quantities)
    // in one transaction. With a number prefix ("RK/<supplier>") the return
    // takes the next free number of that prefix, written on every movement,
    // and gets it back; without one the movements keep their own.
    virtual QString simpanReturKonsinyasi(
        const QList<StokMasukLine> &lines, const QString &numberPrefix = {}, const QString &writeKey = {})
        = 0;
};
