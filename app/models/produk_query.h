#pragma once

#include <QString>
#include <optional>

// Filter and order of the catalogue list.
struct ProdukQuery {
    int isActive = 1; // 1 active, 0 archived
    std::optional<qint64> kategoriId;
    std::optional<int> isSewa; // 1 rentals only; any other value: no rentals
    // "newest", "most_sold", "name_asc", "name_desc", "price_asc", "price_desc";
    // anything else orders newest first.
    QString sortBy = QStringLiteral("newest");
};
