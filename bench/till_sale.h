#pragma once

// The till's sale the benchmarks store: five lines of one unit each, paid in
// cash, spread over the first `products` products.
#include "formats/iso_date.h"
#include "repositories/base/base_transaksi_repository.h"

#include <QDateTime>

namespace benchsupport {

inline SaleToSave fiveLineSale(int n, int products)
{
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), QStringLiteral("TILL/%1").arg(n, 6, 10, QLatin1Char('0')) },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime::currentDateTime()) },
        { QStringLiteral("total"), 50000.0 }, { QStringLiteral("bayar"), 50000.0 },
        { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    for (int l = 0; l < 5; ++l) {
        const int product = 1 + (n * 7919 + l * 104729) % products;
        sale.lines.append({ { QStringLiteral("id_produk"), product },
            { QStringLiteral("nama_produk"), QStringLiteral("Produk %1").arg(product) },
            { QStringLiteral("harga"), 10000.0 }, { QStringLiteral("jumlah"), 1.0 },
            { QStringLiteral("subtotal"), 10000.0 } });
    }
    return sale;
}

} // namespace benchsupport
