#pragma once

#include "database/database.h"

// Fills a shop's file with a large catalogue for the benchmarks: products
// with barcodes "899" + 9 digits and customers with phones "08" + 10 digits,
// spread over the default units and a few categories.
namespace bench {

void generateCatalog(Database &db, int products, int customers);

QString barcodeOf(int index);
QString phoneOf(int index);

} // namespace bench
