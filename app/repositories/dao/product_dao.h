#pragma once

#include "database/database_source.h"

#include <optional>

// The best-seller query.
class ProductDao {
public:
    ProductDao(); // on the shared local handle
    explicit ProductDao(DatabaseSource source);

    // One row per product over the lines of completed sales of the period:
    // nama_produk, barcode ("-" when unknown), qty_terjual, omzet; most sold first.
    RowTable getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt);

private:
    DatabaseSource m_source;
};
