#pragma once

#include "database/database.h"
#include "models/produk_query.h"

#include <QHash>
#include <optional>

// The products of the catalogue. Every list and look-up row carries the unit
// name twice, as `satuan_nama` and `satuan` ("PCS" when the product has no
// known unit). Errors throw DbError.
class BaseProdukRepository {
public:
    virtual ~BaseProdukRepository() = default;

    // The till's catalogue, with unit names: a table, as a shop may list tens
    // of thousands of products.
    virtual RowTable queryProducts(const ProdukQuery &query) = 0;
    virtual Rows getProduk(int limit) = 0;
    virtual std::optional<Row> getProdukByBarcode(const QString &barcode) = 0;
    virtual Rows getLowStockProducts(const QString &mode, double threshold) = 0;
    virtual qint64 insertProduk(const Row &row) = 0;
    virtual int updateProduk(qint64 id, const Row &row) = 0;
    // False (nothing deleted) for a product with history (produkHasTransactions).
    virtual bool deleteProduk(qint64 id) = 0;
    virtual bool archiveProduk(qint64 id) = 0;
    virtual bool restoreProduk(qint64 id) = 0;
    // Sold, bought, moved in or out of stock, or returned: archive, not delete.
    virtual bool produkHasTransactions(qint64 id) = 0;
    // The quantity sold of every product with sale lines, by product id: what
    // the "most sold" order counts.
    virtual QHash<qint64, double> getTotalTerjual() = 0;
};
