#pragma once

#include "database/database_source.h"

#include <optional>

class PeriodBounds;

// The best-seller query.
class ProductDao {
public:
    ProductDao(); // on the shared local handle
    explicit ProductDao(DatabaseSource source);

    // One row per product, name and unit over the lines of completed sales of
    // the period, less what sales returns took back of them: id_produk,
    // nama_produk, barcode ("-" when unknown), nama_kategori, satuan,
    // qty_terjual, omzet; most sold first.
    RowTable getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt);
    // The same on any handle (a branch copy's).
    static RowTable terlaris(Database &db, const PeriodBounds &period, std::optional<qint64> kategoriId);

private:
    DatabaseSource m_source;
};
